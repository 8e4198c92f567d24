/*
 * Plays the game by itself from a queue of actions that the task of the current panel fills. The
 * boot pass sets the first countdown and opens update; a start call then turns on free play or
 * hands the run to the script runner. In the autoplay modes update counts down, runs one action
 * and asks the task for more once the queue is empty. queueRoutine drains the same queue as a
 * coroutine, and an action sets the shared actionCountdown to choose the pause after it. Both hold
 * actions back by the time notePanelChange records, so update has to keep running.
 */
#include "framework/services/autotest/autotest_controller.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/ascii.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/platform/system_info.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/boot/build_time_config.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/zweb_debug.h"
#include "framework/core/storage/system_helper.h"
#include "framework/core/util/list_extensions.h"
#include "framework/core/util/math_extensions.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/safearea/screen_safe_controller.h"
#include "framework/services/autotest/autotest_script_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "framework/services/autotest/testbot_status.h"

namespace {

constexpr std::string_view kHostMarker = "HOST:";
constexpr std::string_view kLayoutMarker = "LAYOUT:";
// argsForInstance answers this as its only word, so it also ends up as the game name; the layout
// and resolution lookups answer the text below.
constexpr std::string_view kHostNotFound = "HOST_NOT_FOUND";
constexpr std::string_view kNotFound = "host not found";
// A host block carries the lines of instances 1 to 3, then its layout line.
constexpr int kInstancesPerHost = 3;
constexpr int kLayoutLineOffset = 4;
constexpr float kStatusDelay = 2.0f;
constexpr float kStatusDuration = 12.0f;
constexpr double kMemoryReportInterval = 30.0;
// The key that toggles the bot after a start.
constexpr engine::KeyCode kToggleKey = static_cast<engine::KeyCode>('`');

// The machine file's lines, split at line feeds, each without a trailing carriage return.
std::vector<std::string_view> fileLines(std::string_view text) {
    // The views point into text, so they hold only while the caller keeps that text alive.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The position just past the last character still counts, so "a\nb\n" gives "a", "b" and an
    // empty line, and an empty text gives one empty line. The last round sets start to size + 1,
    // which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Whether the line holds marker + name as a whole word: the end of the line or a blank
// follows it (so "HOST:lab1" is not found in "HOST:lab10").
bool lineHoldsMarker(std::string_view line, std::string_view marker, std::string_view name) {
    std::string wanted(marker);
    wanted += name;
    // A hit that fails the word test does not end the search: in "HOST:lab10 HOST:lab1" the second
    // one is still found for lab1. What stands before the marker is not checked.
    for (std::size_t at = line.find(wanted); at != std::string_view::npos;
         at = line.find(wanted, at + 1)) {
        const std::size_t after = at + wanted.size();
        if (after == line.size() || line[after] == ' ') return true;
    }
    return false;
}

// The index of the first line holding the marker, or none.
std::optional<std::size_t> markerLine(const std::vector<std::string_view>& lines,
                                      std::string_view marker, std::string_view name) {
    // The first match wins, so a host or layout listed twice uses its upper block.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lineHoldsMarker(lines[i], marker, name)) return i;
    }
    return std::nullopt;
}

// The line `offset` after the marker line, when the file has it.
std::optional<std::string_view> lineAfter(const std::vector<std::string_view>& lines,
                                          std::size_t markerIndex, int offset) {
    // Callers pass offsets of 1 to 4, so the cast never meets a negative number.
    const std::size_t index = markerIndex + static_cast<std::size_t>(offset);
    if (index >= lines.size()) return std::nullopt;
    return lines[index];
}

// Each blank separates, so two in a row leave an empty word between them. An empty line gives one
// empty word; the result therefore has at least one element.
std::vector<std::string> splitAtBlanks(std::string_view line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(' ', start);
        // Without a further blank, end is npos and serves as the length, which takes the rest of
        // the line.
        words.emplace_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return words;
}

// The part must not be empty: an empty one would be found at the same place forever. The search
// resumes where the erased part stood, so ".local.local" goes completely.
void removeEvery(std::string& text, std::string_view part) {
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

}  // namespace

AutotestController::AutotestController() {
    sameNamedButtons.reserve(4);
    testArgs.reserve(8);
}

// --- start and boot

void AutotestController::bootstrap() {
    ZWebDebug::SetGameName("Wembry");
    activateFinger(false);
}

void AutotestController::bootstrapDidComplete() {
    // update leaves before it touches the countdown while didBoot is false, so the startup delay
    // runs in full from here. Nothing is pressed until a mode is set as well.
    actionCountdown = startupDelay;
    didBoot = true;
}

AutotestScriptController* AutotestController::scriptController() const {
    return gameObject() != nullptr ? gameObject()->getComponent<AutotestScriptController>()
                                   : nullptr;
}

void AutotestController::tryStart() {
    // Works on testArgs as they stand. checkForTestbotConfig fills them, so it has to run first
    // for a test named in the machine file to be seen here.
    const std::string test = BuildTimeConfig::argStringInArgsWithFlag(testArgs, "-runTest", "soak");
    if (test != "soak") {
        showTestStatusAndStart();
        return;
    }
    // The soak case only tells the runner which machine, instance and game this is; it does not
    // call runTest. Free play is turned on with or without a runner.
    if (AutotestScriptController* runner = scriptController()) {
        runner->host = host;
        runner->appNumber = std::to_string(appNumber);
        runner->gameName = gameName;
    } else {
        ZDebug::LogError(
            "[AutotestController] No AutotestScriptController beside the bot; free play only.");
    }
    mode = AutotestMode::autoplay;
}

void AutotestController::showTestStatusAndStart() {
    startRoutine(engine::makeRoutine([this]() -> engine::Routine {
        co_await autotest_clock::forSeconds(kStatusDelay);
        // statusString reads the command line and machine file again, so startAutotester, handed
        // over as the callback, finds current arguments.
        TestbotStatus::showStatusPanel(TestbotState::unknown, statusString(), kStatusDuration,
                                       [this] { startAutotester(); });
    }));
}

void AutotestController::startAutotester() {
    // Set before the runner is looked up, so the toggle key also works when the bot falls back to
    // free play. With a runner present, the mode is left as it is here.
    canActivate = true;
    AutotestScriptController* runner = scriptController();
    if (runner == nullptr) {
        mode = AutotestMode::autoplay;
        return;
    }
    runner->host = host;
    runner->appNumber = std::to_string(appNumber);
    runner->gameName = gameName;
    runner->runTest(BuildTimeConfig::argStringInArgsWithFlag(testArgs, "-runTest", "soak"));
}

// --- machine file and status

std::string AutotestController::machineFilePath() {
    std::string path = engine::Application::documentsPath();
    for (const char* part : {"Documents", "BotScripts", "testbotConfig", "testbotConfig.txt"}) {
        // A slash goes in only where one is missing, so a documents path with or without a closing
        // slash gives the same result, and an empty one gives a relative path.
        if (!path.empty() && path.back() != '/') path += '/';
        path += part;
    }
    return path;
}

void AutotestController::checkForTestbotConfig() {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    rezCommandLine = BuildTimeConfig::runTimeArgForFlag("-forceResolution", "not found");
    // Blocks have lines for instances 1 to 3; with another number the arguments and the resolution
    // come out as their not-found texts.
    appNumber = MathExtensions::parseInt(BuildTimeConfig::runTimeArgForFlag("-instance", "1"), 0);
    host = engine::SystemInfo::machineName();
    // The machine file names hosts without this suffix for the lookup: "lab1.local" is searched as
    // "HOST:lab1".
    removeEvery(host, ".local");
    std::optional<std::string> text = SystemHelper::stringWithContentsOfFile(machineFilePath());
    if (text) {
        configFound = "YES";
        testArgs = argsForInstance(host, appNumber, *text);
        // The first word of an instance's line is the game name and the rest are its arguments:
        // "Wembry -runTest login" gives the game "Wembry" and the test "login".
        gameName = testArgs.empty() ? std::string() : testArgs.front();
        // The layout has to be known before the resolution, because its name is the key of the
        // second lookup. A host whose layout line reads "wide" leads to the block "LAYOUT:wide",
        // where instance 2 takes the second line below the marker.
        layout = layoutForInstance(host, *text);
        rezConfig = rezForLayout(layout, appNumber, *text);
    } else {
        // testArgs are not touched here, so without a file the bot keeps the arguments it already
        // had.
        configFound = "NO";
        gameName = "Unknown";
        rezConfig = "Unknown";
        layout = "Unknown";
    }
}

std::vector<std::string> AutotestController::argsForInstance(std::string_view hostname,
                                                             int instance, std::string_view text) {
    const std::vector<std::string_view> lines = fileLines(text);
    const std::optional<std::size_t> h = markerLine(lines, kHostMarker, hostname);
    // An unknown host is answered without a log line; a known host that lacks a line for the
    // instance logs an error. The caller gets the same one-word list in both cases.
    if (!h) return {std::string(kHostNotFound)};
    std::optional<std::string_view> line;
    // The range check keeps the offset inside the instance lines: 0 would read the marker line
    // itself and 4 the layout line as arguments.
    if (instance >= 1 && instance <= kInstancesPerHost) line = lineAfter(lines, *h, instance);
    if (!line) {
        ZDebug::LogError(fmt::format(
            "[AutotestController] The machine file has no line for instance {} of host {}.",
            instance, hostname));
        return {std::string(kHostNotFound)};
    }
    return splitAtBlanks(*line);
}

std::string AutotestController::layoutForInstance(std::string_view hostname,
                                                  std::string_view text) {
    const std::vector<std::string_view> lines = fileLines(text);
    const std::optional<std::size_t> h = markerLine(lines, kHostMarker, hostname);
    if (!h) return std::string(kNotFound);
    // The layout belongs to the whole host, so its line does not depend on the instance.
    const std::optional<std::string_view> line = lineAfter(lines, *h, kLayoutLineOffset);
    if (!line) {
        ZDebug::LogError(fmt::format(
            "[AutotestController] The machine file's block of host {} has no layout line.",
            hostname));
        return std::string(kNotFound);
    }
    return std::string(*line);
}

std::string AutotestController::rezForLayout(std::string_view layoutName, int instance,
                                             std::string_view text) {
    const std::vector<std::string_view> lines = fileLines(text);
    const std::optional<std::size_t> l = markerLine(lines, kLayoutMarker, layoutName);
    if (!l) return std::string(kNotFound);
    std::optional<std::string_view> line;
    // A layout block is read like a host block, with one line per instance below its marker.
    if (instance >= 1 && instance <= kInstancesPerHost) line = lineAfter(lines, *l, instance);
    if (!line) {
        ZDebug::LogError(fmt::format(
            "[AutotestController] The machine file has no resolution for instance {} of "
            "layout {}.",
            instance, layoutName));
        return std::string(kNotFound);
    }
    return std::string(*line);
}

std::string AutotestController::statusString() {
    // Building the text has a side effect: it refreshes the host, instance, game, layout and, when
    // the file is there, testArgs.
    checkForTestbotConfig();
    std::string status = "Testy McTestface\nSTATUS:";
    status += "\nArg Rez: " + rezCommandLine;
    status += "\nHostname: " + host;
    status += "\nAppNumber: " + std::to_string(appNumber);
    status += "\nversion: " + EnvironmentController::stringForKey("bundleversion").value_or("");
    status += "\nLocal Config? " + configFound;
    status += "\nConfig Game: " + gameName;
    status += "\nConfig Layout: " + layout;
    status += "\nConfig Rez: " + rezConfig;
    status += "\nARGS: ";
    // Starts at 1 because word 0 is the game name, already shown above.
    for (std::size_t i = 1; i < testArgs.size(); ++i) status += testArgs[i] + " ";
    return status;
}

// --- finger and buttons

void AutotestController::activateFinger(bool isActive) {
    // The finger objects are optional; the bot presses buttons without them and just shows
    // nothing.
    if (engine::GameObject* finger = fingerMover.get()) finger->setActive(isActive);
}

void AutotestController::upFinger() {
    activateFinger(true);
    if (engine::GameObject* up = fingerUp.get()) up->setActive(true);
    if (engine::GameObject* down = fingerDown.get()) down->setActive(false);
}

void AutotestController::downFinger() {
    activateFinger(true);
    if (engine::GameObject* up = fingerUp.get()) up->setActive(false);
    if (engine::GameObject* down = fingerDown.get()) down->setActive(true);
}

void AutotestController::moveFingerToPosition(const engine::Vector3& position, float time) {
    // Comes before the check for a finger, so the raised image is set even when there is nothing
    // to move.
    upFinger();
    engine::GameObject* finger = fingerMover.get();
    if (finger == nullptr) return;
    // An earlier move is stopped first, or two routines would write the position in the same
    // frame. The new one starts from where the finger is now, so it does not jump.
    stopRoutine(fingerMove_);
    fingerMove_ = startRoutine(moveRoutine(finger->transform()->position(), position, time));
}

engine::Routine AutotestController::moveRoutine(engine::Vector3 from, engine::Vector3 to,
                                                float time) {
    float elapsed = 0.0f;
    while (true) {
        // A time of 0 or less goes straight to the end and avoids the division. With 0.14 s and
        // frames of 0.05 s, t runs 0, 0.36, 0.71 and, capped, 1, so the last step lands exactly on
        // the target.
        const float t = time > 0.0f ? std::min(elapsed / time, 1.0f) : 1.0f;
        // Looked up again in each step, since the finger can be destroyed while the routine waits.
        if (engine::GameObject* finger = fingerMover.get())
            finger->transform()->setPosition(from + (to - from) * t);
        if (t >= 1.0f) co_return;
        co_await engine::nextFrame();
        elapsed += engine::Time::unscaledDeltaTime();
    }
}

void AutotestController::moveFingerToButton(engine::Button* button, float time) {
    if (button == nullptr) return;
    moveFingerToPosition(button->transform()->position(), time);
}

void AutotestController::pressFingerDownOnButton(engine::Button* button) {
    if (button == nullptr) return;
    // Held as a reference and not as a bare pointer, because the button can disappear during the
    // waits of the press.
    startRoutine(pressRoutine(engine::Ref<engine::Button>(button)));
}

engine::Routine AutotestController::pressRoutine(engine::Ref<engine::Button> button) {
    // Each step counts from the start of the press, so frame lengths do not add up.
    const double start = autotest_clock::now();
    // The move lasts 0.14 s and the press lands at 0.15 s, so the finger is due at the button just
    // before it goes down.
    moveFingerToButton(button.get(), kFingerMoveTime);
    co_await autotest_clock::until(start + kPressDown);
    downFinger();
    if (button) downButton(button.get());
    co_await autotest_clock::until(start + kPressClick);
    // The button is checked again after each wait. If its panel was destroyed meanwhile, the click
    // is left out but the finger still lifts.
    if (button) clickButton(button.get());
    co_await autotest_clock::until(start + kPressUp);
    upFinger();
}

// Takes one at random among the active buttons of that name, ignoring ASCII case. The result is a
// bare pointer, so code that waits before using it should hold a reference, as
// pressFingerDownOnButton does.
engine::Button* AutotestController::getButton(std::string_view buttonName, bool) {
    sameNamedButtons.clear();
    for (engine::Button* button : engine::findObjectsOfType<engine::Button>()) {
        if (button->isActiveAndEnabled() &&
            engine::ascii::equalsIgnoreCase(button->gameObject()->name(), buttonName))
            sameNamedButtons.emplace_back(button);
    }
    engine::Button* picked = ListExtensions::PickRandom(sameNamedButtons).get();
    // The pick is taken out before the list is emptied; the list serves only this call.
    sameNamedButtons.clear();
    if (picked == nullptr)
        ZDebug::LogOrange("[AUTOTEST] CANNOT FIND BUTTON: " + std::string(buttonName));
    return picked;
}

std::vector<engine::Button*> AutotestController::currentlyAvailableButtons(
    engine::GameObject* source) {
    std::vector<engine::Button*> buttons;
    if (source == nullptr) return buttons;
    for (engine::Button* button : source->getComponentsInChildren<engine::Button>()) {
        // Only activity is tested, so a button that shows but is not interactable is listed too.
        if (button->isActiveAndEnabled()) buttons.push_back(button);
    }
    return buttons;
}

bool AutotestController::buttonIsShowing(std::string_view buttonName, bool) {
    // Goes through getButton, so a false answer also writes its "cannot find" line to the log.
    return getButton(buttonName, false) != nullptr;
}

namespace {
// Hands a pointer event to every running handler of that kind on the button's object.
template <class Handler, class Call>
void sendToObject(engine::Button* button, Call call) {
    if (button == nullptr || button->gameObject() == nullptr) return;
    engine::GameObject* object = button->gameObject();
    if (!object->activeInHierarchy()) return;
    // No raycast takes place: the event names the object directly and reaches a button even when
    // something covers it. The handlers share this one data object, so a change by one is seen by
    // the next.
    engine::PointerEventData data;
    data.pointerPress = object;
    data.pointerCurrentRaycast = object;
    // Targets are collected before the first call, because a handler may add or remove components
    // and so shift the indices of the loop.
    std::vector<engine::Ref<engine::Component>> targets;
    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        engine::Component* c = object->componentAt(i);
        if (dynamic_cast<Handler*>(c) != nullptr && c->isRunning()) targets.emplace_back(c);
    }
    for (const engine::Ref<engine::Component>& target : targets) {
        engine::Component* c = target.get();
        // Checked a second time, since an earlier handler may have stopped or destroyed this one.
        if (c != nullptr && c->isRunning()) call(*dynamic_cast<Handler*>(c), data);
    }
}
}  // namespace

