/*
 * Runs the more-games worker from end to end against a local HTTP server, and checks what it
 * caches, lists, logs and leaves on disk. The fixture serves four pictures and adds the interface
 * component; a test then sets the route of the feed document and starts a load through init or
 * refresh. Both step frames until the callback has answered, so the checks after them see a
 * finished load. Document and expiry live in preferences and pictures in the image folder, which
 * lets a test age, damage or reuse them between loads. The last two tests check file names and
 * time stamps without the fixture.
 */
#include "shell/moregames/more_games_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/preferences.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "shell/moregames/more_games_interface.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"

using namespace std::chrono_literals;
using testsupport::HttpTestServer;
namespace fs = std::filesystem;

namespace {

// The bytes of a w × h PNG filled with one colour.
std::string pngBytes(int w, int h, std::uint8_t red) {
    // Process id, size and colour are all part of the name, so test processes running side by side
    // do not write to one another's file.
    const std::string path = (fs::temp_directory_path() /
                              ("mg-png-" + std::to_string(::getpid()) + "-" + std::to_string(w) +
                               "x" + std::to_string(h) + "-" + std::to_string(red) + ".png"))
                                 .string();
    // Every byte starts at 255 and only the first of each four is replaced, so green, blue and
    // alpha stay full. A 4 × 4 picture takes 64 bytes, of which 16 carry the red value.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 255);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
    EXPECT_TRUE(engine::Png::writeAtomically(path, w, h, rgba));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(path);
    return bytes;
}

// Fields other than status and body keep their defaults; a test that needs a delay sets it on the
// returned value.
HttpTestServer::Response answer(int status, std::string body) {
    HttpTestServer::Response response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

std::string entry(const std::string& appID, const std::string& logo,
                  const std::string& extra = "") {
    // Nothing is escaped here: the arguments are pasted into the JSON as they stand. A caller
    // writes any escapes itself, and extra has to begin with a comma because it follows the logo
    // field directly.
    return "{\"appID\":\"" + appID + "\",\"adType\":\"game\",\"title\":\"" + appID +
           "\",\"logo\":\"" + logo + "\"" + extra + "}";
}

std::string feed(const std::vector<std::string>& entries) {
    std::string text = "{\"games\":[";
    // The comma goes before each entry but the first, so an empty list gives {"games":[]} and two
    // entries give one comma.
    for (std::size_t i = 0; i < entries.size(); ++i) text += (i ? "," : "") + entries[i];
    return text + "]}";
}

class MoreGamesWorkerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // The recorder exists before the component is added, so lines logged while the component
        // starts are counted too.
        log = std::make_unique<FrameLogRecorder>();
        iface = createObject("MoreGames")->addComponent<MoreGamesInterface>();
        // Gives the application an identity that a feed entry can match; the first test relies on
        // it to have its own entry left out of the list.
        EnvironmentController::addEnvironmentValueForKey("com.fernlot.self", "bundleIdentifier");
        server.setRoute("/img/red.png", answer(200, pngBytes(4, 4, 200)));
        server.setRoute("/img/promo/hero.png", answer(200, pngBytes(8, 4, 10)));
        server.setRoute("/img/other/hero.png", answer(200, pngBytes(8, 4, 90)));
        server.setRoute("/img/icon.png", answer(200, pngBytes(2, 2, 50)));
        // The timeout is static and outlives the fixture, so a test that shortens it would change
        // the tests after it unless TearDown put the value back.
        savedTimeout = MoreGamesWorker::requestTimeoutSeconds;
    }
    void TearDown() override {
        MoreGamesWorker::requestTimeoutSeconds = savedTimeout;
        log.reset();
        FrameworkFixture::TearDown();
    }

    std::string host() const {
        const std::string url = server.url("/");
        // Drops the trailing slash, since the worker joins the host and "/googleplay.json" itself.
        return url.substr(0, url.size() - 1);
    }

