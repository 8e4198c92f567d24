/*
 * Runs the local advertising service against real engine frames and checks the states, results and
 * panel a caller would see. Each test sets its own load time, fill rate or duration, so the
 * outcome is fixed in advance. Frames are run only where time has to pass; the other steps take
 * effect within the call.
 */
#include "engine/platform/ad_service.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "testing/engine_fixture.h"

namespace {

class LocalAdServiceTest : public EngineFixture {};

TEST_F(LocalAdServiceTest, LoadsThenShowsAPanelThatEndsWithTheSetOutcome) {
    engine::LocalAdSettings settings;
    settings.loadSeconds = 1.0;
    settings.durationSeconds = 2.0;
    settings.outcome = engine::AdShowResult::Finished;
    engine::LocalAdService service(settings);
    // Asking before initialize() creates no entry, so no load timer is running yet.
    EXPECT_EQ(service.placementState("continueRv"), engine::AdPlacementState::NotAvailable);
    service.initialize("game");
    // This first question creates the entry, with its load due one second later.
    EXPECT_EQ(service.placementState("continueRv"), engine::AdPlacementState::Waiting);
    // The default fill rate of 1 makes the first draw after the load succeed.
    ASSERT_TRUE(runUntil([&] { return service.isReady("continueRv"); }, 120));

    std::vector<engine::AdShowResult> results;
    service.show("continueRv", [&results](engine::AdShowResult r) { results.push_back(r); });
    EXPECT_TRUE(service.isShowing());
    auto* panel = engine::findObjectOfType<engine::LocalAdPanel>();
    ASSERT_NE(panel, nullptr);
    // No frame has run since show(), so the full 2.0 seconds remain and round up to 2.
    EXPECT_EQ(panel->countdown->text(), "Video ends in 2");
    // A second show while one is on screen fails at once and leaves the first alone.
    service.show("continueRv", [&results](engine::AdShowResult r) { results.push_back(r); });
    EXPECT_EQ(results, std::vector<engine::AdShowResult>{engine::AdShowResult::Failed});
    ASSERT_TRUE(runUntil([&] { return !service.isShowing(); }, 240));
    EXPECT_EQ(results, (std::vector<engine::AdShowResult>{engine::AdShowResult::Failed,
                                                          engine::AdShowResult::Finished}));
    // Gives the destruction requested by finish() a frame before the panel is looked for.
    runFrames(1);
    EXPECT_EQ(engine::findObjectOfType<engine::LocalAdPanel>(), nullptr);
    // The placement loads again after a show.
    EXPECT_EQ(service.placementState("continueRv"), engine::AdPlacementState::Waiting);
}

TEST_F(LocalAdServiceTest, TheSkipButtonEndsTheVideoAsSkipped) {
    engine::LocalAdSettings settings;
    // With no load time, the question show() asks itself already finds the placement ready, so no
    // frames are needed.
    settings.loadSeconds = 0.0;
    engine::LocalAdService service(settings);
    service.initialize("game");
    std::vector<engine::AdShowResult> results;
    service.show("doubleCollectableRv",
                 [&results](engine::AdShowResult r) { results.push_back(r); });
    auto* skip = engine::findObjectOfType<engine::Button>();
    ASSERT_NE(skip, nullptr);
    // The click travels through skipPressed() and skip() to finish() at once, so the result can be
    // checked on the next line.
    skip->onClick().invoke();
    EXPECT_EQ(results, std::vector<engine::AdShowResult>{engine::AdShowResult::Skipped});
    EXPECT_FALSE(service.isShowing());
}

TEST_F(LocalAdServiceTest, NoFillLoadsAgainAndAnUnreadyShowFails) {
    engine::LocalAdSettings settings;
    settings.loadSeconds = 0.0;
    // A draw is never below 0, so every load comes back empty.
    settings.fillRate = 0.0;
    engine::LocalAdService service(settings);
    service.initialize("game");
    EXPECT_EQ(service.placementState("x"), engine::AdPlacementState::NoFill);
    std::vector<engine::AdShowResult> results;
    // The load is due again immediately, so show() causes further draws, and these fail as well.
    service.show("x", [&results](engine::AdShowResult r) { results.push_back(r); });
    EXPECT_EQ(results, std::vector<engine::AdShowResult>{engine::AdShowResult::Failed});
    EXPECT_EQ(engine::adShowResultFromName("SKIPPED"), engine::AdShowResult::Skipped);
    EXPECT_FALSE(engine::adShowResultFromName("later").has_value());
}

}  // namespace
