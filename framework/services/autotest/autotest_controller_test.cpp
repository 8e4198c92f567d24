/*
 * Drives a live autotest bot, with panels and buttons from the shared fixture, through simulated
 * frames and checks what it presses, queues, logs and reads. Most of the timed cases put a panel
 * up, set the bot's mode or countdown by hand, let frames pass and then count clicks or captured
 * console lines. A frame lasts 0.05 s, so the counts given to runFrames are exact moments on the
 * bot's unscaled clock. The machine file cases need no frames: they feed text to static lookups or
 * write the real file and read the status text back. Values set on static engine classes outlive a
 * test unless they are put back.
 */
#include "framework/services/autotest/autotest_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/random.h"
#include "engine/core/text_asset.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/system_info.h"
#include "engine/ui/event_system.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/network/zweb_debug.h"
#include "framework/core/storage/system_helper.h"
#include "framework/presentation/safearea/screen_safe_controller.h"
#include "testing/framework/autotest_fixture.h"

namespace {

using engine::ConsoleCapture;
using engine::LogType;
using Strings = std::vector<std::string>;

class AutotestControllerTest : public AutotestFixture {};

// The fixture's bot has to go before the booter looks for one. The completion callback staying
// unused is the point: a boot that cannot find its bot reports an error and does not pretend to
// have finished.
TEST_F(AutotestControllerTest, TheBooterWithoutABotLogsAndNeverCompletes) {
    engine::destroyImmediate(botObject);
    auto* booter = createObject("Booter")->addComponent<AutotestControllerBooter>();
    ConsoleCapture capture;
    bool completed = false;
    booter->bootstrap([&] { completed = true; });
    EXPECT_FALSE(completed);
    EXPECT_TRUE(capture.contains(
        LogType::Error, "[AutotestControllerBooter] Cannot find AutotestController to boot it."));
}

TEST_F(AutotestControllerTest, TheBooterReadiesTheRemoteLogAndStartsTheCountdown) {
    // The remote log starts from its unprepared state, so the game field found in the line below
    // can only come from bootstrap and not from an earlier test.
    ZWebDebug::resetClassState();
    bot->didBoot = false;
    // A delay unlike a round default shows that the countdown is copied from startupDelay: 2.5 in,
    // 2.5 out.
    bot->startupDelay = 2.5f;
    auto* booter = createObject("Booter")->addComponent<AutotestControllerBooter>();
    EXPECT_TRUE(booter->shouldCallBootstrapDidComplete());
    int completions = 0;
    booter->bootstrap([&] { ++completions; });
    ConsoleCapture capture;
    ZWebDebug::Log("hello");
    EXPECT_TRUE(capture.contains("\"game\":\"Wembry\""));
    booter->bootstrapDidComplete([&] { ++completions; });
    // One counter serves both callbacks, so 2 means that bootstrap and bootstrapDidComplete each
    // reported back, and did so at once, as no frame runs in between.
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(bot->didBoot);
    EXPECT_FLOAT_EQ(bot->actionCountdown, 2.5f);
}

// The press: down at 0.15 s, click at 0.25 s, finger up at 0.35 s.
TEST_F(AutotestControllerTest, APressLandsClicksAndLiftsOnTime) {
    show("A");
    engine::Button* button = makeButton("A", "Go");
    bot->pressFingerDownOnButton(button);
    EXPECT_TRUE(bot->fingerMover->activeSelf());
    // Two frames of 0.05 s end just short of the landing at 0.15 s, so the finger is already
    // visible but still drawn as lifted.
    runFrames(2);  // 0.10 s
    EXPECT_NE(button->currentSelectionState(), engine::SelectionState::Pressed);
    EXPECT_TRUE(bot->fingerUp->activeSelf());
    runFrames(1);  // 0.15 s
    EXPECT_EQ(button->currentSelectionState(), engine::SelectionState::Pressed);
    EXPECT_TRUE(bot->fingerDown->activeSelf());
    EXPECT_FALSE(bot->fingerUp->activeSelf());
    EXPECT_EQ(clicks["Go"], 0);
    runFrames(2);  // 0.25 s
    EXPECT_EQ(clicks["Go"], 1);
    EXPECT_TRUE(bot->fingerDown->activeSelf());
    runFrames(2);  // 0.35 s
    EXPECT_TRUE(bot->fingerUp->activeSelf());
    EXPECT_FALSE(bot->fingerDown->activeSelf());
    // Half a second more would reveal a second click from the same press.
    runFrames(10);
    EXPECT_EQ(clicks["Go"], 1);
}

// The bot's press selects its button, as a player's press does.
TEST_F(AutotestControllerTest, APressSelectsTheButtonBeforeItsClick) {
    auto* events = createObject("EventSystem")->addComponent<engine::EventSystem>();
    show("A");
    engine::Button* button = makeButton("A", "Go");
    engine::Button* other = makeButton("A", "Other");
    // Another button is selected first, so the later check cannot pass on a selection that was
    // there from the start.
    events->setSelectedGameObject(other->gameObject());
    bot->pressFingerDownOnButton(button);
    runFrames(3);  // 0.15 s: down
    EXPECT_EQ(events->currentSelectedGameObject(), button->gameObject());
    runFrames(2);
    EXPECT_EQ(clicks["Go"], 1);
}

TEST_F(AutotestControllerTest, TheFingerMovesToTheButtonOnTheUnscaledClock) {
    show("A");
    engine::Button* button = makeButton("A", "Go");
    button->transform()->setPosition(engine::Vector3(300.0f, 600.0f, 0.0f));
    bot->fingerMover->transform()->setPosition(engine::Vector3(0.0f, 0.0f, 0.0f));
    // With the scale at 0 the game clock stands still, and whatever moves from here on is driven
    // by unscaled time.
    engine::Time::setTimeScale(0.0f);
    bot->pressFingerDownOnButton(button);
    // One frame is 0.05 s of the 0.15 s approach, so the finger must be strictly between 0 and
    // 300. The exact share is left open, which leaves the easing free to change.
    runFrames(1);
    const engine::Vector3 halfway = bot->fingerMover->transform()->position();
    EXPECT_GT(halfway.x, 0.0f);
    EXPECT_LT(halfway.x, 300.0f);
    // Four frames in all make 0.20 s, past the landing, so the position must now be exactly the
    // button's.
    runFrames(3);
    EXPECT_FLOAT_EQ(bot->fingerMover->transform()->position().x, 300.0f);
    EXPECT_FLOAT_EQ(bot->fingerMover->transform()->position().y, 600.0f);
    // Six frames in all make 0.30 s, past the click at 0.25 s.
    runFrames(2);
    EXPECT_EQ(clicks["Go"], 1);  // a stopped game clock does not hold the press
}

// The button is destroyed at 0.05 s, between the start of the press and the landing. The press
// still plays to its end: the finger is looked at after four frames (0.20 s, down) and after eight
// (0.40 s, up again), and the bot must get through both without touching the lost button.
TEST_F(AutotestControllerTest, AButtonGoneDuringTheApproachGetsNothing) {
    show("A");
    engine::Button* button = makeButton("A", "Go");
    bool downSeen = false;
    bot->pressFingerDownOnButton(button);
    runFrames(1);
    engine::destroy(button->gameObject());
    runFrames(3);
    downSeen = bot->fingerDown->activeSelf();
    runFrames(4);
    EXPECT_EQ(clicks["Go"], 0);
    EXPECT_TRUE(downSeen);  // the finger still goes down
    EXPECT_TRUE(bot->fingerUp->activeSelf());
}

TEST_F(AutotestControllerTest, SameNamedButtonsArePressedAtRandomIgnoringCase) {
    show("A");
    engine::Button* first = makeButton("A", "Twin");
    engine::Button* second = makeButton("A", "TWIN");
    // The seed makes the 400 draws repeatable. A fair choice gives about 200 each with a standard
    // deviation of 10, so the bound of 140 fails for a biased choice but leaves room for a change
    // of generator or seed.
    engine::Random::seed(7);
    int firstCount = 0;
    int secondCount = 0;
    for (int i = 0; i < 400; ++i) {
        engine::Button* picked = bot->getButton("twin");
        if (picked == first) ++firstCount;
        if (picked == second) ++secondCount;
    }
    // The sum also proves that no draw returned null or a third button.
    EXPECT_EQ(firstCount + secondCount, 400);
    EXPECT_GT(firstCount, 140);
    EXPECT_GT(secondCount, 140);
    // The list of candidates is scratch space; left filled, it would carry buttons over into the
    // next lookup.
    EXPECT_TRUE(bot->sameNamedButtons.empty());
}

// A button that exists but sits on an inactive panel counts as missing, for the lookup and for
// buttonIsShowing alike.
TEST_F(AutotestControllerTest, AMissingButtonIsAnOrangeLineAndNone) {
    show("A");
    makeButton("B", "Hidden");  // on a parked, inactive panel
    ConsoleCapture capture;
    EXPECT_EQ(bot->getButton("Hidden", false), nullptr);
    EXPECT_FALSE(bot->buttonIsShowing("Hidden"));
    EXPECT_TRUE(capture.contains("[AUTOTEST] CANNOT FIND BUTTON: Hidden"));
}

// Free play: nothing before the start-up delay; then the top panel's task queues its
// actions and the driver runs them, one action per countdown.
TEST_F(AutotestControllerTest, TheDriverWaitsForTheStartupDelayThenPlaysTheTopPanel) {
    show("A");
    panel("A")->gameObject()->addComponent<AutotestTapSelf>();
    // The button carries the panel's own name, which is what the task on the panel presses.
    makeButton("A", "A");
    runSeconds(1.0);  // past the panel change's settle time
    // The countdown is set by hand because this test does not go through the booter. The zero
    // clicks below hold only while startupDelay is longer than 0.9 s.
    bot->actionCountdown = bot->startupDelay;
    bot->mode = AutotestMode::autoplay;
    runSeconds(0.9);
    EXPECT_EQ(clicks["A"], 0);
    runSeconds(4.0);
    // Two clicks rather than one show that the driver fills the queue again after the first round.
    EXPECT_GE(clicks["A"], 2);
}

TEST_F(AutotestControllerTest, WhileThePanelMovesTheCountdownStaysNegative) {
    auto* animator = panel("B")->gameObject()->addComponent<SimpleAnimator>();
    // The slide takes 1.0 s and the test watches five frames, 0.25 s, so the panel is still under
    // way at every check. The assertion on panelIsMoving guards that assumption.
    animator->duration = 1.0f;
    panel("B")->panelMover = animator;
    show("B");
    bot->mode = AutotestMode::autoplay;
    bot->actionCountdown = 0.0f;
    ConsoleCapture capture;
    runFrames(5);
    ASSERT_TRUE(menu->panelIsMoving());
    // One line for each frame means the driver tries again every frame during a move, instead of
    // taking a new half-second countdown.
    EXPECT_EQ(capture.count("panel is moving!"), 5u);
    EXPECT_LT(bot->actionCountdown, 0.0f);
}

// A queued action waits 0.75 s of unscaled time after the last panel change, as the bot
// noted it; the driver tries again every 0.5 s.
TEST_F(AutotestControllerTest, QueuedActionsWaitForThePanelToSettle) {
    show("A");
    // Panel A is long settled by now, so only the change to B can hold the task back.
    runSeconds(2.0);
    int ran = 0;
    bot->mode = AutotestMode::autoplay;
    bot->actionCountdown = 0.0f;
    show("B");
    // One frame lets the bot note the change to B before the task is queued.
    runFrames(1);
    bot->queueTask([&] { ++ran; });
    // This ends about 0.55 s after the change, short of the 0.75 s needed, so the task must still
    // be in the queue and not dropped.
    runSeconds(0.5);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(bot->workQueue.size(), 1u);
    // The next try comes at about 1.05 s, which is past 0.75 s, and the window closes at about
    // 1.15 s.
    runSeconds(0.6);
    EXPECT_EQ(ran, 1);
}

// A stopped game clock (a pause panel) and a restarted level time (a scene load) do not
// hold the bot: its clocks are unscaled and it notes panel changes itself.
TEST_F(AutotestControllerTest, APausedClockOrARestartedLevelTimeDoesNotHoldTheBot) {
    show("A");
    panel("A")->gameObject()->addComponent<AutotestTapSelf>();
    makeButton("A", "A");
    bot->mode = AutotestMode::autoplay;
    bot->actionCountdown = 0.0f;
    engine::Time::setTimeScale(0.0f);
    runSeconds(3.0);
    EXPECT_GE(clicks["A"], 1);

    // As if the level time had restarted below the last change's note.
    engine::Time::setTimeScale(1.0f);
    // A settle check that subtracted this from the level time would get a large negative number
    // and wait for hours. Clicks that go on show that the bot relies on its own note instead.
    menu->lastTimePanelChanged = 10000.0f;
    // The clicks of the first half are still counted, so the second half has to be measured
    // against them.
    const int before = clicks["A"];
    runSeconds(3.0);
    EXPECT_GT(clicks["A"], before);
}

TEST_F(AutotestControllerTest, WithoutATaskTheDriverWaitsHalfASecond) {
    show("A");
    runSeconds(1.0);
    bot->mode = AutotestMode::autoplay;
    bot->actionCountdown = 0.0f;
    runFrames(1);
    // The value is exactly 0.5 after the frame, so the driver sets a new countdown once the old
    // one has run out and does not take that frame's time off it.
    EXPECT_FLOAT_EQ(bot->actionCountdown, 0.5f);
}

TEST_F(AutotestControllerTest, TheDefaultTaskServesPanelsWithoutOne) {
    show("A");
    // The fallback sits on the bot's own object, not on a panel, so it can only be found through
    // the bot's field.
    auto* fallback = botObject->addComponent<AutotestJustWait>();
    bot->defaulTask = fallback;
    EXPECT_EQ(bot->highestPriorityTask(), fallback);
    // Once the showing panel has a task of its own, that one wins over the fallback, with no frame
    // needed in between.
    auto* onA = panel("A")->gameObject()->addComponent<AutotestJustWait>();
    EXPECT_EQ(bot->highestPriorityTask(), onA);
    // The modal status panel over A has no task: A's still serves.
    TestbotStatus::showStatusPanel(TestbotState::unknown, "x", 5.0f, nullptr);
    runFrames(1);
    EXPECT_EQ(bot->highestPriorityTask(), onA);
}

// fillWorkQueue is called directly, so each call is one decision of the driver. The first two
// calls spend themselves on the hand-over and queue nothing; the third finds plain free play and
// queues the panel's task.
TEST_F(AutotestControllerTest, AModeChangerHandsScriptedFreePlayToTheScript) {
    show("A");
    engine::GameObject* a = panel("A")->gameObject();
    a->addComponent<AutotestTapSelf>();
    a->addComponent<AutotestPanelModeChanger>();
    bot->mode = AutotestMode::scriptedAutoplay;
    bot->shouldProcessTestScripts = false;
    bot->fillWorkQueue();
    EXPECT_EQ(bot->mode, AutotestMode::scripted);
    EXPECT_TRUE(bot->shouldProcessTestScripts);
    EXPECT_TRUE(bot->workQueue.empty());

    // The same changer now points to free play. The flag is cleared by hand first, so its staying
    // false shows that only a change to the script raises it.
    a->getComponent<AutotestPanelModeChanger>()->changeTo = AutotestMode::autoplay;
    bot->mode = AutotestMode::scriptedAutoplay;
    bot->shouldProcessTestScripts = false;
    bot->fillWorkQueue();
    EXPECT_EQ(bot->mode, AutotestMode::autoplay);
    EXPECT_FALSE(bot->shouldProcessTestScripts);
    // In free play the changer is only a marker: the task queues.
    bot->fillWorkQueue();
    EXPECT_FALSE(bot->workQueue.empty());
}

TEST_F(AutotestControllerTest, TheBackQuoteKeyTogglesTheBotOnlyAfterAStart) {
    // Press and release go into separate frames, so that the release is an event of its own and
    // not merged with the press.
    const auto releaseBackQuote = [this] {
        engine::Input::queueEvent(engine::InputEvent::keyDown(static_cast<engine::KeyCode>('`')));
        runFrames(1);
        engine::Input::queueEvent(engine::InputEvent::keyUp(static_cast<engine::KeyCode>('`')));
        runFrames(1);
    };
    // The bot has not been started yet, so canActivate is still false and the key must be ignored.
    releaseBackQuote();
    EXPECT_EQ(bot->mode, AutotestMode::none);

    bot->canActivate = true;
    ConsoleCapture capture;
    releaseBackQuote();
    EXPECT_EQ(bot->mode, AutotestMode::autoplay);
    EXPECT_TRUE(bot->fingerMover->activeSelf());
    EXPECT_TRUE(capture.contains("[AUTOTEST] activate from keyboard"));
    // The second release takes the same path backwards: the key toggles, and the finger is shown
    // and hidden together with the mode.
    releaseBackQuote();
    EXPECT_EQ(bot->mode, AutotestMode::none);
    EXPECT_FALSE(bot->fingerMover->activeSelf());
    EXPECT_TRUE(capture.contains("[AUTOTEST] deactivate from keyboard"));
}

TEST_F(AutotestControllerTest, WaitsDrawTheirLengthFromTheirRanges) {
    // Fifty draws probe both ranges. As the two calls alternate, they also show that a wait
    // replaces the countdown and does not add to it: wait must come out at 0.4 or less although
    // waitLong has just left at least 3.25 there.
    for (int i = 0; i < 50; ++i) {
        bot->wait();
        EXPECT_GE(bot->actionCountdown, 0.25f);
        EXPECT_LE(bot->actionCountdown, 0.4f);
        bot->waitLong();
        EXPECT_GE(bot->actionCountdown, 3.25f);
        EXPECT_LE(bot->actionCountdown, 5.4f);
    }
    // The call is static and still changes this bot's countdown, so it finds the bot by itself.
    AutotestController::resetActionInterval(0.35f);
    EXPECT_FLOAT_EQ(bot->actionCountdown, 0.35f);
}

TEST_F(AutotestControllerTest, TheQueueRoutineRunsTheQueueWithItsWaits) {
    show("A");
    // Lets the panel settle, so that only the queued wait separates the two tasks.
    runSeconds(1.0);
    std::vector<std::string> ran;
    bot->queueTask([&] { ran.push_back("one"); });
    bot->queueWait();
    bot->queueTask([&] { ran.push_back("two"); });
    bot->actionCountdown = 0.0f;
    // The queue is worked off by its own routine here; the test leaves the mode alone, so free
    // play is not needed for it.
    bot->runCurrentQueue();
    runFrames(2);
    EXPECT_EQ(ran, Strings{"one"});
    // The queued wait lasts 0.25 to 0.4 s, so half a second is enough for the second task whatever
    // length is drawn.
    runSeconds(0.5);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ran, (Strings{"one", "two"}));
    EXPECT_TRUE(bot->workQueue.empty());
}