    // Steps frames, each after a short real pause so that the requests on the worker can
    // end, until done holds; false after 20 s of real time.
    bool pump(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        // The condition is tested before the deadline, so one that already holds succeeds without
        // running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
            runFrames(1);
        }
        return true;
    }

    // Starts the worker and waits for its answer.
    std::optional<bool> init() {
        // Stays empty until the callback runs, so comparing the result with true or false also
        // fails when no answer came at all.
        std::optional<bool> result;
        // The store name "GooglePlay" leads to a request for /googleplay.json, the route the tests
        // set.
        MoreGamesInterface::Init(host(), "GooglePlay", [&result](bool ok) { result = ok; });
        EXPECT_TRUE(pump([&] { return result.has_value(); }));
        return result;
    }
    // Passes neither host nor store, so an init has to come first. It loads again with the worker
    // already there, whose cooldown and entity list carry over.
    std::optional<bool> refresh() {
        std::optional<bool> result;
        MoreGamesInterface::Refresh([&result](bool ok) { result = ok; });
        EXPECT_TRUE(pump([&] { return result.has_value(); }));
        return result;
    }

    std::size_t requestsFor(const std::string& path) const {
        std::size_t n = 0;
        // Compares the whole path over all requests recorded so far in this test, so the count
        // also includes earlier loads.
        for (const auto& r : server.requests()) n += r.path == path ? 1 : 0;
        return n;
    }

    std::vector<std::string> filesBelow(const std::string& root) const {
        std::vector<std::string> out;
        std::error_code ec;
        // With an error code instead of an exception, a root that does not exist gives the end
        // iterator and so an empty list.
        for (auto it = fs::recursive_directory_iterator(root, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root).string());
        }
        return out;
    }

    std::string imageFolder() const { return *MoreGamesWorker::imageFolder(); }
    // Puts the expiry one second after the epoch, long past, while the cached document itself
    // stays. The next load must therefore ask the server, yet still has a stale copy to fall back
    // on.
    void expire() { engine::Preferences::setString("mgsctkey", "1"); }

    HttpTestServer server;
    MoreGamesInterface* iface = nullptr;
    std::unique_ptr<FrameLogRecorder> log;
    double savedTimeout = 0;
};

TEST_F(MoreGamesWorkerTest, DownloadsTheFeedAndItsImagesOnceAndCachesTheDocument) {
    // Entries a and b share one logo, and their banners differ only in the directory. The third
    // entry carries the application's own identifier and has a button picture but no logo.
    const std::string body = feed({entry("a", "red.png", ",\"banner\":\"promo/hero.png\""),
                                   entry("b", "red.png", ",\"banner\":\"other/hero.png\""),
                                   entry("com.fernlot.self", "", ",\"mgButton\":\"icon.png\"")});
    server.setRoute("/googleplay.json", answer(200, body));
    ASSERT_EQ(init(), true);

    const auto list = MoreGamesInterface::GetEntityList();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2u);  // the application's own entry is not listed
    EXPECT_EQ((*list)[0].appID, "a");
    ASSERT_TRUE((*list)[0].logo);
    EXPECT_EQ((*list)[0].logo->width(), 4);
    EXPECT_EQ((*list)[0].logo->name(), "MoreGames-red.png");
    EXPECT_NE(engine::Sprites::find("MoreGames-red.png"), nullptr);
    // The own entry is left out of the list but still supplies the icon: the width of 2 is that of
    // icon.png, the only 2 × 2 picture served.
    ASSERT_TRUE(MoreGamesInterface::GetMoreGamesIcon(nullptr));
    EXPECT_EQ(MoreGamesInterface::GetMoreGamesIcon(nullptr)->width(), 2);

    EXPECT_EQ(requestsFor("/img/red.png"), 1u);  // a shared name is fetched once
    EXPECT_EQ(requestsFor("/img/promo/hero.png"), 1u);
    // Two pictures whose names end alike keep files of their own.
    const std::string a = *MoreGamesWorker::diskPathFor("promo/hero.png");
    const std::string b = *MoreGamesWorker::diskPathFor("other/hero.png");
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).parent_path(), fs::path(imageFolder()));
    EXPECT_TRUE(fs::is_regular_file(a));
    EXPECT_TRUE(fs::is_regular_file(b));
    EXPECT_NE(fs::file_size(a), 0u);

    // The document is stored as the exact text received, not written anew from the parsed entries.
    EXPECT_EQ(engine::Preferences::getString("mgscvkey"), body);
    const std::int64_t expiry = MoreGamesInterface::worker()->storedExpiry();
    // 43200 seconds are 12 × 3600, the twelve hours for which a downloaded document counts as
    // fresh.
    EXPECT_EQ(expiry, MoreGamesWorker::getOfflineTimestamp() + 43200);
    EXPECT_EQ(log->count("[MoreGamesWorker] Downloaded new JSON."), 1);

    // Within twelve hours a new worker reads the cache and the files on disk: no request.
    const std::size_t before = server.requestCount();
    ASSERT_EQ(init(), true);
    // The total covers the feed and the pictures, so an unchanged count shows that neither was
    // asked for.
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_EQ(MoreGamesInterface::GetEntityList()->size(), 2u);
    EXPECT_EQ(log->count("[MoreGamesWorker] Returning cached version as it is still fresh enough."),
              1);
}

