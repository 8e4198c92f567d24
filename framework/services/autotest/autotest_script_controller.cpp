/*
 * Runs named test scripts line by line as a routine on the bot's unscaled clock. runTest copies a
 * script's lines and starts the runner, which hands each line to a command table. The handlers
 * answer through shared members: error, shouldWaitForNextCommand, waitTimeBetweenCommands,
 * lineIndex and runEnded_. A run ends in testSuccess, in testFail or, after the autoplay command,
 * in neither. In a run of all tests the name of the last passed test is kept in the preferences,
 * and the next block is chosen from it, so a round survives a restart of the program.
 */
#include "framework/services/autotest/autotest_script_controller.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/ascii.h"
#include "engine/core/console.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "framework/core/commands/configuration_controller.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/zweb_debug.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/please_wait_panel.h"
#include "framework/services/autotest/autotest_controller.h"
#include "framework/services/autotest/autotest_task.h"
#include "framework/services/autotest/testbot_status.h"

namespace {
// Gives the screen time to react after commands that carry no wait of their own.
constexpr float kShortPause = 2.0f;
constexpr double kNextTestDelay = 0.25;
constexpr float kAllPassedPanelSeconds = 600.0f;
// scriptWithName returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<std::string> kNoLines;

// The duration of a test counts on the unscaled clock, so that a test that loads a scene
// (which restarts level time) or pauses the game reports its real length.
double now() {
    return autotest_clock::now();
}
}  // namespace

// Takes over the settings only. The command table's handlers capture this, so a copied table would
// drive the original object; parsed scripts and the state of a run also start afresh in the copy.
AutotestScriptController::AutotestScriptController(const AutotestScriptController& other)
    : engine::Behaviour(other),
      scripts(other.scripts),
      host(other.host),
      appNumber(other.appNumber),
      gameName(other.gameName),
      waitTimeBetweenCommands(other.waitTimeBetweenCommands) {}

// Looked up anew at each call, because the bot can be destroyed or replaced during a run. A bot on
// the same object wins over one elsewhere, and callers must be ready for null.
AutotestController* AutotestScriptController::bot() const {
    if (gameObject() != nullptr) {
        if (auto* beside = gameObject()->getComponent<AutotestController>()) return beside;
    }
    return AutotestController::find();
}

// With host lab7, number 1 and game wembry this gives [TESTBOT:lab7:1:wembry], the prefix of the
// run's remote lines.
std::string AutotestScriptController::remoteTag() const {
    return "[TESTBOT:" + host + ":" + appNumber + ":" + gameName + "]";
}

std::string AutotestScriptController::duration() const {
    return engine::format::grouped(secondsSinceTestStart(), 1);
}

// --- the scripts

void AutotestScriptController::parseScripts() {
    const std::string_view text = scripts ? std::string_view(scripts->text()) : std::string_view();
    scriptMap = ConfigurationController::parseConfigFile(text);
    // The block names in the order of the text (parsing keeps no order); a name that opens
    // two blocks stands where it first opened one.
    blockOrder_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line break still counts; start then moves past the end of the text
        // and the loop stops.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (line.starts_with("::")) {
            const std::string name =
                engine::ascii::toLower(ConfigurationController::scriptNameFromLine(line));
            // Names the parser did not keep are left out, so each listed name can be looked up in
            // scriptMap. Names are in lower case, as the lookups expect.
            if (scriptMap.contains(name) &&
                std::find(blockOrder_.begin(), blockOrder_.end(), name) == blockOrder_.end())
                blockOrder_.push_back(name);
        }
        start = end + 1;
    }
}

// The reference points into scriptMap and lasts only until the next parse, which is why runTest
// copies the lines. An unknown name gives an empty list.
const std::vector<std::string>& AutotestScriptController::scriptWithName(
    std::string_view scriptName) {
    // An empty map stands for "not parsed yet", so a change of the scripts asset after the first
    // parse shows only once parseScripts is called again.
    if (scriptMap.empty()) parseScripts();
    const auto found = scriptMap.find(engine::ascii::toLower(scriptName));
    return found != scriptMap.end() ? found->second : kNoLines;
}

std::vector<std::string> AutotestScriptController::availableTests() {
    if (scriptMap.empty()) parseScripts();
    return blockOrder_;
}

