/*
 * Checks the boot sequence frame by frame, with scripted boot items standing in for real ones. The
 * items, the two controller events and the completion notification append to one shared call list,
 * so a single comparison proves both order and timing. A log recorder supplies the frames of
 * stages that make no call of their own. Expected frames are written relative to L, the frame in
 * which bootLoadDidComplete() is called. Completion is a static flag of the process, so tests that
 * depend on it skip themselves once it is set.
 */
#include "framework/core/boot/boot_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/text_asset.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/boot/scripted_boot_item.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/configuration_controller.h"
#include "framework/core/commands/configuration_controller_booter.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

using Call = ScriptedBootItem::Call;

class BootControllerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // Created after the base fixture is up and released before it is torn down.
        log = std::make_unique<FrameLogRecorder>();
        // The stage messages are ordinary log lines, so the level is opened fully for the recorder
        // to find them.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        controller = createObject("BootController")->addComponent<BootController>();
        controller->preBootEvent.addListener([this] { calls.push_back({"preBoot", frame()}); });
        controller->gameStartEvent.addListener([this] { calls.push_back({"gameStart", frame()}); });
        auto* observer = createObject("Observer");
        NotificationServer::instance().addObserver(
            observer, "BootstrapDidCompleteNotification", [this] {
                calls.push_back({"BootstrapDidCompleteNotification", frame()});
            });
    }
    void TearDown() override {
        log.reset();
        FrameworkFixture::TearDown();
    }

    // The delay counts frames between the item's bootstrap call and its completion: 0 completes at
    // once, 2 completes two frames later, and -1 never completes. An item without needsCompletion
    // records no call in the completion pass.
    engine::GameObject* item(const std::string& name, int delay, bool needsCompletion = false) {
        auto* object = createObject(name);
        auto* scripted = object->addComponent<ScriptedBootItem>();
        scripted->calls = &calls;
        scripted->bootstrapDelay = delay;
        scripted->needsCompletion = needsCompletion;
        return object;
    }

    // The configuration step with a "bootstrap" script that fits in one batch.
    engine::GameObject* configuration(const std::string& script) {
        // The script is set on the controller and the booter is the component that makes this
        // object usable as configBooter. Both sit on the same object.
        auto* object = createObject("Configuration");
        object->addComponent<ConfigurationController>()->localConfig =
            engine::TextAsset("config", script);
        object->addComponent<ConfigurationControllerBooter>();
        return object;
    }

    // True once boot has completed in this process; the callers skip when it returns true.
    static bool skipUnlessFreshProcess() { return BootController::bootstrapIsComplete(); }

    BootController* controller = nullptr;
    std::vector<Call> calls;
    std::unique_ptr<FrameLogRecorder> log;
};

TEST_F(BootControllerTest, EmptyChainsAroundTheConfigurationStepRunFrameByFrame) {
    if (skipUnlessFreshProcess())
        GTEST_SKIP() << "boot completes once per process; run each test on its own";
    controller->configBooter = configuration("::bootstrap\nsetEnv\tconfigured\tyes\n");
    // Registered before boot so that the listener below can tell whether the registry was emptied
    // before preBootEvent fired.
    CommandDispatch::dispatcher().registerFunction("leftover", [](Command&) {});
    // Added after the listener from SetUp, so its entry follows "preBoot" in the expected list.
    controller->preBootEvent.addListener([this] {
        calls.push_back({CommandDispatch::dispatcher().hasFunction("leftover") ? "registry kept"
                                                                               : "registry empty",
                         frame()});
    });

    const std::int64_t L = frame();
    controller->bootLoadDidComplete();
    ASSERT_TRUE(runUntil([] { return BootController::bootstrapIsComplete(); }, 30));
    runFrames(1);

    // An empty chain calls back in the frame it was started, so the pre-configuration stage costs
    // just the one-frame wait: L + 1 to L + 2. The configuration step is the one that takes time
    // here, up to L + 7.
    EXPECT_EQ(log->frameOf("[BOOT] Starting the boot chain"), L + 1);
    EXPECT_EQ(log->frameOf("[BOOT] PreConfig finished"), L + 2);
    EXPECT_EQ(log->frameOf("[BOOT] Config finished"), L + 7);
    // Pre bootstrap pass, post bootstrap pass, then the pre and post completion passes.
    EXPECT_EQ(log->framesOf("[BOOT] chain is empty"),
              (std::vector<std::int64_t>{L + 1, L + 7, L + 8, L + 9}));
    // The completion passes begin in L + 8. The empty first pass takes no frame, the configuration
    // item takes one, the empty last pass runs in L + 9, and finish() follows a frame later.
    EXPECT_EQ(log->frameOf("[BOOT] finalize"), L + 10);
    EXPECT_EQ(calls, (std::vector<Call>{{"preBoot", L},
                                        {"registry empty", L},
                                        {"BootstrapDidCompleteNotification", L + 10},
                                        {"gameStart", L + 10}}));
    // Shows that the script really ran during the configuration stage, not just that the stage
    // ended.
    EXPECT_TRUE(EnvironmentController::boolForKey("configured"));
    // The log is timestamped from the pre-boot frame on.
    const int start = log->indexOf("[BOOT] Starting the boot chain");
    // rfind with position 0 matches at the start of the text alone, so npos means that something,
    // here the timestamp, precedes the tag.
    EXPECT_EQ(log->lines()[start].text.rfind("[BOOT]", 0), std::string::npos);
}