TEST_F(MoreGamesWorkerTest, AFailedRequestFallsBackToTheStaleCopyAndDoublesTheCooldown) {
    server.setRoute("/googleplay.json", answer(200, feed({entry("a", "red.png")})));
    ASSERT_EQ(init(), true);
    expire();
    server.setRoute("/googleplay.json", answer(404, "gone"));

    ASSERT_EQ(init(), true);  // the stale copy, whatever its age
    EXPECT_EQ(log->count("[MoreGamesWorker] Error requesting " + host() + "/googleplay.json"), 1);
    EXPECT_EQ(log->count("isHttpError: True"), 1);
    MoreGamesWorker* worker = MoreGamesInterface::worker();
    // One failure brings the cooldown to 8; the next test follows the doubling from there to its
    // limit.
    EXPECT_FLOAT_EQ(worker->failedDownloadCooldown, 8.0f);
    EXPECT_EQ(refresh(), false);  // refused while on cooldown
    EXPECT_EQ(log->count("[MoreGamesWorker] On fail cooldown."), 1);
    // A refused refresh leaves the list from the stale copy in place.
    EXPECT_EQ(MoreGamesInterface::GetEntityList()->size(), 1u);
}

TEST_F(MoreGamesWorkerTest, WithoutACacheAFailureAnswersFalseAndTheCooldownIsCapped) {
    server.setRoute("/googleplay.json", answer(500, "boom"));
    ASSERT_EQ(init(), false);
    MoreGamesWorker* worker = MoreGamesInterface::worker();
    EXPECT_FALSE(worker->entityList.has_value());
    for (int i = 0; i < 8; ++i) {
        // Ends the wait by hand. Otherwise refresh would be refused on cooldown without a request,
        // and the cooldown would not grow.
        worker->failedDownloadTimer = 0;
        ASSERT_EQ(refresh(), false);
    }
    // The failed init gives 8, and five more failures give 16, 32, 64, 128 and 256. The last three
    // of the eight would reach 2048 without the cap.
    EXPECT_FLOAT_EQ(worker->failedDownloadCooldown, 256.0f);
}

TEST_F(MoreGamesWorkerTest, AStalledServerIsGivenUpAndASecondLoadMeanwhileIsRefused) {
    // Half a second against a delay of ten: the worker has to give up long before the server
    // answers. It is set before Init so that the request starts with it.
    MoreGamesWorker::requestTimeoutSeconds = 0.5;
    HttpTestServer::Response stalled = answer(200, feed({entry("a", "red.png")}));
    stalled.delay = 10s;
    server.setRoute("/googleplay.json", stalled);
    std::optional<bool> first;
    MoreGamesInterface::Init(host(), "GooglePlay", [&first](bool ok) { first = ok; });
    std::optional<bool> second;
    MoreGamesInterface::Refresh([&second](bool ok) { second = ok; });
    // No frame has run since the call, so the refusal must have been answered inside Refresh
    // itself.
    EXPECT_EQ(second, false);
    EXPECT_EQ(
        log->count(
            "[MoreGamesWorker] Tried to refresh while already downloading. Give it some time!"),
        1);
    ASSERT_TRUE(pump([&] { return first.has_value(); }));
    EXPECT_EQ(first, false);
    EXPECT_EQ(log->count("isNetworkError: True"), 1);
    // If the flag stayed set after the timeout, each later load would be refused as already
    // downloading.
    EXPECT_FALSE(MoreGamesInterface::worker()->currentlyDownloading);
}