// With blocks first, menus and shop: no stored name gives menus, menus gives shop, and shop gives
// nothing and forgets the stored name, so the call after that begins a new round with menus. A
// stored name that is no longer in the text also starts at the front.
std::optional<std::string> AutotestScriptController::nextTestScript() {
    std::vector<std::string> names = availableTests();
    // The first block of the text is never part of a run of all tests.
    if (!names.empty()) names.erase(names.begin());
    if (names.empty()) return std::nullopt;
    if (engine::Preferences::hasKey(kLastTestKey)) {
        const std::string last = engine::Preferences::getString(kLastTestKey);
        const auto at = std::find(names.begin(), names.end(), last);
        if (at != names.end()) {
            if (at + 1 != names.end()) return *(at + 1);
            engine::Preferences::deleteKey(kLastTestKey);
            return std::nullopt;
        }
    }
    return names.front();
}

// --- runs

void AutotestScriptController::runTest(std::string_view scriptName) {
    if (engine::ascii::equalsIgnoreCase(scriptName, "all")) {
        runAllTests();
        return;
    }
    // Set before anything can fail, because testFail reports the duration too.
    startTime = now();
    ZWebDebug::Log(remoteTag() + " RunTest: " + std::string(scriptName));
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    testName = std::string(scriptName);
    // A copy, so a new parse during the run cannot pull the lines away from under the runner.
    runningTest = scriptWithName(scriptName);
    if (runningTest.empty()) {
        testFail("No test lines found");
        return;
    }
    startRunner();
}

void AutotestScriptController::runAllTests() {
    // This flag is what makes testSuccess go on to the next block.
    allTestMode = true;
    const std::optional<std::string> name = nextTestScript();
    ZDebug::LogGreen("RUN ALL TESTS " + name.value_or(std::string()));
    if (name) {
        runTest(*name);
        return;
    }
    ZWebDebug::Log(remoteTag() + " ALL TESTS COMPLETED SUCCESSFULLY");
    // nextTestScript has just forgotten the last name, so the callback starts a whole new round.
    TestbotStatus::showStatusPanel(TestbotState::testSuccess, "ALL TEST SUCCESS!",
                                   kAllPassedPanelSeconds, [this] { runAllTests(); });
}

void AutotestScriptController::testSuccess() {
    // A script may have changed the time scale; it goes back to normal before the next test or the
    // player takes over.
    AutotestController::changeTimeScale(1.0f);
    ZWebDebug::Log(remoteTag() + " SUCCESS: " + testName + " TIME:" + duration());
    if (AutotestController* b = bot()) b->mode = AutotestMode::none;
    // Must be stored before the routine below asks for the next test, or the same one would be
    // picked again.
    engine::Preferences::setString(kLastTestKey, testName);
    testIsActive = false;
    if (onTestFinished) onTestFinished(true, std::string());
    // The next test starts from a routine of its own. The runner is still executing while it calls
    // testSuccess, and a direct call would reach startRunner, which stops that very routine.
    startRoutine(engine::makeRoutine([this]() -> engine::Routine {
        co_await autotest_clock::forSeconds(kNextTestDelay);
        if (allTestMode) runAllTests();
    }));
}

// The stored name of the last passed test is left alone, so a later run of all tests comes back to
// the one that failed. The panel's callback runs the same lines again from the top.
void AutotestScriptController::testFail(const std::string& failure) {
    AutotestController::changeTimeScale(1.0f);
    ZWebDebug::Log(remoteTag() + " FAIL: " + testName + " ERROR: " + failure +
                   " TIME:" + duration());
    testIsActive = false;
    TestbotStatus::showStatusPanel(TestbotState::testFail,
                                   "TEST FAILED:\n" + testName + "\n" + failure, -1.0f,
                                   [this] { startRunner(); });
    if (AutotestController* b = bot()) b->mode = AutotestMode::none;
    if (onTestFinished) onTestFinished(false, failure);
}

// Counts from runTest; a retry through startRunner does not restart it.
double AutotestScriptController::secondsSinceTestStart() const {
    return now() - startTime;
}

// --- the runner

void AutotestScriptController::startRunner() {
    // Two runners at once would both move lineIndex and skip lines.
    stopRoutine(runner_);
    runner_ = startRoutine(runner());
}