void AutotestController::downButton(engine::Button* button) {
    // A press selects the button as a player's press does, so that a handler bound to
    // several buttons can ask which one was pressed.
    if (button != nullptr && button->isInteractable()) {
        if (engine::EventSystem* events = engine::EventSystem::current())
            events->setSelectedGameObject(button->gameObject());
    }
    // Sent even when the button is not interactable; only the selection above depends on that. The
    // handler decides what a press on such a button does.
    sendToObject<engine::IPointerDownHandler>(
        button,
        [](engine::IPointerDownHandler& h, engine::PointerEventData& d) { h.onPointerDown(d); });
}

void AutotestController::clickButton(engine::Button* button) {
    // The release comes with the click, so that the button does not stay drawn pressed.
    sendToObject<engine::IPointerUpHandler>(
        button,
        [](engine::IPointerUpHandler& h, engine::PointerEventData& d) { h.onPointerUp(d); });
    // Handlers are collected anew for the click, so if the release deactivated the object, no
    // click follows.
    sendToObject<engine::IPointerClickHandler>(
        button,
        [](engine::IPointerClickHandler& h, engine::PointerEventData& d) { h.onPointerClick(d); });
}

// --- work queue and modes

void AutotestController::queueTask(Action action) {
    workQueue.push_back(std::move(action));
}

