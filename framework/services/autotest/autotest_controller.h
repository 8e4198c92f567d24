#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"
#include "engine/ui/button.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/services/autotest/autotest_mode.h"

class AutotestTask;
class AutotestScriptController;
class MenuController;
struct AutotestActionSignature;

// The autotest bot: a virtual finger that presses the buttons of whatever panel shows,
// as the panel's task (or the default task) asks, or hands over to the test-script runner
// on the same object. It acts only through pointer events on buttons.
//
// Every clock of the bot is the unscaled one: a pause button that stops game time, or a
// scene load that restarts level time, never holds the bot. The wait after a panel change
// counts from the bot's own unscaled note of that change.
class AutotestController : public SingletonBehaviour<AutotestController> {
    ENGINE_COMPONENT(, AutotestController)

  public:
    using Action = std::function<void()>;

    // Seconds the press takes to land, to click and to lift.
    static constexpr float kPressDown = 0.15f;
    static constexpr float kPressClick = 0.25f;
    static constexpr float kPressUp = 0.35f;
    static constexpr float kFingerMoveTime = 0.14f;
    // Seconds that must pass after a panel change before a queued action runs.
    static constexpr float kPanelSettleTime = 0.75f;
    // The driver's pause after an action that set no wait of its own.
    static constexpr float kDefaultInterval = 0.5f;

    // Scene data.
    float startupDelay = 1.0f;
    engine::Ref<AutotestTask> defaulTask;
    std::deque<Action> workQueue;
    AutotestMode mode = AutotestMode::none;
    engine::Ref<engine::GameObject> fingerMover;
    engine::Ref<engine::GameObject> fingerUp;
    engine::Ref<engine::GameObject> fingerDown;

    float actionCountdown = 0.0f;
    std::optional<std::string> cachedFilename;
    bool didBoot = false;
    bool canActivate = false;
    bool shouldProcessTestScripts = false;
    std::vector<engine::Ref<engine::Button>> sameNamedButtons;
    std::string host;
    std::string rezCommandLine;
    int appNumber = 0;
    std::string gameName;
    std::string configFound;
    std::string rezConfig;
    std::string layout;
    std::vector<std::string> testArgs;
    std::int64_t memSize = 0;

    AutotestController();

    // --- start and boot
    void bootstrap();
    void bootstrapDidComplete();
    void tryStart();
    void showTestStatusAndStart();
    void startAutotester();

    // --- machine file and status
    // The machine file's path below the documents folder.
    static std::string machineFilePath();
    void checkForTestbotConfig();
    static std::vector<std::string> argsForInstance(std::string_view hostname, int instance,
                                                    std::string_view text);
    static std::string layoutForInstance(std::string_view hostname, std::string_view text);
    static std::string rezForLayout(std::string_view layoutName, int instance,
                                    std::string_view text);
    std::string statusString();

    // --- finger and buttons
    void activateFinger(bool isActive);
    void upFinger();
    void downFinger();
    void moveFingerToPosition(const engine::Vector3& position, float time);
    void moveFingerToButton(engine::Button* button, float time);
    void pressFingerDownOnButton(engine::Button* button);
    engine::Button* getButton(std::string_view buttonName, bool logError = true);
    static std::vector<engine::Button*> currentlyAvailableButtons(engine::GameObject* source);
    bool buttonIsShowing(std::string_view buttonName, bool checkParentCanvasGroup = false);
    static void downButton(engine::Button* button);
    static void clickButton(engine::Button* button);

    // --- work queue and modes
    void queueTask(Action action);
    void queueWait();
    void queueLongWait();
    void wait();
    void waitLong();
    static void resetActionInterval(float time);
    void changeMode(AutotestMode newMode) { mode = newMode; }
    static void changeTimeScale(float newScale);
    AutotestTask* highestPriorityTask();
    void fillWorkQueue();
    void runOneQueueLoop();
    void runCurrentQueue();
    void performTestAction(const Action& action);
    AutotestActionSignature generateSignature(std::string_view actionKey);
    std::string actionLogFileName();
    bool checkForExceptions() { return false; }
    void logAction(std::string_view) {}
    void logActionError(std::string_view) {}

    // --- memory and release marker
    void reportMemory();
    void reportMemoryLoop();
    void addReleaseBuildDisplay();

    // Unscaled seconds since the bot last saw the panel stack change.
    double secondsSincePanelChange() const;
    AutotestScriptController* scriptController() const;

  protected:
    // Hides the finger before the first frame.
    void start() override;
    void update() override;

  private:
    MenuController* menu();
    void notePanelChange();
    engine::Routine pressRoutine(engine::Ref<engine::Button> button);
    engine::Routine moveRoutine(engine::Vector3 from, engine::Vector3 to, float time);
    engine::Routine queueRoutine();
    engine::Routine memoryRoutine();

    engine::Ref<MenuController> menu_;
    engine::RoutineHandle fingerMove_;
    // What the bot last saw of the panel stack, and when (unscaled clock).
    float seenPanelTime_ = -1.0f;
    engine::ObjectHandle seenTopPanel_;
    std::size_t seenStackSize_ = 0;
    double panelChangedAt_ = 0.0;
};

// The boot item of the bot: boots it, and at the completion pass gives it its first
// countdown and lets it run.
class AutotestControllerBooter : public BootableBehaviour {
    ENGINE_COMPONENT(, AutotestControllerBooter)

  public:
    AutotestControllerBooter() { needsCompletion = true; }
    void bootstrap(Completion completion) override;
    void bootstrapDidComplete(Completion completion) override;
};
