/*
 * Tests the autotest tasks against a bot and one open panel named "A". Each test adds a task
 * component to the panel's object, gives it buttons by name, and then reads its action list, fills
 * bot->workQueue through queueTasks, or calls its pick methods directly. A press is counted in
 * clicks only after simulated time has passed, so the tests run the clock before they read the
 * counts.
 */
#include "framework/services/autotest/autotest_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/random.h"
#include "testing/framework/autotest_fixture.h"

namespace {

using engine::ConsoleCapture;
using Strings = std::vector<std::string>;

class AutotestTaskTest : public AutotestFixture {
  protected:
    void SetUp() override {
        AutotestFixture::SetUp();
        show("A");
        runSeconds(1.0);
    }

    // Goes through actionsAvailable, so each call rebuilds the task's list and the keys come back
    // in list order.
    Strings keys(AutotestTask* task) {
        Strings out;
        for (const AutotestAction& a : task->actionsAvailable()) out.push_back(a.key);
        return out;
    }

    // Runs the bot's queue to its end, one action at a time, with each press played out.
    void drainQueue() {
        // The action is moved out and popped before it runs, so an action that queues more work
        // leaves the queue in order and the loop picks the new entries up too.
        while (!bot->workQueue.empty()) {
            AutotestController::Action action = std::move(bot->workQueue.front());
            bot->workQueue.pop_front();
            action();
            // Longer than the 0.35 second countdown of a press, so one press is over before the
            // next action starts.
            runSeconds(0.4);
        }
    }

