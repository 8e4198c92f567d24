#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/value.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "framework/core/util/singleton_behaviour.h"

class Command;
class CollectibleButton;

enum class CollectibleUnlockType {
    None = 0,
    Automatic = 1,
    CurrencyPurchase = 50,
    CompleteLevels = 100,
    CompleteChallenges = 101,
    HitWalls = 102,
    UnlockCollectibles = 103,
    CollectCoins = 104,
    CollectStars = 105,
    TargetsHit = 106,
};

// One unlockable item of the game's collection, with its saved unlock state and progress
// ("<prefix>_collectibleunlocked_<id>", "<prefix>_collectibleunlock_<id>_progress").
class Collectible {
  public:
    Collectible(int id, CollectibleUnlockType unlockType, int requirement, std::string locKey);
    ~Collectible();
    Collectible(const Collectible&) = delete;
    Collectible& operator=(const Collectible&) = delete;

    int id;
    std::string icon;  // the vector image's name; empty without one
    int requirement;
    CollectibleUnlockType unlockType;
    std::string locKey;
    bool isUnlocked = false;
    engine::ObjectHandle noteObject;
    CollectibleButton* linkedButton = nullptr;
    std::string unlockKey;
    std::string progressKey;

    // Unlocks the item for good: log, "CollectibleWasUnlocked", the analytics event (ids
    // above 0) and the saved unlock boolean.
    void UnlockItem();
    void MarkAsUnlocked();
    void SetProgress(int progressAmount);
    void IncreaseProgressAmount(int progressAmount);
    int progress() const;
    bool savedAsUnlocked() const;
    void UpdateCoinCollection();
};

// The game's collection: items defined by "unlockCollectible" lines, their icons from the
// game's "collectibleListBooted", and unlocks by the game's statistics notifications. A
// boot item of the game scene (through CollectionControllerBooter).
class CollectionController : public SingletonBehaviour<CollectionController> {
    ENGINE_COMPONENT(, CollectionController)

  public:
    // Sorted by id once the icons arrive; ids are meant to run 0, 1, 2 ... so that an id
    // is also a position.
    static inline std::vector<std::shared_ptr<Collectible>> collectibles;
    std::vector<std::string> collectibleIconList;
    std::vector<int> unlockedCollectibleIds;

    void bootstrap();
    void bootstrapDidComplete();
    void SetupCollectibleUnlock(Command& command);
    void SetupCollectibleButtons(const engine::Value& note);
    void ProgressAndCheckCollectible(Collectible& collectibleToCheck, int collectibleProgress);

    void WallBounceUnlock();
    void TargetHitUnlock();
    void LevelUnlock();
    void ChallengeUnlock();
    void CoinCollectUnlock();
    void StarCollectUnlock();
    void CollectibleCountUnlock(const engine::Value& note);

    // The item with that id, or none.
    static Collectible* collectibleWithId(int id);
    static std::string selectionKey();
    // "<prefix>_ChallengesCompleted" of the preferences.
    static int challengesCompleted();

  protected:
    // The collection belongs to its scene: the items go with the controller.
    void onDestroy() override;

  private:
    void progressAll(CollectibleUnlockType type, int progress);
};

class CollectionControllerBooter : public BootableBehaviour {
    ENGINE_COMPONENT(, CollectionControllerBooter)

  public:
    engine::Ref<CollectionController> itemToBoot;

    void bootstrap(Completion completion) override;
    void bootstrapDidComplete(Completion completion) override;
};
