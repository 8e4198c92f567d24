/*
 * Tests the harness itself: that its clock, time zone, seed and folders are in force, and that
 * nothing from one harness reaches the next. It builds EngineHarness directly instead of using the
 * fixture, because a test here has to end one harness and start another.
 */
#include "testing/engine_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/application.h"
#include "engine/core/random.h"

namespace {

// Counts its updates, so a test can compare them with the frames stepped.
class Counter : public engine::Behaviour {
    ENGINE_COMPONENT(Test, Counter)

  public:
    int frames = 0;
    void update() override { ++frames; }
};

TEST(EngineHarnessTest, InjectsClockTimeZoneSeedAndFolders) {
    EngineHarness h;
    EXPECT_EQ(engine::Clock::utcNow(), EngineHarness::defaultUtcNow());
    EXPECT_EQ(engine::Clock::localOffset().totalSeconds(), 0.0);
    // The first number drawn after construction; seeding again must restart the sequence at the
    // same one.
    const std::uint32_t first = engine::Random::nextUInt();
    h.seedRandom(EngineHarness::kDefaultSeed);
    EXPECT_EQ(engine::Random::nextUInt(), first);  // seeded with the default seed
    EXPECT_EQ(engine::Application::persistentDataPath(), h.dataFolder());
    EXPECT_EQ(h.dataFolder().rfind(std::filesystem::temp_directory_path().string(), 0), 0u);

    // The clock moves on with the frames' unscaled steps, unless told not to.
    h.setStep(0.5);
    // Four frames of 0.5 seconds move the clock by 2 seconds. The four frames after the switch is
    // off must leave it there.
    h.runFrames(4);
    EXPECT_DOUBLE_EQ((engine::Clock::utcNow() - EngineHarness::defaultUtcNow()).totalSeconds(),
                     2.0);
    h.setClockFollowsFrames(false);
    h.runFrames(4);
    EXPECT_DOUBLE_EQ((engine::Clock::utcNow() - EngineHarness::defaultUtcNow()).totalSeconds(),
                     2.0);
    // A negative offset lies behind UTC: -90 minutes are -5400 seconds.
    h.setTimeZoneOffsetMinutes(-90);
    EXPECT_DOUBLE_EQ(engine::Clock::localOffset().totalSeconds(), -90 * 60.0);
}

TEST(EngineHarnessTest, EachHarnessStartsFromACleanState) {
    std::string folder;
    {
        // The inner scope leaves a folder, an object, a changed time scale and a quit request
        // behind, then ends the harness so that its destructor has to deal with them.
        EngineHarness h;
        folder = h.dataFolder();
        std::filesystem::create_directories(folder);
        auto* counter = h.createObject("c")->addComponent<Counter>();
        // Stops on the frame that makes the predicate true, so the frame count is 3 and not the
        // limit of 10.
        EXPECT_TRUE(h.runUntil([counter] { return counter->frames == 3; }, 10));
        EXPECT_EQ(h.frame(), 3);
        engine::Time::setTimeScale(0.5f);
        engine::Application::quit();
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(engine::Object::liveCount(), 0u);
    EngineHarness h;
    EXPECT_EQ(h.frame(), 0);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::Application::quitRequested());
    EXPECT_EQ(h.scenes().sceneCount(), 1);
    EXPECT_EQ(h.scenes().activeScene(), &h.scene());
    EXPECT_NE(h.dataFolder(), folder);
}

}  // namespace