TEST_F(MoreGamesWorkerTest, ADamagedOrMissingImageIsNotKeptAndItsEntryWaitsForTheNextLoad) {
    // The status is 200, so only decoding can reveal that this body is no picture; absent.png has
    // no route at all.
    server.setRoute("/img/broken.png", answer(200, "this is no picture"));
    server.setRoute("/googleplay.json",
                    answer(200, feed({entry("a", "broken.png"), entry("b", "absent.png"),
                                      entry("c", "red.png")})));
    ASSERT_EQ(init(), true);
    const auto list = MoreGamesInterface::GetEntityList();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].appID, "c");
    // A file left behind for either name could pass for a cached picture at the next load.
    EXPECT_FALSE(fs::exists(*MoreGamesWorker::diskPathFor("broken.png")));
    EXPECT_FALSE(fs::exists(*MoreGamesWorker::diskPathFor("absent.png")));
    EXPECT_EQ(log->count("the answer is not a picture that decodes"), 1);

    // Mended on the server: the next load fetches it again and lists the entry.
    server.setRoute("/img/broken.png", answer(200, pngBytes(4, 4, 1)));
    expire();
    ASSERT_EQ(refresh(), true);
    EXPECT_EQ(MoreGamesInterface::GetEntityList()->size(), 2u);
    // One request got the text and one the mended picture; the failed attempt was not remembered
    // as done.
    EXPECT_EQ(requestsFor("/img/broken.png"), 2u);
}

// A cached picture that no longer decodes (cut by a crash or a full disk) is downloaded
// again rather than counted as on disk; a good one is read from disk by its path.
TEST_F(MoreGamesWorkerTest, ACachedPictureThatDoesNotDecodeIsDownloadedAgain) {
    server.setRoute("/googleplay.json", answer(200, feed({entry("c", "red.png")})));
    ASSERT_EQ(init(), true);
    ASSERT_EQ(requestsFor("/img/red.png"), 1u);
    const std::string path = *MoreGamesWorker::diskPathFor("red.png");
    const std::string good = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Keeps the first half of the file, so it exists and is not empty but cannot be decoded in
    // full. The temporary stream closes at the end of the statement, which puts the bytes on disk
    // before the worker looks.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good.substr(0, good.size() / 2);

    // A new start of the application: a new worker looks at the disk again.
    engine::destroy(iface->gameObject());
    // The frame lets the destroyed object go before its successor is created.
    runFrames(1);
    iface = createObject("MoreGames2")->addComponent<MoreGamesInterface>();
    expire();
    ASSERT_EQ(init(), true);
    EXPECT_EQ(requestsFor("/img/red.png"), 2u);
    EXPECT_EQ(log->count("The cached picture red.png does not decode; downloading it again."), 1);
    EXPECT_EQ(MoreGamesInterface::GetEntityList()->size(), 1u);

    std::shared_ptr<MoreGamesSprite> sprite;
    bool answered = false;
    ASSERT_NE(MoreGamesInterface::worker(), nullptr);
    // Asks for the sprite by its feed name, after the load has replaced the damaged file.
    MoreGamesInterface::worker()->getSprite("red.png", [&](SpritePtr s) {
        sprite = std::move(s);
        answered = true;
    });
    ASSERT_TRUE(pump([&] { return answered; }));
    ASSERT_NE(sprite, nullptr);
    // The recorder has run since set-up, so zero holds for the whole test: the damaged file was
    // noticed before anything tried to show it.
    EXPECT_EQ(log->count("Failed to load red.png from disk."), 0);
}

