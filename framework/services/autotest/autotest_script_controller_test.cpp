/*
 * Runs scripts through the script runner on a small scene and checks what comes out: results from
 * the finish hook, remote log messages, the saved last test, the bot's mode and the button clicks.
 * The shared setup gives panels A and B a random-pick task and one button apiece, so a script line
 * has a panel to name and a button to press. A test loads its text, calls runTest and then
 * advances the clock in steps placed between the runner's pauses, so the waits in seconds are part
 * of what is checked. The last tests drive the status panel and the start button directly.
 */
#include "framework/services/autotest/autotest_script_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/preferences.h"
#include "engine/core/text_asset.h"
#include "engine/core/time.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/network/zweb_debug.h"
#include "testing/framework/autotest_fixture.h"

namespace {

using engine::ConsoleCapture;
using engine::LogType;
using Strings = std::vector<std::string>;

// Panel A is showing when a test body begins, while B exists with its task and button but is not
// shown, which makes a line for B a wrong-panel case until the test shows it. The results list
// collects one string per finished test.
class AutotestScriptTest : public AutotestFixture {
  protected:
    // The base setup has to come first, because the runner and the panels used below belong to the
    // fixture. Host, app number and game name form the tag expected in the remote log,
    // [TESTBOT:lab1:2:wembry].
    void SetUp() override {
        AutotestFixture::SetUp();
        ZWebDebug::SetGameName("Wembry");
        runner->host = "lab1";
        runner->appNumber = "2";
        runner->gameName = "wembry";
        // The error text is kept only for a failure, so a plain "passed" in the results also means
        // that the hook was called with true. The lambda holds this fixture by pointer and so must
        // not outlive it.
        runner->onTestFinished = [this](bool passed, const std::string& error) {
            results.push_back(passed ? "passed" : "failed: " + error);
        };
        show("A");
        a()->addComponent<AutotestRandomPick>();
        makeButton("A", "Go");
        panel("B")->gameObject()->addComponent<AutotestRandomPick>();
        makeButton("B", "Back");
        runSeconds(1.0);
    }

    // Clearing the map drops the blocks parsed from an earlier text; without it a second call in
    // one test could still be answered from the old blocks.
    void useScripts(const std::string& text) {
        runner->scripts = engine::TextAsset("scripts", text);
        runner->scriptMap.clear();
    }

    // The remote log's message texts, in order.
    static Strings remoteLines(const ConsoleCapture& capture) {
        Strings out;
        const std::string head = "{ \"message\":\"";
        for (const auto& line : capture.lines()) {
            // A line counts only with both the Weblog mark and the JSON head, so ordinary console
            // output that quotes a message is left out.
            const std::size_t at = line.text.find(head);
            if (line.text.find("Weblog: ") == std::string::npos || at == std::string::npos)
                continue;
            const std::size_t start = at + head.size();
            // The message is the text between the head and the game field. If that field is
            // absent, find gives npos and substr runs to the end of the line.
            out.push_back(line.text.substr(start, line.text.find("\",\"game\"", start) - start));
        }
        return out;
    }