void AutotestController::queueWait() {
    // The wait is itself a queued action: it sets the countdown when its turn comes, so the pause
    // falls between the actions queued before and after it.
    queueTask([this] { wait(); });
}

void AutotestController::queueLongWait() {
    queueTask([this] { waitLong(); });
}

void AutotestController::wait() {
    // Replaces the countdown and does not add to it, so of two waits within one action the later
    // one counts.
    actionCountdown = engine::Random::range(0.25f, 0.4f);
}

void AutotestController::waitLong() {
    actionCountdown = engine::Random::range(3.25f, 5.4f);
}

void AutotestController::resetActionInterval(float time) {
    // Does nothing when there is no bot.
    if (AutotestController* bot = find()) bot->actionCountdown = time;
}

void AutotestController::changeTimeScale(float newScale) {
    engine::Time::setTimeScale(newScale);
}

MenuController* AutotestController::menu() {
    // The reference is kept while its object lives. A failed search is not remembered, so a menu
    // that appears later is found by a later call.
    if (MenuController* cached = menu_.get()) return cached;
    MenuController* found = engine::findObjectOfType<MenuController>();
    menu_ = engine::Ref<MenuController>(found);
    return found;
}

AutotestTask* AutotestController::highestPriorityTask() {
    if (MenuController* controller = menu()) {
        // The first panel in the order of currentPanels that carries a task wins. Without one the
        // default task answers, which may be null, so callers have to check.
        for (PanelMover* panel : controller->currentPanels()) {
            if (panel == nullptr || panel->gameObject() == nullptr) continue;
            if (AutotestTask* task = panel->gameObject()->getComponent<AutotestTask>()) return task;
        }
    }
    return defaulTask.get();
}

