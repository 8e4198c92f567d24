/*
 * Checks when pause, resume and quit events reach registered listeners. Each PauseListener appends
 * its object's name and the call it got to one shared list, so a single comparison proves both who
 * was told and in what order. Events are queued on the engine and take effect at deliverEvents,
 * while appDidCompleteBooting is called on the controller directly. The fixture registers two
 * listeners but leaves booting incomplete, so a test that wants events passed on has to complete
 * it first.
 */
#include "framework/core/boot/application_pause_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

std::vector<std::string> heard;

class PauseListener : public engine::Behaviour, public IPauseable {
    ENGINE_COMPONENT(, PauseListener)

  public:
    void prepareForPause() override { heard.push_back(name() + ".pause"); }
    void appDidReturnFromPause() override { heard.push_back(name() + ".return"); }
};

class ApplicationPauseControllerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // The list is global and outlives each test, so entries of the previous one must go.
        heard.clear();
        log = std::make_unique<FrameLogRecorder>();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        controller = createObject("Pause")->addComponent<ApplicationPauseController>();
        first = createObject("First")->addComponent<PauseListener>();
        second = createObject("Second")->addComponent<PauseListener>();
        ApplicationPauseController::registerForPauses(first);
        ApplicationPauseController::registerForPauses(second);
    }
    void TearDown() override {
        // The recorder goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        log.reset();
        FrameworkFixture::TearDown();
    }

    ApplicationPauseController* controller = nullptr;
    PauseListener* first = nullptr;
    PauseListener* second = nullptr;
    std::unique_ptr<FrameLogRecorder> log;
};

TEST_F(ApplicationPauseControllerTest, IgnoresEventsUntilBootingIsComplete) {
    engine().queuePause(true);
    engine().queuePause(false);
    engine().queueQuit();
    engine().deliverEvents();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(log->count("[ApplicationPauseController]"), 0);
}

TEST_F(ApplicationPauseControllerTest, CompletingBootRunsTheResumePathOnce) {
    controller->appDidCompleteBooting();
    EXPECT_EQ(heard, (std::vector<std::string>{"First.return", "Second.return"}));
    EXPECT_EQ(log->count("[ApplicationPauseController] Application is resuming focus"), 1);
}

TEST_F(ApplicationPauseControllerTest, AfterBootEveryEventReachesTheListenersInOrder) {
    controller->appDidCompleteBooting();
    // Drops the two return entries that completing the boot has just added.
    heard.clear();
    engine().queuePause(true);
    engine().deliverEvents();
    engine().queuePause(false);
    engine().deliverEvents();
    engine().queueQuit();
    engine().deliverEvents();
    // Quitting is heard as a pause, which is also why the background message is counted twice.
    EXPECT_EQ(heard, (std::vector<std::string>{"First.pause", "Second.pause", "First.return",
                                               "Second.return", "First.pause", "Second.pause"}));
    EXPECT_EQ(log->count("[ApplicationPauseController] Application is entering background"), 2);
}

TEST_F(ApplicationPauseControllerTest, DeregisteredAndDestroyedListenersAreNotTold) {
    ApplicationPauseController::registerForPauses(first);  // repeats are kept
    // The listener now has two entries, one from SetUp, and this removes one of them. The single
    // First.return below comes from the entry that is left.
    ApplicationPauseController::deregisterForPauses(first);
    // Destroyed while still registered, so the controller itself has to pass over it.
    engine::destroyImmediate(second->gameObject());
    controller->appDidCompleteBooting();
    EXPECT_EQ(heard, (std::vector<std::string>{"First.return"}));
}

}  // namespace
