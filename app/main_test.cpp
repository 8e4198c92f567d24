// The executable as a user meets it: its refusals, its version, a bad data folder, a bare
// paced run ended by SIGTERM, and the quit path's save (through a small helper program
// that boots the player's state the way the boot scenes do).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "framework/core/storage/persistent_storage.h"
#include "testing/child_process.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t lineCount(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

using Process = testsupport::ChildProcess;

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "arcade-app-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    // Runs the application to its end.
    int runApp(std::vector<std::string> args, std::string& out, std::string& err) {
        Process app(root, ARCADE_EXE, std::move(args));
        EXPECT_TRUE(app.started());
        const int status = app.wait();
        out = app.out();
        err = app.err();
        return status;
    }

    // Build-time flags that point the internet check and network time at this test's own
    // servers on 127.0.0.1, so that a boot asks nothing outside the machine.
    std::vector<std::string> localServices() {
        http.setRoute("/", testsupport::HttpTestServer::Response{});
        return {"-InternetCheckURL",  http.url("/"),       "-CloudTimeNTPServer1",
                "127.0.0.1",          "-CloudTimeNTPPort", std::to_string(sntp.port()),
                "-moreGamesProdHost", http.url("/")};
    }

    fs::path root;
    testsupport::HttpTestServer http;
    testsupport::SntpTestServer sntp;
};

int exitCode(int status) {
    return Process::exitCode(status);
}

TEST_F(AppTest, CommandLinesThatCannotRunAreRefusedWithTheUsageLine) {
    const fs::path data = root / "data";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--bogus"}, "arcade: unknown flag --bogus"},
        {{"--frmaes", "5"}, "arcade: unknown flag --frmaes"},
        {{"--frames=3", "--bogus=1"}, "arcade: unknown flag --bogus"},
        {{"-verboselogging", "yes", "--Frames", "3"}, "arcade: unknown flag --Frames"},
        {{"--step", "0.5"}, "--step requires --unpaced"},
        {{"--unpaced", "--step", "0"}, "--step"},
        {{"--frames", "-1"}, "--frames"},
        {{"--log-level", "loud"}, "--log-level"},
        {{"--open-url"}, "--open-url"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", data.string()});
        SCOPED_TRACE(c.args.front());
        std::string out, err;
        EXPECT_EQ(exitCode(runApp(args, out, err)), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("usage: arcade"), std::string::npos) << err;
        EXPECT_TRUE(out.empty()) << out;
        EXPECT_FALSE(fs::exists(data)) << "nothing starts";
    }
}

// A run with sound on: either the device opens, or one line says the run goes on without
// sound; the sound library's own complaints about a missing device never reach stderr.
TEST_F(AppTest, ARunWithoutASoundDeviceSaysSoInOneLine) {
    std::string out, err;
    ASSERT_EQ(exitCode(runApp({"--headless", "--unpaced", "--frames", "2", "--log-level", "all",
                               "--data-dir", (root / "data").string()},
                              out, err)),
              0)
        << err;
    const std::string all = out + err;
    EXPECT_EQ(all.find("ALSA lib"), std::string::npos) << all;
    std::size_t lines = 0;
    for (std::size_t at = all.find("running without sound"); at != std::string::npos;
         at = all.find("running without sound", at + 1))
        ++lines;
    EXPECT_LE(lines, 1u) << all;
}

TEST_F(AppTest, VersionPrintsTheProductNameAndVersion) {
    std::string out, err;
    EXPECT_EQ(exitCode(runApp({"--version", "--data-dir", (root / "data").string()}, out, err)), 0);
    EXPECT_EQ(out, std::string("Arcade ") + ARCADE_VERSION + "\n");
    EXPECT_TRUE(err.empty()) << err;
}

TEST_F(AppTest, TheReadmeAndTheApplicationPageNameEveryFlagOfTheHelp) {
    std::string out, err;
    ASSERT_EQ(exitCode(runApp({"--help"}, out, err)), 0);
    std::vector<std::string> flags;
    for (std::size_t at = out.find("--"); at != std::string::npos; at = out.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < out.size() &&
               (std::isalnum(static_cast<unsigned char>(out[end])) != 0 || out[end] == '-'))
            ++end;
        if (end > at + 2) flags.push_back(out.substr(at, end - at));
    }
    ASSERT_GE(flags.size(), 15u) << out;
    for (const char* page : {"README.md", "docs/app.md"}) {
        const std::string text = readFile(fs::path(ARCADE_SOURCE_DIR) / page);
        ASSERT_FALSE(text.empty()) << page;
        for (const std::string& flag : flags)
            EXPECT_NE(text.find("`" + flag), std::string::npos) << page << " lacks " << flag;
    }
}

