/*
 * Drives GoogleDocConfig against a test HTTP server and checks the loaded text, the cache, the log
 * lines and the number of callbacks. The fixture makes components with a shipped text and the
 * server's URL, serveBundle sets up the manifest and the archive, and fetch runs an attempt while
 * stepping frames. The build is "1.4.2" unless a test changes it, so the routes lie under "1.4"
 * and the lowest accepted manifest is 2. Components made within one test share the cache files, so
 * a later one can read what an earlier one saved.
 */
#include "framework/core/storage/google_doc_config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/asset_archive.h"
#include "engine/core/console.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/storage/system_helper.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"

using namespace std::chrono_literals;
using testsupport::HttpTestServer;

namespace {

// A configuration that records what it loaded.
class TestBundleConfig : public GoogleDocConfig {
    ENGINE_COMPONENT(, TestBundleConfig)

  public:
    std::string build = "1.4.2";
    std::string platform = "linux";
    // Gains one entry per loadConfiguration call, so its size counts the loads and its content
    // shows which text was used.
    std::vector<std::string> loaded;

    void loadConfiguration() override { loaded.push_back(configFile()); }
    std::string configurationName() const override { return "arcadeconfig"; }
    bool shouldLoadFromCloud() const override { return true; }
    std::string bundleVersion() const override { return build; }
    std::string currentPlatform() const override { return platform; }
};

// Copies by range, so zero bytes inside an archive are kept.
std::string body(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

HttpTestServer::Response answer(int status, std::string text) {
    HttpTestServer::Response response;
    response.status = status;
    response.body = std::move(text);
    return response;
}

class GoogleDocConfigTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // The tests look for log lines of several levels, so logging must be on before a component
        // runs.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        config = makeConfig();
    }

    TestBundleConfig* makeConfig() {
        auto* made = createObject("Config")->addComponent<TestBundleConfig>();
        // The asset name "configuration" differs on purpose from configurationName(),
        // "arcadeconfig": the first is sought inside the archive, the second appears in the URL
        // and the log.
        made->localConfigFile = engine::TextAsset("configuration", "shipped");
        made->configurationUrl = server.url("/configs/");
        return made;
    }

    // Sets the two routes for major version "1.4" and platform "linux". A failure case calls this
    // first and then sets one route again to break just that step.
    void serveBundle(const std::string& manifest, const std::string& text) {
        server.setRoute("/configs/1.4/manifest", answer(200, manifest));
        server.setRoute(
            "/configs/1.4/linux/arcadeconfig",
            answer(200,
                   body(engine::AssetArchive::write({engine::TextAsset("configuration", text)}))));
    }

    // Runs getLatestConfigFromCloud and steps frames (with a short real pause, so requests
    // on the worker can finish) until onComplete ran and a second has passed in game time
    // (time for a second call, which must not come); false after 20 s of real time.
    bool fetch(TestBundleConfig* target) {
        completions = 0;
        target->getLatestConfigFromCloud([this, target] {
            ++completions;
            // Taken inside the callback, so a test can tell that the load had already happened
            // when the callback ran.
            loadsAtCompletion = target->loaded.size();
        });
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (completions == 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(10ms);
            runFrames(1);
        }
        runFrames(60);
        return true;
    }

    // Reads the file directly and not through configFile(), so the build check plays no part; a
    // missing file reads as empty.
    std::string cachedText() {
        return SystemHelper::stringWithContentsOfFile(*config->localConfigCacheFilepath())
            .value_or("");
    }

    HttpTestServer server;
    TestBundleConfig* config = nullptr;
    int completions = 0;
    std::size_t loadsAtCompletion = 0;
};

TEST(GoogleDocConfigUrlTest, SegmentsJoinWithSlashes) {
    EXPECT_EQ(GoogleDocConfig::formatUrl({"http://h/c/", "1.4", "manifest"}),
              "http://h/c/1.4/manifest");
    EXPECT_EQ(GoogleDocConfig::formatUrl({"http://h/c", "1.4", "", "n"}), "http://h/c/1.4//n");
    engine::ConsoleCapture capture;
    // This test has no fixture, so it turns logging on itself and off again at its end.
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    EXPECT_EQ(GoogleDocConfig::formatUrl({"a", std::nullopt, "b"}), "a/UNKNOWN_PARAMETER/b");
    // The index in the message counts from zero, so the second segment is reported as 1.
    EXPECT_TRUE(capture.contains("URL parameter 1is null, this may break the URL"));
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}

TEST_F(GoogleDocConfigTest, NewerBundleIsDownloadedCachedAndLoadedOnce) {
    EXPECT_EQ(config->manifestUrl(), server.url("/configs/1.4/manifest"));
    EXPECT_EQ(config->configurationUri(), server.url("/configs/1.4/linux/arcadeconfig"));
    config->platform = "";
    EXPECT_EQ(config->configurationUri(), server.url("/configs/1.4//arcadeconfig"));
    // Put back because serveBundle registers the archive under "linux".
    config->platform = "linux";

    serveBundle("3", "from the cloud");
    ASSERT_TRUE(fetch(config));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(config->version, 3);
    EXPECT_EQ(config->loaded, std::vector<std::string>{"from the cloud"});
    EXPECT_EQ(loadsAtCompletion, 1u);  // onComplete came after the load
    EXPECT_EQ(cachedText(), "from the cloud");
    // configFile() records this value just when it returns the cached text, so it shows that the
    // load went through the cache.
    EXPECT_EQ(EnvironmentController::stringForKey("configurationFileLoaded_config"), "3");

    // A second attempt does nothing at all.
    EXPECT_TRUE(config->isBootstrapped());
    int again = 0;
    config->getLatestConfigFromCloud([&again] { ++again; });
    runFrames(60);
    EXPECT_EQ(again, 0);
    // One manifest and one archive; the count also shows that the second call sent no request.
    EXPECT_EQ(server.requestCount(), 2u);

    // The cache serves a later run of the same build without the network...
    engine::ConsoleCapture capture;
    // A fresh component finds the same cache files because configurationName() is the same;
    // configFile() is called directly, without an attempt.
    TestBundleConfig* later = makeConfig();
    EXPECT_EQ(later->configFile(), "from the cloud");
    EXPECT_TRUE(capture.contains("Loading locally saved configs for arcadeconfig version: 3"));
    // ...and never a newer build, whose shipped configuration wins.
    later->build = "1.4.3";
    // The version file's second line holds "1.4.2", which no longer equals the build.
    EXPECT_EQ(later->configFile(), "shipped");
    EXPECT_TRUE(capture.contains("Loading factory configs for arcadeconfig"));
}