// --- the machine file

struct MachineCase {
    // Labels the failure output through SCOPED_TRACE; it takes no part in the lookup.
    const char* what;
    const char* host;
    // Counted from 1, so that 0 is a case out of range.
    int instance;
    std::vector<std::string> args;
    std::string layout;
    std::string rez;
};

// A LAYOUT block lists one resolution for each instance; a HOST block lists three command lines
// and then the name of its layout. The text is built to trip a careless parser: both kinds of line
// ending, lab10 placed before lab1 so that a match on the beginning of a name finds the wrong
// block, a remark after a host name, a host with no name, and a last block that stops after one
// line.
const char* const kMachineFile =
    "LAYOUT:wall\r\n"
    "1920x1080\r\n"
    "1280x720\r\n"
    "800x600\r\n"
    "HOST:lab10\n"
    "wembry -runTest all\n"
    "wembry\n"
    "tovin -runTest menus\n"
    "wall\n"
    "HOST:lab1 (the small one)\n"
    "alpha  -x\n"
    "beta\n"
    "gamma\n"
    "wall\n"
    "HOST:\n"
    "nameless\n"
    "x\n"
    "y\n"
    "wall\n"
    "HOST:short\n"
    "solo\n";

TEST_F(AutotestControllerTest, TheMachineFileAnswersEachInstance) {
    // Two spaces in a command line give an empty argument, as the alpha case shows. Instance 4 of
    // lab10 would land on the line with the layout name, and that must not be returned as a
    // command. For the short block the layout itself is missing, and its failure text then fails
    // in turn as a layout name.
    const std::vector<MachineCase> cases = {
        {"a whole host name", "lab10", 1, {"wembry", "-runTest", "all"}, "wall", "1920x1080"},
        {"a name that begins another's", "lab1", 1, {"alpha", "", "-x"}, "wall", "1920x1080"},
        {"the third instance", "lab1", 3, {"gamma"}, "wall", "800x600"},
        {"an unknown host", "lab2", 1, {"HOST_NOT_FOUND"}, "host not found", "host not found"},
        {"the empty host", "", 1, {"nameless"}, "wall", "1920x1080"},
        {"instance 4 reads no layout line",
         "lab10",
         4,
         {"HOST_NOT_FOUND"},
         "wall",
         "host not found"},
        {"instance 0", "lab10", 0, {"HOST_NOT_FOUND"}, "wall", "host not found"},
        {"a block past the end of the file",
         "short",
         3,
         {"HOST_NOT_FOUND"},
         "host not found",
         "host not found"},
    };
    for (const MachineCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AutotestController::argsForInstance(c.host, c.instance, kMachineFile), c.args);
        // The answer is passed on to rezForLayout as it is, the way the two lookups are chained in
        // use, so a failed layout lookup must lead to a failed resolution.
        const std::string layout = AutotestController::layoutForInstance(c.host, kMachineFile);
        EXPECT_EQ(layout, c.layout);
        EXPECT_EQ(AutotestController::rezForLayout(layout, c.instance, kMachineFile), c.rez);
    }
}