TEST_F(MoreGamesWorkerTest, AHostileFeedWritesNothingOutsideTheImageFolder) {
    // 50 MiB against the limit of 8388608 bytes, which is 8 × 1024 × 1024.
    const std::string big(50u * 1024u * 1024u, 'x');
    server.setRoute("/img/big.png", answer(200, big));
    server.setRoute("/img/..", answer(200, pngBytes(2, 2, 3)));
    server.setRoute("/img/a/..", answer(200, pngBytes(2, 2, 3)));
    server.setRoute(
        "/googleplay.json",
        answer(200, feed({entry("dots", ".."), entry("dirdots", "a/.."), entry("dot", "x/."),
                          entry("slash", "dir/"), entry("back", "..\\\\evil.png"),
                          entry("nul", "evil\\u0000.png"), entry("big", "big.png"),
                          entry("js", "red.png", ",\"btnLink\":\"javascript:alert(1)\"")})));
    ASSERT_EQ(init(), true);
    const auto list = MoreGamesInterface::GetEntityList();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].appID, "js");
    // The six are "..", "a/..", "x/.", "dir/", the name with a backslash and the name with a NUL.
    // "big.png" is a proper name and fails later, on its size.
    EXPECT_EQ(log->count("[MoreGamesWorker] Refused the image name"), 6);
    EXPECT_EQ(log->count("more than 8388608 bytes"), 1);
    // Only the one good picture, and nothing at all beside the folder.
    const std::string data = engine::Application::persistentDataPath();
    for (const std::string& file : filesBelow(data)) {
        // rfind with position 0 can match only at the start, so this lets through the preferences
        // file and whatever lies below moregames/.
        if (file == "preferences.json" || file.rfind("moregames/", 0) == 0) continue;
        ADD_FAILURE() << "unexpected file " << file;
    }
    EXPECT_EQ(filesBelow(imageFolder()).size(), 1u);
    // The name is judged before the request, so even a route that would answer is not asked.
    EXPECT_EQ(requestsFor("/img/.."), 0u);
}