void AutotestController::fillWorkQueue() {
    AutotestTask* task = highestPriorityTask();
    ZDebug::LogGreen("FILL WORK QUEUE " +
                     (task != nullptr ? task->gameObject()->name() : std::string("none")));
    if (mode == AutotestMode::scriptedAutoplay && task != nullptr) {
        // In scripted autoplay a mode changer beside the task takes the place of its actions: the
        // mode switches and nothing is queued. Once the mode is scripted, update no longer runs
        // the queue, and the flag marks that test scripts are due.
        if (auto* changer = task->gameObject()->getComponent<AutotestPanelModeChanger>()) {
            mode = changer->changeTo;
            if (mode == AutotestMode::scripted) shouldProcessTestScripts = true;
            return;
        }
    }
    if (task != nullptr) task->queueTasks();
}

void AutotestController::performTestAction(const Action& action) {
    // Calling an empty std::function would throw, so an empty action is skipped.
    if (action) action();
}

AutotestActionSignature AutotestController::generateSignature(std::string_view actionKey) {
    AutotestTask* task = highestPriorityTask();
    return AutotestActionSignature{std::string(actionKey), task != nullptr
                                                               ? task->gameObject()->name()
                                                               : std::string("NOT_FOUND")};
}

std::string AutotestController::actionLogFileName() {
    if (!cachedFilename) cachedFilename = SystemHelper::documentFilePath("actions.txt");
    return cachedFilename.value_or(std::string());
}