TEST_F(AutotestControllerTest, ALineOutsideTheBlockIsAnErrorLine) {
    ConsoleCapture capture;
    EXPECT_EQ(AutotestController::argsForInstance("lab10", 5, kMachineFile),
              Strings{"HOST_NOT_FOUND"});
    EXPECT_EQ(AutotestController::layoutForInstance("short", kMachineFile), "host not found");
    // Two calls and two errors: instance 5 is beyond the block's command lines, and the short
    // block ends before its layout name.
    EXPECT_EQ(capture.count(LogType::Error), 2u);
    // A host or layout that is not in the file is no error: it is simply not this file's.
    capture.clear();
    // The unknown host gets the same HOST_NOT_FOUND as an instance out of range; only the error
    // line tells the two apart.
    AutotestController::argsForInstance("elsewhere", 1, kMachineFile);
    EXPECT_EQ(capture.count(LogType::Error), 0u);
}

// A failed ASSERT returns from this helper alone, not from the test that called it, and it needs
// the function to return void.
void writeMachineFile(const std::string& text) {
    const std::string path = AutotestController::machineFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(SystemHelper::writeStringToFile(path, text, false));
}

TEST_F(AutotestControllerTest, TheStatusTextTellsWhatTheMachineFileSays) {
    // The part from the first dot on is dropped, so the text and the file both speak of lab7.
    engine::SystemInfo::setMachineName("lab7.local");
    EXPECT_EQ(AutotestController::machineFilePath(),
              engine::Application::documentsPath() +
                  "/Documents/BotScripts/testbotConfig/testbotConfig.txt");
    EXPECT_EQ(bot->statusString(),
              "Testy McTestface\nSTATUS:\nArg Rez: not found\nHostname: lab7\nAppNumber: 1"
              "\nversion: \nLocal Config? NO\nConfig Game: Unknown\nConfig Layout: Unknown"
              "\nConfig Rez: Unknown\nARGS: ");

    // The block for lab70 comes first, so a search for the bare beginning "lab7" would pick the
    // wrong game.
    writeMachineFile(
        "HOST:lab70\nother\nb\nc\nwall\nHOST:lab7\nwembry -runTest menus\nb\nc\nwall\n"
        "LAYOUT:wall\n640x480\n");
    EnvironmentController::addEnvironmentValueForKey("2.4", "bundleversion");
    EXPECT_EQ(bot->statusString(),
              "Testy McTestface\nSTATUS:\nArg Rez: not found\nHostname: lab7\nAppNumber: 1"
              "\nversion: 2.4\nLocal Config? YES\nConfig Game: wembry\nConfig Layout: wall"
              "\nConfig Rez: 640x480\nARGS: -runTest menus ");
    // Building the status text also fills testArgs. The first word is the game and is left out of
    // the ARGS line, but it stays in the list.
    EXPECT_EQ(bot->testArgs, (Strings{"wembry", "-runTest", "menus"}));
    // The machine name is static and would otherwise leak into later tests.
    engine::SystemInfo::reset();
}

