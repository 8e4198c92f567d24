/*
 * Drives a RemoteSettingsController against a fake settings service, and once against a
 * file-backed one, and checks when its passes run and what they leave behind. The fixture
 * registers the real shared commands plus a counting one, so a pass shows up as environment
 * values, log lines or a raised counter. A test boots the controller and then posts the
 * boot-complete notification, since no remote line runs before it. Updates and notifications after
 * that point start further passes.
 */
#include "framework/core/commands/remote_settings_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/console.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/commands/shared_commands.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

using EC = EnvironmentController;

class RemoteSettingsControllerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        SharedCommands::registerSharedCommands();
        CommandDispatch::dispatcher().registerFunction("count", [this](Command&) { ++counted; });
        remote = std::make_shared<engine::FakeRemoteSettings>();
        // What counts is the service installed when boot() is called: the file test swaps in
        // another one after the component exists, and the controller uses that one.
        engine::RemoteSettings::install(remote);
        controller = createObject("remote settings")->addComponent<RemoteSettingsController>();
    }

    // The completion has to be called inside bootstrap, because the lambda refers to a local that
    // is gone once this returns.
    void boot() {
        bool completed = false;
        controller->bootstrap([&] { completed = true; });
        EXPECT_TRUE(completed);  // at once
    }
    static void bootCompletes() {
        NotificationServer::instance().postNotification("BootstrapDidCompleteNotification");
    }

    std::shared_ptr<engine::FakeRemoteSettings> remote;
    RemoteSettingsController* controller = nullptr;
    int counted = 0;
};

// rc_b is set first but runs second, so k ends as 2; running in the order of setting would leave
// 1.
TEST_F(RemoteSettingsControllerTest, CommandKeysRunInKeyOrderWhenBootCompletes) {
    remote->setValue("rc_b", "setEnv\tk\t2");
    remote->setValue("rc_a", "setEnv\tk\t1");
    remote->setValue("Speed", "9");
    boot();
    EXPECT_FALSE(EC::stringForKey("k").has_value());
    EXPECT_FALSE(controller->bootChainCompleted);
    bootCompletes();
    EXPECT_TRUE(controller->bootChainCompleted);
    EXPECT_EQ(EC::stringForKey("k"), "2");
    EXPECT_EQ(controller->remoteCommandKeys, (std::vector<std::string>{"rc_a", "rc_b"}));
    EXPECT_EQ(EC::stringForKey("Speed"), "9");  // a plain key is read through the store
    EXPECT_FALSE(controller->shouldCallBootstrapDidComplete());
}

// Two requests before completion leave the counter at 0. Completion then runs the delivered value
// once, not once for each earlier request.
TEST_F(RemoteSettingsControllerTest, UpdatesBeforeBootCompletionRunNothing) {
    boot();
    remote->deliverUpdate({{"rc_1", "count"}});
    NotificationServer::instance().postNotification("ProcessRemoteSettings");
    EXPECT_EQ(counted, 0);
    bootCompletes();
    EXPECT_EQ(counted, 1);
}

// The count is 2 after boot and 2 + 2 + 2 = 6 after two notifications, whose name matches in
// either letter case. The update then carries one count in rc_1 and two in rc_2, with an empty
// piece that adds nothing, which makes 9.
TEST_F(RemoteSettingsControllerTest, EveryPassRunsEveryCommandAgain) {
    remote->setValue("rc_1", "count[br]count");
    boot();
    bootCompletes();
    EXPECT_EQ(counted, 2);
    NotificationServer::instance().postNotification("processremotesettings");
    NotificationServer::instance().postNotification("ProcessRemoteSettings");
    EXPECT_EQ(counted, 6);
    remote->deliverUpdate({{"rc_1", "count"}, {"rc_2", "count\tx[br][br]count"}});
    EXPECT_EQ(counted, 9);
    remote->setFailing(true);
    remote->deliverUpdate({{"rc_1", "count"}});
    EXPECT_EQ(counted, 9);
}

TEST_F(RemoteSettingsControllerTest, LogsKeysAndEveryRemoteLine) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    // The capture starts before boot because the first expected lines are logged while booting.
    engine::ConsoleCapture capture;
    remote->setValue("rc_01", "setEnv\tfrom\tRemote[br][br]COUNT");
    remote->setValue("volume", "3");
    boot();
    bootCompletes();
    const char* expected[] = {
        "<color=#408000>[REMOTE SETTINGS] booting up</color>",
        "[REMOTE SETTINGS] booting up: keycount:2",
        "[REMOTE SETTINGS] processRemoteCommands. keycount:2",
        "REMOTE SETTINGS] unhandled remote key: volume",
        "[REMOTE SETTINGS] running remote command from rc_01: setEnv\tfrom\tRemote",
        "[REMOTE SETTINGS] running remote command from rc_01: COUNT",
    };
    for (const char* line : expected) EXPECT_TRUE(capture.contains(line)) << line;
    EXPECT_EQ(EC::stringForKey("from"), "remote");  // lines are lower-cased like every command line
    EXPECT_EQ(counted, 1);
    NotificationServer::instance().postNotification("ProcessRemoteSettings");
    EXPECT_TRUE(capture.contains("[REMOTE SETTINGS] handleRemoteUpdate"));
}

