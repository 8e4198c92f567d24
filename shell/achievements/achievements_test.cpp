/*
 * Boots the achievement system the way the application does, with definition lines run between the
 * booter's two phases, and checks what comes out. FakeGameServices records progress reports and
 * decides whether sign-in and reporting succeed, while the recorded notification names collect in
 * posted. Each test boots one or two definitions, moves a handler's counter and compares the
 * handler's state with both records.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/commands/command_dispatch.h"
#include "shell/achievements/achievement_controller.h"
#include "testing/fake_game_services.h"
#include "testing/framework/state_test_support.h"

namespace {

class AchievementsTest : public GameStateTest {
  protected:
    // The fake is installed before the controller exists, so sign-in and reports of the boot
    // already go to it. The "google" marketplace value makes the handlers report under gpgsID
    // instead of steamID.
    void SetUp() override {
        GameStateTest::SetUp();
        services = std::make_shared<FakeGameServices>();
        services->signedIn = true;
        engine::GameServices::install(services);
        EnvironmentController::addEnvironmentValueForKey("google", "marketplaceForLinking");
        bootController();
        makeController();
        record({"AchievementDidComplete", "AchievementWasCollected"});
    }

    // The template keeps the base handler's key, "AbstractAchievementHandler", which is the key
    // line() writes, so each definition finds it. It is inactive because it serves only as the
    // pattern for the handlers in activeHandlers.
    void makeController() {
        engine::GameObject* object = createObject("Achievements");
        controller = object->addComponent<AchievementController>();
        engine::GameObject* templateObject = createObject("CounterTemplate", object);
        templateObject->addComponent<AchievementHandler>();
        templateObject->setActive(false);
        controller->handlerTemplates.emplace_back(
            templateObject->getComponent<AchievementHandler>());
        booter = createObject("AchievementBooter")->addComponent<AchievementControllerBooter>();
    }

    // Both completions must run before this returns: they capture a local counter by reference,
    // and the count of 2 is checked at the end.
    void boot(const std::vector<std::string>& lines) {
        int completions = 0;
        booter->bootstrap([&] { ++completions; });
        CommandDispatch::execute(lines);
        booter->bootstrapDidComplete([&] { ++completions; });
        EXPECT_EQ(completions, 2);
    }

    // Fields are separated by tabs, so "Arg One" stays a single argument despite its space. The
    // chain total is fixed at 2, and without other arguments a line is the first of its chain with
    // no successor.
    static std::string line(const std::string& id, int goal, const std::string& next = "none",
                            int chain = 1, const std::string& gpgs = "CgkIgpgsID") {
        return "defineAchievement\t" + id + "\tTitle\t" + id +
               "_flavor\tFlavor\ticon\tAbstractAchievementHandler\t" + std::to_string(goal) +
               "\tcoins:10\t" + next + "\t" + std::to_string(chain) + "\t2\t" + gpgs +
               "\tSteam_ID\tArg One";
    }

    std::shared_ptr<FakeGameServices> services;
    AchievementController* controller = nullptr;
    AchievementControllerBooter* booter = nullptr;
};

// Achievement ids and arguments come out in lower case, while the two store ids keep theirs. Being
// number 1 in its chain, the achievement is also started by the boot itself.
TEST_F(AchievementsTest, DefinitionsKeepThePlatformIdsInTheirLetterCase) {
    boot({line("First_Win", 20)});
    ASSERT_EQ(controller->achievementsInOrder.size(), 1u);
    const AchievementDefinition& definition = *controller->achievementsInOrder[0];
    EXPECT_EQ(definition.achievementID, "first_win");
    EXPECT_EQ(definition.gpgsID, "CgkIgpgsID");
    EXPECT_EQ(definition.steamID, "Steam_ID");
    EXPECT_EQ(definition.goalCount, 20);
    EXPECT_EQ(definition.chainNumber, 1);
    EXPECT_EQ(definition.args, std::vector<std::string>{"arg one"});
    ASSERT_EQ(controller->activeHandlers.size(), 1u);
    EXPECT_TRUE(controller->activeHandlers[0]->isStarted);
}

TEST_F(AchievementsTest, ProgressIsReportedInPercentOnceAndCompletesAtTheGoal) {
    boot({line("collector", 20)});
    // The lookup ignores letter case: "COLLECTOR" finds the handler stored as "collector".
    AchievementHandler& handler = *controller->handlerWithID("COLLECTOR");
    // 5 of 20 gives 25 percent.
    handler.incrementCounter(5);
    EXPECT_EQ(handler.basicCounter, 5);
    EXPECT_FLOAT_EQ(handler.progress(), 25.0f);
    ASSERT_EQ(services->progressReports.size(), 1u);
    EXPECT_EQ(services->progressReports[0].achievementId, "CgkIgpgsID");  // the Google Play id
    EXPECT_DOUBLE_EQ(services->progressReports[0].percent, 25.0);
    // The stored mark sits 0.01 above the percentage sent, so an unchanged 25 does not exceed it
    // and the next check stays silent.
    EXPECT_FLOAT_EQ(handler.lastReportedProgress, 25.01f);
    handler.checkProgress();  // still 25: not sent again
    EXPECT_EQ(services->progressReports.size(), 1u);

    handler.setSpecificCount(20);
    EXPECT_FLOAT_EQ(handler.progress(), 100.0f);
    EXPECT_TRUE(handler.isCompleted);
    EXPECT_FALSE(handler.isCheckingForProgress);
    EXPECT_EQ(posted, std::vector<std::string>{"AchievementDidComplete"});
    ASSERT_EQ(services->progressReports.size(), 2u);
    EXPECT_DOUBLE_EQ(services->progressReports[1].percent, 100.0);
    // The counter runs on past the goal, 20 + 3 = 23, but a completed achievement sends no third
    // report.
    handler.incrementCounter(3);
    EXPECT_EQ(handler.basicCounter, 23);
    EXPECT_EQ(services->progressReports.size(), 2u);
    EXPECT_EQ(handler.localizedFlavor(false), "collector_flavor");
}

TEST_F(AchievementsTest, ProgressMadeSignedOutIsReportedAfterTheSignInAndSurvivesARestart) {
    // With both flags false the boot cannot sign in, so the progress has to wait in the saved
    // state.
    services->signedIn = false;
    services->signInSucceeds = false;
    boot({line("runner", 4)});
    AchievementHandler* handler = controller->handlerWithID("runner");
    handler->incrementCounter(1);
    EXPECT_TRUE(services->progressReports.empty());

    // The save has to come before the objects are destroyed, since the new state controller can
    // restore only what was written.
    GameStateController::save();
    engine::destroyImmediate(controller->gameObject());
    engine::destroyImmediate(booter->gameObject());
    engine::destroyImmediate(GameStateController::instance()->gameObject());
    bootController();
    makeController();
    services->signInSucceeds = true;
    boot({line("runner", 4)});
    // The old handler went with its controller, so the pointer must be fetched again before use.
    handler = controller->handlerWithID("runner");
    EXPECT_EQ(handler->basicCounter, 1);
    EXPECT_FLOAT_EQ(handler->progress(), 25.0f);
    ASSERT_EQ(services->progressReports.size(), 1u);  // sent on the sign-in of the boot
    EXPECT_DOUBLE_EQ(services->progressReports[0].percent, 25.0);
}

TEST_F(AchievementsTest, ACollectedChainStartMovesTheChainOnAndAFailedReportIsRetried) {
    // Only step1 has chain number 1, so step2 exists after the boot but waits for its predecessor.
    boot({line("step1", 1, "step2", 1), line("step2", 1, "none", 2)});
    AchievementHandler* first = controller->handlerWithID("step1");
    AchievementHandler* second = controller->handlerWithID("step2");
    EXPECT_FALSE(second->isStarted);
    services->reportsSucceed = false;
    first->incrementCounter(1);
    // A failed report leaves the mark at 0, which lets the next sign-in send the same progress
    // again. The fake records failed attempts too, hence two reports.
    EXPECT_FLOAT_EQ(first->lastReportedProgress, 0.0f);
    services->reportsSucceed = true;
    controller->authenticationDidComplete(true);
    EXPECT_EQ(services->progressReports.size(), 2u);
    AchievementController::processCompletedAchievement(*first);
    EXPECT_TRUE(first->isCollected);
    EXPECT_TRUE(second->isStarted);
    // Collecting recalculates the progress, which announces the completion once more.
    EXPECT_EQ(posted, (std::vector<std::string>{"AchievementDidComplete", "AchievementDidComplete",
                                                "AchievementWasCollected"}));
    // An award needs exactly two parts with a numeric amount: "coins:ten" fails on the number and
    // "a:1:2" on the extra part.
    EXPECT_TRUE(AchievementController::processAward("coins:10"));
    EXPECT_FALSE(AchievementController::processAward("coins:ten"));
    EXPECT_FALSE(AchievementController::processAward("a:1:2"));
}

}  // namespace