    engine::GameObject* a() { return panel("A")->gameObject(); }
};

// Covers the lower-cased key, an action that holds no function, which must run as a no-op, and the
// signature text. The bot's own signature takes its first half from the object that carries the
// task, here "A".
TEST_F(AutotestTaskTest, ActionsAndSignaturesNameThemselves) {
    int ran = 0;
    const AutotestAction action("[PlayButton]", [&] { ++ran; });
    EXPECT_EQ(action.keyToLowered, "[playbutton]");
    action.performAction();
    AutotestAction("none", nullptr).performAction();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ((AutotestActionSignature{"[PlayButton]", "MainMenu"}).description(),
              "MainMenu->[PlayButton]");
    a()->addComponent<AutotestJustWait>();
    EXPECT_EQ(bot->generateSignature("wait...").description(), "A->wait...");
}

TEST_F(AutotestTaskTest, ThePressSetsTheCountdownEvenWithoutAButton) {
    // Starts far from the length of a press, so the drop to 0.35 proves that a null button still
    // sets the countdown.
    bot->actionCountdown = 9.0f;
    AutotestTask::pressButton(nullptr);
    EXPECT_FLOAT_EQ(bot->actionCountdown, 0.35f);
    AutotestTask::pressButtonWithName("Nowhere");
    EXPECT_FLOAT_EQ(bot->actionCountdown, 0.35f);
    makeButton("A", "Somewhere");
    // The lookup by name ignores case, while the click is counted under the button's own spelling.
    AutotestTask::pressButtonWithName("SOMEWHERE");
    runSeconds(0.4);
    EXPECT_EQ(clicks["Somewhere"], 1);
}

// The action key is the fixed text "[CloseButton]", however the button itself is spelled. Closing
// looks for "close" first, logs that it is not there, and then finds "closebutton" without regard
// to case.
TEST_F(AutotestTaskTest, JustCloseFindsTheSecondNameAfterAnOrangeLine) {
    auto* task = a()->addComponent<AutotestJustClose>();
    makeButton("A", "CloseBUTTON");
    EXPECT_EQ(keys(task), Strings{"[CloseButton]"});
    ConsoleCapture capture;
    task->queueTasks();
    ASSERT_EQ(bot->workQueue.size(), 2u);
    drainQueue();
    EXPECT_EQ(clicks["CloseBUTTON"], 1);
    EXPECT_TRUE(capture.contains("[AUTOTEST] CANNOT FIND BUTTON: close"));

    // The flag changes both the key listed and the button pressed. The close button is still on
    // the panel, so its count staying at 1 shows that it was passed over.
    task->pressOwnPanelToClose = true;
    makeButton("A", "A");
    EXPECT_EQ(keys(task), Strings{"[A]"});
    task->queueTasks();
    drainQueue();
    EXPECT_EQ(clicks["A"], 1);
    EXPECT_EQ(clicks["CloseBUTTON"], 1);
}

TEST_F(AutotestTaskTest, JustWaitQueuesTwoLongWaits) {
    auto* task = a()->addComponent<AutotestJustWait>();
    EXPECT_EQ(keys(task), Strings{"wait..."});
    task->queueTasks();
    ASSERT_EQ(bot->workQueue.size(), 2u);
    // Runs the first wait in place without taking it off the queue. Its length varies, hence a
    // range from 3.25 to 5.4 instead of one value.
    bot->workQueue.front()();
    EXPECT_GE(bot->actionCountdown, 3.25f);
    EXPECT_LE(bot->actionCountdown, 5.4f);
}

TEST_F(AutotestTaskTest, TapSelfPressesTheButtonNamedLikeThePanel) {
    auto* task = a()->addComponent<AutotestTapSelf>();
    makeButton("A", "A");
    EXPECT_EQ(keys(task), Strings{"tap self"});
    task->queueTasks();
    // Three entries are queued but only one click follows, so just one of them presses the button.
    EXPECT_EQ(bot->workQueue.size(), 3u);
    drainQueue();
    EXPECT_EQ(clicks["A"], 1);
}

TEST_F(AutotestTaskTest, LootButtonDrawsButtonNamesByWeight) {
    auto* task = a()->addComponent<AutotestLootButton>();
    // Weights 3 and 1 give odds of 75% and 25%: of 80 draws about 60 should go to "Often" and 20
    // to "Seldom". The checks below are much looser than that and test the tendency, not the exact
    // split.
    task->lootTableEntries = {LootEntry{"Often", 3}, LootEntry{"Seldom", 1}};
    makeButton("A", "Often");
    makeButton("A", "Seldom");
    EXPECT_EQ(keys(task), (Strings{"Pick Button from Loot Table", "[Often]", "[Seldom]"}));
    // A fixed seed makes the draws the same on each run.
    engine::Random::seed(3);
    for (int i = 0; i < 80; ++i) {
        task->pickButton();
        runSeconds(0.4);
    }
    // A total of 80 means that no draw was lost: each one named a button that exists and was
    // pressed.
    EXPECT_EQ(clicks["Often"] + clicks["Seldom"], 80);
    EXPECT_GT(clicks["Often"], clicks["Seldom"]);
    EXPECT_GT(clicks["Seldom"], 5);
    task->queueTasks();
    EXPECT_EQ(bot->workQueue.size(), 3u);
}

TEST_F(AutotestTaskTest, RandomPickPressesTheButtonsItDoesNotExclude) {
    auto* task = a()->addComponent<AutotestRandomPick>();
    // Written in lower case to show that exclusion ignores case. The excluded button is missing
    // from the listed actions as well as from the random picks.
    task->exclusionList = {"quitbutton"};
    makeButton("A", "Play");
    makeButton("A", "QuitButton");
    // "Options" sits one object below the panel, so finding it proves that the search goes down
    // into children.
    engine::GameObject* row = createObject("Row", a());
    makeButton(row, "Options");
    // Three fixed actions come first and the buttons follow, so the first button has index 3.
    // Later tests rely on that index.
    EXPECT_EQ(keys(task), (Strings{"Pick Random Button", "Next Prefix Button",
                                   "Random Prefix Button", "[Play]", "[Options]"}));
    for (int i = 0; i < 40; ++i) {
        task->pickButton();
        runSeconds(0.4);
    }
    EXPECT_EQ(clicks["QuitButton"], 0);
    EXPECT_EQ(clicks["Play"] + clicks["Options"], 40);
    EXPECT_GT(clicks["Play"], 5);
    EXPECT_GT(clicks["Options"], 5);
}

TEST_F(AutotestTaskTest, ARandomPickThatExcludesEverythingOnlyWaits) {
    auto* task = a()->addComponent<AutotestRandomPick>();
    task->exclusionList = {"Play"};
    makeButton("A", "Play");
    task->queueTasks();
    ASSERT_EQ(bot->workQueue.size(), 3u);
    // Runs the middle entry, the pick, by itself. With nothing left to pick it behaves like a
    // press without a button: the countdown becomes 0.35 and nothing is clicked.
    bot->workQueue[1]();
    EXPECT_FLOAT_EQ(bot->actionCountdown, 0.35f);
    drainQueue();
    EXPECT_EQ(clicks["Play"], 0);
}

TEST_F(AutotestTaskTest, SameNamedButtonsAreTwoActionsAndTheFirstWins) {
    auto* task = a()->addComponent<AutotestRandomPick>();
    engine::Button* first = makeButton("A", "Twin");
    makeButton("A", "Twin");
    // A reference to the task's own list, which the next actionsAvailable call would rebuild under
    // it.
    const std::vector<AutotestAction>& actions = task->actionsAvailable();
    // Three fixed actions plus one for each twin; equal names are not merged.
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(actions[3].key, "[Twin]");
    EXPECT_EQ(actions[4].key, "[Twin]");
    actions[3].performAction();
    // Only a few frames, so that the button is still held down and its Pressed state can be seen.
    runFrames(3);
    EXPECT_EQ(first->currentSelectionState(), engine::SelectionState::Pressed);
}

TEST_F(AutotestTaskTest, NextPrefixButtonCyclesThroughTheMatches) {
    auto* task = a()->addComponent<AutotestRandomPick>();
    for (const char* name : {"Level1", "Other", "Level2", "Level3"}) makeButton("A", name);
    task->actionsAvailable();
    // The default prefix "none" matches nothing on an ordinary panel.
    task->nextActionThatMatchesPrefix();
    runSeconds(0.4);
    // Checks the whole map because reading clicks["Level1"] would itself insert an entry with a
    // zero count.
    EXPECT_TRUE(clicks.empty());

    // Keys carry the bracket, as in "[Level1]", so the prefix needs it too. Case does not matter.
    task->iterationPrefix = "[LEVEL";
    Strings order;
    // Four calls over three matches, so the last one has to wrap round to "Level1". "Other" lies
    // between the matches and must be skipped.
    for (int i = 0; i < 4; ++i) {
        const std::map<std::string, int> before = clicks;
        task->nextActionThatMatchesPrefix();
        runSeconds(0.4);
        for (const auto& [name, count] : clicks) {
            const auto was = before.find(name);
            // Compares counts as well as names: on the fourth call "Level1" is already known and
            // only its count moves, from 1 to 2.
            if (was == before.end() || was->second != count) order.push_back(name);
        }
    }
    EXPECT_EQ(order, (Strings{"Level1", "Level2", "Level3", "Level1"}));
}

TEST_F(AutotestTaskTest, RandomPrefixButtonPicksAmongTheMatchesAndSaysWhich) {
    auto* task = a()->addComponent<AutotestRandomPick>();
    for (const char* name : {"Level1", "Other", "Level2"}) makeButton("A", name);
    task->iterationPrefix = "[level";
    // The prefix methods work on the list built last, so it has to be built before they are
    // called.
    task->actionsAvailable();
    ConsoleCapture capture;
    task->randomActionThatMatchesPrefix();
    // The log line gives the lower-cased key and then the prefix, one line for each match.
    EXPECT_TRUE(capture.contains("these match: [level1] [level"));
    EXPECT_TRUE(capture.contains("these match: [level2] [level"));
    EXPECT_TRUE(capture.contains("FOUND ACTIONS: 2"));
    runSeconds(0.4);
    EXPECT_EQ(clicks["Level1"] + clicks["Level2"], 1);
    EXPECT_EQ(clicks["Other"], 0);

    // No key begins with this prefix, so the total must stay at the one click made above.
    task->iterationPrefix = "[zzz";
    task->actionsAvailable();
    task->randomActionThatMatchesPrefix();
    runSeconds(0.4);
    EXPECT_EQ(clicks["Level1"] + clicks["Level2"], 1);
}

TEST_F(AutotestTaskTest, AButtonGoneSinceTheListWasBuiltIsPressedAsNone) {
    auto* task = a()->addComponent<AutotestRandomPick>();
    engine::Button* button = makeButton("A", "Brief");
    // A copy, so these actions stay as they were built while the button behind one of them goes
    // away.
    const std::vector<AutotestAction> actions = task->actionsAvailable();
    engine::destroyImmediate(button->gameObject());
    bot->actionCountdown = 2.0f;
    actions[3].performAction();
    // The fall from 2.0 to 0.35 shows that the action ran and took the path of an absent button.
    EXPECT_FLOAT_EQ(bot->actionCountdown, 0.35f);
    runSeconds(0.4);
    EXPECT_EQ(clicks["Brief"], 0);
}

TEST_F(AutotestTaskTest, AQueuedActionOfATaskThatIsGoneDoesNothing) {
    auto* task = a()->addComponent<AutotestTapSelf>();
    makeButton("A", "A");
    task->queueTasks();
    // Only the task goes; its button stays on the panel. Zero clicks therefore come from the
    // queued actions noticing that their task is gone, not from a failed button lookup.
    engine::destroyImmediate(task);
    drainQueue();
    EXPECT_EQ(clicks["A"], 0);
}

}  // namespace