    engine::GameObject* a() { return panel("A")->gameObject(); }
    Strings results;
};

TEST_F(AutotestScriptTest, BlocksAreListedInFileOrderAndLookedUpInLowerCase) {
    // Text ahead of the first :: marker belongs to no block. The block named empty holds just the
    // one-character line x and is not listed, while Mid with the line go is, under its lower-case
    // name.
    useScripts("// notes\n::Zeta\nverbose\tyes\n::alpha\nverbose\tyes\n::empty\nx\n::Mid\ngo\n");
    EXPECT_EQ(runner->availableTests(), (Strings{"zeta", "alpha", "mid"}));
    EXPECT_EQ(runner->scriptWithName("ZETA"), Strings{"verbose\tyes"});
    EXPECT_TRUE(runner->scriptWithName("nothing").empty());
}

// A test of commands that do not wait: success one pause after its last line.
TEST_F(AutotestScriptTest, ATestOfQuickCommandsPassesOnePauseAfterItsLastLine) {
    // Neither command waits, so both run in the step at 1.5 s and the success comes one default
    // pause later, at 3.0 s, which is the TIME reported. Hello comes back as hello because the
    // line is lowered before it runs.
    useScripts("::first\nverbose\tyes\n::quick\nsetEnv\tgreeting\tHello\nsetRepeatCount\t2\n");
    ConsoleCapture capture;
    runner->runTest("quick");
    EXPECT_EQ(bot->mode, AutotestMode::scripted);
    runSeconds(1.6);
    EXPECT_EQ(EnvironmentController::stringForKey("greeting").value_or(""), "hello");
    EXPECT_EQ(runner->repeatCount, 2);
    // At 1.6 s the lines are done but the pause after them is not, so no result may be there yet.
    EXPECT_TRUE(results.empty());
    runSeconds(1.5);
    EXPECT_EQ(results, Strings{"passed"});
    EXPECT_EQ(bot->mode, AutotestMode::none);
    EXPECT_EQ(engine::Preferences::getString(AutotestScriptController::kLastTestKey), "quick");
    EXPECT_TRUE(capture.contains("process line: setenv\tgreeting\thello"));
    const Strings remote = remoteLines(capture);
    ASSERT_EQ(remote.size(), 2u);
    EXPECT_EQ(remote[0], "[TESTBOT:lab1:2:wembry] RunTest: quick");
    EXPECT_EQ(remote[1], "[TESTBOT:lab1:2:wembry] SUCCESS: quick TIME:3.0");
}

TEST_F(AutotestScriptTest, TryRunsTheNamedActionOfTheCurrentPanel) {
    // The last field of the line becomes the pause after it. The line runs at 1.5 s and the new
    // pause of 1 s puts the success at 2.5 s, between the two checks.
    useScripts("::first\nx\n::go\ntry\tA\t[Go]\t1\n");
    runner->runTest("go");
    runSeconds(2.0);
    EXPECT_EQ(clicks["Go"], 1);
    EXPECT_FLOAT_EQ(runner->waitTimeBetweenCommands, 1.0f);
    runSeconds(1.0);
    EXPECT_EQ(results, Strings{"passed"});
}

// The wrong panel at the first try and the right one at the retry: the test passes.
TEST_F(AutotestScriptTest, ATryOnTheWrongPanelIsRetriedOnce) {
    // The first attempt at 1.5 s finds A and is only logged. B is shown at 1.6 s, the retry at 2.5
    // s presses Back, and the pass follows at 3.5 s.
    useScripts("::first\nx\n::retry\ntry\tb\t[back]\t1\n");
    ConsoleCapture capture;
    runner->runTest("retry");
    runSeconds(1.6);
    EXPECT_TRUE(capture.contains(
        "Got a testbot error: Expected to be on panel: b instead on panel: A ..trying again..."));
    show("B");
    runSeconds(1.5);
    EXPECT_EQ(clicks["Back"], 1);
    runSeconds(1.5);
    EXPECT_EQ(results, Strings{"passed"});
}

TEST_F(AutotestScriptTest, ASecondErrorFailsTheTestAndStopsTheBot) {
    // Panel A is right but has no such action, so the same line fails at 1.5 s and again after its
    // 1 s pause. That gives the TIME of 2.5 and explains the two waits of 1.6 s and 1.0 s.
    useScripts("::first\nx\n::fails\ntry\ta\t[nothing]\t1\n");
    ConsoleCapture capture;
    runner->runTest("fails");
    runSeconds(1.6);
    // The first error lists the panel's actions in lower case, the form in which script lines are
    // matched, so the list can be used to correct a script.
    EXPECT_TRUE(capture.contains("I FOUND THESE ACTIONS: pick random button\n"));
    EXPECT_TRUE(capture.contains("[go]\n"));
    runSeconds(1.0);
    EXPECT_TRUE(
        capture.contains("Got a second testbot error: Could not find action: [nothing] "
                         "on panel: A ..failing."));
    EXPECT_EQ(results, Strings{"failed: Could not find action: [nothing] on panel: A"});
    EXPECT_EQ(bot->mode, AutotestMode::none);
    EXPECT_TRUE(MenuController::panelIsShowing(TestbotStatus::kPanelName));
    EXPECT_EQ(statusPanel->contentBlock->text(),
              "TEST FAILED:\nfails\nCould not find action: [nothing] on panel: A");
    EXPECT_TRUE(statusPanel->failStuff->activeSelf());
    // A failure panel has no countdown: it stays up until someone closes or taps it, and the two
    // ways out lead to different outcomes.
    EXPECT_FALSE(statusPanel->autoClose);
    EXPECT_EQ(statusPanel->countdownLabel->text(), "Autoplay has halted");
    const Strings remote = remoteLines(capture);
    ASSERT_EQ(remote.size(), 2u);
    EXPECT_EQ(remote[1],
              "[TESTBOT:lab1:2:wembry] FAIL: fails ERROR: Could not find action: [nothing] on "
              "panel: A TIME:2.5");
}

// Closed through its close control, the failure panel starts the same test again; its
// time counts from the first start.
TEST_F(AutotestScriptTest, ARestartFromTheFailurePanelKeepsTheFirstStartTime) {
    useScripts("::first\nx\n::fails\ntry\ta\t[nothing]\t1\n");
    runner->runTest("fails");
    runSeconds(3.0);
    ASSERT_EQ(results.size(), 1u);
    // Capturing starts after the first failure, so the single remote line expected below is the
    // second FAIL. It also shows that a restart sends no new RunTest message.
    ConsoleCapture capture;
    // The pause is still the 1 s set by the try line, so after closing at 3 s the two errors fall
    // near 4 s and 5 s. A clock started anew would report about 2 s instead.
    statusPanel->closePanel();
    runSeconds(0.1);
    EXPECT_EQ(bot->mode, AutotestMode::scripted);
    runSeconds(3.0);
    ASSERT_EQ(results.size(), 2u);
    const Strings remote = remoteLines(capture);
    ASSERT_EQ(remote.size(), 1u);
    const std::size_t at = remote[0].find("TIME:");
    ASSERT_NE(at, std::string::npos);
    // The restart failed two steps after it began, about 5 s after the first start.
    EXPECT_GE(std::stod(remote[0].substr(at + 5)), 4.9) << remote[0];
}

// A tap drops the panel's completion, which is what would restart the test. The 5 s wait is longer
// than the roughly 2 s a restarted run needs to fail again, so a single result proves that none
// began.
TEST_F(AutotestScriptTest, TappingTheFailurePanelStopsTheBotForGood) {
    useScripts("::first\nx\n::fails\ntry\ta\t[nothing]\t1\n");
    runner->runTest("fails");
    runSeconds(3.0);
    statusPanel->panelWasTapped();
    runSeconds(5.0);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(bot->mode, AutotestMode::none);
}

TEST_F(AutotestScriptTest, TryOptionalNeverFails) {
    // The named panel does not exist, yet the line counts as done: it runs at 1.5 s and the test
    // passes after its own 0.5 s pause.
    useScripts("::first\nx\n::optional\ntryOptional\tmissing\t[go]\t0.5\n");
    runner->runTest("optional");
    runSeconds(3.0);
    EXPECT_EQ(results, Strings{"passed"});
}

TEST_F(AutotestScriptTest, AMissingBlockFailsAtOnce) {
    useScripts("::first\nx\n");
    runner->runTest("absent");
    // No time is advanced before this check, so the failure has to reach the hook inside runTest
    // itself.
    EXPECT_EQ(results, Strings{"failed: No test lines found"});
}

TEST_F(AutotestScriptTest, TheRepeatBlockRunsRepeatCountPlusOneTimes) {
    // The count is the number of extra passes: with 2, the block runs once, then again as the
    // count falls to 1 and to 0, giving three clicks and a final count of 0.
    useScripts("::first\nx\n::loop\nsetRepeatCount\t2\nrepeatStart\ntry\ta\t[go]\t0.5\nrepeat\n");
    runner->waitTimeBetweenCommands = 0.5f;
    runner->runTest("loop");
    runSeconds(20.0);
    EXPECT_EQ(results, Strings{"passed"});
    EXPECT_EQ(clicks["Go"], 3);
    EXPECT_EQ(runner->repeatCount, 0);
}

TEST_F(AutotestScriptTest, CommandsOfTheStoreTheTimeScaleTheLogAndTheMenu) {
    useScripts(
        "::first\nx\n::misc\nsetTimeScale\t3\nrepeatForEachCharacter\nunlockPromos\nclearState\n"
        "verbose\tno\nshowUI\tB\n");
    // A value other than zero is set beforehand so that the 0 expected later can only come from
    // the script.
    runner->repeatCount = 7;
    runner->runTest("misc");
    // All the commands up to showUI run in the one step at 1.5 s. showUI leaves a pause of 2 s, so
    // the pass comes at 3.5 s, inside the second wait.
    runSeconds(1.6);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 3.0f);
    EXPECT_EQ(runner->repeatCount, 0);
    EXPECT_TRUE(MenuController::panelIsShowing("B"));
    EXPECT_FLOAT_EQ(runner->waitTimeBetweenCommands, 2.0f);
    {
        ConsoleCapture capture;
        ZDebug::LogGreen("quiet");
        EXPECT_FALSE(capture.contains("quiet"));  // verbose no: the framework log is silent
    }
    runSeconds(2.5);
    EXPECT_EQ(results, Strings{"passed"});
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);  // a finished test sets it back
}

