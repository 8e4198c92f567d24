/*
 * Keeps an endless ladder of pooled rungs around the climber. The manager files its rung template
 * with the object factory, builds a first stretch, and on each refresh gives back the rungs left
 * behind and adds new ones at the leading end. Both directions work on one list sorted by height,
 * whose front is the lowest rung and whose back is the highest; each new rung is placed from one
 * of these ends.
 */
#include "games/rungwhistle/ladder_manager.h"

#include <algorithm>

#include "engine/core/ascii.h"
#include "engine/core/random.h"
#include "engine/math/mathf.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/rungwhistle/ladder_player.h"

namespace Rungwhistle {

float LadderRung::YPosition() const {
    return transform()->position().y;
}

void LadderRung::onEnable() {
    if (!rungCollider) rungCollider = getComponent<engine::Collider>();
    if (engine::Collider* c = rungCollider.get()) c->setEnabled(true);
    // The observer holds a reference it can test rather than a bare pointer, as the rung may be
    // gone when the notice comes.
    const engine::Ref<LadderRung> self(this);
    NotificationServer::instance().addObserver(gameObject(), "PlayerFalling", [self] {
        if (LadderRung* rung = self.get(); rung != nullptr && rung->rungCollider)
            rung->rungCollider->setEnabled(true);
    });
}

void LadderRung::onDisable() {
    // Pairs with onEnable, so a rung that goes in and out of the pool does not pile up observers.
    NotificationServer::instance().removeObserver(gameObject(), "PlayerFalling");
}

void LadderManager::onEnable() {
    if (!player) player = LadderPlayerController::find();
    fileTemplate();
}

// Runs on activation and again before the first spawn, which covers a factory that did not exist
// yet on activation; filing twice just overwrites the same entry.
void LadderManager::fileTemplate() {
    ObjectFactory* factory = ObjectFactory::find();
    if (factory != nullptr && rungTemplate) {
        rungTemplate->setActive(false);
        factory->templateMap[engine::ascii::toLower(LadderPoolKey)] = rungTemplate;
    }
}

void LadderManager::onDestroy() {
    ObjectFactory* factory = ObjectFactory::find();
    if (factory == nullptr) return;
    auto found = factory->templateMap.find(engine::ascii::toLower(LadderPoolKey));
    // The entry goes only if it is still this manager's template, so one filed since by another
    // manager survives.
    if (found != factory->templateMap.end() && found->second.get() == rungTemplate.get())
        factory->templateMap.erase(found);
}

float LadderManager::midpointHeight() const {
    const LadderPlayerController* climber = player.get();
    const engine::Transform* m = climber != nullptr ? climber->midpoint.get() : nullptr;
    return m != nullptr ? m->position().y : transform()->position().y;
}

void LadderManager::InitialSpawn() {
    fileTemplate();
    if (!player) player = LadderPlayerController::find();
    ladderRungs.clear();
    // The first rung lies two maxSpacing below the midpoint, at m - 2 with the defaults. The 19
    // gaps after it put the top rung between m + 3.7 and m + 17.
    for (int i = 0; i < RungCount; ++i) SpawnRung(true);
    isLadderBuilt = true;
}

void LadderManager::SpawnRung(bool isClimbing) {
    engine::GameObject* object = ObjectFactory::getObject(LadderPoolKey);
    LadderRung* rung = object != nullptr ? object->getComponent<LadderRung>() : nullptr;
    if (rung == nullptr) return;
    // The position is worked out before the rung joins the list, because it is measured from the
    // current end rung.
    object->transform()->setPosition(isClimbing ? GetNextPositionUp() : GetNextPositionDown());
    object->transform()->setParent(transform(), true);
    if (isClimbing)
        ladderRungs.emplace_back(rung);
    else
        ladderRungs.insert(ladderRungs.begin(), engine::Ref<LadderRung>(rung));
}

engine::Vector3 LadderManager::GetNextPositionUp() const {
    const engine::Vector3 here = transform()->position();
    const float y = ladderRungs.empty() ? midpointHeight() - 2.0f * maxSpacing
                                        : ladderRungs.back()->YPosition() + GetSpacingValue();
    return engine::Vector3(here.x, y, here.z);
}

engine::Vector3 LadderManager::GetNextPositionDown() const {
    const engine::Vector3 here = transform()->position();
    const float y = ladderRungs.empty() ? midpointHeight() + 2.0f * maxSpacing
                                        : ladderRungs.front()->YPosition() - GetSpacingValue();
    return engine::Vector3(here.x, y, here.z);
}

// The curve shapes an even random number into a blend, clamped so that a curve overshooting 0 to 1
// cannot push a gap out of range. A blend of 0.25 gives 0.3 + 0.25 * 0.7 = 0.475.
float LadderManager::GetSpacingValue() const {
    const float blend =
        engine::Mathf::clamp01(spacingDistribution.evaluate(engine::Random::value()));
    return engine::Mathf::lerp(minSpacing, maxSpacing, blend);
}

void LadderManager::returnRungsBeyond(float limit, bool above) {
    for (const engine::Ref<LadderRung>& rung : ladderRungs) {
        LadderRung* r = rung.get();
        if (r == nullptr || !r->gameObject()->activeSelf()) continue;
        if (above ? r->YPosition() > limit : r->YPosition() < limit) r->returnSelfToPool();
    }
    // Dropping entries is a separate pass, so the list does not change while the loop above walks
    // it. It also has to precede the sort, which dereferences every entry.
    std::erase_if(ladderRungs, [](const engine::Ref<LadderRung>& rung) {
        return !rung || !rung->gameObject()->activeInHierarchy();
    });
    std::stable_sort(ladderRungs.begin(), ladderRungs.end(),
                     [](const engine::Ref<LadderRung>& a, const engine::Ref<LadderRung>& b) {
                         return a->YPosition() < b->YPosition();
                     });
}

// With m = 10 and a limit of 5, rungs below 5 go back and new ones are added until the top one
// reaches 15. The cap on spawns also ends the loop when the pool yields no rung and the list stops
// growing.
void LadderManager::UpdateLadderRungsForClimbing() {
    const float m = midpointHeight();
    returnRungsBeyond(m - spawnLimit, false);
    for (int spawned = 0; spawned < MaxSpawnsPerRefresh &&
                          (ladderRungs.empty() || ladderRungs.back()->YPosition() < m + spawnLimit);
         ++spawned)
        SpawnRung(true);
}

// The mirror of climbing: with m = 10, rungs above 15 go back and new ones are added below until
// the lowest is at 5 or under. An emptied list restarts at m + 2 and grows down from there.
void LadderManager::UpdateLadderRungsForFalling() {
    const float m = midpointHeight();
    returnRungsBeyond(m + spawnLimit, true);
    for (int spawned = 0;
         spawned < MaxSpawnsPerRefresh &&
         (ladderRungs.empty() || ladderRungs.front()->YPosition() > m - spawnLimit);
         ++spawned)
        SpawnRung(false);
}

}  // namespace Rungwhistle