// The middle line's request arrives during the pass and is refused, but the pass itself goes on to
// its third line, so the count is 1 + 1 = 2.
TEST_F(RemoteSettingsControllerTest, RemoteLineAskingForAnotherPassDoesNotRecurse) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    remote->setValue("rc_1", "count[br]postNotification\tProcessRemoteSettings[br]count");
    boot();
    bootCompletes();
    EXPECT_EQ(counted, 2);
    EXPECT_TRUE(capture.contains(engine::LogType::Warning,
                                 "[REMOTE SETTINGS] a pass was asked for while one runs"));
    NotificationServer::instance().postNotification(
        "ProcessRemoteSettings");  // a later pass runs again
    EXPECT_EQ(counted, 4);
}

TEST_F(RemoteSettingsControllerTest, NoCommandKeysRunsNothing) {
    remote->setValue("RC_upper", "count");  // the prefix compares exactly
    remote->setValue("plain", "count");
    boot();
    bootCompletes();
    EXPECT_EQ(counted, 0);
    EXPECT_TRUE(controller->remoteCommandKeys.empty());
}

TEST_F(RemoteSettingsControllerTest, DestroyedControllerNoLongerListens) {
    remote->setValue("rc_1", "count");
    boot();
    bootCompletes();
    EXPECT_EQ(counted, 1);
    engine::destroyImmediate(controller->gameObject());
    runFrames(1);
    // Both ways in must be closed: the service's update event and the notification bus. The
    // fixture still holds the service, so the event can really be raised.
    remote->raiseUpdate();
    NotificationServer::instance().postNotification("ProcessRemoteSettings");
    EXPECT_EQ(counted, 1);
}

TEST_F(RemoteSettingsControllerTest, LocalFileChangesReachTheControllerThroughItsFrames) {
    namespace fs = std::filesystem;
    fs::create_directories(harness().dataFolder());
    const fs::path file =
        fs::path(harness().dataFolder()) / std::string(engine::LocalRemoteSettings::kFileName);
    auto write = [&](const std::string& text, int second) {
        // The stream is a temporary that closes at the semicolon, so the time set next is not
        // overwritten by a late flush. Giving each write its own offset keeps two quick writes
        // from sharing one time.
        std::ofstream(file, std::ios::trunc) << text;
        fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(second));
    };
    write(R"({"rc_1": "count"})", 1);
    auto local = std::make_shared<engine::LocalRemoteSettings>(file);
    // With no wait between looks, a single frame is enough to notice a changed file.
    local->setPollInterval(std::chrono::milliseconds(0));
    engine::RemoteSettings::install(local);
    boot();
    bootCompletes();
    EXPECT_EQ(counted, 1);
    runFrames(2);
    EXPECT_EQ(counted, 1);
    write(R"({"rc_1": "count[br]count"})", 2);
    runFrames(1);
    EXPECT_EQ(counted, 3);
}

TEST(RemoteKeyOrderTest, SortsLikeTheCultureAwareComparison) {
    std::vector<std::string> keys = {"rc_B", "rc_10", "rc_b",  "rc_a", "rc_02",
                                     "rc_",  "rc_01", "rc_-x", "rc_C"};
    // Plain byte order would put rc_B and rc_C before rc_a, as upper-case letters have lower
    // codes. Here case decides only between rc_b and rc_B.
    std::sort(keys.begin(), keys.end(), RemoteSettingsController::remoteKeyLess);
    EXPECT_EQ(keys, (std::vector<std::string>{"rc_", "rc_-x", "rc_01", "rc_02", "rc_10", "rc_a",
                                              "rc_b", "rc_B", "rc_C"}));
}

// One separator gives two pieces and two give three, so a lone separator yields two empty lines,
// while a missing value yields no line.
TEST(RemoteKeyOrderTest, BreakdownKeepsEmptyPieces) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(RemoteSettingsController::breakdownCommand(std::string("a[br][br]b")),
              (Lines{"a", "", "b"}));
    EXPECT_EQ(RemoteSettingsController::breakdownCommand(std::string("[br]")), (Lines{"", ""}));
    EXPECT_EQ(RemoteSettingsController::breakdownCommand(std::string("one")), (Lines{"one"}));
    EXPECT_TRUE(RemoteSettingsController::breakdownCommand(std::nullopt).empty());
}

}  // namespace
