/*
 * Tests the loader against scenes registered in code, whose builders create just the objects a
 * test needs. The frame in which the controller's pre-boot event fires marks the hand-over, and
 * the logged waiting lists show the progress towards it. Loads requested asynchronously finish in
 * a later frame, while scenes loaded beforehand are reported inside the start. The tests use this
 * difference to cover both routes through the loader.
 */
#include "framework/core/boot/boot_scene_loader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "framework/core/boot/boot_controller.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

class BootSceneLoaderTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // Starts recording before any loader exists, so the message logged inside the start is
        // captured too.
        log = std::make_unique<FrameLogRecorder>();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // "Main" holds the boot controller; its pre-boot event tells when boot loading ended.
        scenes().registerScene("Main", [this](engine::Scene& scene) {
            auto* controller = scene.createObject("BootController")->addComponent<BootController>();
            // One entry per hand-over, so the size of the list also shows that it happened no more
            // than once.
            controller->preBootEvent.addListener([this] { preBootFrames.push_back(frame()); });
        });
        scenes().registerScene("Screen",
                               [](engine::Scene& scene) { scene.createObject("LoadingScreen"); });
        // Not a boot scene in these tests; it supplies loads that the loader has to ignore.
        scenes().registerScene("Later", [](engine::Scene&) {});
        auto* settings = createObject("BuildSettings");
        auto* config = settings->addComponent<BuildTimeConfig>();
        // The setup turns this flag and its value into the environment entry "level", which the
        // first test reads back as 3.
        config->commandLineArgs = {"-level", "3"};
        setup = settings->addComponent<BuildTimeSetup>();
        setup->buildTimeConfigTemplate = config;
    }
    void TearDown() override {
        log.reset();
        FrameworkFixture::TearDown();
    }

    // A loader started with these fields (they are set before it wakes).
    engine::Ref<BootSceneLoader> startLoader(std::vector<std::string> scenesToBoot,
                                             std::string defaultScene = "Main") {
        auto* object = createObject("BootSceneLoader");
        // Keeps awake() from running before the fields are filled in; setActive(true) below then
        // runs the whole start.
        object->setActive(false);
        auto* loader = object->addComponent<BootSceneLoader>();
        loader->scenesToBoot = std::move(scenesToBoot);
        loader->defaultActiveScene = std::move(defaultScene);
        loader->buildTimeSetup = setup;
        engine::Ref<BootSceneLoader> ref(loader);  // the loader may be gone once it started
        object->setActive(true);
        return ref;
    }

    BuildTimeSetup* setup = nullptr;
    std::vector<std::int64_t> preBootFrames;
    std::unique_ptr<FrameLogRecorder> log;
};

TEST_F(BootSceneLoaderTest, HandsOverWhenTheLastSceneHasLoaded) {
    engine::Ref<BootSceneLoader> loader = startLoader({"Main", "Screen"});
    const std::int64_t start = frame();
    // The setup ran inside the start, before anything was requested.
    EXPECT_EQ(EnvironmentController::intForKey("level"), 3);
    // One start counts as one boot.
    EXPECT_EQ(engine::Preferences::getInt("bootCounter"), 1);
    EXPECT_GE(log->indexOf("[BootSceneLoader] Starting everything now..."), 0);

    runFrames(1);

    // Loads finish in the order they were requested: "Main" leaves the list first, so "Screen" is
    // still waiting, and the next report leaves it empty. Both happen in the same frame.
    const int first =
        log->indexOf("[BootSceneLoader] sceneDidLoad: scenesWaitingToBeBooted: [\"Screen\"]");
    const int last = log->indexOf("[BootSceneLoader] sceneDidLoad: scenesWaitingToBeBooted: []");
    ASSERT_GE(first, 0);
    ASSERT_GT(last, first);
    EXPECT_EQ(preBootFrames, (std::vector<std::int64_t>{start + 1}));
    EXPECT_EQ(log->lines()[last].frame, start + 1);
    EXPECT_EQ(scenes().activeScene()->name(), "Main");
    EXPECT_FALSE(loader);  // removed itself at once

    // No longer listening: a later load logs no waiting list.
    scenes().loadSceneAsync("Later", engine::LoadSceneMode::Additive);
    runFrames(2);
    // One line for each of the two boot scenes. A loader that was still subscribed would have
    // logged a third for "Later".
    EXPECT_EQ(log->count("scenesWaitingToBeBooted"), 2);
    EXPECT_EQ(preBootFrames.size(), 1u);
}

