/*
 * Boots a setup component against a config on the same object and then reads the results back from
 * the environment store, the preferences and the recorded console lines. Each test fills the
 * config before calling boot(), because the setup reads it only during bootstrap.
 */
#include "framework/core/boot/build_time_setup.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/preferences.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

class BuildTimeSetupTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        log = std::make_unique<FrameLogRecorder>();
        // The setup's own messages pass through ZDebug, so the level must let them reach the
        // recorder.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        auto* object = createObject("BuildSettings");
        config = object->addComponent<BuildTimeConfig>();
        setup = object->addComponent<BuildTimeSetup>();
        setup->buildTimeConfigTemplate = config;
    }
    void TearDown() override {
        // Destroying the recorder puts the earlier console sink back before the base fixture is
        // torn down.
        log.reset();
        FrameworkFixture::TearDown();
    }

    // Runs the setup and answers whether it completed inside the call.
    bool boot() {
        // The callback writes to a local variable, which works only because bootstrap completes
        // before it returns.
        bool completed = false;
        setup->bootstrap([&completed] { completed = true; });
        return completed;
    }

    BuildTimeConfig* config = nullptr;
    BuildTimeSetup* setup = nullptr;
    std::unique_ptr<FrameLogRecorder> log;
};

TEST_F(BuildTimeSetupTest, StoresEveryFlagWithAValueInLowerCase) {
    config->commandLineArgs = {"-verboselogging", "Yes",        "-productName", "Tap",
                               "Tracker",         "-emptyFlag", "-level",       "3"};
    config->gameScenes = {"corvantide", "Tamsprig Arena"};

    EXPECT_TRUE(boot());

    EXPECT_EQ(EnvironmentController::stringForKey("verboselogging"), "yes");
    // The flag was written "-productName", so this read also expects the store to ignore case in
    // keys.
    EXPECT_EQ(EnvironmentController::stringForKey("productname"), "tap tracker");
    // "-level" follows "-emptyFlag" at once, so the flag has no value and is not stored at all,
    // not even as an empty string.
    EXPECT_EQ(EnvironmentController::stringForKey("emptyFlag"), std::nullopt);
    EXPECT_EQ(EnvironmentController::intForKey("level"), 3);
    EXPECT_EQ(EnvironmentController::stringForKey("gameSceneNameList"),
              "corvantide,Tamsprig Arena");
    EXPECT_TRUE(EnvironmentController::boolForKey("BuildTimeSetupDidBoot"));
    EXPECT_EQ(engine::Preferences::getInt("bootCounter"), 1);
    EXPECT_EQ(log->count("[BuildTimeSetup] Setting Verbose Logging."), 1);
}

TEST_F(BuildTimeSetupTest, ASecondRunInTheProcessChangesNothing) {
    config->commandLineArgs = {"-level", "3"};
    ASSERT_TRUE(boot());
    config->commandLineArgs = {"-level", "4"};
    config->gameScenes = {"other"};

    EXPECT_TRUE(boot());

    EXPECT_EQ(log->count("[BuildTimeSetup] Already booted, bailing"), 1);
    EXPECT_EQ(EnvironmentController::intForKey("level"), 3);
    // The first run had no scenes and stored an empty list; "other" here would mean that the
    // second run had written again.
    EXPECT_EQ(EnvironmentController::stringForKey("gameSceneNameList"), "");
    EXPECT_EQ(engine::Preferences::getInt("bootCounter"), 1);
}

TEST_F(BuildTimeSetupTest, CountsBootsAcrossRuns) {
    engine::Preferences::setInt("bootCounter", 41);
    EXPECT_TRUE(boot());
    EXPECT_EQ(engine::Preferences::getInt("bootCounter"), 42);
}

TEST_F(BuildTimeSetupTest, AnyOtherVerboseValueSilencesTheLog) {
    // The flag name matches in any case, since the key is lowered before it is compared.
    config->commandLineArgs = {"-VerboseLogging", "no"};
    EXPECT_TRUE(boot());
    EXPECT_EQ(log->count("[BuildTimeSetup] Setting No Logging."), 1);
    EXPECT_EQ(EnvironmentController::stringForKey("verboselogging"), "no");
    // The "Setting No Logging." line goes straight to the console and is already counted here, so
    // an equal count afterwards shows that LogBlue printed nothing.
    const int before = static_cast<int>(log->lines().size());
    ZDebug::LogBlue("not printed");
    EXPECT_EQ(static_cast<int>(log->lines().size()), before);
}

TEST_F(BuildTimeSetupTest, WithoutASettingsTemplateOnlyTheErrorIsLogged) {
    setup->buildTimeConfigTemplate = nullptr;
    EXPECT_TRUE(boot());
    EXPECT_EQ(log->count("[BuildTimeSetup] No Build Time Config Template"), 1);
    EXPECT_EQ(log->count(engine::LogType::Error), 1);
    // The counter is left absent, not set to 0, while the marker below is set even on this path.
    EXPECT_FALSE(engine::Preferences::hasKey("bootCounter"));
    EXPECT_EQ(EnvironmentController::stringForKey("gameSceneNameList"), std::nullopt);
    EXPECT_TRUE(EnvironmentController::boolForKey("BuildTimeSetupDidBoot"));
}

}  // namespace
