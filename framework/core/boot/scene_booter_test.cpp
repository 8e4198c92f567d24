/*
 * Follows a scene's boot through one recorded console log. Observers and the game-start receiver
 * write console lines of their own, so notifications, log messages and the start message can be
 * compared by position and by frame. Boot items note their calls in a shared vector instead. Most
 * tests first bring the application's boot to its end, then create a booter and run frames, since
 * the booter starts only in the next frame.
 */
#include "framework/core/boot/scene_booter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/text_asset.h"
#include "framework/core/boot/boot_controller.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/boot/scripted_boot_item.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/configuration_controller.h"
#include "framework/core/commands/shared_commands.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

// The game-start object's receiver: writes a console line, so that it stands in the
// recorded log among the boot lines.
class PlaytimeReceiver : public engine::Behaviour {
    ENGINE_COMPONENT(, PlaytimeReceiver)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    void playtimeShouldBegin() { engine::Console::info("received playtimeShouldBegin"); }
};

class SceneBooterTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        log = std::make_unique<FrameLogRecorder>();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        observer = createObject("Observer");
        for (const char* name :
             {"AnalyticsCanBootNotification", "SceneBootDidCompleteNotification", "ScriptRan"}) {
            // The lambda copies a pointer to a string literal, which stays valid after the loop
            // has ended.
            NotificationServer::instance().addObserver(
                observer, name, [name] { engine::Console::info(std::string("observed ") + name); });
        }
        gameStart = createObject("GameControl");
        gameStart->addComponent<PlaytimeReceiver>();
    }
    void TearDown() override {
        // The recorder's destructor restores the earlier console sink, so this comes before the
        // base fixture's teardown.
        log.reset();
        FrameworkFixture::TearDown();
    }

    // Runs a boot controller with empty chains to its end, so that the application counts
    // as booted.
    void completeApplicationBoot() {
        auto* controller = createObject("BootController")->addComponent<BootController>();
        controller->bootLoadDidComplete();
        ASSERT_TRUE(runUntil([] { return BootController::bootstrapIsComplete(); }, 30));
        // Lines from the application's own boot are dropped, so that the counts and positions in a
        // test concern the scene boot alone.
        log->clear();
    }

    // In the text, "::name" opens a script and the lines after it are commands with tab-separated
    // fields. The shared commands are registered as well, because the scripts use
    // "postNotification" and "setEnv".
    void loadScripts(const std::string& text) {
        auto* object = createObject("Configuration");
        auto* configuration = object->addComponent<ConfigurationController>();
        configuration->localConfig = engine::TextAsset("config", text);
        configuration->loadConfiguration();
        SharedCommands::registerSharedCommands();
    }

    engine::GameObject* item(const std::string& name, bool needsCompletion) {
        auto* object = createObject(name);
        auto* scripted = object->addComponent<ScriptedBootItem>();
        // All items write to one vector, which shows the order of calls across the whole chain. It
        // belongs to the fixture, so it outlives the items' use of it within a test.
        scripted->calls = &calls;
        scripted->needsCompletion = needsCompletion;
        return object;
    }

    // A booter that starts in the next frame.
    SceneBooter* booter(std::vector<engine::Ref<engine::GameObject>> chain, std::string script) {
        // The scene data is set after the component is added, which is early enough because start
        // runs only in the next frame.
        auto* sceneBooter = createObject("SceneBooter")->addComponent<SceneBooter>();
        sceneBooter->bootChain = std::move(chain);
        sceneBooter->gameSpecificConfig = std::move(script);
        sceneBooter->gameStartObject = gameStart;
        return sceneBooter;
    }

    engine::GameObject* observer = nullptr;
    engine::GameObject* gameStart = nullptr;
    std::vector<ScriptedBootItem::Call> calls;
    std::unique_ptr<FrameLogRecorder> log;
};

TEST_F(SceneBooterTest, ASceneOpenDuringBootWaitsForTheApplicationsBoot) {
    if (BootController::bootstrapIsComplete())
        GTEST_SKIP() << "needs a process whose boot has not completed";
    auto* sceneBooter = booter({item("Item", false)}, "");
    // Several frames pass so that a booter that ignored the unfinished boot would show itself in
    // the calls or the log.
    runFrames(5);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(log->count("[SCENEBOOT]"), 0);
    EXPECT_TRUE(NotificationServer::instance().observerExists(sceneBooter->gameObject(),
                                                              "BootstrapDidCompleteNotification"));

    // No frame runs between this line and the check, so an equal frame number proves that the
    // chain started inside the post itself.
    const std::int64_t posted = frame();
    NotificationServer::instance().postNotification("BootstrapDidCompleteNotification");

    EXPECT_EQ(calls, (std::vector<ScriptedBootItem::Call>{{"Item.bootstrap", posted}}));
    EXPECT_FALSE(NotificationServer::instance().observerExists(sceneBooter->gameObject(),
                                                               "BootstrapDidCompleteNotification"));
    ASSERT_TRUE(runUntil([this] { return log->count("received playtimeShouldBegin") > 0; }, 10));
    // With its observer gone, the booter must ignore a second post; the count of one start line
    // below confirms it.
    NotificationServer::instance().postNotification("BootstrapDidCompleteNotification");
    runFrames(5);
    EXPECT_EQ(log->count("[SCENEBOOT] Starting the boot chain"), 1);
}