// --- starting

TEST_F(AutotestControllerTest, TryStartWithoutAMachineFilePlaysFreelyAtOnce) {
    show("A");
    ConsoleCapture capture;
    bot->tryStart();
    EXPECT_EQ(bot->mode, AutotestMode::autoplay);
    // Free play begins without startAutotester, so the keyboard toggle stays locked.
    EXPECT_FALSE(bot->canActivate);
    // Three seconds is longer than the status panel takes to appear when a test is asked for, so
    // its absence here is no matter of timing.
    runSeconds(3.0);
    EXPECT_FALSE(MenuController::panelIsShowing(TestbotStatus::kPanelName));
    EXPECT_EQ(capture.count(LogType::Error), 0u);
}

TEST_F(AutotestControllerTest, TryStartWithoutARunnerLogsAndPlaysFreely) {
    engine::destroyImmediate(runner);
    ConsoleCapture capture;
    bot->tryStart();
    EXPECT_EQ(bot->mode, AutotestMode::autoplay);
    // Exactly one error: the missing runner is reported once and free play follows.
    EXPECT_EQ(capture.count(LogType::Error), 1u);
}

// The test argument leads through three stages: nothing for a while, then the status panel, then
// the script once that panel is closed. The empty testName while the panel is up shows that
// closing it is what lets the run begin.
TEST_F(AutotestControllerTest, ATestWordShowsTheStatusThenRunsTheScript) {
    show("A");
    // The script asked for is the second block, so a lookup that just took the first would be
    // noticed. Command and argument are separated by a tab.
    runner->scripts =
        engine::TextAsset("scripts", "::first\nverbose\tyes\n::menus\nverbose\tyes\n");
    bot->testArgs = {"wembry", "-runTest", "menus"};
    bot->tryStart();
    // Still too early for the panel at 1.5 s; one second later it must be up.
    runSeconds(1.5);
    EXPECT_FALSE(MenuController::panelIsShowing(TestbotStatus::kPanelName));
    runSeconds(1.0);
    EXPECT_TRUE(MenuController::panelIsShowing(TestbotStatus::kPanelName));
    EXPECT_EQ(runner->testName, "");
    statusPanel->closePanel();
    runSeconds(1.0);
    EXPECT_TRUE(bot->canActivate);
    EXPECT_EQ(runner->testName, "menus");
}

