/*
 * Drives the controller with queued engine events and checks who was told, in what order, and what
 * reached the disk. The listeners write to the shared list heard, the controller's log lines are
 * counted through a recorder, and the saved state is read back through a separate storage object.
 * Tests that are about later events complete the boot first and then clear heard, since booting
 * itself sends each live listener a return.
 */
#include "framework/core/time/application_pause_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/storage/persistent_storage.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

// Outlives the single test, so SetUp empties it.
std::vector<std::string> heard;

class PauseListener : public engine::Behaviour, public IPauseable {
    ENGINE_COMPONENT(, PauseListener)

  public:
    void prepareForPause() override { heard.push_back(name() + ".pause"); }
    void appDidReturnFromPause() override { heard.push_back(name() + ".return"); }
};

// Stores a key of its own in the player's state on the way out.
class StoringListener : public engine::Behaviour, public IPauseable {
    ENGINE_COMPONENT(, StoringListener)

  public:
    // Changes the state during the leave path itself, so the value can be in that save only if
    // saving comes after the listeners.
    void prepareForPause() override {
        heard.push_back(name() + ".pause");
        GameStateController::setPlayerStringForKey(name(), "stored on leaving");
    }
    void appDidReturnFromPause() override { heard.push_back(name() + ".return"); }
};

// The state as the next run would load it.
std::unique_ptr<PersistentStorage> loadSavedState(bool& verified) {
    auto store = PersistentStorage::storageFromSaveFile();
    // Reset here, so an earlier true cannot pass for a successful load; only the callback's answer
    // sets it again.
    verified = false;
    store->loadFromDisk([&](bool ok) { verified = ok; });
    return store;
}

class ApplicationPauseControllerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        heard.clear();
        log = std::make_unique<FrameLogRecorder>();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // The controller has to exist before the listeners register, because registerForPauses
        // does nothing without one. First registers before Second, and the expected lists rest on
        // that order.
        controller = createObject("Pause")->addComponent<ApplicationPauseController>();
        first = createObject("First")->addComponent<PauseListener>();
        second = createObject("Second")->addComponent<PauseListener>();
        ApplicationPauseController::registerForPauses(first);
        ApplicationPauseController::registerForPauses(second);
    }
    void TearDown() override {
        log.reset();
        FrameworkFixture::TearDown();
    }

    ApplicationPauseController* controller = nullptr;
    PauseListener* first = nullptr;
    PauseListener* second = nullptr;
    std::unique_ptr<FrameLogRecorder> log;
};

// Both listeners are registered, so only the boot flag keeps them from being told. The flag is
// tested ahead of the log line, hence the count of 0.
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
    // Drops the two returns that completing the boot has just caused.
    heard.clear();
    engine().queuePause(true);
    engine().deliverEvents();
    engine().queuePause(false);
    engine().deliverEvents();
    engine().queueQuit();
    engine().deliverEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"First.pause", "Second.pause", "First.return",
                                               "Second.return", "First.pause", "Second.pause"}));
    // Two, as the pause and the quit both take the leave path; the resume logs a different line.
    EXPECT_EQ(log->count("[ApplicationPauseController] Application is entering background"), 2);
}

TEST_F(ApplicationPauseControllerTest, DeregisteredAndDestroyedListenersAreNotTold) {
    // First now stands in the list twice, and one deregistration leaves one entry, so it is told
    // once.
    ApplicationPauseController::registerForPauses(first);  // repeats are kept
    ApplicationPauseController::deregisterForPauses(first);
    // Second never deregisters: its entry stays in the list and is skipped because its handle no
    // longer resolves.
    engine::destroyImmediate(second->gameObject());
    controller->appDidCompleteBooting();
    EXPECT_EQ(heard, (std::vector<std::string>{"First.return"}));
}

// The leave path saves the player's state last, after every listener was told, so a
// change made just before leaving (well inside the autosave's interval) is on disk.
TEST_F(ApplicationPauseControllerTest, LeavingSavesTheStateAfterTheListenersOnceBooted) {
    auto* state = createObject("GameState")->addComponent<GameStateController>();
    state->saveInterval = 1e6f;  // no autosave in this test: only the leave path saves
    state->bootstrap([] {});
    runFrames(1);
    auto* storing = createObject("Storing")->addComponent<StoringListener>();
    // Registered third, behind the two listeners of the fixture, and so told last.
    ApplicationPauseController::registerForPauses(storing);

    bool verified = true;
    // Gives the state a change that a save would have to write, so the failed load below shows
    // that the pause saved nothing.
    GameStateController::setPlayerStringForKey("beforeBoot", "changed");
    engine().queuePause(true);
    engine().deliverEvents();
    EXPECT_TRUE(heard.empty());
    loadSavedState(verified);
    // No save file has been verified at this point, which also means the file read further down
    // comes from the pause after booting.
    EXPECT_FALSE(verified) << "nothing is saved before booting is complete";

    controller->appDidCompleteBooting();
    heard.clear();
    GameStateController::setPlayerStringForKey("score", "42");
    engine().queuePause(true);
    engine().deliverEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"First.pause", "Second.pause", "Storing.pause"}));
    auto saved = loadSavedState(verified);
    ASSERT_TRUE(verified);
    EXPECT_EQ(saved->stringForKey("score", ""), "42");
    // This value was set inside prepareForPause, so finding it on disk proves that the save ran
    // after the listeners.
    EXPECT_EQ(saved->stringForKey("storing", ""), "stored on leaving");

    // Coming back saves nothing; quitting after it saves again.
    engine().queuePause(false);
    engine().deliverEvents();
    // Changed in memory only. The file still holds 42, so neither the resume nor the change itself
    // wrote anything.
    GameStateController::setPlayerStringForKey("score", "43");
    saved = loadSavedState(verified);
    EXPECT_EQ(saved->stringForKey("score", ""), "42");
    // Quits without another pause before it, so the 43 can have reached the disk only through the
    // quit event.
    engine().queueQuit();
    engine().deliverEvents();
    saved = loadSavedState(verified);
    ASSERT_TRUE(verified);
    EXPECT_EQ(saved->stringForKey("score", ""), "43");
}

}  // namespace