// Each pass of the outer loop is one step, followed by a wait whose length the last command may
// have changed. Within a step, lines run back to back until one asks for a wait, fails or ends the
// run. A line that fails is tried once more in the next step, and a second failure in a row ends
// the test.
engine::Routine AutotestScriptController::runner() {
    if (AutotestController* b = bot()) {
        b->mode = AutotestMode::scripted;
        b->shouldProcessTestScripts = true;
    }
    lineIndex = 0;
    testIsActive = true;
    runEnded_ = false;
    int errorCount = 0;
    int waitPanelCount = 0;
    // The wait keeps whatever value was set last, also from one run to the next.
    co_await autotest_clock::forSeconds(waitTimeBetweenCommands);
    while (true) {
        if (MenuController::panelIsShowing(PleaseWaitPanel::kPanelName)) {
            // Counts steps in a row, not seconds, and is checked before it is raised: with a limit
            // of 3, the first four steps pass and the fifth fails the test.
            if (waitPanelCount > kMaxWaitPanelSteps) {
                testFail("Please wait panel has been up for too long");
                co_return;
            }
            ++waitPanelCount;
        } else {
            waitPanelCount = 0;
            AutotestController* b = bot();
            // While the flag is down the script is only held: the runner keeps its place and looks
            // again after each wait.
            if (b != nullptr && b->shouldProcessTestScripts) {
                // Checked at the start of a step, so the last line's wait is over before success
                // is declared.
                if (lineIndex >= static_cast<int>(runningTest.size())) {
                    testSuccess();
                    co_return;
                }
                error.reset();
                shouldWaitForNextCommand = false;
                // For example setRepeatCount, repeatStart and try all run in one step, as only try
                // asks for a wait.
                while (!shouldWaitForNextCommand &&
                       lineIndex < static_cast<int>(runningTest.size())) {
                    processNextLine();
                    // Must come before the line is counted as done or failed, since the run is
                    // over either way.
                    if (runEnded_) break;
                    if (!error) {
                        errorCount = 0;
                        // Happens after the handler, so a handler that jumps must aim one line
                        // before its target.
                        ++lineIndex;
                    } else if (errorCount == 0) {
                        engine::Console::info("Got a testbot error: " + *error +
                                              " ..trying again...");
                        ++errorCount;
                        // lineIndex stays where it is, so the same line runs again after the wait.
                        break;
                    } else {
                        engine::Console::info("Got a second testbot error: " + *error +
                                              " ..failing.");
                        testFail(*error);
                        co_return;
                    }
                }
                // Leaving for free play is neither a pass nor a failure: onTestFinished is not
                // called and no name is stored.
                if (runEnded_) {
                    testIsActive = false;
                    co_return;
                }
            }
        }
        co_await autotest_clock::forSeconds(waitTimeBetweenCommands);
    }
}

void AutotestScriptController::processNextLine() {
    if (!hasFilledCommandTable) fillCommandTable();
    if (lineIndex < 0 || lineIndex >= static_cast<int>(runningTest.size())) return;
    // The whole line is lowered, arguments included, so handlers must compare with lowered names;
    // showUI and setEnv get lower-case text too.
    std::string line = engine::ascii::toLower(runningTest[static_cast<std::size_t>(lineIndex)]);
    engine::Console::info("process line: " + line);
    scriptCommands.pushCommand(std::move(line));
    scriptCommands.processCommandQueue(kMaxCommandsPerLine);
}

// The name is that of the object carrying the task, so with the bot's default task in charge it is
// not a panel's name.
std::string AutotestScriptController::currentPanelName() {
    AutotestController* b = bot();
    AutotestTask* task = b != nullptr ? b->highestPriorityTask() : nullptr;
    return task != nullptr ? task->gameObject()->name() : std::string("NOT_FOUND");
}

bool AutotestScriptController::isOnRightPanel(std::string_view panelName) {
    return engine::ascii::toLower(currentPanelName()) == engine::ascii::toLower(panelName);
}

void AutotestScriptController::testThing() {
    // Only testSuccess moves the stored name on, so these calls mostly repeat one name. If the
    // last block was stored, the first call gives an empty name and the other nine give the first
    // test.
    for (int i = 0; i < 10; ++i) ZDebug::LogGreen("script: " + nextTestScript().value_or(""));
}