TEST_F(BootControllerTest, PassesRunInOrderOneItemPerFrame) {
    if (skipUnlessFreshProcess())
        GTEST_SKIP() << "boot completes once per process; run each test on its own";
    // A and C ask for a completion call and B does not, while B alone takes time to bootstrap.
    // This separates the cost of waiting from the cost of being skipped.
    controller->preConfigBootChain = {item("A", 0, true), item("B", 2)};
    controller->postConfigBootChain = {item("C", 0, true)};

    const std::int64_t L = frame();
    controller->bootLoadDidComplete();
    ASSERT_TRUE(runUntil([] { return BootController::bootstrapIsComplete(); }, 40));

    // Each item takes at least one frame. C starts in L + 7, its chain ends in L + 8 and the
    // completion passes begin in L + 9. The empty configuration pass adds no frame between B and
    // C. C's pass ends in L + 12, which puts finish() in L + 13.
    EXPECT_EQ(calls, (std::vector<Call>{{"preBoot", L},
                                        {"A.bootstrap", L + 1},
                                        {"B.bootstrap", L + 2},  // completes in L + 4
                                        {"C.bootstrap", L + 7},
                                        {"A.complete", L + 9},  // B is skipped, one frame
                                        {"C.complete", L + 11},
                                        {"BootstrapDidCompleteNotification", L + 13},
                                        {"gameStart", L + 13}}));
    // B completes in L + 4, the chain moves past it in L + 5, and the callback's one-frame wait
    // gives L + 6.
    EXPECT_EQ(log->frameOf("[BOOT] PreConfig finished"), L + 6);
    // Without a configuration step the configuration chain is empty.
    EXPECT_EQ(log->frameOf("[BOOT] chain is empty"), L + 6);
    EXPECT_EQ(log->frameOf("[BOOT] Config finished"), L + 7);
    // The index is checked before it is used, because a missing line would give a negative one.
    const int finalize = log->indexOf("[BOOT] finalize");
    ASSERT_GE(finalize, 0);
    EXPECT_EQ(log->lines()[finalize].frame, L + 13);
}

TEST_F(BootControllerTest, ActsOnlyOnTheFirstCall) {
    controller->bootLoadDidComplete();
    controller->bootLoadDidComplete();
    // Three frames reach the chain start in the first but stop short of finish(), which with empty
    // chains would come in the fifth. The test therefore needs no fresh process and leaves the
    // completion flag alone.
    runFrames(3);
    // After three frames, frame() - 3 is the frame of both calls. A second run would have added an
    // equal entry and made the count 2.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), Call{"preBoot", frame() - 3}), 1);
    EXPECT_EQ(log->count("[BOOT] Starting the boot chain"), 1);
}

TEST_F(BootControllerTest, AnItemThatNeverCompletesStopsBootForGood) {
    if (skipUnlessFreshProcess())
        GTEST_SKIP() << "boot completes once per process; run each test on its own";
    // "After" would complete at once, so its absence from the calls shows that the chain waits for
    // the item before it.
    controller->preConfigBootChain = {item("Stuck", -1), item("After", 0)};
    controller->bootLoadDidComplete();
    // Far more than the 13 frames a complete boot with three items takes above, so a slow boot
    // can't pass for a stopped one.
    runFrames(60);
    EXPECT_EQ(calls.size(), 2u);  // preBoot and Stuck.bootstrap
    EXPECT_EQ(log->count("[BOOT] PreConfig finished"), 0);
    EXPECT_FALSE(BootController::bootstrapIsComplete());
}

TEST_F(BootControllerTest, BootablesFromListTakesEachObjectsFirstItem) {
    auto* plain = createObject("Plain");
    auto* twoItems = item("Two", 0);
    auto* second = twoItems->addComponent<ScriptedBootItem>();
    auto* gone = item("Gone", 0);
    // One entry for each case: an object without a boot item, one with two, one destroyed after
    // the list was made, and an empty reference. Just the second yields an item.
    const std::vector<engine::Ref<engine::GameObject>> objects = {plain, twoItems, gone, nullptr};
    // Destroyed after the list is built, so the list holds a reference whose object is gone rather
    // than one that was empty from the start.
    engine::destroyImmediate(gone);

    const std::vector<IBootable*> items = BootController::bootablesFromList(objects);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], static_cast<IBootable*>(twoItems->getComponent<ScriptedBootItem>()));
    EXPECT_NE(items[0], static_cast<IBootable*>(second));
}

}  // namespace