TEST_F(AppTest, ADataFolderThatCannotBeUsedIsOneErrorLineBeforeAnythingStarts) {
    const fs::path file = root / "a-file";
    std::ofstream(file) << "not a folder";
    std::vector<std::pair<fs::path, std::string>> cases{
        {file, "is not a folder"},
        {file / "below", "cannot create the data folder"},
    };
    const fs::path locked = root / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // The superuser writes anywhere, so the read-only folder only counts for others.
    if (::geteuid() != 0) cases.emplace_back(locked, "cannot write in the data folder");
    for (const auto& [folder, message] : cases) {
        SCOPED_TRACE(folder.string());
        std::string out, err;
        EXPECT_EQ(exitCode(runApp({"--unpaced", "--frames", "3", "--data-dir", folder.string()},
                                  out, err)),
                  2);
        EXPECT_EQ(lineCount(err), 1u) << err;
        EXPECT_EQ(err.rfind("arcade: ", 0), 0u) << err;
        EXPECT_NE(err.find(message), std::string::npos) << err;
        EXPECT_NE(err.find(folder.string()), std::string::npos) << err;
        EXPECT_TRUE(out.empty()) << out;
    }
}

// Single-dash tokens are the build-time flags; an unpaced run of N frames boots and ends.
TEST_F(AppTest, SingleDashTokensReachTheBootAsBuildTimeFlags) {
    std::string out, err;
    std::vector<std::string> args{"--unpaced",
                                  "--frames",
                                  "120",
                                  "-verboselogging",
                                  "yes",
                                  "--data-dir",
                                  (root / "data").string()};
    for (std::string& flag : localServices()) args.push_back(std::move(flag));
    EXPECT_EQ(exitCode(runApp(args, out, err)), 0);
    EXPECT_NE(err.find("[BuildTimeSetup] Setting Verbose Logging."), std::string::npos) << err;
    EXPECT_NE(err.find("[App] Ran 120 frames"), std::string::npos) << err;
}

// Run bare, the application paces its frames in real time and waits at the game picker;
// SIGTERM takes the quit path (the leave path runs, the exit status is 0).
TEST_F(AppTest, ABareRunIsPacedAndSigtermTakesTheQuitPath) {
    const auto started = Clock::now();
    std::vector<std::string> args{"--log-level", "all", "--data-dir", (root / "data").string()};
    for (std::string& flag : localServices()) args.push_back(std::move(flag));
    Process app(root, ARCADE_EXE, args);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor([&] {
        return app.err().find("[ApplicationPauseController] Application is resuming focus") !=
               std::string::npos;
    })) << app.err();
    app.signal(SIGTERM);
    const int status = app.wait();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    EXPECT_EQ(exitCode(status), 0);
    const std::string err = app.err();
    EXPECT_NE(err.find("[ApplicationPauseController] Application is entering background"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("[InternetReachability] Network available"), std::string::npos) << err;
    const auto ran = err.find("[App] Ran ");
    ASSERT_NE(ran, std::string::npos) << err;
    const long frames = std::stol(err.substr(ran + 10));
    // Paced at 60 frames a second: never more frames than the wall time allows.
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, static_cast<long>(seconds * 60.0) + 2) << seconds << " s";
}

// A link given with --open-url is redeemed once play begins: the support code goes to the
// configured endpoint (a server of this test) and the used code is saved.
TEST_F(AppTest, ALinkGivenOnTheCommandLineRedeemsItsSupportCode) {
    const std::string code = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
    testsupport::HttpTestServer support;
    support.setRoute("/redeem", {200, R"({"message":"success","data":{}})", {}});
    const fs::path data = root / "data";
    std::vector<std::string> args{"--log-level",
                                  "all",
                                  "--data-dir",
                                  data.string(),
                                  "--open-url",
                                  "arcade://redeem?code=" + code + "&from=support",
                                  "-singleGameMode",
                                  "yes",
                                  "-singleGameModeScenes",
                                  "scenebootdemo",
                                  "-customerSupportURL",
                                  support.url("/redeem")};
    for (std::string& flag : localServices()) args.push_back(std::move(flag));
    Process app(root, ARCADE_EXE, args);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor([&] {
        return app.err().find("[CodeRedeemController] Got respons from the server") !=
               std::string::npos;
    })) << app.err();
    app.signal(SIGTERM);
    EXPECT_EQ(exitCode(app.wait()), 0);
    ASSERT_EQ(support.requestCount(), 1u);
    EXPECT_NE(support.requests()[0].body.find("\"supportid\":\"" + code + "\""), std::string::npos);
    EXPECT_EQ(app.err().find("Error: [CodeRedeemController]"), std::string::npos) << app.err();

    engine::Application::setPersistentDataPath(data.string());
    auto store = PersistentStorage::storageFromSaveFile();
    bool verified = false;
    store->loadFromDisk([&](bool ok) { verified = ok; });
    EXPECT_TRUE(verified);
    EXPECT_EQ(store->stringForKey("cdredm", ""), "1," + code);
}