// A script that stops game time (as a pause button does) still runs: the runner's pauses
// and the press are on the unscaled clock.
TEST_F(AutotestScriptTest, AStoppedGameClockDoesNotHoldTheRunner) {
    useScripts("::first\nx\n::frozen\nsetTimeScale\t0\ntry\ta\t[go]\t1\n");
    runner->runTest("frozen");
    runSeconds(4.0);
    EXPECT_EQ(clicks["Go"], 1);
    EXPECT_EQ(results, Strings{"passed"});
}

TEST_F(AutotestScriptTest, ShowTestStartPausesOneSecondLongerThanItsPanel) {
    // The line runs at 1.5 s, the panel closes 3 s later at 4.5 s and the test passes at 5.5 s.
    // The checks at 4.8 s and 5.8 s fall on either side of that last second.
    useScripts("::first\nx\n::start\nshowTestStart\tWarming up\t3\n");
    runner->runTest("start");
    runSeconds(1.6);
    EXPECT_TRUE(MenuController::panelIsShowing(TestbotStatus::kPanelName));
    EXPECT_EQ(statusPanel->contentBlock->text(), "warming up");
    EXPECT_TRUE(statusPanel->startingStuff->activeSelf());
    EXPECT_FALSE(statusPanel->failStuff->activeSelf());
    EXPECT_FLOAT_EQ(runner->waitTimeBetweenCommands, 4.0f);
    runSeconds(3.2);
    EXPECT_FALSE(MenuController::panelIsShowing(TestbotStatus::kPanelName));
    EXPECT_TRUE(results.empty());
    runSeconds(1.0);
    EXPECT_EQ(results, Strings{"passed"});
}