// Arguments are the panel, the action's key and the seconds to wait. The wait is set before
// anything is checked, so a failed attempt is also given that time before its retry.
void AutotestScriptController::tryAction(Command& command, bool optional) {
    waitTimeBetweenCommands = command.floatForArg(3);
    shouldWaitForNextCommand = true;
    const std::string panel(command[1].value_or(""));
    const std::string key(command[2].value_or(""));
    AutotestController* b = bot();
    AutotestTask* task = b != nullptr ? b->highestPriorityTask() : nullptr;
    if (task == nullptr) {
        error = "There is no autotest task controller here";
    } else if (engine::ascii::toLower(task->gameObject()->name()) != panel) {
        error = "Expected to be on panel: " + panel +
                " instead on panel: " + task->gameObject()->name();
    } else {
        ZDebug::LogGreen("AM ON PANEL: " + panel);
        ZDebug::LogGreen("TRYING ACTION: " + key);
        // Copied: the action may rebuild the task's list.
        const std::vector<AutotestAction> available = task->actionsAvailable();
        const auto match =
            std::find_if(available.begin(), available.end(),
                         [&](const AutotestAction& a) { return a.keyToLowered == key; });
        if (match != available.end()) {
            match->performAction();
        } else {
            std::string found = "I FOUND THESE ACTIONS: ";
            for (const AutotestAction& a : available) found += a.keyToLowered + "\n";
            // Lists what the panel does offer, so that a wrong key in a script can be corrected
            // from the log.
            engine::Console::info(found);
            error = "Could not find action: " + key + " on panel: " + task->gameObject()->name();
        }
    }
    // Clears the error whatever its cause, a missing task, another panel or an unknown action, so
    // the line counts as done.
    if (optional) error.reset();
}

void AutotestScriptController::fillCommandTable() {
    hasFilledCommandTable = true;
    CommandDispatch& d = scriptCommands;
    d.registerFunction("showTestStart", [this](Command& c) {
        const float seconds = c.floatForArg(2);
        // One second more than the panel stays up: for 3 s the next line waits 4 s and meets the
        // panel beneath.
        waitTimeBetweenCommands = seconds + 1.0f;
        shouldWaitForNextCommand = true;
        TestbotStatus::showStatusPanel(TestbotState::startingTest, std::string(c[1].value_or("")),
                                       seconds, nullptr);
    });
    d.registerFunction("autoplay", [this](Command&) {
        waitTimeBetweenCommands = kShortPause;
        shouldWaitForNextCommand = true;
        if (AutotestController* b = bot()) b->mode = AutotestMode::autoplay;
        // Makes the runner stop after this line, leaving the bot in free play.
        runEnded_ = true;
    });
    d.registerFunction("try", [this](Command& c) { tryAction(c, false); });
    d.registerFunction("tryOptional", [this](Command& c) { tryAction(c, true); });
    d.registerFunction("showUI", [this](Command& c) {
        waitTimeBetweenCommands = kShortPause;
        shouldWaitForNextCommand = true;
        MenuController::showUI(c[1].value_or(""));
    });
    d.registerFunction("repeat", [this](Command&) {
        waitTimeBetweenCommands = kShortPause;
        shouldWaitForNextCommand = true;
        ZDebug::LogGreen(fmt::format("REPEAT COUNT {}", repeatCount));
        ZDebug::LogGreen(fmt::format("lineIndex {}", lineIndex));
        if (repeatCount > 0) {
            --repeatCount;
            lineIndex = startIndex - 1;
        }
        ZDebug::LogPink(fmt::format("lineIndex {}", lineIndex));
    });
    d.registerFunction("repeatStart", [this](Command&) {
        startIndex = lineIndex;
        ZDebug::LogPink(fmt::format("repeatStart {}", startIndex));
    });
    // The number of extra passes, not of all passes.
    d.registerFunction("setRepeatCount", [this](Command& c) { repeatCount = c.intForArg(1); });
    // With the count at 0, a repeat that follows falls straight through.
    d.registerFunction("repeatForEachCharacter", [this](Command&) { repeatCount = 0; });
    d.registerFunction("setTimeScale", [](Command& c) {
        // Read as a whole number, so the scale moves in steps of 1.
        AutotestController::changeTimeScale(static_cast<float>(c.intForArg(1)));
    });
    d.registerFunction("setEnv", [](Command& c) {
        // The script names the key first and the value second, while the call takes them the other
        // way round.
        EnvironmentController::addEnvironmentValueForKey(c[2], c[1].value_or(""));
    });
    d.registerFunction("verbose", [](Command& c) {
        // Overrides the full logging that runTest switches on.
        ZDebug::SetLogLevel(c.boolForArg(1) ? ZDebug::LogLevel::All : ZDebug::LogLevel::None);
    });
    // These names are accepted with no effect, so a script that uses them goes on to its next line
    // in the same step.
    for (const char* name : {"unlockPromos", "resetFreeGift", "resetDailyChallenge", "clearState"})
        d.registerFunction(name, [](Command&) {});
}
