/*
 * Builds a playable table out of a template and works out which template to use. At boot the
 * controller registers the configuration commands and files its prop templates with the shared
 * factory; a later build copies the template under the playfield, reads its markers and puts a
 * pooled prop where a marker stands. Teleporters, holes and moving walls go first because they
 * need links, exits or travel limits, and the last pass then handles the plain markers and
 * switches the markers off. LevelInfo sits on the table's root, carries its settings and changes
 * the skin when challenge or background notifications arrive.
 */
#include "games/drumhollow/table_controller.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

#include "engine/core/ascii.h"
#include "engine/core/transform.h"
#include "framework/core/commands/command.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/drumhollow/board_elements.h"
#include "games/drumhollow/playtime_overseer.h"
#include "shell/challenges/challenge_manager.h"

using engine::GameObject;
using engine::Vector3;

namespace Drumhollow {

namespace {

// A whole decimal integer (an optional sign and digits only); none otherwise.
std::optional<int> decimal(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::string_view s = *text;
    // from_chars accepts a leading minus but not a plus, so the plus is cut off first: "+12" gives
    // 12.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end check rejects trailing text: "12x" parses to 12 but stops before the x, so it yields
    // nothing. A number too large for int sets the error instead.
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

bool contains(const std::string& name, std::string_view part) {
    return name.find(part) != std::string::npos;
}

// The x and y of a world position, at z 0.
Vector3 flat(const Vector3& v) {
    return Vector3(v.x, v.y, 0.0f);
}

}  // namespace

// ---- LevelInfo: the table's skin ----

void LevelInfo::showSkin(const std::string& image) {
    if (engine::VectorRenderer* skin = tableSkin.get()) skin->setImageName(image);
}

// The observers capture this, so they are taken off again in onDisable under the same owner. A
// notification name added here must also go into the list there.
void LevelInfo::onEnable() {
    if (GameObject* holder = skinHolder.get()) holder->setActive(true);
    NotificationServer& bus = NotificationServer::instance();
    GameObject* owner = gameObject();
    // The challenge switches show the art of the table being played.
    bus.addObserver(owner, "StartChallenge", [this] {
        // The art comes from the driver's lvInf, not from this component's own fields. Without a
        // driver or its lvInf the skin stays as it is.
        PlaytimeOverseer* driver = PlaytimeOverseer::find();
        if (driver != nullptr && driver->lvInf) showSkin(driver->lvInf->skinArtChallengeMode);
    });
    bus.addObserver(owner, "StopChallenge", [this] {
        PlaytimeOverseer* driver = PlaytimeOverseer::find();
        if (driver != nullptr && driver->lvInf) showSkin(driver->lvInf->skinArtNormalMode);
    });
    bus.addObserver(owner, "SetTableBackground", [this](const engine::Value& note) {
        // A note that does not hold a string is ignored.
        if (const std::string* image = note.tryGet<std::string>()) showSkin(*image);
    });
}

void LevelInfo::onDisable() {
    NotificationServer& bus = NotificationServer::instance();
    for (const char* name : {"StartChallenge", "StopChallenge", "SetTableBackground"})
        bus.removeObserver(gameObject(), name);
}

// ---- TableController ----

void TableController::bootstrap() {
    // Set before any work is done, so a repeated call returns here and does not register the
    // commands a second time.
    if (booted) return;
    booted = true;
    CommandDispatch& dispatch = CommandDispatch::dispatcher();
    dispatch.registerFunction("tableConfig", [this](Command& c) { SetupTableConfig(c); });
    // The manager is looked up when the command runs, not at boot, so it may appear later; until
    // then the command does nothing.
    dispatch.registerFunction("challengeConfig", [](Command& c) {
        if (ChallengeManager* manager = ChallengeManager::instance()) manager->AddChallenge(c);
    });
    dispatch.registerFunction("disableChallenge", [](Command& c) {
        if (ChallengeManager* manager = ChallengeManager::instance()) manager->DisableChallenge(c);
    });
    // The props the markers name and the puck: filed with the shared factory under their
    // lower-cased names, so that a build takes them from the shared pool.
    ObjectFactory* factory = ObjectFactory::instance();
    if (factory == nullptr) return;
    for (const auto& ref : propTemplates) {
        GameObject* prop = ref.get();
        if (prop == nullptr) continue;
        prop->setActive(false);
        // Two templates whose names differ in case alone share one entry, and the later one in the
        // list wins.
        factory->templateMap[engine::ascii::toLower(prop->name())] = prop;
    }
}

void TableController::onDestroy() {
    ObjectFactory* factory = ObjectFactory::find();
    if (factory == nullptr) return;
    for (const auto& ref : propTemplates) {
        GameObject* prop = ref.get();
        if (prop == nullptr) continue;
        auto found = factory->templateMap.find(engine::ascii::toLower(prop->name()));
        // The entry goes only while it still points at this prop. If another object has since been
        // filed under the same name, that one stays.
        if (found != factory->templateMap.end() && found->second.get() == prop)
            factory->templateMap.erase(found);
    }
}

int TableController::templateIndex(std::string_view name) const {
    const std::string wanted = engine::ascii::toLower(name);
    // Null entries are passed over but keep their place, so the result is a direct index into
    // levelTemplates.
    for (std::size_t i = 0; i < levelTemplates.size(); ++i) {
        GameObject* table = levelTemplates[i].get();
        if (table != nullptr && engine::ascii::toLower(table->name()) == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

// The -1 for a missing overseer cannot equal a found index, so IndexForLevelName then treats a
// named table as not being in play.
int TableController::currentLevelIndex() const {
    PlaytimeOverseer* overseer = PlaytimeOverseer::find();
    return overseer != nullptr ? overseer->CurrentLevelIndex : -1;
}

// Argument 1 is the table's name and argument 2 the cap. A missing or malformed argument is
// reported as an error, while an unknown table or a cap of zero or less is dropped quietly and
// leaves the old cap in place.
void TableController::SetupTableConfig(Command& command) {
    const std::optional<std::string_view> name = command[1];
    const std::optional<int> cap = decimal(command[2]);
    if (!name || !cap) {
        command.setError("[TableController] tableConfig needs a table name and a whole number");
        ZDebug::LogError(command.error());
        return;
    }
    const int index = templateIndex(*name);
    if (*cap <= 0 || index < 0) return;
    // templateIndex passes over null entries, so the object at a found index can be dereferenced.
    // The cap goes onto the template, not onto a table already built from it.
    if (auto* info = levelTemplates[static_cast<std::size_t>(index)]->getComponent<LevelInfo>())
        info->multiplierCap = *cap;
}

// The saved skin id is matched against the templates in list order, with 0 as the fallback id. For
// linked ids -1, 3 and 0, a skin of 0 gives index 2; LevelInfo's default of -1 keeps an unlinked
// template from matching that fallback.
int TableController::GenerateLevelIndex() {
    const int skin = GameStateController::playerIntForKey(
        EnvironmentController::gamePrefix() + "_previouscollectible", 0);
    for (std::size_t i = 0; i < levelTemplates.size(); ++i) {
        GameObject* table = levelTemplates[i].get();
        auto* info = table != nullptr ? table->getComponent<LevelInfo>() : nullptr;
        if (info != nullptr && info->linkedCollectibleId == skin) return static_cast<int>(i);
    }
    return -1;
}

int TableController::IndexForLevelName(std::string_view levelName, bool duplicateLevelAllowed) {
    const int index = templateIndex(levelName);
    // Asking for the table in play counts as a miss unless duplicates are allowed. With table 2 in
    // play, its name gives 2 when they are allowed and the skin's choice when they are not. That
    // choice can itself be -1, so callers must check the result before building.
    if (index >= 0 && (index != currentLevelIndex() || duplicateLevelAllowed)) return index;
    if (!levelTemplates.empty()) return GenerateLevelIndex();
    return -1;
}

GameObject* TableController::pooled(const std::string& name) {
    ObjectFactory* factory = ObjectFactory::instance();
    return factory != nullptr ? factory->pooledObject(name) : nullptr;
}

// Hands back the prop it was given, placed or not, so a null from the pool passes straight through
// and the callers test the result once.
GameObject* TableController::placeLevelProp(GameObject* thisProp, GameObject* createdLevel,
                                            GameObject* propSettings) {
    if (thisProp == nullptr || createdLevel == nullptr || propSettings == nullptr) return thisProp;
    // The parent is set before the placement because the rotation and scale are written as local
    // values and depend on it. Hanging the prop on the table's root, not on the marker, also keeps
    // it visible when the marker is switched off.
    thisProp->transform()->setParent(createdLevel->transform(), true);
    UpdatePropSettings(thisProp, propSettings);
    if (auto* hit = thisProp->getComponent<ScoreOnHit>()) {
        // Scoring is read from the placing object itself, not from its children. A pooled prop may
        // still hold the values of an earlier use, so they are overwritten here.
        if (auto* marker = propSettings->getComponent<LevelPropProxy>()) {
            hit->useMultiplier = marker->useMultiplier;
            hit->score = marker->scoreOnHit;
        }
    }
    return thisProp;
}

void TableController::UpdatePropSettings(GameObject* prop, GameObject* settings) {
    if (prop == nullptr || settings == nullptr) return;
    engine::Transform* spot = settings->transform();
    // The position is copied in world space with z set to 0: a marker at (1.5, -2, 3) puts the
    // prop at (1.5, -2, 0). Rotation and scale are copied as local values.
    prop->transform()->setPosition(flat(spot->position()));
    prop->transform()->setLocalEulerAngles(spot->localEulerAngles());
    prop->transform()->setLocalScale(spot->localScale());
}

GameObject* TableController::SetupLevel(int levelIndex) {
    // The index must lie within levelTemplates. A -1 from the lookups becomes a huge unsigned
    // number here, and at() throws.
    GameObject* source = levelTemplates.at(static_cast<std::size_t>(levelIndex)).get();
    GameObject* playfield = Playfield.get();
    GameObject* table =
        engine::instantiate(source, Vector3::zero, engine::Quaternion::identity,
                            playfield != nullptr ? playfield->transform() : nullptr);
    table->setActive(true);
    ZDebug::LogSalmon("[TableController] Setting up level " + table->name());
    auto* info = table->getComponent<LevelInfo>();
    PlaytimeOverseer* driver = PlaytimeOverseer::find();

    // Teleporter pairs: the first two markers of each group are its ends.
    for (auto* group : table->getComponentsInChildren<TeleporterPropParent>()) {
        // The order of the markers decides the pairing: the first uses exitDirectionOne and the
        // second exitDirectionTwo.
        const auto markers = group->gameObject()->getComponentsInChildren<LevelPropProxy>();
        if (markers.size() < 2) {
            ZDebug::LogError("[TableController] A teleporter group needs two ends in " +
                             table->name());
            continue;
        }
        GameObject* a =
            placeLevelProp(pooled(markers[0]->poolableObjectName), table, markers[0]->gameObject());
        GameObject* b =
            placeLevelProp(pooled(markers[1]->poolableObjectName), table, markers[1]->gameObject());
        auto* endA = a != nullptr ? a->getComponent<Teleporter>() : nullptr;
        auto* endB = b != nullptr ? b->getComponent<Teleporter>() : nullptr;
        // The ends point at each other, so half a pair cannot be linked and the group is passed
        // over.
        if (endA == nullptr || endB == nullptr) continue;
        // Each end's way out: from the placed end towards its exit object, in world space
        // (the group need not stand at the table's origin).
        const auto exitFrom = [](const engine::Ref<GameObject>& exit, GameObject* end) {
            // Measured after placeLevelProp has moved the end to its marker: an end at (2, 1) with
            // its exit at (2, 3) gives (0, 2, 0). Without an exit object the result is zero.
            if (!exit) return Vector3::zero;
            return flat(exit->transform()->position() - end->transform()->position());
        };
        endA->otherTeleporter = endB;
        endA->exitPoint = exitFrom(group->exitDirectionOne, a);
        endA->useMultiplier = markers[0]->useMultiplier;
        endA->score = markers[0]->scoreOnHit;
        endB->otherTeleporter = endA;
        endB->exitPoint = exitFrom(group->exitDirectionTwo, b);
        endB->useMultiplier = markers[1]->useMultiplier;
        endB->score = markers[1]->scoreOnHit;
    }

    // Holes that give the puck back: placed where the group stands.
    for (auto* group : table->getComponentsInChildren<HolePropParent>()) {
        // The marker may sit on a child of the group; it supplies the name and the score, while
        // the group's object supplies the place.
        auto* marker = group->gameObject()->getComponentInChildren<LevelPropProxy>();
        if (marker == nullptr) continue;
        GameObject* prop =
            placeLevelProp(pooled(marker->poolableObjectName), table, group->gameObject());
        if (prop == nullptr) continue;
        if (auto* hole = prop->getComponent<HoleTrigger>()) {
            // This is the exit object's position relative to its own parent, unlike the teleporter
            // exits, which are differences in world space.
            hole->exitPoint = group->exitDirection
                                  ? group->exitDirection->transform()->localPosition()
                                  : Vector3::zero;
        }
        // placeLevelProp fills ScoreOnHit from the group's object; a hole that scores through a
        // trigger gets its values from the marker here.
        if (auto* trigger = prop->getComponent<ScoreOnTrigger>()) {
            trigger->useMultiplier = marker->useMultiplier;
            trigger->score = marker->scoreOnHit;
        }
    }

    // Moving walls.
    for (auto* group : table->getComponentsInChildren<WallMoverParent>()) {
        // Here the marker must sit on the group's own object; one on a child is not found and the
        // wall is left out.
        auto* marker = group->getComponent<LevelPropProxy>();
        if (marker == nullptr) continue;
        GameObject* prop =
            placeLevelProp(pooled(marker->poolableObjectName), table, group->gameObject());
        auto* mover = prop != nullptr ? prop->getComponent<WallMover>() : nullptr;
        if (mover == nullptr) continue;
        mover->moveSpeed = group->moveSpeed;
        mover->leftMostPosition = group->leftMostPosition;
        mover->rightMostPosition = group->rightMostPosition;
        // Done after the mover has been placed, since moving a parent later would carry its inner
        // wall along. If either wall is unset, nothing is changed.
        UpdatePropSettings(mover->wall.get(), group->wall.get());
    }

    // Every other marker, and the puck's start and the coin spots.
    for (LevelPropProxy* marker : table->getComponentsInChildren<LevelPropProxy>()) {
        // The names are compared case by case, and the last test goes by parts of the name. A new
        // prop called "pothole" contains "hole", so this pass would not place it; choose names for
        // plain props with that in mind.
        const std::string& name = marker->poolableObjectName;
        if (name == "puck") {
            // Stored on the new table's own LevelInfo in local coordinates. The puck itself is not
            // placed here.
            if (info != nullptr) info->puckStartingPosition = marker->transform()->localPosition();
        } else if (name == "pickup_coin") {
            if (GameObject* coin = placeLevelProp(pooled(name), table, marker->gameObject())) {
                // The driver receives the coin already in place, and it starts switched off, so
                // this list is how the spots are reached later.
                if (driver != nullptr) driver->coinLocations.emplace_back(coin);
                coin->setActive(false);
            }
        } else if (!contains(name, "teleport") && !contains(name, "hole") &&
                   !contains(name, "wall_mv")) {
            placeLevelProp(pooled(name), table, marker->gameObject());
        }
        // This covers the markers of the earlier groups too. A wall's marker shares its group's
        // object, so the whole group goes dark while the placed props stay.
        marker->gameObject()->setActive(false);
    }
    if (driver == nullptr || driver->coinLocations.empty()) {
        // The error is logged and the table is still returned.
        ZDebug::LogError(
            "[TableController] No coins in this level! You should have at least one coin in "
            "every level.");
    }
    return table;
}

void TableBooter::bootstrap(Completion completion) {
    // Without a controller the boot still completes. The completion is captured by copy because
    // the call comes after this method has returned.
    if (TableController* tables = TableController::instance()) tables->bootstrap();
    AnimationHelper::playOnNextFrame(this, [completion] { completion(); });
}

}  // namespace Drumhollow
