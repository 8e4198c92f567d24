/*
 * Checks the rating rules against a real saved state list, with the harness setting the clock and
 * environment values supplying the version and review address. The fixture boots the state
 * controller before the rate controller, which reads its list while booting. An offer includes a
 * random draw, so the tests count offers over 200 calls instead of relying on one answer.
 */
#include "shell/rateshare/rate_me_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/game_state_list.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/core/storage/system_helper.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/services/device/android_bridges.h"
#include "shell/rateshare/share_controller.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"
#include "testing/framework/state_test_support.h"

namespace {

class RateMeTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        state = createObject("State")->addComponent<GameStateController>();
        state->bootstrap([] {});
        runFrames(2);
        EnvironmentController::addEnvironmentValueForKey("1.2.3", "bundleversion");
        rate = createObject("Rate")->addComponent<RateMeController>();
        rate->bootstrap();
    }
    // A new controller reading the saved list, as after a restart.
    RateMeController* restart() {
        auto* fresh = createObject("Rate2")->addComponent<RateMeController>();
        // Nothing is copied from the first controller, so whatever this one knows came through the
        // saved list.
        fresh->bootstrap();
        return fresh;
    }
    // How many of n calls offer the rate button.
    int offers(RateMeController* c, int n = 200) {
        int yes = 0;
        for (int i = 0; i < n; ++i) yes += c->canShowRateButtonAfterLevelWin() ? 1 : 0;
        return yes;
    }
    GameStateController* state = nullptr;
    RateMeController* rate = nullptr;
};

TEST_F(RateMeTest, TheRateButtonWaitsThirtySixHoursAfterAPromptAndThatSurvivesARestart) {
    EXPECT_EQ(rate->lastRatedVersion, "none");
    const int first = offers(rate);
    // Half of 200 calls is 100, with a standard deviation of about 7, so these bounds leave chance
    // failures practically out of the question.
    EXPECT_GT(first, 40);  // a fair coin on the first run
    EXPECT_LT(first, 160);
    rate->showRateMe();
    EXPECT_EQ(offers(rate), 0);
    RateMeController* again = restart();
    EXPECT_EQ(offers(again), 0);
    // 35.9 hours is just short of the limit; the further 0.2 makes 36.1 and offers resume.
    harness().setUtcNow(engine::Clock::utcNow().addHours(35.9));
    EXPECT_EQ(offers(again), 0);
    harness().setUtcNow(engine::Clock::utcNow().addHours(0.2));
    EXPECT_GT(offers(again), 0);
    EXPECT_EQ(GameStateList("ratem").items().size(), 4u);
}

TEST_F(RateMeTest, ARatedVersionCountsByItsFirstThreeCharacters) {
    // Agreeing leaves the prompt date at its minimum, so the zero offers below come from the
    // version check alone.
    rate->userAgreedToRate();
    EXPECT_TRUE(rate->shouldRewardUser());
    EXPECT_EQ(offers(rate), 0);
    EnvironmentController::addEnvironmentValueForKey("1.2.9", "bundleversion");
    EXPECT_EQ(offers(rate), 0);
    // "1.3" differs from the rated "1.2", whereas "1.2.9" was cut to the same three characters.
    EnvironmentController::addEnvironmentValueForKey("1.3.0", "bundleversion");
    EXPECT_GT(offers(rate), 0);

    int rewards = 0;
    NotificationServer::instance().addObserver(createObject("o"), "RewardUserForRating",
                                               [&] { ++rewards; });
    rate->rewardUser();
    EXPECT_EQ(rewards, 1);
    // The restarted controller owes no reward, which shows that the cleared flag was saved as
    // well.
    EXPECT_FALSE(restart()->shouldRewardUser());
}

TEST_F(RateMeTest, TheLevelSequenceAndTheReviewPage) {
    EnvironmentController::addEnvironmentValueForKey("3", "first level to show rate me");
    // The gaps are 5, 6, 7 and 8. A last prompt exactly on a level moves to the next one, 3 to 8,
    // while 20 still gives 21.
    const struct {
        int last;
        int next;
    } cases[] = {{0, 3}, {2, 3}, {3, 8}, {8, 14}, {20, 21}, {21, 29}};
    for (const auto& c : cases) {
        rate->lastPromptedLevel = c.last;
        EXPECT_EQ(rate->getNextLevelToPromptInSequence(), c.next) << c.last;
    }
    // With no address configured, the call must open nothing; the second call, with one set, opens
    // a single page.
    RateMeController::showRateMeSite();
    EXPECT_TRUE(engine::Application::openedURLs().empty());
    EnvironmentController::addEnvironmentValueForKey("https://store.example/review",
                                                     "app review url");
    RateMeController::showRateMeSite();
    ASSERT_EQ(engine::Application::openedURLs().size(), 1u);
}

TEST_F(RateMeTest, TheBooterStopsTheChainWithoutAController) {
    engine::destroy(rate->gameObject());
    // The frame lets the destruction finish, so the booter finds no instance.
    runFrames(1);
    auto* booter = createObject("Booter")->addComponent<RateMeControllerBooter>();
    bool completed = false;
    booter->bootstrap([&] { completed = true; });
    EXPECT_FALSE(completed);
}

}  // namespace