TEST_F(AutotestControllerTest, StartWithoutARunnerPlaysFreely) {
    // Entering through startAutotester unlocks the keyboard toggle even without a runner, unlike
    // the direct fall to free play in tryStart.
    engine::destroyImmediate(runner);
    bot->startAutotester();
    EXPECT_TRUE(bot->canActivate);
    EXPECT_EQ(bot->mode, AutotestMode::autoplay);
}

// --- memory and the release marker

TEST_F(AutotestControllerTest, TheMemoryReportIsABlackLine) {
    engine::SystemInfo::setHeapInUse(123456789);
    ConsoleCapture capture;
    // The first report comes at once, before any frame. The next one is due between 29 and 30.5 s
    // later, which the two counts below enclose.
    bot->reportMemoryLoop();
    EXPECT_EQ(bot->memSize, 123456789);
    EXPECT_TRUE(capture.contains("[MEMORY] TOTAL SIZE: 123456789"));
    runSeconds(29.0);
    EXPECT_EQ(capture.count("[MEMORY] TOTAL SIZE: "), 1u);
    runSeconds(1.5);
    EXPECT_EQ(capture.count("[MEMORY] TOTAL SIZE: "), 2u);
    engine::SystemInfo::reset();
}

TEST_F(AutotestControllerTest, TheReleaseMarkerStandsInTheSafeAreaLowerLeft) {
    engine::GameObject* safe = createObject("Safe", ui);
    safe->addComponent<engine::RectTransform>();
    // The marker is looked for under the safe area's transform, so the menu must know this
    // controller before the marker is added.
    menu->screenSafeController = safe->addComponent<ScreenSafeController>();
    engine::GameObject* font = createObject("Font", ui);
    // The marker must end up with the same font as this text.
    auto* fontText = font->addComponent<engine::Text>();
    bot->addReleaseBuildDisplay();
    engine::Transform* display = safe->transform()->find("ReleaseDisplay");
    // Stops the test here, as everything below goes through this pointer.
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->gameObject()->layer(), 5);
    auto* rect = display->gameObject()->getComponent<engine::RectTransform>();
    // With the pivot at (0, 0), checked below, this offset places the marker's own lower-left
    // corner, so its size does not shift it.
    EXPECT_EQ(rect->anchoredPosition(), engine::Vector2(10.0f, 10.0f));
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2(350.0f, 70.0f));
    EXPECT_EQ(rect->pivot(), engine::Vector2(0.0f, 0.0f));
    auto* text = display->gameObject()->getComponent<engine::Text>();
    EXPECT_EQ(text->text(), "RELEASE");
    EXPECT_EQ(text->fontSize(), 30);
    EXPECT_EQ(text->color(), engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(text->font(), fontText->font());
    EXPECT_EQ(text->outlineColor(), engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(text->outlineDistance(), engine::Vector2(1.0f, -1.0f));
}

}  // namespace
