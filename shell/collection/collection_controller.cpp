/*
 * Unlocks the collectibles of a game as the player's statistics grow. Script lines define the
 * items, then a notification with the icon list sorts them, hands out the icons and has the panel
 * make its buttons. During play, notifications lead to handlers that read a running total and pass
 * it to the items of the matching type; an item that reaches its requirement unlocks, saves that
 * and posts a notification, which itself counts towards items that need a number of unlocks. The
 * order is bootstrap, which registers the command, then the script, then the icon list.
 */
#include "shell/collection/collection_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "engine/core/preferences.h"
#include "engine/core/transform.h"
#include "framework/core/commands/command.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/menu/menu_controller.h"
#include "shell/collection/collection_analytics.h"
#include "shell/collection/collection_panels.h"

namespace {

// Accepts a field only if all of it is one integer, apart from spaces at the ends: " 12 " gives
// 12, while "12a", "+5", an empty field and a number too large for int give none.
std::optional<int> strictInt(std::optional<std::string_view> field) {
    if (!field) return std::nullopt;
    std::string_view text = *field;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing "12a" succeeds with 12 and stops at the a, so the end position has to be compared as
    // well as the error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Without a storage the total counts as 0, which lets a collectible be built before one exists.
int coinTotal() {
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    return storage != nullptr ? storage->CoinCount() : 0;
}

// Words must match exactly, in lower case. An unknown word gives None, which the caller reports.
CollectibleUnlockType typeForWord(std::string_view word) {
    if (word == "levels") return CollectibleUnlockType::CompleteLevels;
    if (word == "challenges") return CollectibleUnlockType::CompleteChallenges;
    if (word == "wallbounces") return CollectibleUnlockType::HitWalls;
    if (word == "targetshit") return CollectibleUnlockType::TargetsHit;
    if (word == "unlocks") return CollectibleUnlockType::UnlockCollectibles;
    if (word == "coins") return CollectibleUnlockType::CollectCoins;
    if (word == "stars") return CollectibleUnlockType::CollectStars;
    return CollectibleUnlockType::None;
}

}  // namespace

// ---- Collectible --------------------------------------------------------------------------

Collectible::Collectible(int id, CollectibleUnlockType unlockType, int requirement,
                         std::string locKey)
    : id(id), requirement(requirement), unlockType(unlockType), locKey(std::move(locKey)) {
    const std::string prefix = EnvironmentController::gamePrefix();
    // Prefix and id keep games and items apart: prefix "tst" and id 4 give
    // "tst_collectibleunlocked_4" and "tst_collectibleunlock_4_progress". A changed format would
    // lose the progress players have saved.
    unlockKey = fmt::format("{}_collectibleunlocked_{}", prefix, id);
    progressKey = fmt::format("{}_collectibleunlock_{}_progress", prefix, id);
    // A collectible is no component, so it needs a game object of its own to own its observer.
    engine::GameObject* note =
        engine::GameObject::create(fmt::format("Collectible noteObject [{}]", id));
    noteObject = note->handle();
    if (unlockType == CollectibleUnlockType::CollectCoins) {
        NotificationServer::instance().addObserver(note, "BoughtACollectible",
                                                   [this] { UpdateCoinCollection(); });
    }
    // Item 0 is open from the start. The first run logs and saves the unlock; later runs only mark
    // it again in memory.
    if (id == 0) {
        if (!savedAsUnlocked()) UnlockItem();
        MarkAsUnlocked();
    }
    // Coin progress mirrors the current total, so whatever an earlier run stored is overwritten.
    if (unlockType == CollectibleUnlockType::CollectCoins) SetProgress(coinTotal());
}

Collectible::~Collectible() {
    // Goes through the handle because the object may already have been destroyed with its scene.
    if (engine::Object* note = engine::Object::resolve(noteObject)) engine::destroy(note);
}

bool Collectible::savedAsUnlocked() const {
    return GameStateController::playerBoolForKey(unlockKey, false);
}

// Marking comes before saving, so observers of the notification have to look at isUnlocked; the
// saved flag is not yet set while they run.
void Collectible::UnlockItem() {
    ZDebug::LogGreen(fmt::format("[Collectible] Unlocked collectible {}", id));
    MarkAsUnlocked();
    // Item 0 is given and not earned, so it sends no analytics event.
    if (id > 0)
        CollectionAnalytics::collectibleUnlocked(std::to_string(id), std::to_string(coinTotal()));
    GameStateController::setPlayerBoolForKey(unlockKey, true);
}

void Collectible::MarkAsUnlocked() {
    // Set before posting, because the notification can lead back to a progress check of this same
    // item, which would otherwise unlock it again.
    isUnlocked = true;
    NotificationServer::instance().postNotification("CollectibleWasUnlocked",
                                                    engine::Value::of(this));
}

// Replaces the stored value with a total, whereas IncreaseProgressAmount adds to it.
void Collectible::SetProgress(int progressAmount) {
    GameStateController::setPlayerIntForKey(progressKey, progressAmount);
}

void Collectible::IncreaseProgressAmount(int progressAmount) {
    GameStateController::incrementPlayerIntForKey(progressKey, progressAmount);
}

int Collectible::progress() const {
    return GameStateController::playerIntForKey(progressKey, 0);
}

// A purchase changes the coin total, so progress is read afresh. The requirement is not checked
// here, and the button is absent until the panel has made it.
void Collectible::UpdateCoinCollection() {
    const int coins = coinTotal();
    SetProgress(coins);
    if (linkedButton != nullptr) linkedButton->UpdateProgressBar(coins);
}

// ---- CollectionController -----------------------------------------------------------------

std::string CollectionController::selectionKey() {
    return EnvironmentController::gamePrefix() + "_previouscollectible";
}

// Read straight from the preferences, so the count does not depend on a GameSpecificStorage being
// present.
int CollectionController::challengesCompleted() {
    return engine::Preferences::getInt(EnvironmentController::gamePrefix() + "_ChallengesCompleted",
                                       0);
}

// Returns null for an unknown id. The pointer is not owned and holds only as long as the list
// keeps the item.
Collectible* CollectionController::collectibleWithId(int id) {
    for (const std::shared_ptr<Collectible>& item : collectibles) {
        if (item->id == id) return item.get();
    }
    return nullptr;
}

void CollectionController::onDestroy() {
    collectibles.clear();
}

void CollectionController::bootstrap() {
    ZDebug::LogWhite("[CollectionController] Bootstrap");
    // Emptied first, so a second boot starts again with item 0 alone.
    collectibles.clear();
    // Made in code, so the ids of the script start at 1; a line with id 0 is refused as a
    // duplicate.
    collectibles.push_back(
        std::make_shared<Collectible>(0, CollectibleUnlockType::Automatic, 1, "testing"));
    unlockedCollectibleIds.clear();
    CommandDispatch::dispatcher().registerFunction(
        "unlockCollectible", [this](Command& command) { SetupCollectibleUnlock(command); });
    NotificationServer::instance().addObserver(
        gameObject(), "collectibleListBooted",
        [this](const engine::Value& note) { SetupCollectibleButtons(note); });
}

// Connects the gameplay notifications separately from bootstrap, so the post made while item 0 is
// constructed comes before these observers exist.
void CollectionController::bootstrapDidComplete() {
    NotificationServer& server = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    server.addObserver(owner, "WallWasHit", [this] { WallBounceUnlock(); });
    server.addObserver(owner, "TargetWasHit", [this] { TargetHitUnlock(); });
    server.addObserver(owner, "LevelWasCompleted", [this] { LevelUnlock(); });
    server.addObserver(owner, "UpdateChallengeUnlock", [this] { ChallengeUnlock(); });
    server.addObserver(owner, "UpdateCoinUnlock", [this] { CoinCollectUnlock(); });
    server.addObserver(owner, "UpdateStarUnlock", [this] { StarCollectUnlock(); });
    server.addObserver(owner, "CollectibleWasUnlocked",
                       [this](const engine::Value& note) { CollectibleCountUnlock(note); });
}

// Fields 1 to 5 are kind, id, requirement, statistic and description key. "action", 4, 50,
// "wallbounces" and a key define item 4, which unlocks at 50 wall hits.
void CollectionController::SetupCollectibleUnlock(Command& command) {
    ZDebug::Log(fmt::format("Setup collectible: {}", command.joinedArgs(1)));
    const std::optional<int> id = strictInt(command[2]);
    const std::optional<int> requirement = strictInt(command[3]);
    // Field 5 being present implies that 1 and 4 are too, which the dereferences below rely on. A
    // negative id is refused because ids later index the icon list.
    if (!id || !requirement || *id < 0 || !command[5]) {
        ZDebug::LogError(
            fmt::format("[CollectionController] unlockCollectible needs a kind, an id, a "
                        "requirement, a statistic and a "
                        "description key; line ignored: {}",
                        command.rawCommand()));
        return;
    }
    // The first definition wins. Two items with one id would also share their saved keys.
    if (collectibleWithId(*id) != nullptr) {
        ZDebug::LogError(fmt::format(
            "[CollectionController] Collectible with ID {} is defined twice; line ignored", *id));
        return;
    }
    CollectibleUnlockType type = CollectibleUnlockType::None;
    // For "currency" the statistic in field 4 has to be present but is not looked at.
    if (*command[1] == "currency") {
        type = CollectibleUnlockType::CurrencyPurchase;
    } else if (*command[1] == "action") {
        type = typeForWord(*command[4]);
    }
    // Unlike the errors above this one does not return: the item is still added and keeps its
    // place in the sequence of ids.
    if (type == CollectibleUnlockType::None) {
        ZDebug::LogError(fmt::format(
            "[CollectionController] Collectible with ID {} does not have an unlock type.", *id));
    }
    collectibles.push_back(
        std::make_shared<Collectible>(*id, type, *requirement, std::string(*command[5])));
}

void CollectionController::SetupCollectibleButtons(const engine::Value& note) {
    // Lines may come in any order, but ids are used as positions from here on.
    std::stable_sort(collectibles.begin(), collectibles.end(),
                     [](const auto& a, const auto& b) { return a->id < b->id; });
    collectibleIconList.clear();
    if (note.is<engine::Value::List>()) {
        for (const engine::Value& icon : note.as<engine::Value::List>()) {
            // An entry that is no string becomes an empty one and is not dropped, so the icons
            // after it still line up with their ids.
            collectibleIconList.push_back(icon.is<std::string>() ? icon.as<std::string>()
                                                                 : std::string());
        }
    }
    if (collectibleIconList.empty()) {
        ZDebug::LogError(
            "[CollectionController] No icon list set up. Your icons will be white squares until "
            "there is an icon "
            "list set up on the CollectionController.");
    }
    // Reported only; the assignment further down copes with a list that is too short.
    if (collectibleIconList.size() != collectibles.size()) {
        ZDebug::LogError(
            fmt::format("[CollectionController] Mismatched lengths of icon array and collectibles "
                        "list. Check the config sheet "
                        "and your game's GameSpecificStorage component to make sure they match. "
                        "Icon list has {} and "
                        "collectibles has {}.",
                        collectibleIconList.size(), collectibles.size()));
    }
    // Ids stand for positions (icons, the selection): a gap shifts every later item.
    for (std::size_t position = 0; position < collectibles.size(); ++position) {
        if (collectibles[position]->id != static_cast<int>(position)) {
            ZDebug::LogError(
                fmt::format("[CollectionController] Collectible ids must run 0, 1, 2 ... without "
                            "gaps: position {} holds id {}",
                            position, collectibles[position]->id));
            // One report is enough, since a gap shifts all that follows: with ids 0, 1, 3, 4 it
            // names position 2, holding id 3.
            break;
        }
    }
    for (const std::shared_ptr<Collectible>& item : collectibles) {
        // Looked up by id and not by position: with ids 0, 1, 3 and three icons, item 3 gets an
        // empty name.
        const auto index = static_cast<std::size_t>(item->id);
        item->icon =
            index < collectibleIconList.size() ? collectibleIconList[index] : std::string();
    }
    MenuController* menu = MenuController::instance();
    PanelMover* panelMover = menu != nullptr ? menu->panelWithName("CollectionPanel") : nullptr;
    CollectionPanel* panel =
        panelMover != nullptr ? panelMover->getComponent<CollectionPanel>() : nullptr;
    if (panel == nullptr) {
        ZDebug::LogError(
            "[CollectionController] No CollectionPanel to put the collectible buttons in");
        return;
    }
    // Comes last, when the items are sorted and have their icons.
    panel->makeButtons();
}

void CollectionController::ProgressAndCheckCollectible(Collectible& collectibleToCheck,
                                                       int collectibleProgress) {
    collectibleToCheck.SetProgress(collectibleProgress);
    if (collectibleToCheck.linkedButton != nullptr)
        collectibleToCheck.linkedButton->UpdateProgressBar();
    // At least and not exactly, as a total can jump past the requirement. With a requirement of
    // 50, a total of 49 does nothing, 50 unlocks, and 51 changes only the progress.
    if (collectibleProgress >= collectibleToCheck.requirement && !collectibleToCheck.isUnlocked) {
        collectibleToCheck.UnlockItem();
    }
}

// Takes the absolute total, not an increment, so repeating a call with the same value does no harm
// to the progress.
void CollectionController::progressAll(CollectibleUnlockType type, int progress) {
    // A copy: an unlock may reach observers that change the list.
    const std::vector<std::shared_ptr<Collectible>> items = collectibles;
    for (const std::shared_ptr<Collectible>& item : items) {
        if (item->unlockType == type) ProgressAndCheckCollectible(*item, progress);
    }
}

void CollectionController::WallBounceUnlock() {
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    if (storage == nullptr) return;
    // Counts this hit first, so the total passed on includes it.
    storage->UpdateTotalCollisions(1);
    progressAll(CollectibleUnlockType::HitWalls, storage->TotalCollisions());
}

void CollectionController::TargetHitUnlock() {
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    if (storage == nullptr) return;
    storage->UpdateTotalTargetsHit(1);
    progressAll(CollectibleUnlockType::TargetsHit, storage->TotalTargetsHit());
}

// Reads the total without adding to it, unlike the wall and target handlers, so the level must
// already be counted when the notification arrives.
void CollectionController::LevelUnlock() {
    if (GameSpecificStorage* storage = GameSpecificStorage::instance()) {
        progressAll(CollectibleUnlockType::CompleteLevels, storage->TotalLevels());
    }
}

void CollectionController::ChallengeUnlock() {
    progressAll(CollectibleUnlockType::CompleteChallenges, challengesCompleted());
}

// The total may fall after a purchase. Progress then falls with it, but an unlocked item stays
// unlocked.
void CollectionController::CoinCollectUnlock() {
    progressAll(CollectibleUnlockType::CollectCoins, coinTotal());
}

void CollectionController::StarCollectUnlock() {
    if (GameSpecificStorage* storage = GameSpecificStorage::instance()) {
        progressAll(CollectibleUnlockType::CollectStars, storage->TotalStarCount());
    }
}

void CollectionController::CollectibleCountUnlock(const engine::Value& note) {
    if (note.is<Collectible*>()) {
        const int id = note.as<Collectible*>()->id;
        // The same item can be announced more than once, for instance item 0 at its first run, so
        // ids are kept instead of a plain counter.
        if (std::find(unlockedCollectibleIds.begin(), unlockedCollectibleIds.end(), id) ==
            unlockedCollectibleIds.end()) {
            unlockedCollectibleIds.push_back(id);
        }
    }
    progressAll(CollectibleUnlockType::UnlockCollectibles,
                static_cast<int>(unlockedCollectibleIds.size()));
}

// ---- CollectionControllerBooter -----------------------------------------------------------

void CollectionControllerBooter::bootstrap(Completion completion) {
    // An assigned controller takes precedence over the singleton.
    CollectionController* controller =
        itemToBoot ? itemToBoot.get() : CollectionController::instance();
    if (controller == nullptr) {
        ZDebug::LogError(
            "[CollectionControllerBooter] Cannot find CollectionController to boot it.");
        return;
    }
    // Remembered so that the second phase reaches the same controller.
    itemToBoot = controller;
    needsCompletion = true;
    controller->bootstrap();
    if (completion) completion();
}

void CollectionControllerBooter::bootstrapDidComplete(Completion completion) {
    // Without a controller the step is skipped, but the completion still runs so that the boot
    // sequence goes on.
    if (itemToBoot) itemToBoot->bootstrapDidComplete();
    if (completion) completion();
}