// Under a file-size limit the quit path's write of a preference file larger than the limit
// fails: the process reports it and ends with status 1, and the old file stays whole.
TEST_F(AppTest, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile) {
    const fs::path data = root / "data";
    std::vector<std::string> args = {"--headless", "--unpaced",  "--mute",     "--frames",
                                     "120",        "--data-dir", data.string()};
    for (std::string& flag : localServices()) args.push_back(flag);
    std::string out, err;
    ASSERT_EQ(exitCode(runApp(args, out, err)), 0) << err;
    // A returning player whose preferences have grown past the limit.
    std::string prefs = readFile(data / "preferences.json");
    const std::size_t entries = prefs.find("\"entries\": {");
    ASSERT_NE(entries, std::string::npos) << prefs;
    prefs.insert(entries + 12, "\"bulk\": {\"string\": \"" + std::string(300000, 'x') + "\"},");
    std::ofstream(data / "preferences.json", std::ios::binary | std::ios::trunc) << prefs;

    args.insert(args.begin(), {"--fsize=200000", ARCADE_EXE});
    Process app(root, "/usr/bin/prlimit", args);
    ASSERT_TRUE(app.started());
    const int status = app.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(exitCode(status), 1) << app.err();
    EXPECT_NE(app.err().find("preferences"), std::string::npos) << app.err();
    EXPECT_TRUE(readFile(data / "preferences.json") == prefs) << "the old file was not kept";
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

// An asset that cannot be read (a folder in place of a sound) is refused with one line and
// the boot goes on to its end; the run ends normally.
TEST_F(AppTest, AnUnreadableAssetIsRefusedAndTheBootCompletes) {
    const fs::path assets = root / "assets";
    fs::copy(fs::path(ARCADE_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    fs::remove(assets / "sound" / "ui_click.wav");
    fs::create_directories(assets / "sound" / "ui_click.wav" / "inside");
    // Run until quit: the boot's last steps wait on outside work (the internet check, limited
    // in real time), so the test waits for the boot's end, not for a number of frames.
    std::vector<std::string> args = {"ARCADE_ASSETS_DIR=" + assets.string(),
                                     ARCADE_EXE,
                                     "--headless",
                                     "--unpaced",
                                     "--mute",
                                     "--log-level",
                                     "all",
                                     "--data-dir",
                                     (root / "data").string()};
    for (std::string& flag : localServices()) args.push_back(flag);
    Process app(root, "/usr/bin/env", args);
    ASSERT_TRUE(app.started());
    EXPECT_TRUE(app.waitFor([&] {
        return (app.out() + app.err()).find("[BOOT] finalize") != std::string::npos;
    })) << app.err();
    app.signal(SIGTERM);
    EXPECT_EQ(exitCode(app.wait()), 0) << app.err();
    const std::string all = app.out() + app.err();
    std::size_t refusals = 0;
    for (std::size_t at = all.find("ui_click.wav"); at != std::string::npos;
         at = all.find("ui_click.wav", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 1u) << all;
    EXPECT_NE(all.find("[BOOT] finalize"), std::string::npos) << all;
}

// A key changed just before SIGTERM, far inside the autosave's interval, is in the next
// load: the quit path saved it.
TEST_F(AppTest, AKeyChangedJustBeforeSigtermIsInTheNextLoad) {
    const fs::path data = root / "data";
    for (const std::string value : {"first run", "second run"}) {
        Process child(root, QUIT_SIGNAL_CHILD, {data.string(), value});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitFor([&] { return child.out() == "changed\n"; })) << child.err();
        child.signal(SIGTERM);
        const int status = child.wait();
        EXPECT_EQ(exitCode(status), 0) << child.err();

        engine::Application::setPersistentDataPath(data.string());
        auto store = PersistentStorage::storageFromSaveFile();
        bool verified = false;
        store->loadFromDisk([&](bool ok) { verified = ok; });
        EXPECT_TRUE(verified);
        EXPECT_EQ(store->stringForKey("quitkey", ""), value);
    }
}

// After a first signal has asked for a clean quit, a second one ends a frame that runs
// long at once.
TEST_F(AppTest, ASecondSignalEndsALongFrameAtOnce) {
    for (auto [first, second] : {std::pair{SIGTERM, SIGTERM}, std::pair{SIGINT, SIGTERM}}) {
        SCOPED_TRACE(first);
        Process child(root, QUIT_SIGNAL_CHILD, {(root / "data").string(), "x", "--hang"});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitFor([&] { return child.out() == "changed\nhanging\n"; }));
        child.signal(first);
        ASSERT_TRUE(child.waitFor([&] {
            return child.err().find("signal again to end at once") != std::string::npos;
        })) << child.err();
        EXPECT_FALSE(child.hasExited()) << "the frame is still running";
        child.signal(second);
        const int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), second);
    }
}

}  // namespace
