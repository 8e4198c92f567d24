/*
 * Chooses the next level by weight and builds it in the playfield. At boot it registers the
 * commands that supply weights, shot counts and challenges, and files the prop templates with the
 * shared factory, so this has to come before levels are configured or built. A level index is then
 * found by name or drawn from the weight table, and SetupLevel() copies that template and replaces
 * its markers with pooled props. Names are compared in lower case throughout, and -1 stands for no
 * level.
 */
#include "games/tamsprig/level_controller.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

#include "engine/core/ascii.h"
#include "engine/core/transform.h"
#include "framework/core/commands/command.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/loot/loot_drop_table.h"
#include "framework/core/loot/loot_drop_table_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/tamsprig/playtime_overseer.h"
#include "shell/challenges/challenge_manager.h"

using engine::GameObject;
using engine::Vector3;

namespace Tamsprig {

namespace {

// A whole decimal integer (an optional sign and digits only); none otherwise.
std::optional<int> decimal(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::string_view s = *text;
    // from_chars accepts a minus but no plus, so "+5" has to lose its sign first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end must be reached, so "12a" gives none instead of 12; a number too large for int also
    // gives none, through error.
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Only records and logs the error; the caller still has to return.
void refuse(Command& command, int argument) {
    command.setError(fmt::format("[LevelController] argument {} is not a whole number", argument));
    ZDebug::LogError(command.error());
}

}  // namespace

void LevelController::bootstrap() {
    if (booted) return;
    booted = true;
    CommandDispatch& dispatch = CommandDispatch::dispatcher();
    dispatch.registerFunction("levelConfig", [this](Command& c) { SetupLevelConfig(c); });
    dispatch.registerFunction("alterAllLevelShotCounts",
                              [this](Command& c) { AlterAllLevelShotCounts(c); });
    // The manager is looked up when the command runs, so it need not exist at boot; without one
    // the command is ignored.
    dispatch.registerFunction("challengeConfig", [](Command& c) {
        if (ChallengeManager* manager = ChallengeManager::instance()) manager->AddChallenge(c);
    });
    dispatch.registerFunction("disableChallenge", [](Command& c) {
        if (ChallengeManager* manager = ChallengeManager::instance()) manager->DisableChallenge(c);
    });
    // The props the markers name: filed with the shared factory under their lower-cased
    // names, so that a build takes them from the shared pool.
    ObjectFactory* factory = ObjectFactory::instance();
    if (factory == nullptr) return;
    for (const auto& ref : propTemplates) {
        GameObject* prop = ref.get();
        if (prop == nullptr) continue;
        // The template stays in the scene only as a source for copies, so it is switched off.
        prop->setActive(false);
        factory->templateMap[engine::ascii::toLower(prop->name())] = prop;
    }
}

void LevelController::onDestroy() {
    ObjectFactory* factory = ObjectFactory::find();
    if (factory == nullptr) return;
    for (const auto& ref : propTemplates) {
        GameObject* prop = ref.get();
        if (prop == nullptr) continue;
        auto found = factory->templateMap.find(engine::ascii::toLower(prop->name()));
        // Erases the entry only while it still points to this prop; another object may have been
        // filed under the same name since.
        if (found != factory->templateMap.end() && found->second.get() == prop)
            factory->templateMap.erase(found);
    }
}

// The first match wins if two templates differ only in case; empty slots are skipped.
int LevelController::templateIndex(std::string_view name) const {
    const std::string wanted = engine::ascii::toLower(name);
    for (std::size_t i = 0; i < levelTemplates.size(); ++i) {
        GameObject* level = levelTemplates[i].get();
        if (level != nullptr && engine::ascii::toLower(level->name()) == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

int LevelController::currentLevelIndex() const {
    PlaytimeOverseer* overseer = PlaytimeOverseer::find();
    return overseer != nullptr ? overseer->CurrentLevelIndex : -1;
}

void LevelController::SetupLevelConfig(Command& command) {
    const std::optional<std::string_view> name = command[1];
    const std::optional<int> weight = decimal(command[2]);
    if (!name || !weight) {
        refuse(command, 2);
        return;
    }
    // Filed before the shots are read, so a command refused for argument 3 has still set its
    // weight. The name need not match a template; draws of unknown names are discarded later.
    LootDropTableController::instance().addLootEntry(kWeightTable, *name, *weight);
    const int index = templateIndex(*name);
    const std::optional<int> shots = decimal(command[3]);
    if (!shots) {
        refuse(command, 3);
        return;
    }
    // Zero or less keeps the template's own count. The value is written to the template, so levels
    // copied from it afterwards carry it.
    if (*shots > 0 && index >= 0) {
        if (auto* info = levelTemplates[index]->getComponent<LevelInfo>())
            info->shotsAllowed = *shots;
    }
}

void LevelController::AlterAllLevelShotCounts(Command& command) {
    const std::optional<int> change = decimal(command[1]);
    if (!change) {
        refuse(command, 1);
        return;
    }
    if (PlaytimeOverseer* overseer = PlaytimeOverseer::instance())
        overseer->globalShotsChange = *change;
}

int LevelController::GenerateLevelIndex() {
    const int current = currentLevelIndex();
    LootDropTableController& loot = LootDropTableController::instance();
    // Redrawing keeps the proportions of the other levels: with weights 1, 3 and 6 and the last
    // one current, the first two still come up 1 to 3. The limit ends the loop when the current
    // level is the only one that can be drawn.
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        const int index = templateIndex(loot.dropLoot(kWeightTable));
        if (index >= 0 && index != current) return index;
    }
    // The table cannot (or by chance did not) give another level: the first weighted
    // level other than the current one, else the current one again.
    int fallback = -1;
    if (LootDropTable* table = loot.table(kWeightTable)) {
        for (const auto& entry : table->entries()) {
            if (entry.lootPoints <= 0) continue;
            const int index = templateIndex(entry.lootKey);
            if (index < 0) continue;
            if (index != current) return index;
            // Reached only when index equals current, so the fallback is the current level or
            // stays -1.
            fallback = index;
        }
    }
    if (fallback >= 0) {
        ZDebug::LogWarning(
            "[LevelController] No other weighted level to draw; the current level is played again");
    } else {
        ZDebug::LogError("[LevelController] No weighted level names a level template");
    }
    return fallback;
}

int LevelController::IndexForLevelName(std::string_view levelName, bool duplicateLevelAllowed) {
    const int index = templateIndex(levelName);
    // An unknown name, or the current level when repeats are not allowed, falls through to a
    // weighted draw, which can itself return -1.
    if (index >= 0 && (index != currentLevelIndex() || duplicateLevelAllowed)) return index;
    if (!levelTemplates.empty()) return GenerateLevelIndex();
    return -1;
}

GameObject* LevelController::SetupLevel(int levelIndex) {
    // The index must be valid: -1 turns into a huge size_t, which at() rejects.
    GameObject* source = levelTemplates.at(static_cast<std::size_t>(levelIndex)).get();
    GameObject* playfield = Playfield.get();
    GameObject* level =
        engine::instantiate(source, Vector3::zero, engine::Quaternion::identity,
                            playfield != nullptr ? playfield->transform() : nullptr);
    level->setActive(true);
    ZDebug::LogSalmon("[LevelController] Setting up level " + level->name());
    auto* info = level->getComponent<LevelInfo>();
    ObjectFactory* factory = ObjectFactory::instance();
    for (LevelPropProxy* marker : level->getComponentsInChildren<LevelPropProxy>()) {
        engine::Transform* spot = marker->transform();
        // The puck's marker yields only a starting position, in its parent's space; no prop is
        // taken from the pool for it.
        if (marker->poolableObjectName == "puck") {
            if (info != nullptr) info->puckStartingPosition = spot->localPosition();
        } else if (factory != nullptr) {
            if (GameObject* prop = factory->pooledObject(marker->poolableObjectName)) {
                // Parent first: the local angles and scale set below are relative to the level,
                // and reparenting afterwards with the world pose kept would change them. Depth is
                // flattened, so a marker at (2, 3, -1) puts its prop at (2, 3, 0).
                prop->transform()->setParent(level->transform(), true);
                const Vector3 at = spot->position();
                prop->transform()->setPosition(Vector3(at.x, at.y, 0.0f));
                prop->transform()->setLocalEulerAngles(spot->localEulerAngles());
                prop->transform()->setLocalScale(spot->localScale());
            }
        }
        // Markers are hidden even when no prop was found for them.
        marker->gameObject()->setActive(false);
    }
    return level;
}

void LevelBooter::bootstrap(Completion completion) {
    if (LevelController* levels = LevelController::instance()) levels->bootstrap();
    // Completion comes a frame later, with or without a controller, so the caller is never called
    // back from inside bootstrap().
    AnimationHelper::playOnNextFrame(this, [completion] { completion(); });
}

}  // namespace Tamsprig
