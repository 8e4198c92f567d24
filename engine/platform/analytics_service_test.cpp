/*
 * Runs the analytics services through their public calls and checks both the answers they give and
 * the files they leave behind. The local service is tested through the default instance and
 * through instances built on a file of the test's own in the data folder; the fake is tested for
 * what it records. Most checks parse the written lines back as JSON, so a malformed line shows up
 * as a failure. Tests that change process-wide state, such as the clock override, the file-size
 * limit or the installed service, rely on it being put back.
 */
#include "engine/platform/analytics_service.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/console.h"
#include "testing/engine_fixture.h"

namespace {

// A line that is not valid JSON makes parse throw, which fails the calling test. A file that
// cannot be opened gives an empty list.
std::vector<nlohmann::json> readLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class AnalyticsServiceTest : public EngineFixture {
  protected:
    void TearDown() override {
        // The installed service outlives a single test, so the slot is emptied here; otherwise the
        // fake installed by one test would answer current() in the next.
        engine::AnalyticsService::install(nullptr);
        EngineFixture::TearDown();
    }
};

TEST_F(AnalyticsServiceTest, TheDefaultServiceAppendsJsonLinesInTheDataFolder) {
    std::shared_ptr<engine::AnalyticsService> service = engine::AnalyticsService::current();
    // Built from the data folder and not asked of the service, so that the test also pins where
    // the default service writes.
    const std::filesystem::path file =
        std::filesystem::path(engine::Application::persistentDataPath()) /
        engine::LocalAnalyticsService::kFileName;
    engine::AnalyticsEventData data;
    data.set("score", "12");
    data.set("count", 3);
    data.set("ratio", 0.5);
    data.set("on", true);
    data.set("nothing", engine::Value());
    EXPECT_EQ(service->customEvent("GAMEPLAY_GAME_START", data), engine::AnalyticsResult::Ok);
    // Set between the two events on purpose: the first line must have no "user" key and the second
    // must carry it.
    service->setUserId("player-1");
    EXPECT_EQ(service->customEvent("SECOND", {}), engine::AnalyticsResult::Ok);
    EXPECT_EQ(service->flush(), engine::AnalyticsResult::Ok);

    const std::vector<nlohmann::json> lines = readLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "GAMEPLAY_GAME_START");
    EXPECT_EQ(lines[0]["data"]["score"], "12");
    EXPECT_EQ(lines[0]["data"]["count"], 3);
    EXPECT_EQ(lines[0]["data"]["ratio"], 0.5);
    EXPECT_EQ(lines[0]["data"]["on"], true);
    EXPECT_TRUE(lines[0]["data"]["nothing"].is_null());
    EXPECT_FALSE(lines[0].contains("user"));
    EXPECT_EQ(lines[1]["user"], "player-1");
    // An event without data still gets an empty object, not null, so readers of the file can rely
    // on the shape.
    EXPECT_TRUE(lines[1]["data"].is_object());
}

TEST_F(AnalyticsServiceTest, BadInputIsAnsweredNotThrown) {
    const std::filesystem::path file =
        std::filesystem::path(engine::Application::persistentDataPath()) / "events.jsonl";
    engine::LocalAnalyticsService service(file);
    EXPECT_EQ(service.customEvent("", {}), engine::AnalyticsResult::InvalidData);
    engine::AnalyticsEventData data;
    // The byte 0xff cannot occur in UTF-8. The event is still accepted, and the byte comes back as
    // U+FFFD, whose UTF-8 form is the three bytes ef bf bd.
    data.set("name", std::string("bad \xff byte"));
    EXPECT_EQ(service.customEvent("TEXT", data), engine::AnalyticsResult::Ok);
    EXPECT_EQ(readLines(file).at(0)["data"]["name"], "bad \xef\xbf\xbd byte");

    engine::ConsoleCapture capture;
    // The parent folder "missing" does not exist, so the file cannot be created there.
    engine::LocalAnalyticsService unwritable(
        std::filesystem::path(engine::Application::persistentDataPath()) / "missing" / "x.jsonl");
    EXPECT_EQ(unwritable.customEvent("LOST", {}), engine::AnalyticsResult::NotInitialized);
    EXPECT_TRUE(capture.contains(engine::LogType::Warning, "Cannot write the analytics file"));
}

TEST_F(AnalyticsServiceTest, TheFakeRecordsAndAnswersAsTold) {
    auto fake = std::make_shared<engine::FakeAnalyticsService>();
    engine::AnalyticsService::install(fake);
    EXPECT_EQ(engine::AnalyticsService::current(), fake);
    fake->setResult(engine::AnalyticsResult::TooManyItems);
    engine::AnalyticsEventData data;
    data.set("k", "v");
    EXPECT_EQ(fake->customEvent("E", data), engine::AnalyticsResult::TooManyItems);
    ASSERT_EQ(fake->events().size(), 1u);
    // Compares addresses: the fake notes which object was handed in, besides its own copy of the
    // data.
    EXPECT_EQ(fake->events()[0].source, &data);
    EXPECT_EQ(fake->events()[0].data.find("k")->as<std::string>(), "v");
}