void AutotestController::runOneQueueLoop() {
    // Fills once and then drains, without filling again. In the autoplay modes update takes from
    // the same queue, so the two would share out the actions between them.
    fillWorkQueue();
    runCurrentQueue();
}

void AutotestController::runCurrentQueue() {
    startRoutine(queueRoutine());
}

engine::Routine AutotestController::queueRoutine() {
    // Waits out a countdown that is still pending before the first action.
    co_await autotest_clock::forSeconds(actionCountdown);
    while (true) {
        // Cleared before each action, so a pause counts once. An action that sets none is followed
        // by the next one a frame later.
        actionCountdown = 0.0f;
        if (workQueue.empty()) co_return;
        // Taken off the queue before it runs, since the action may queue more; those are run too
        // before the routine ends.
        Action action = std::move(workQueue.front());
        workQueue.pop_front();
        if (secondsSincePanelChange() < kPanelSettleTime)
            co_await autotest_clock::forSeconds(kPanelSettleTime);
        performTestAction(action);
        co_await engine::nextFrame();
        co_await autotest_clock::forSeconds(actionCountdown);
    }
}

// --- the per-frame driver

void AutotestController::notePanelChange() {
    MenuController* controller = menu();
    if (controller == nullptr) return;
    PanelMover* top = controller->topPanel();
    const engine::ObjectHandle topHandle = top != nullptr ? top->handle() : engine::ObjectHandle{};
    const std::size_t size = controller->panelStack.size();
    // Any difference in time, top panel or stack size counts as a change. The size catches a panel
    // added or removed below the same top one.
    if (controller->lastTimePanelChanged == seenPanelTime_ && topHandle == seenTopPanel_ &&
        size == seenStackSize_)
        return;
    seenPanelTime_ = controller->lastTimePanelChanged;
    seenTopPanel_ = topHandle;
    seenStackSize_ = size;
    // Stamped with the bot's clock at the frame that notices the change, not with the menu's own
    // time, which is only compared.
    panelChangedAt_ = autotest_clock::now();
}