TEST_F(AutotestScriptTest, AutoplayEndsTheRunWithoutAResult) {
    // The line after autoplay is there to show that handing over to the bot ends the script: the
    // test is no longer active and the hook is never called, for success or failure.
    useScripts("::first\nx\n::soak\nautoplay\nverbose\tyes\n");
    runner->runTest("soak");
    runSeconds(1.6);
    EXPECT_EQ(bot->mode, AutotestMode::autoplay);
    EXPECT_FALSE(runner->testIsActive);
    runSeconds(10.0);
    EXPECT_TRUE(results.empty());
}

TEST_F(AutotestScriptTest, TheWaitPanelFailsTheTestAtTheTwelfthStep) {
    useScripts("::first\nx\n::waits\ntry\ta\t[go]\t1\n");
    runner->waitTimeBetweenCommands = 1.0f;
    show("PleaseWait");
    runner->runTest("waits");
    // Steps fall at 1 s, 2 s and so on, so 11.5 s covers eleven of them. The count may reach one
    // past kMaxWaitPanelSteps before the next step, at 12 s, fails the test.
    runSeconds(1.0 + 10 * 1.0 + 0.5);  // the start's pause and eleven steps
    EXPECT_TRUE(results.empty());
    runSeconds(1.0);
    EXPECT_EQ(results, Strings{"failed: Please wait panel has been up for too long"});
    // While the wait panel is up, the script line is held back, not tried and failed, so nothing
    // has been pressed.
    EXPECT_EQ(clicks["Go"], 0);
}

