/*
 * Checks challenges from their script lines through to the panels that show and start them. The
 * base fixture boots a state controller and a manager, and the tests feed it tab-separated lines
 * through the command dispatcher as a game script would. A derived fixture adds a small menu with
 * the list and description panels, whose moves need a few frames to run. Posted notifications are
 * recorded, so the tests can compare their number, order and payload. One test also rebuilds the
 * controller and the manager to prove what is kept in the saved state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/challenges/challenge_panels.h"
#include "testing/framework/state_test_support.h"

namespace {

class ChallengesTest : public GameStateTest {
  protected:
    void SetUp() override {
        GameStateTest::SetUp();
        // Value first, key second. The prefix becomes part of the completion key, which the
        // restart test spells out as "tst_first challenge complete".
        EnvironmentController::addEnvironmentValueForKey("tst", "gamePrefix");
        bootController();
        manager = createObject("Challenges")->addComponent<ChallengeManager>();
        // The commands must be registered before a test runs its script, or the lines would find
        // no handler.
        manager->registerCommands();
    }
    void TearDown() override {
        // The preview is static and outlives the fixture, so it would carry a challenge of this
        // test into the next.
        ChallengeDescriptionUI::previewedChallenge = nullptr;
        GameStateTest::TearDown();
    }

    static void script(const std::vector<std::string>& lines) { CommandDispatch::execute(lines); }
    // The checked access throws on a wrong index, which fails the test instead of reading past the
    // list.
    void activate(std::size_t index) { manager->setActiveChallenge(manager->challenges.at(index)); }

    ChallengeManager* manager = nullptr;
};

TEST_F(ChallengesTest, ConfigLinesDefineTrimmedLowerCaseConditionsReadByType) {
    // The first line mixes case and puts stray spaces around names, values and commas, to show
    // that both are normalised. The "--" of the second stands for a challenge without conditions.
    script(
        {"challengeConfig\tTimed Run\tTime Limit : 2.5 , Targets:12,Hard: TRUE ,Mode:Yes\tlevel1, "
         "level2\t"
         "timed_desc",
         "challengeConfig\tfree\t--\tlevel3\tfree_desc"});
    // An assertion that ends the test, because the lines below index into the list.
    ASSERT_EQ(manager->challenges.size(), 2u);
    const Challenge& timed = *manager->challenges[0];
    EXPECT_EQ(timed.name, "timed run");
    EXPECT_EQ(timed.levelNames, (std::vector<std::string>{"level1", "level2"}));
    EXPECT_EQ(timed.locKey, "timed_desc");
    ASSERT_EQ(timed.conditions.size(), 4u);
    EXPECT_EQ(timed.conditions[0], (std::pair<std::string, std::string>{"time limit", "2.5"}));

    // Outside challenge play every read gives the default.
    EXPECT_EQ(ChallengeManager::GetCondition<int>("targets", -1), -1);

    activate(0);
    EXPECT_EQ(manager->activeChallengeName, "timed run");
    EXPECT_EQ(ChallengeManager::GetCondition<int>("targets", -1), 12);
    EXPECT_EQ(ChallengeManager::GetCondition<int>("Targets", -1), -1);  // names are lower case
    // "2.5" is not a whole integer, so the int read falls back to the default instead of cutting
    // it to 2; the float read below succeeds.
    EXPECT_EQ(ChallengeManager::GetCondition<int>("time limit", -1), -1);
    EXPECT_FLOAT_EQ(ChallengeManager::GetCondition<float>("time limit", -1.0f), 2.5f);
    EXPECT_FLOAT_EQ(ChallengeManager::GetCondition<float>("targets", -1.0f), 12.0f);
    EXPECT_TRUE(ChallengeManager::GetCondition<bool>("hard", false));
    EXPECT_FALSE(ChallengeManager::GetCondition<bool>("mode", false));  // "yes" is no boolean
    EXPECT_EQ(ChallengeManager::GetCondition<std::string>("mode", "x"), "yes");
    EXPECT_EQ(ChallengeManager::GetCondition<int>("missing", 7), 7);
    // Unlike the typed read, the text for the description keeps the part before the point, so
    // "2.5" gives "2".
    EXPECT_EQ(timed.GetGoalValueForLoc(0), "2");
    EXPECT_EQ(timed.GetGoalValueForLoc(1), "12");
    // Position 2 holds "true", which is no integer, and position 5 lies beyond the four
    // conditions; both give an empty text.
    EXPECT_EQ(timed.GetGoalValueForLoc(2), "");
    EXPECT_EQ(timed.GetGoalValueForLoc(5), "");

    activate(1);
    EXPECT_TRUE(manager->challenges[1]->conditions.empty());
    EXPECT_EQ(ChallengeManager::GetCondition<int>("targets", 3), 3);

    // The manager reacts to the notification itself, so the game need not call EndGame directly.
    NotificationServer::instance().postNotification("endGame");
    EXPECT_EQ(manager->activeChallenge(), nullptr);
    EXPECT_EQ(manager->activeChallengeName, "none");
}

TEST_F(ChallengesTest, MalformedLinesDefineNothing) {
    // The first line lacks its fourth field, the second has no colon in its condition and the
    // third repeats the name a. The valid line comes last to show that a rejected line does not
    // stop the script.
    script({"challengeConfig\tshort\t--\tlevel1", "challengeConfig\tnocolon\ttargets 12\tl\tk",
            "challengeConfig\ttwice\ta:1,a:2\tl\tk", "challengeConfig\tgood\ta:1\tl\tk"});
    ASSERT_EQ(manager->challenges.size(), 1u);
    EXPECT_EQ(manager->challenges[0]->name, "good");
}

TEST_F(ChallengesTest, CompletionIsSavedCountedAndSurvivesARestart) {
    // The storage keeps the count of completions that is checked below, so it has to exist before
    // the first one.
    auto* storage = createObject("Storage")->addComponent<GameSpecificStorage>();
    record({"challengeCompleted"});
    script({"challengeConfig\tfirst\ttargets:3\tl\tk"});
    Challenge& first = *manager->challenges[0];
    EXPECT_FALSE(first.completed());
    first.Complete();
    first.Complete();  // again: counted again
    EXPECT_TRUE(first.completed());
    EXPECT_EQ(posted.size(), 2u);
    EXPECT_EQ(storage->challengesCompleted(), 2);
    // The boolean is stored as the text "yes", read here as a string to fix both the key and the
    // saved form.
    EXPECT_EQ(GameStateController::playerStringForKey("tst_first challenge complete", ""), "yes");

    // Saved before the controller is destroyed, so that the next one has something to load.
    GameStateController::save();
    engine::destroyImmediate(GameStateController::instance()->gameObject());
    engine::destroyImmediate(manager->gameObject());
    bootController();
    manager = createObject("Challenges2")->addComponent<ChallengeManager>();
    manager->registerCommands();
    // Definitions are not part of the saved state and have to be scripted again. The same name
    // gives the same key, which is how the new object finds its completion.
    script({"challengeConfig\tfirst\ttargets:3\tl\tk"});
    EXPECT_TRUE(manager->challenges[0]->completed());
    EXPECT_EQ(manager->activeChallengeName, "none");  // the active challenge is not restored
}

// The list and description panels on a small menu.
class ChallengePanelsTest : public ChallengesTest {
  protected:
    void SetUp() override {
        ChallengesTest::SetUp();
        // Runs the delayed call that ends the suppression after a start.
        createObject("Helpers")->addComponent<AnimationHelper>();
        createObject("Storage")->addComponent<GameSpecificStorage>();
        engine::GameObject* ui = createObject("MenuCanvas");
        ui->addComponent<engine::RectTransform>();
        ui->addComponent<engine::Canvas>();
        menu = ui->addComponent<MenuController>();
        menu->panelHelper = ui->addComponent<PanelHelper>();
        // The menu finds panels by these object names. The order matters too, as the fixture uses
        // index 1 for the list and 2 for the description.
        for (const char* name : {"MainMenu", "ChallengesPanel", "ChallengeDescriptionPanel"}) {
            engine::GameObject* panel = createObject(name, ui);
            panel->addComponent<engine::RectTransform>();
            panel->addComponent<PanelMover>();
            panels.push_back(panel);
        }
        list = panels[1]->addComponent<ChallengeUI>();
        list->progressCountText = createObject("Count", panels[1])->addComponent<engine::Text>();
        engine::GameObject* templateObject = createObject("Template", panels[1]);
        templateObject->addComponent<engine::RectTransform>();
        auto* templateButton = templateObject->addComponent<ChallengeButton>();
        templateButton->button = templateObject->addComponent<engine::Button>();
        templateButton->numberText =
            createObject("Number", templateObject)->addComponent<engine::Text>();
        templateButton->completedIndicator =
            engine::Ref<engine::GameObject>(createObject("Done", templateObject));
        // The template stays hidden; the list activates the copies it makes.
        templateObject->setActive(false);
        list->buttonTemplate = templateButton;
        descriptionPanel = panels[2]->addComponent<ChallengeDescriptionUI>();
        descriptionPanel->description =
            createObject("Text", panels[2])->addComponent<engine::Text>();
        // Booted after the panels and their components are in place.
        menu->bootstrap();
        record({"StartChallenge", "ForceInstantBoardReset", "StartChallengeRound"});
        // Kept apart from the recorded names because its payload matters, and because a move-out
        // posts it at times that would disturb the exact comparison of the start sequence.
        NotificationServer::instance().addObserver(
            createObject("resets"), "ForceBoardReset",
            [this](const engine::Value& v) { resets.push_back(v.as<bool>()); });
    }

    MenuController* menu = nullptr;
    std::vector<engine::GameObject*> panels;
    ChallengeUI* list = nullptr;
    ChallengeDescriptionUI* descriptionPanel = nullptr;
    std::vector<bool> resets;
};

TEST_F(ChallengePanelsTest, TheListNumbersTheEnabledChallengesAndMarksCompletedOnes) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 12; ++i)
        lines.push_back("challengeConfig\tc" + std::to_string(i) + "\ta:1\tl\tk");
    // Written in upper case on purpose: the name still has to match the lower-cased challenge.
    lines.push_back("disableChallenge\tC3");
    lines.push_back("disableChallenge\tc7");
    script(lines);
    MenuController::showUI("ChallengesPanel");
    runFrames(2);
    ASSERT_EQ(list->buttonsByChallenge.size(), 10u);
    EXPECT_EQ(list->progressCountText->text(), "0 / 10");
    // Index 3 is c4. Twelve challenges less c3 and c7 leave ten, and c4 is the third of them.
    ChallengeButton* fourth = list->buttonsByChallenge.at(manager->challenges[3].get()).get();
    EXPECT_EQ(fourth->numberText->text(), "3");  // c3 is hidden
    EXPECT_TRUE(fourth->button->interactable());

    // The open list has to follow through the notification alone, without a new move-in.
    manager->challenges[3]->Complete();
    EXPECT_FALSE(fourth->button->interactable());
    EXPECT_TRUE(fourth->completedIndicator->activeSelf());
    EXPECT_EQ(fourth->numberText->text(), "3");
    MenuController::showUI("MainMenu");
    runFrames(2);
    MenuController::showUI("ChallengesPanel");
    runFrames(2);
    // Still ten and not twenty: the second move-in makes no new buttons but does recount.
    EXPECT_EQ(list->buttonsByChallenge.size(), 10u);
    EXPECT_EQ(list->progressCountText->text(), "1 / 10");
}

TEST_F(ChallengePanelsTest, StartingAChallengeActivatesItAndTellsTheGameInOrder) {
    script({"challengeConfig\tsprint\ttime:30.5,targets:8\tl\tsprint_desc"});
    MenuController::showUI("ChallengesPanel");
    runFrames(2);
    // With one challenge the map has one entry, so its ordering by pointer does not matter.
    list->buttonsByChallenge.begin()->second->ShowChallenge();
    runFrames(2);
    EXPECT_EQ(ChallengeDescriptionUI::previewedChallenge, manager->challenges[0]);
    EXPECT_EQ(descriptionPanel->description->text(), "sprint_desc");  // no text: the key

    descriptionPanel->StartChallenge();
    EXPECT_EQ(manager->activeChallengeName, "sprint");
    EXPECT_EQ(posted, (std::vector<std::string>{"StartChallenge", "ForceInstantBoardReset",
                                                "StartChallengeRound"}));
    MenuController::hideUI("ChallengeDescriptionPanel");
    runFrames(2);
    ASSERT_FALSE(resets.empty());
    EXPECT_TRUE(resets.back());  // within the second: the reset keeps the challenge
    // Enough frames to pass the one-second delay, after which the flag has to drop while the
    // preview stays.
    runFrames(70);
    EXPECT_FALSE(descriptionPanel->suppressStopChallenge);
    EXPECT_EQ(ChallengeDescriptionUI::previewedChallenge, manager->challenges[0]);

    list->HideChallenge();
    EXPECT_EQ(manager->activeChallengeName, "none");
}

}  // namespace
