// The autotest bot's command-line runs as CI uses them: ten minutes of game time of free
// play on every scene of every game module the application links (the list comes from
// the modules, so a game added to app/game_modules.cpp is covered without a new entry),
// and the exit statuses of autoplay and of a test script.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/game_modules.h"
#include "testing/child_process.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

// A ten-minute run takes well under this much wall time even on a loaded machine.
constexpr std::chrono::seconds kRunPatience{900};
// Ten in the optimised build, fewer in the much slower sanitizer build (app/CMakeLists.txt).
constexpr const char* kAutoplayMinutes = ARCADE_AUTOPLAY_MINUTES;

class AutotestRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "arcade-autotest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        http.setRoute("/", testsupport::HttpTestServer::Response{});
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Runs the application headless, unpaced and mute in a data folder of this test, with
    // the internet check, network time and the feed pointed at this test's own servers.
    int run(std::vector<std::string> args, std::string& err) {
        args.insert(args.begin(),
                    {"--headless", "--unpaced", "--mute", "--data-dir", (root / "data").string()});
        for (const std::string& flag :
             {std::string("-InternetCheckURL"), http.url("/"), std::string("-CloudTimeNTPServer1"),
              std::string("127.0.0.1"), std::string("-CloudTimeNTPPort"),
              std::to_string(sntp.port()), std::string("-moreGamesProdHost"), http.url("/")})
            args.push_back(flag);
        ChildProcess app(root, ARCADE_EXE, std::move(args), kRunPatience);
        EXPECT_TRUE(app.started());
        const int status = app.wait();
        err = app.err();
        return ChildProcess::exitCode(status);
    }

    fs::path root;
    testsupport::HttpTestServer http;
    testsupport::SntpTestServer sntp;
};

struct SceneCase {
    std::string module;
    std::string scene;
};

// How a case reads in the test output (in place of its raw bytes).
void PrintTo(const SceneCase& c, std::ostream* out) {
    *out << "the scene " << c.scene << " of " << c.module;
}

std::vector<SceneCase> everyScene() {
    std::vector<SceneCase> cases;
    for (const GameModule& module : gameModules()) {
        for (const GameModule::Scene& scene : module.scenes)
            cases.push_back({module.name, scene.name});
    }
    return cases;
}

class AutoplayEveryScene : public AutotestRunTest,
                           public ::testing::WithParamInterface<SceneCase> {};

TEST_P(AutoplayEveryScene, TenMinutesOfFreePlayLogNoErrorLine) {
    const SceneCase& c = GetParam();
    const auto started = std::chrono::steady_clock::now();
    std::string err;
    const int code = run({"--autoplay", kAutoplayMinutes, "-singleGameMode", "yes",
                          "-singleGameModeScenes", c.scene},
                         err);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[autoplay] %s (%s): %s minutes of game time in %.1f s of wall time\n",
                c.scene.c_str(), c.module.c_str(), kAutoplayMinutes, seconds);
    RecordProperty("wall_seconds", std::to_string(seconds));
    EXPECT_EQ(code, 0) << err.substr(err.size() > 20000 ? err.size() - 20000 : 0);
    EXPECT_NE(err.find("[Autotest] PASSED"), std::string::npos);
}

std::string sceneTestName(const ::testing::TestParamInfo<SceneCase>& info) {
    std::string name;
    for (char ch : info.param.scene)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(GameModules, AutoplayEveryScene, ::testing::ValuesIn(everyScene()),
                         sceneTestName);

TEST_F(AutotestRunTest, AutoplayListsTheErrorLinesAndExitsOne) {
    std::string err;
    EXPECT_EQ(
        run({"--autoplay", "0.2", "-singleGameMode", "yes", "-singleGameModeScenes", "nosuchscene"},
            err),
        1);
    EXPECT_NE(err.find("[Autotest] FAILED: "), std::string::npos) << err;
    EXPECT_NE(err.find(" error lines:\n"), std::string::npos) << err;
    EXPECT_NE(err.find("nosuchscene"), std::string::npos) << err;
}

TEST_F(AutotestRunTest, AutoplayWithoutTheBotFails) {
    std::string err;
    EXPECT_EQ(run({"--autoplay", "1", "--scene", "Empty"}, err), 1);
    EXPECT_NE(err.find("[Autotest] FAILED: the autotest bot did not boot"), std::string::npos)
        << err;
}

TEST_F(AutotestRunTest, AScriptThatPassesExitsZero) {
    std::string err;
    EXPECT_EQ(run({"--autotest-script", "pickeroptions"}, err), 0) << err;
    EXPECT_NE(err.find("SUCCESS: pickeroptions"), std::string::npos) << err;
    EXPECT_NE(err.find("[Autotest] PASSED"), std::string::npos) << err;
}

TEST_F(AutotestRunTest, AScriptThatFailsExitsOneWithoutWaiting) {
    std::string err;
    EXPECT_EQ(run({"--autotest-script", "nosuchtest"}, err), 1) << err;
    EXPECT_NE(err.find("[Autotest] FAILED: test nosuchtest failed: No test lines found"),
              std::string::npos)
        << err;
}

TEST_F(AutotestRunTest, TheHelpNamesBothRuns) {
    ChildProcess app(root, ARCADE_EXE, {"--help"});
    ASSERT_EQ(ChildProcess::exitCode(app.wait()), 0);
    const std::string help = app.out();
    EXPECT_NE(help.find("--autoplay MINUTES"), std::string::npos) << help;
    EXPECT_NE(help.find("--autotest-script NAME"), std::string::npos) << help;
}

TEST_F(AutotestRunTest, AutoplayAndAScriptCannotBeAskedTogether) {
    std::string err;
    EXPECT_EQ(run({"--autoplay", "1", "--autotest-script", "soak"}, err), 2);
    EXPECT_NE(err.find("excludes"), std::string::npos) << err;
    EXPECT_NE(err.find("usage: arcade"), std::string::npos) << err;
}

}  // namespace