TEST_F(AutotestScriptTest, TheWaitPanelCountStartsAgainWhenItGoes) {
    useScripts("::first\nx\n::waits\ntry\ta\t[go]\t1\n");
    runner->waitTimeBetweenCommands = 1.0f;
    show("PleaseWait");
    runner->runTest("waits");
    // The panel is up for eight steps before the gap and nine after it, 17 in all, which would be
    // too many if the count were not reset. The second stretch also holds back the success due
    // after the last line.
    runSeconds(8.5);  // eight steps with the wait panel
    MenuController::hideUI("PleaseWait");
    runSeconds(1.0);  // one without: the line runs
    EXPECT_EQ(clicks["Go"], 1);
    show("PleaseWait");
    runSeconds(8.5);  // nine more with it: never twelve in a row
    EXPECT_TRUE(results.empty());
}

// --- a run of all tests

TEST_F(AutotestScriptTest, NextTestScriptSkipsTheFirstBlockAndResumesAfterTheLastPass) {
    // The checks build on one another through the saved key. The first block is passed over, and a
    // saved name that matches no block starts the run from the second block again.
    useScripts("::setup\ngo\n::one\ngo\n::two\ngo\n::three\ngo\n");
    EXPECT_EQ(runner->nextTestScript(), "one");
    engine::Preferences::setString(AutotestScriptController::kLastTestKey, "two");
    EXPECT_EQ(runner->nextTestScript(), "three");
    engine::Preferences::setString(AutotestScriptController::kLastTestKey, "gone");
    EXPECT_EQ(runner->nextTestScript(), "one");
    // When the last block was the last pass, there is no next test and the key is removed, so the
    // call after it begins a new round with one.
    engine::Preferences::setString(AutotestScriptController::kLastTestKey, "three");
    EXPECT_EQ(runner->nextTestScript(), std::nullopt);
    EXPECT_FALSE(engine::Preferences::hasKey(AutotestScriptController::kLastTestKey));
    EXPECT_EQ(runner->nextTestScript(), "one");
}

TEST_F(AutotestScriptTest, WithOnlyTheFirstBlockThereIsNoNextTest) {
    useScripts("::setup\ngo\n");
    EXPECT_EQ(runner->availableTests(), Strings{"setup"});
    EXPECT_EQ(runner->nextTestScript(), std::nullopt);
    useScripts("");
    EXPECT_EQ(runner->nextTestScript(), std::nullopt);
}

TEST_F(AutotestScriptTest, ARunOfAllTestsReportsEachThenCompletion) {
    useScripts("::setup\nverbose\tyes\n::one\nverbose\tyes\n::two\nverbose\tyes\n");
    runner->waitTimeBetweenCommands = 0.5f;
    ConsoleCapture capture;
    // The name all selects a run of all tests, not a block. Setup is not run, and the completion
    // message does not go through the hook, so there are two results but five remote lines.
    runner->runTest("all");
    runSeconds(6.0);
    EXPECT_EQ(results, (Strings{"passed", "passed"}));
    const Strings remote = remoteLines(capture);
    ASSERT_EQ(remote.size(), 5u);
    EXPECT_EQ(remote[0], "[TESTBOT:lab1:2:wembry] RunTest: one");
    EXPECT_EQ(remote[2], "[TESTBOT:lab1:2:wembry] RunTest: two");
    EXPECT_EQ(remote[4], "[TESTBOT:lab1:2:wembry] ALL TESTS COMPLETED SUCCESSFULLY");
    EXPECT_TRUE(MenuController::panelIsShowing(TestbotStatus::kPanelName));
    EXPECT_EQ(statusPanel->contentBlock->text(), "ALL TEST SUCCESS!");
    EXPECT_TRUE(statusPanel->successStuff->activeSelf());
    EXPECT_TRUE(capture.contains("RUN ALL TESTS one"));
}