TEST_F(AnalyticsServiceTest, DataKeepsItsOrderAndTheFileIsRotatedAtItsLimit) {
    const std::filesystem::path file =
        std::filesystem::path(engine::Application::persistentDataPath()) / "rotating.jsonl";
    // A tick is 100 nanoseconds, so 10'000 ticks make a millisecond. The fixed moment is
    // 1'700'000'000.25 seconds after the Unix epoch, and it gives every line the same length.
    engine::Clock::setUtcOverride(
        engine::DateTime(engine::DateTime::kUnixEpochTicks + 1'700'000'000'250LL * 10'000));
    // Each line takes 86 bytes with its line break, so four fit in 400 (344) and a fifth would
    // make 430. Ten events therefore fall into groups of 4, 4 and 2, and the first four are lost
    // at the second renaming.
    engine::LocalAnalyticsService service(file, 400);
    engine::AnalyticsEventData data;
    for (const char* key : {"zeta", "alpha", "mid"}) data.set(key, key);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(service.customEvent("E", data), engine::AnalyticsResult::Ok);
    engine::Clock::setUtcOverride(std::nullopt);

    const std::vector<nlohmann::json> lines = readLines(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(std::filesystem::file_size(file), 400u);
    ASSERT_TRUE(std::filesystem::exists(service.rotatedFile()));
    EXPECT_LE(std::filesystem::file_size(service.rotatedFile()), 400u);
    EXPECT_LT(lines.size() + readLines(service.rotatedFile()).size(), 10u);  // the oldest went
    // Keys in the order they were set, then the time of the event.
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(
        first,
        R"({"event":"E","data":{"zeta":"zeta","alpha":"alpha","mid":"mid"},"time":1700000000.25})");
}

// Each event is a whole line or nothing: a cut last line gets a line break first, a write
// stopped part way by a file-size limit is taken back, and the failure is reported once.
TEST_F(AnalyticsServiceTest, EachEventIsOneWholeLineOrNothing) {
    const std::filesystem::path file =
        std::filesystem::path(engine::Application::persistentDataPath()) / "lines.jsonl";
    std::ofstream(file, std::ios::binary) << R"({"event":"OLD","data":{}})"
                                          << "\n{\"event\":\"CU";
    engine::LocalAnalyticsService service(file);
    EXPECT_EQ(service.customEvent("AFTER_CUT", {}), engine::AnalyticsResult::Ok);
    std::ifstream in(file);
    std::vector<std::string> lines;
    // Read as plain text because readLines would throw on the cut second line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "{\"event\":\"CU");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["event"], "AFTER_CUT");

    // A limit a few bytes past the file's end: the next line starts but cannot end.
    const std::uintmax_t before = std::filesystem::file_size(file);
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with an error; the signal's default
    // action would end the test process.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    limited.rlim_cur = before + 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    engine::ConsoleCapture console;
    engine::AnalyticsEventData data;
    data.set("padding", std::string(200, 'p'));
    EXPECT_EQ(service.customEvent("TOO_LONG", data), engine::AnalyticsResult::NotInitialized);
    // The same failure a second time, so that the count of one below proves the warning is not
    // repeated.
    EXPECT_EQ(service.customEvent("TOO_LONG", data), engine::AnalyticsResult::NotInitialized);
    // The limit covers every file the process writes, so it is lifted before anything else needs
    // to write.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(std::filesystem::file_size(file), before);
    EXPECT_EQ(console.count("Cannot write the analytics file"), 1u);
    EXPECT_EQ(service.customEvent("BACK", {}), engine::AnalyticsResult::Ok);
    EXPECT_TRUE(console.contains("Writing the analytics file again"));
}

// A pipe in the file's place is refused at once rather than waited on.
TEST_F(AnalyticsServiceTest, APipeInPlaceOfTheFileIsRefusedWithoutWaiting) {
    const std::filesystem::path file =
        std::filesystem::path(engine::Application::persistentDataPath()) / "pipe.jsonl";
    // Nobody reads from this pipe, so an ordinary blocking open for writing would hang the test
    // here.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    engine::LocalAnalyticsService service(file);
    engine::ConsoleCapture console;
    EXPECT_EQ(service.customEvent("EVENT", {}), engine::AnalyticsResult::NotInitialized);
    EXPECT_EQ(console.count("Cannot write the analytics file"), 1u);
}

}  // namespace
