/*
 * Checks frame by frame how the boot routine spreads a script over batches. The fixture registers
 * a counting command, makeBooter() builds the scene objects, and boot() starts the step and
 * returns the number of frames it took. The tests compare that number and the per-frame counts
 * with figures worked out by hand, in which the line that starts the script takes one place of the
 * first batch.
 */
#include "framework/core/commands/configuration_controller_booter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/console.h"
#include "engine/core/time.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/configuration_controller.h"
#include "framework/core/commands/shared_commands.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

// Boots the configuration step over a text whose "bootstrap" script holds `lines` lines of
// a "tick" command that counts the lines run in each frame.
class ConfigBooterTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        CommandDispatch& d = CommandDispatch::dispatcher();
        d.clearCommandRegistry();
        // The dispatcher is shared, so commands still queued from before are drained here and
        // cannot disturb the counts.
        while (d.nextCommand()) {
        }
        // Indexing the map creates the entry at 0, so a frame without a tick has no entry at all
        // and the maps can be compared whole.
        d.registerFunction("tick", [this](Command&) { ++perFrame[engine::Time::frameCount()]; });
    }

    ConfigurationControllerBooter* makeBooter(int scriptLines, bool withController = true) {
        if (withController) {
            // For two lines the text is "::bootstrap", "tick", "tick", then a second script that
            // nothing starts. With 0 lines "bootstrap" would be empty and the parser would not
            // store it.
            std::string text = "::bootstrap\n";
            for (int i = 0; i < scriptLines; ++i) text += "tick\n";
            text += "::other\nsetEnv\tother\tran\n";
            auto* controller =
                createObject("configuration")->addComponent<ConfigurationController>();
            controller->localConfig = engine::TextAsset("config", text);
        }
        return createObject("booter")->addComponent<ConfigurationControllerBooter>();
    }

    // Starts the step in the current frame F and runs until it completes.
    std::int64_t boot(ConfigurationControllerBooter* booter) {
        // Taken in the frame of the call, so loading falls in start + 1 and the first batch in
        // start + 2.
        start = frame();
        booter->bootstrap([this] { completedIn = engine::Time::frameCount(); });
        runUntil([this] { return completedIn >= 0; }, 20);
        // If the step does not complete, completedIn is still -1 and the result is negative, which
        // no expected frame count matches.
        return completedIn - start;
    }

    std::map<std::int64_t, int> perFrame;  // frame -> lines run
    std::int64_t start = 0;
    std::int64_t completedIn = -1;
};

TEST_F(ConfigBooterTest, RunsQueueMaxLinesPerFrameAndCompletesAFrameAfterTheLastBatch) {
    auto* booter = makeBooter(120);
    EXPECT_EQ(booter->queueMax, 50);
    // 120 ticks and the "run" line make 121 lines: 50, 50 and 21 in frames 2 to 4. Frame 5 finds
    // nothing left and completes.
    EXPECT_EQ(boot(booter), 5);
    // The "run" line counts against the first batch.
    const std::map<std::int64_t, int> expected = {
        {start + 2, 49}, {start + 3, 50}, {start + 4, 21}};
    EXPECT_EQ(perFrame, expected);
}

TEST_F(ConfigBooterTest, ShortScriptRunsInOneFrame) {
    // The log level must let the boot message through for the capture to see it.
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    auto* booter = makeBooter(10);
    // All 11 lines fit into the batch of frame 2, and frame 3 completes.
    EXPECT_EQ(boot(booter), 3);
    EXPECT_EQ(perFrame, (std::map<std::int64_t, int>{{start + 2, 10}}));
    EXPECT_TRUE(
        capture.contains("<color=#0099c1>[CONFIGBOOTER] running config boot script...</color>"));
    // The shared commands are registered and the whole text is loaded.
    EXPECT_TRUE(CommandDispatch::dispatcher().hasFunction("setEnv"));
    // Loaded but not run: the script holds its one "setEnv" line.
    EXPECT_EQ(ConfigurationController::instance()->scriptWithName("other").size(), 1u);
}

TEST_F(ConfigBooterTest, ExactBatchNeedsOneMoreFrameToSeeTheEmptyQueue) {
    auto* booter = makeBooter(99);  // the "run" line and 99 lines: two full batches
    // Frames 2 and 3 use up their 100 places exactly. Completion is expected in frame 5, not 4, so
    // frame 4 still counts as having work although no tick runs in it.
    EXPECT_EQ(boot(booter), 5);
    EXPECT_EQ(perFrame, (std::map<std::int64_t, int>{{start + 2, 49}, {start + 3, 50}}));
}

TEST_F(ConfigBooterTest, SceneDataSetsTheLimit) {
    auto* booter = makeBooter(30);
    booter->queueMax = 10;
    // 31 lines in tens take frames 2 to 5, the last with a single tick, and frame 6 completes.
    EXPECT_EQ(boot(booter), 6);
    EXPECT_EQ(perFrame, (std::map<std::int64_t, int>{
                            {start + 2, 9}, {start + 3, 10}, {start + 4, 10}, {start + 5, 1}}));
}

TEST_F(ConfigBooterTest, AScriptThatRunsItselfIsRefusedAndTheBootGoesOn) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    auto* controller = createObject("configuration")->addComponent<ConfigurationController>();
    // "loop" ticks and then asks for itself while it is still running. The refusal must drop just
    // that request, so that "bootstrap" goes on to its "setEnv" line, which the test reads back
    // below.
    controller->localConfig = engine::TextAsset(
        "config", "::bootstrap\nrun\tloop\nsetEnv\tafter\tyes\n::loop\ntick\nrun\tloop\n");
    auto* booter = createObject("booter")->addComponent<ConfigurationControllerBooter>();
    EXPECT_GT(boot(booter), 0);
    EXPECT_TRUE(EnvironmentController::boolForKey("after"));
    EXPECT_EQ(perFrame.size(), 1u);
    EXPECT_TRUE(capture.contains(engine::LogType::Error, "the script loop is already running"));
    EXPECT_EQ(CommandDispatch::dispatcher().queuedLineCount(), 0u);
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}

TEST_F(ConfigBooterTest, WithoutAControllerTheStepNeverCompletes) {
    auto* booter = makeBooter(0, false);
    booter->bootstrap([this] { completedIn = engine::Time::frameCount(); });
    // The routine ends after its first wait when it finds no controller, so ten frames are ample
    // to show that the callback stays uncalled.
    runFrames(10);
    EXPECT_EQ(completedIn, -1);
    EXPECT_FALSE(booter->shouldCallBootstrapDidComplete());
}

}  // namespace