TEST_F(GoogleDocConfigTest, FailuresLoadTheConfigurationThereAndCompleteOnce) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* line;
    };
    // The served text "unused" would turn up in loaded or in the cache if a failing case were
    // taken for a success.
    const std::vector<Case> cases = {
        {"manifest too old", [&] { serveBundle("1", "unused"); },
         "[CONFIG BUNDLE] asset version:1 is older than our minor version:2"},
        {"negative manifest", [&] { serveBundle("-4", "unused"); },
         "[CONFIG BUNDLE] failed to get version"},
        {"manifest error", [&] { server.setRoute("/configs/1.4/manifest", answer(500, "down")); },
         "Cloud arcadeconfig failed to download."},
        {"archive missing",
         [&] {
             // Manifest 5 is above the minor number 2, so the attempt gets as far as the archive
             // request.
             serveBundle("5", "unused");
             server.setRoute("/configs/1.4/linux/arcadeconfig", answer(404, ""));
         },
         "[CONFIG BUNDLE] web download error:"},
        {"archive truncated",
         [&] {
             serveBundle("5", "unused");
             std::string bytes =
                 body(engine::AssetArchive::write({engine::TextAsset("configuration", "cut")}));
             // One byte less leaves the last asset shorter than the archive declares, which
             // AssetArchive::read must refuse.
             bytes.pop_back();
             server.setRoute("/configs/1.4/linux/arcadeconfig", answer(200, bytes));
         },
         "[CONFIG BUNDLE] refused the downloaded bundle of arcadeconfig: asset 0 is cut short"},
        {"archive without the text",
         [&] {
             serveBundle("5", "unused");
             server.setRoute(
                 "/configs/1.4/linux/arcadeconfig",
                 answer(200, body(engine::AssetArchive::write({engine::TextAsset("other", "x")}))));
         },
         "[CONFIG BUNDLE] the bundle of arcadeconfig holds no text \"configuration\""},
    };
    // A good bundle cached first: every failure keeps it.
    serveBundle("3", "last good");
    ASSERT_TRUE(fetch(config));
    for (const Case& c : cases) {
        engine::ConsoleCapture capture;
        c.arrange();
        // Each case needs a new component, since one whose attempt has ended ignores further
        // calls. It has the same build as the cache, so "last good" is what it must load.
        TestBundleConfig* attempt = makeConfig();
        ASSERT_TRUE(fetch(attempt)) << c.what;
        EXPECT_EQ(completions, 1) << c.what;
        EXPECT_EQ(attempt->loaded, std::vector<std::string>{"last good"}) << c.what;
        EXPECT_TRUE(capture.contains(c.line)) << c.what;
        EXPECT_TRUE(capture.contains("Cloud arcadeconfig failed to download.")) << c.what;
        EXPECT_EQ(cachedText(), "last good") << c.what;
    }
}

TEST_F(GoogleDocConfigTest, StallingServerTimesOut) {
    HttpTestServer::Response stall = answer(200, "3");
    // Far longer than the 5 s manifest time-out. At 60 frames to the second of game time that is
    // about 300 frames, and with fetch's 10 ms pauses at least 3 s of real time, well within its
    // 20 s limit.
    stall.delay = 60s;
    server.setRoute("/configs/1.4/manifest", stall);
    const double started = engine::Time::timeAsDouble();
    ASSERT_TRUE(fetch(config));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(config->loaded, std::vector<std::string>{"shipped"});
    // Given up after the manifest's time-out in game time, not before.
    EXPECT_GE(engine::Time::timeAsDouble() - started, GoogleDocConfig::kManifestTimeout);
    server.stop();
}

TEST_F(GoogleDocConfigTest, ACallDuringTheAttemptIsCompletedWithItAndTheFlagWaitsForItsEnd) {
    config->platform = "linux";
    serveBundle("3", "from the cloud");
    int early = 0;
    // No frame is stepped between this call and the next check, so the attempt is still open.
    config->getLatestConfigFromCloud([&early] { ++early; });
    EXPECT_FALSE(config->isBootstrapped()) << "the attempt has not ended yet";
    // The callback given by fetch joins the waiting list behind the first one, and both run when
    // the attempt completes.
    ASSERT_TRUE(fetch(config));  // a second call while the first runs
    EXPECT_EQ(early, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(config->isBootstrapped());
    EXPECT_EQ(server.requestCount(), 2u) << "one manifest, one archive";
    EXPECT_EQ(config->loaded, std::vector<std::string>{"from the cloud"});
}

}  // namespace