TEST_F(SceneBooterTest, ASceneLoadedAfterBootRunsItsStepsFrameByFrame) {
    completeApplicationBoot();
    loadScripts("::demo\npostNotification\tScriptRan\n");
    booter({item("First", true), item("Second", true)}, "demo");
    runFrames(1);
    const std::int64_t S = frame();  // the booter's first frame: its start

    ASSERT_TRUE(runUntil([this] { return log->count("received playtimeShouldBegin") > 0; }, 20));

    // Both bootstraps complete inside their call, yet the chain gives each item a frame of its
    // own: S and S + 1. The bootstrap pass ends in S + 2, and the completion pass takes its first
    // item in that same frame.
    EXPECT_EQ(calls, (std::vector<ScriptedBootItem::Call>{{"First.bootstrap", S},
                                                          {"Second.bootstrap", S + 1},
                                                          {"First.complete", S + 2},
                                                          {"Second.complete", S + 3}}));
    EXPECT_EQ(log->frameOf("[SCENEBOOT] Starting the boot chain"), S);
    // The script, then the analytics signal, then the completion pass, in one frame.
    const int script = log->indexOf("observed ScriptRan");
    const int analytics = log->indexOf("observed AnalyticsCanBootNotification");
    // indexOf returns -1 for a missing line, so this check keeps the comparison below from passing
    // on an absent script line.
    ASSERT_GE(script, 0);
    EXPECT_GT(analytics, script);
    EXPECT_EQ(log->lines()[script].frame, S + 2);
    EXPECT_EQ(log->lines()[analytics].frame, S + 2);
    // The last step, in this order, one frame after the completion pass ended (S + 4).
    const int finished = log->indexOf("[SCENEBOOT] boot finished");
    const int complete = log->indexOf("observed SceneBootDidCompleteNotification");
    const int playtime = log->indexOf("received playtimeShouldBegin");
    ASSERT_GE(finished, 0);
    EXPECT_GT(complete, finished);
    EXPECT_GT(playtime, complete);
    // The last completion call falls in S + 3, the pass ends in S + 4, and the wait for the next
    // frame gives S + 5.
    EXPECT_EQ(log->lines()[finished].frame, S + 5);
    EXPECT_EQ(log->lines()[playtime].frame, S + 5);
}

TEST_F(SceneBooterTest, AnEmptyChainAndNoScriptFinishTheNextFrame) {
    completeApplicationBoot();
    booter({}, "");
    runFrames(1);
    const std::int64_t S = frame();
    runFrames(2);
    // The bootstrap pass and the completion pass each report the empty chain, both in the starting
    // frame, hence S twice.
    EXPECT_EQ(log->framesOf("[SCENEBOOT] chain is empty"), (std::vector<std::int64_t>{S, S}));
    EXPECT_EQ(log->frameOf("observed AnalyticsCanBootNotification"), S);
    EXPECT_EQ(log->count("observed ScriptRan"), 0);
    // With nothing in the chain, the single wait left is the one before the last step.
    EXPECT_EQ(log->frameOf("received playtimeShouldBegin"), S + 1);
}

TEST_F(SceneBooterTest, AScriptBeyondTheBudgetFinishesLater) {
    completeApplicationBoot();
    std::string text = "::long\n";
    // Each line sets a key of its own, line1 to line250, so the keys show exactly how far the
    // script has come.
    for (int i = 1; i <= 250; ++i) text += "setEnv\tline" + std::to_string(i) + "\tyes\n";
    loadScripts(text);
    booter({}, "long");
    runFrames(1);

    // The "run" line and 199 of the script's lines ran inside the scene boot.
    EXPECT_TRUE(EnvironmentController::boolForKey("line199"));
    // The budget of 200 covers the "run" line and 199 script lines, so line200 is the first one
    // left over.
    EXPECT_FALSE(EnvironmentController::boolForKey("line200"));
    ASSERT_TRUE(runUntil([this] { return log->count("received playtimeShouldBegin") > 0; }, 5));
    // The scene boot has finished while 51 lines still wait, and the frames run so far have not
    // resumed them.
    EXPECT_FALSE(EnvironmentController::boolForKey("line200"));
    // A further budget of 100 is more than the 51 remaining lines need.
    CommandDispatch::go(100);
    EXPECT_TRUE(EnvironmentController::boolForKey("line250"));
}

TEST_F(SceneBooterTest, AGameStartObjectWithoutAReceiverIsReported) {
    completeApplicationBoot();
    auto* sceneBooter = booter({}, "");
    // Replaced before the first frame, so the booter sees only this object, which has no component
    // that takes the message.
    sceneBooter->gameStartObject = createObject("NoReceiver");
    runFrames(3);
    // The notification goes out before the message is sent, so a missing receiver does not hold it
    // back.
    EXPECT_EQ(log->count("observed SceneBootDidCompleteNotification"), 1);
    EXPECT_EQ(log->count("SendMessage playtimeShouldBegin has no receiver!"), 1);
    EXPECT_EQ(log->count("received playtimeShouldBegin"), 0);
}

}  // namespace