TEST_F(BootSceneLoaderTest, AnAlreadyLoadedSceneCountsAtOnce) {
    // The fixture already has "TestScene" loaded, so it is reported during the start and leaves
    // just "Main" to wait for.
    startLoader({"TestScene", "Main"});
    EXPECT_GE(log->indexOf("[BootSceneLoader] sceneDidLoad: scenesWaitingToBeBooted: [\"Main\"]"),
              0);
    // One scene reported is not enough: the hand-over has to wait for "Main".
    EXPECT_TRUE(preBootFrames.empty());
    runFrames(1);
    EXPECT_EQ(preBootFrames.size(), 1u);
    EXPECT_EQ(scenes().sceneCount(), 2);  // "TestScene" was not loaded again
}

TEST_F(BootSceneLoaderTest, WithEverySceneLoadedTheLoadCompletesInsideTheStart) {
    scenes().loadScene("Main", engine::LoadSceneMode::Additive);
    // The second name empties the list inside the loop of startLoading(), so the loader is
    // destroyed while that loop is still running.
    engine::Ref<BootSceneLoader> loader = startLoader({"Main", "TestScene"}, "TestScene");
    // No frame has been run since the start, so the hand-over happened in the current one.
    EXPECT_EQ(preBootFrames, (std::vector<std::int64_t>{frame()}));
    EXPECT_FALSE(loader);
    EXPECT_EQ(scenes().activeScene()->name(), "TestScene");
}

TEST_F(BootSceneLoaderTest, ASecondLoaderRemovesItselfAndDoesNothing) {
    startLoader({"Main"});
    // The first loader is still waiting for "Main" at this point, so the second finds two loaders
    // and removes its own object before it asks for "Screen".
    engine::Ref<BootSceneLoader> second = startLoader({"Screen"});
    EXPECT_FALSE(second);
    // The message comes from the first loader; the second never gets as far as startLoading().
    EXPECT_EQ(log->count("[BootSceneLoader] Starting everything now..."), 1);
    runFrames(2);
    EXPECT_EQ(scenes().getSceneByName("Screen"), nullptr);
    EXPECT_EQ(preBootFrames.size(), 1u);
}

TEST_F(BootSceneLoaderTest, AllFinishedLoadsMustBeListed) {
    // Only the listed names leave the waiting list: an unrelated load changes nothing.
    scenes().loadSceneAsync("Later", engine::LoadSceneMode::Additive);  // finishes first
    startLoader({"Main", "Screen"});
    runFrames(1);
    // The report for "Later" logs the list with both names still in it, which shows that nothing
    // was taken off.
    EXPECT_GE(log->indexOf("scenesWaitingToBeBooted: [\"Main\",\"Screen\"]"), 0);
    EXPECT_EQ(preBootFrames.size(), 1u);
}

// A boot scene whose builder failed part-way has no controller: the boot can never complete,
// so the run is ended as a failure instead of idling on an empty screen.
TEST_F(BootSceneLoaderTest, WithoutABootControllerTheRunQuitsAsAFailure) {
    // The scene still counts as loaded although its builder threw, so the loader reaches the
    // hand-over and finds no controller.
    scenes().registerScene("Broken", [](engine::Scene& scene) {
        scene.createObject("HalfBuilt");
        throw std::runtime_error("an asset could not be read");
    });
    engine::ConsoleCapture capture;
    startLoader({"Broken"}, "Broken");
    // Requesting the scene decides nothing; the run ends when the load has finished and the search
    // for a controller has failed.
    EXPECT_FALSE(engine::Application::quitRequested());
    runFrames(1);
    EXPECT_TRUE(capture.contains(engine::LogType::Error, "No BootController"));
    EXPECT_TRUE(engine::Application::quitRequested());
    EXPECT_TRUE(engine::Application::failed());
}

// The counterpart of the test above: with a controller present, neither the quit request nor the
// failure mark may be set.
TEST_F(BootSceneLoaderTest, ACompleteBootLeavesTheRunGoing) {
    startLoader({"Main"});
    runFrames(2);
    EXPECT_EQ(preBootFrames.size(), 1u);
    EXPECT_FALSE(engine::Application::quitRequested());
    EXPECT_FALSE(engine::Application::failed());
}

}  // namespace