TEST_F(MoreGamesWorkerTest, AHostileDocumentIsRefusedWithOneLineAndTheCachedFeedStays) {
    const std::string good = feed({entry("a", "red.png")});
    server.setRoute("/googleplay.json", answer(200, good));
    ASSERT_EQ(init(), true);
    // Each case pairs a body with a piece of the error line it must cause. The deep one opens
    // 100000 lists against a limit of 8 levels, and the huge one pads a valid document with 2 MiB.
    const struct {
        const char* what;
        std::string body;
        const char* line;
    } cases[] = {
        {"not JSON", "<html>hello</html>", "[MoreGamesWorker] Failed to parse JSON"},
        {"deep", std::string(100000, '[') + std::string(100000, ']'), "nests deeper than 8 levels"},
        {"huge", "{\"games\":[],\"pad\":\"" + std::string(2u * 1024u * 1024u, 'p') + "\"}",
         "[MoreGamesWorker] Refused the document from"},
        {"games not a list", "{\"games\":7}", "[MoreGamesWorker] Failed to parse JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expire();
        // Clears a cooldown that the case before may have left; otherwise refresh would be refused
        // before the new body was fetched.
        MoreGamesInterface::worker()->failedDownloadTimer = 0;
        server.setRoute("/googleplay.json", answer(200, c.body));
        // Starts the counts afresh, so that the single error line belongs to this case alone.
        log->clear();
        ASSERT_EQ(refresh(), false);
        EXPECT_EQ(log->count(engine::LogType::Error), 1);
        EXPECT_EQ(log->count(c.line), 1);
        EXPECT_EQ(engine::Preferences::getString("mgscvkey"), good);
        // Unlike the 404 above, a document that arrives but is refused does not bring the cached
        // copy into use: the preference keeps it, while the list is empty and the answer false.
        EXPECT_FALSE(MoreGamesInterface::worker()->entityList.has_value());
    }
}

TEST_F(MoreGamesWorkerTest, AnEmptyFeedIsCachedAndAnswersFalse) {
    server.setRoute("/googleplay.json", answer(200, "{\"games\":[]}"));
    ASSERT_EQ(init(), false);
    // An empty list is still a valid document, so it is cached like any other; only the answer
    // says that there is nothing to show.
    EXPECT_EQ(engine::Preferences::getString("mgscvkey"), "{\"games\":[]}");
    EXPECT_EQ(log->count("[MoreGamesWorker] Server responded with 0 entities: "), 1);
}

TEST_F(MoreGamesWorkerTest, AClockSetBackClampsTheStoredExpiry) {
    // Ten days are 864000 seconds, far beyond the 43200 a download can set. Such an expiry means
    // that the clock has moved back since it was stored.
    engine::Preferences::setString(
        "mgsctkey", std::to_string(MoreGamesWorker::getOfflineTimestamp() + 10 * 86400));
    server.setRoute("/googleplay.json", answer(200, feed({entry("a", "red.png")})));
    init();
    EXPECT_EQ(
        log->count("[MoreGamesWorker] Time change detected, clamped success cooldown to 12 hours."),
        1);
}

// Covers the name rules without a server. "..png" passes because it is an ordinary file name that
// merely starts with dots, while a name whose last part is exactly "." or ".." fails, as do those
// with a percent sign, a question mark or a hash.
TEST(MoreGamesNames, SafeNamesAndTheirFiles) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.png", true},      {"promo/hero.png", true}, {"..", false},     {".", false},
        {"a/..", false},      {"a/.", false},           {"dir/", false},   {"", false},
        {"a\\b.png", false},  {"..png", true},          {"%2e%2e", false}, {"a%2fb.png", false},
        {"a.png?x=1", false}, {"a.png#top", false}};
    for (const auto& c : cases)
        EXPECT_EQ(MoreGamesWorker::imageNameIsSafe(c.name), c.safe) << c.name;
    // Kept out of the table because its names are C strings, which would end at the NUL and test
    // only "a". The explicit length of 7 keeps the whole name.
    EXPECT_FALSE(MoreGamesWorker::imageNameIsSafe(std::string("a\0b.png", 7)));
    // The file name depends on the full image name, directory included, and still ends in the
    // readable last part.
    EXPECT_NE(MoreGamesWorker::diskFileName("a/x.png"), MoreGamesWorker::diskFileName("b/x.png"));
    EXPECT_NE(MoreGamesWorker::diskFileName("a/x.png").find("_x.png"), std::string::npos);
}

// Text that is no number, or one too large for 64 bits, gives 1, whereas a real "0" stays 0.
// Spaces around the number and a plus sign are accepted. Dates put the month first: 86400 is 2
// January, written 01/02/1970.
TEST(MoreGamesTimes, UnixSecondsOfTheRecords) {
    GameEntityRaw raw;
    const struct {
        const char* text;
        std::int64_t stamp;
        const char* date;
    } cases[] = {
        {"abc", 1, "01/01/1970 00:00:01"},
        {"0", 0, "01/01/1970 00:00:00"},
        {" +86400 ", 86400, "01/02/1970 00:00:00"},
        {"4102444800", 4102444800, "01/01/2100 00:00:00"},  // past 2038: 64-bit seconds
        {"99999999999999999999", 1, "01/01/1970 00:00:01"},
    };
    for (const auto& c : cases) {
        raw.lastUpdate = c.text;
        GameEntity entity(raw, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(entity.lastUpdateUnixTimestamp(), c.stamp) << c.text;
        EXPECT_EQ(entity.lastUpdateDateTime().toString(), c.date) << c.text;
    }
    raw.events = {{"Sale", "100", "200"}};
    GameEntity entity(raw, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(entity.events[0].startUnixTimestamp(), 100);
    // 200 seconds are three minutes and twenty seconds after the epoch.
    EXPECT_EQ(entity.events[0].endDateTime().toString(), "01/01/1970 00:03:20");
}

}  // namespace