double AutotestController::secondsSincePanelChange() const {
    return autotest_clock::now() - panelChangedAt_;
}

void AutotestController::start() {
    activateFinger(false);
}

void AutotestController::update() {
    // Runs before the boot check and in each mode, so the record is current when an action first
    // asks for it.
    notePanelChange();
    if (!didBoot) return;
    // Asked every frame, so that the frame's input is taken in the frame it belongs to.
    const bool toggled = engine::Input::getKeyUp(kToggleKey);
    if (canActivate && toggled) {
        // The key turns off whatever mode is on, but turns on only plain autoplay, not the earlier
        // mode. The queue is kept, so leftover actions go on after the bot is switched on again.
        if (mode != AutotestMode::none) {
            ZDebug::LogLtBlue("[AUTOTEST] deactivate from keyboard");
            mode = AutotestMode::none;
            activateFinger(false);
        } else {
            ZDebug::LogLtBlue("[AUTOTEST] activate from keyboard");
            mode = AutotestMode::autoplay;
            upFinger();
            if (engine::GameObject* finger = fingerMover.get())
                finger->transform()->setLocalPosition(engine::Vector3(0.0f, 0.0f, 0.0f));
        }
        return;
    }
    // In the other modes the queue and the countdown are left alone here; scripted runs can drain
    // the queue through queueRoutine.
    if (mode != AutotestMode::autoplay && mode != AutotestMode::scriptedAutoplay) return;
    actionCountdown -= engine::Time::unscaledDeltaTime();
    // Exactly 0 still waits one more frame. Below 0 the value stays there until it is set, so a
    // moving panel is checked again each frame.
    if (actionCountdown >= 0.0f) return;
    if (MenuController* controller = menu(); controller != nullptr && controller->panelIsMoving()) {
        ZDebug::LogGreen("panel is moving!");
        return;
    }
    // One action at most per turn. If the panel has not settled, the action stays at the front and
    // the default pause below sets the next try half a second later.
    if (!workQueue.empty() && secondsSincePanelChange() > kPanelSettleTime) {
        Action action = std::move(workQueue.front());
        workQueue.pop_front();
        performTestAction(action);
    }
    ZDebug::LogGreen(fmt::format("workQueue {}", workQueue.size()));
    // Filled in the same turn that took the last action, so the task is chosen by the panels as
    // that action left them.
    if (workQueue.empty()) fillWorkQueue();
    // Still negative means that no action set a pause. A wait of 0.3 s stays, and so does 0, which
    // lets the next action run in the following frame.
    if (actionCountdown < 0.0f) actionCountdown = kDefaultInterval;
}