TEST_F(AutotestScriptTest, TheCurrentPanelIsTheBotsTask) {
    EXPECT_EQ(runner->currentPanelName(), "A");
    EXPECT_TRUE(runner->isOnRightPanel("a"));
    EXPECT_FALSE(runner->isOnRightPanel("b"));
    MenuController::hideUI("A");
    // The bot's task is looked at again only after a frame has passed; with no panel left, a fixed
    // name stands in for the missing one.
    runFrames(1);
    EXPECT_EQ(runner->currentPanelName(), "NOT_FOUND");
}

// --- the status panel and the start button

TEST_F(AutotestScriptTest, TheStatusPanelCountsDownAndClosesItselfOnce) {
    int completions = 0;
    // The unknown state shows none of the three state blocks, which separates the countdown from
    // the success, start and failure looks.
    TestbotStatus::showStatusPanel(TestbotState::unknown, "status", 2.0f, [&] { ++completions; });
    runFrames(1);
    EXPECT_EQ(statusPanel->countdownLabel->text(), "Panel will auto close in: 2 seconds");
    EXPECT_FALSE(statusPanel->failStuff->activeSelf());
    EXPECT_FALSE(statusPanel->startingStuff->activeSelf());
    EXPECT_FALSE(statusPanel->successStuff->activeSelf());
    engine::Time::setTimeScale(0.0f);  // the countdown runs on the unscaled clock
    runSeconds(1.0);
    EXPECT_EQ(statusPanel->countdownLabel->text(), "Panel will auto close in: 1 seconds");
    runSeconds(1.2);
    EXPECT_FALSE(MenuController::panelIsShowing(TestbotStatus::kPanelName));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(MenuController::panelIsShowing("A"));
    // The extra wait runs past the close to catch a completion that is called a second time.
    runSeconds(2.0);
    EXPECT_EQ(completions, 1);
}

TEST_F(AutotestScriptTest, TappingTheStatusPanelDropsItsCompletion) {
    int completions = 0;
    // The mode is set to something other than none first, so that the check below shows the tap
    // stopping the bot.
    bot->mode = AutotestMode::autoplay;
    // The 10 s countdown cannot end within the 1 s wait, so the panel can only have gone because
    // of the tap.
    TestbotStatus::showStatusPanel(TestbotState::unknown, "status", 10.0f, [&] { ++completions; });
    runFrames(1);
    statusPanel->panelWasTapped();
    runSeconds(1.0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(bot->mode, AutotestMode::none);
    EXPECT_FALSE(MenuController::panelIsShowing(TestbotStatus::kPanelName));
}

TEST_F(AutotestScriptTest, TheStartButtonStaysOnlyWhenConfigured) {
    engine::GameObject* holder = createObject("Holder", a());
    auto* start = holder->addComponent<StartAutotestButton>();
    engine::Button* button = makeButton(holder, "Autoplayer");
    start->autoplayerButton = button->gameObject();
    EnvironmentController::addEnvironmentValueForKey("yes", "showAutoplayerButton");
    start->panelWillMoveIn();
    // Destroyed objects go at the end of a frame, so a frame has to pass before presence or
    // absence means anything, here and after the second call.
    runFrames(1);
    ASSERT_NE(holder->getComponent<StartAutotestButton>(), nullptr);
    start->buttonWasPressed();
    EXPECT_EQ(bot->mode, AutotestMode::autoplay);

    EnvironmentController::addEnvironmentValueForKey("no", "showAutoplayerButton");
    start->panelWillMoveIn();
    runFrames(1);
    // With the setting at no, both the component and its button object are removed while the
    // holder stays. The start pointer must not be used from here on.
    EXPECT_EQ(holder->getComponent<StartAutotestButton>(), nullptr);
    EXPECT_EQ(holder->transform()->find("Autoplayer"), nullptr);
}

}  // namespace
