#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/platform/game_services.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "framework/core/lifecycle/i_pauseable.h"
#include "framework/core/state/game_state_flags.h"
#include "framework/core/state/game_state_list.h"
#include "framework/core/util/singleton_behaviour.h"

class Command;

// One "defineAchievement" line.
struct AchievementDefinition {
    std::string achievementID;
    std::string englishLoc;
    std::string flavorLocKey;
    std::string englishFlavor;
    std::string iconName;
    std::string behaviourKey;
    std::string reward;
    int goalCount = 0;
    std::string nextAchievementInChain;
    int chainNumber = 0;
    int chainTotal = 0;
    std::string gpgsID;   // letter case as written
    std::string steamID;  // letter case as written
    float progress = 0.0f;
    std::vector<std::string> args;

    bool hasChainedAchievement() const {
        return !nextAchievementInChain.empty() && nextAchievementInChain != "none";
    }
};

// Counts the player's progress towards one achievement, saves it under the achievement's
// id ([flags, progress, last reported progress, counter, the kind's own items]) and
// reports it in percent to the game services. Kinds derive from it with their own key.
class AchievementHandler : public engine::Behaviour {
    ENGINE_COMPONENT(, AchievementHandler)

  public:
    std::shared_ptr<AchievementDefinition> info;
    float lastReportedProgress = 0.0f;
    std::function<void(AchievementHandler&)> delegateListener;
    bool isCompleted = false;
    bool isCollected = false;
    bool isStarted = false;
    std::shared_ptr<GameStateList> stateList;
    GameStateFlags stateFlags{0};
    int basicCounter = 0;
    bool isCheckingForProgress = false;

    virtual std::string behaviourKey() { return "AbstractAchievementHandler"; }
    virtual void recycleAchievement();
    virtual void loadState() {}
    virtual void saveState() {}
    virtual void startCheckingForProgress() {}
    virtual void stopCheckingForProgress() {}
    virtual int count() { return basicCounter; }
    virtual void calculateProgress();
    virtual std::string localizedTitle();
    virtual std::string localizedFlavor(bool includeProgress);
    virtual std::string localizedLevel();
    virtual int goalCount() { return info ? info->goalCount : 0; }

    void load();
    void loadWithDefinition(std::shared_ptr<AchievementDefinition> definition);
    void save();
    void incrementCounter(int increment);
    void decrementCounter(int decrement);
    void setSpecificCount(int newCount);
    void checkProgress();
    void reportProgress();
    void reportProgressToListeners();
    void reportProgressToPlatform();
    void handleProgressResult(bool success);
    float progress() const { return info ? info->progress : 0.0f; }
    bool isComplete() const { return isCompleted; }
    bool hasStarted() const { return isStarted; }
    std::string reward() const { return info ? info->reward : std::string(); }
    bool isActive() const { return isStarted && !isCollected; }
    bool needsToBeCollected() const { return isCompleted && !isCollected; }
    bool isCompleteAndCollected() const { return isCompleted && isCollected; }
    std::string achievementID() const;
    bool isStartOfChain() const { return info && info->chainNumber == 1; }
    void achievementDidComplete();
    void achievementWasCollected();
    void uncollectAchievement();
    void startAchievementChain();
    void startNextAchievementInChain();
    void startAchievement();
    AchievementHandler* nextAchievementInChain();

    // The achievement's id on the store's game services.
    std::string platformID() const;
};

// The achievements: definitions from the boot script, one handler per definition made
// from the template of its behaviour key, chains, and the sign-in to the game services.
class AchievementController : public SingletonBehaviour<AchievementController>, public IPauseable {
    ENGINE_COMPONENT(, AchievementController)

  public:
    std::vector<std::shared_ptr<AchievementDefinition>> achievementsInOrder;
    std::map<std::string, std::shared_ptr<AchievementDefinition>> achievementMap;
    std::vector<engine::GameServicesAchievement> loadedAchievements;
    // Scene data.
    std::vector<engine::Ref<AchievementHandler>> handlerTemplates;
    std::vector<engine::Ref<AchievementHandler>> activeHandlers;
    bool bootDidComplete = false;
    bool achievementsDidTryLoad = false;
    std::shared_ptr<GameStateList> stateList;
    std::string dailyQuestID;
    std::vector<engine::Ref<AchievementHandler>> chainStartAchievements;

    void defineAchievement(Command& command);
    void bootstrap();
    void bootstrapDidComplete();
    void loadState();
    void saveState();
    void prepareForPause() override { saveState(); }
    void appDidReturnFromPause() override {}
    void startAchievements();
    AchievementHandler* handlerTemplateWithBehaviour(const std::string& behaviourKey);
    void loadAchievementHandlers(const std::shared_ptr<AchievementDefinition>& definition);
    AchievementDefinition* achievementDefinitionWithID(const std::string& id);
    AchievementHandler* handlerWithID(const std::string& id);
    const std::vector<engine::Ref<AchievementHandler>>& orderedAchievements() const {
        return activeHandlers;
    }
    bool hasUncollectedAchievements() const;
    // The game services are there: the platform's own on a phone, the local stand-in on
    // the desktop.
    static bool isSupportedPlatform() { return true; }
    static bool userIsAuthenticated();
    void authenticationDidComplete(bool success);
    void loadAchievementsFromSocial();
    void achievementDescriptionsLoadedFromPlatform(
        std::optional<std::vector<engine::GameServicesAchievement>> descriptions);
    void processLoadedAchievements();
    static void achievementDidComplete(AchievementHandler& handler);
    static void achievementWasCollected(AchievementHandler& handler);
    static void processCompletedAchievement(AchievementHandler& handler);
    // Checks the award text "kind:amount"; nothing is granted by the shell.
    static bool processAward(const std::string& raw);

  protected:
    void onDestroy() override;
};

class AchievementControllerBooter : public BootableBehaviour {
    ENGINE_COMPONENT(, AchievementControllerBooter)

  public:
    void bootstrap(Completion completion) override;
    void bootstrapDidComplete(Completion completion) override;

  private:
    engine::Ref<AchievementController> controller_;
};

// Opens the game services' achievement screen; signed out it tries the sign-in again.
class AchievementNativeUIButton : public engine::Behaviour {
    ENGINE_COMPONENT(, AchievementNativeUIButton)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(OnButtonClick))

  public:
    engine::Ref<engine::Button> TheButton;
    engine::Ref<engine::Graphic> ButtonIcon;

    void OnButtonClick();

  protected:
    void onEnable() override;
};