// --- memory and release marker

void AutotestController::reportMemory() {
    memSize = engine::SystemInfo::heapInUse();
    ZDebug::LogBlack(fmt::format("[MEMORY] TOTAL SIZE: {}", memSize));
}

void AutotestController::reportMemoryLoop() {
    // The first report comes at once, then one every 30 s, and the routine has no end of its own.
    // A second call starts a second loop beside the first.
    startRoutine(memoryRoutine());
}

engine::Routine AutotestController::memoryRoutine() {
    while (true) {
        reportMemory();
        co_await autotest_clock::forSeconds(kMemoryReportInterval);
    }
}

void AutotestController::addReleaseBuildDisplay() {
    MenuController* controller = menu();
    if (controller == nullptr) return;
    ScreenSafeController* safe = controller->screenSafeController.get();
    if (safe == nullptr) {
        ZDebug::LogWarning("[AUTOTEST] No screen-safe area for the release marker.");
        return;
    }
    // Each call creates another marker, so it is meant for one call per safe area.
    engine::GameObject* display = safe->gameObject()->scene()->createObject("ReleaseDisplay");
    display->setLayer(5);
    auto* rect = display->addComponent<engine::RectTransform>();
    display->transform()->setParent(safe->transform(), false);
    display->transform()->setLocalRotation(engine::Quaternion::identity);
    display->transform()->setLocalScale(engine::Vector3(1.0f, 1.0f, 1.0f));
    // Anchors and pivot share the parent's (0, 0) corner, so the box spans 10 to 360 in x and 10
    // to 80 in y, whatever the parent's size.
    rect->setAnchorMin(engine::Vector2(0.0f, 0.0f));
    rect->setAnchorMax(engine::Vector2(0.0f, 0.0f));
    rect->setPivot(engine::Vector2(0.0f, 0.0f));
    rect->setAnchoredPosition(engine::Vector2(10.0f, 10.0f));
    rect->setSizeDelta(engine::Vector2(350.0f, 70.0f));
    display->transform()->setAsLastSibling();
    auto* text = display->addComponent<engine::Text>();
    text->setText("RELEASE");
    text->setColor(engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    text->setFontSize(30);
    text->setAlignment(engine::TextAnchor::LowerLeft);
    // The font is borrowed from a text under the menu; without one the label keeps the font it was
    // created with.
    if (engine::Text* first = controller->gameObject()->getComponentInChildren<engine::Text>())
        text->setFont(first->font());
    text->setOutline(engine::Color(0.0f, 0.0f, 0.0f, 1.0f), engine::Vector2(1.0f, -1.0f));
}

// --- the boot item

void AutotestControllerBooter::bootstrap(Completion completion) {
    AutotestController* controller = engine::findObjectOfType<AutotestController>();
    // Without a bot the completion is not called in this pass, while the completion pass below
    // calls it either way.
    if (controller == nullptr) {
        ZDebug::LogError("[AutotestControllerBooter] Cannot find AutotestController to boot it.");
        return;
    }
    controller->bootstrap();
    if (completion) completion();
}

void AutotestControllerBooter::bootstrapDidComplete(Completion completion) {
    if (AutotestController* controller = engine::findObjectOfType<AutotestController>())
        controller->bootstrapDidComplete();
    if (completion) completion();
}
