/*
 * Exercises the remote-settings service in two forms: the one that reads a JSON file and the
 * scriptable fake held in memory. The file tests share a fixture that gives them a fresh folder
 * and a write() with rising file stamps, so a following poll() can tell that the file changed.
 * They compare values, key order, the number of update events and captured log lines. The tests
 * without the fixture drive the fake, and one of them also installs it as the current service and
 * puts the empty one back before it ends.
 */
#include "engine/platform/remote_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/console.h"

namespace {

namespace fs = std::filesystem;

class LocalRemoteSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("remote_settings_test_" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run may have left under the same name, since a leftover settings
        // file would be read by the constructor.
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / std::string(LocalRemoteSettings::kFileName);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Writes the file with a later stamp than any write before, so a change is always seen.
    void write(const std::string& text) {
        {
            // The inner block closes the stream before the stamp is set; a flush after that would
            // give the file the current time again.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << text;
        }
        stamp += std::chrono::seconds(1);
        fs::last_write_time(file, stamp);
    }

    using LocalRemoteSettings = engine::LocalRemoteSettings;
    fs::path folder;
    fs::path file;
    // Counts on from the test's start instead of asking the clock at each write, so two writes
    // within one clock tick still differ by a second.
    fs::file_time_type stamp = fs::file_time_type::clock::now();
};

TEST_F(LocalRemoteSettingsTest, ReadsTextNumbersAndBooleansInFileOrder) {
    engine::ConsoleCapture capture;
    // Three members hold an object, a list and null, which gives the three warnings and leaves
    // four of the seven keys. The capture exists before the constructor runs, because the file is
    // read there.
    write(
        R"({"rc_b": "setEnv\tk\t2", "Speed": 3.5, "On": true, "skip": {"a": 1}, "list": [1], "none": null, "rc_a": ""})");
    LocalRemoteSettings settings(file);
    EXPECT_EQ(settings.getKeys(), (std::vector<std::string>{"rc_b", "Speed", "On", "rc_a"}));
    EXPECT_EQ(settings.getString("rc_b"), "setEnv\tk\t2");
    EXPECT_EQ(settings.getString("Speed"), "3.5");
    EXPECT_EQ(settings.getString("On"), "true");
    // An empty text is a value with length zero, not an absent key.
    EXPECT_EQ(settings.getString("rc_a"), "");
    EXPECT_FALSE(settings.getString("speed").has_value());  // keys compare exactly
    EXPECT_FALSE(settings.hasKey("skip"));
    EXPECT_EQ(settings.keyCount(), 4u);
    EXPECT_EQ(capture.count(engine::LogType::Warning), 3u);
    EXPECT_NE(settings.describe().find("local file"), std::string::npos);
}

TEST_F(LocalRemoteSettingsTest, ChangesRaiseTheUpdateEventOnPoll) {
    LocalRemoteSettings settings(file);  // no file yet: no keys, no error
    settings.setPollInterval(std::chrono::milliseconds(0));
    int updates = 0;
    const auto id = settings.addUpdateListener([&] { ++updates; });
    EXPECT_EQ(settings.keyCount(), 0u);

    settings.poll();
    EXPECT_EQ(updates, 0);

    write(R"({"a": "1"})");
    settings.poll();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(settings.getString("a"), "1");

    settings.poll();         // unchanged file
    write(R"({"a": "1"})");  // rewritten with the same values
    // The new stamp causes a second read, but the values compare equal to the old ones, so no
    // event is raised.
    settings.poll();
    EXPECT_EQ(updates, 1);

    write(R"({"a": "2", "b": "x"})");
    settings.poll();
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(settings.getString("a"), "2");

    // A missing file means no keys, unlike a damaged one, which keeps the old values; going from
    // two keys to none counts as a change.
    fs::remove(file);
    settings.poll();
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(settings.keyCount(), 0u);

    // Without a listener the poll still takes in the new values; only the count stays at 3.
    settings.removeUpdateListener(id);
    write(R"({"c": "3"})");
    settings.poll();
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(settings.getString("c"), "3");
}

TEST_F(LocalRemoteSettingsTest, DamagedFileKeepsTheValuesReadBefore) {
    write(R"({"a": "1"})");
    LocalRemoteSettings settings(file);
    settings.setPollInterval(std::chrono::milliseconds(0));
    int updates = 0;
    settings.addUpdateListener([&] { ++updates; });
    // The first text lacks just its closing brace: the parser has already decoded "a" as "2" when
    // the text ends, yet the whole result is dropped and "1" stays. The others do not open with a
    // brace.
    const std::string damaged[] = {R"({"a": "2")", "[1, 2]", "", "\"text\""};
    for (const std::string& text : damaged) {
        // A fresh capture in each round makes the expected count one per text, not a running
        // total.
        engine::ConsoleCapture capture;
        write(text);
        settings.poll();
        EXPECT_EQ(capture.count(engine::LogType::Error), 1u) << text;
        EXPECT_EQ(settings.getString("a"), "1") << text;
    }
    EXPECT_EQ(updates, 0);
}

TEST_F(LocalRemoteSettingsTest, PollLooksAtMostOncePerInterval) {
    write(R"({"a": "1"})");
    LocalRemoteSettings settings(file);
    settings.setPollInterval(std::chrono::hours(1));
    settings.poll();  // the first poll looks
    write(R"({"a": "2"})");
    settings.poll();  // too soon
    EXPECT_EQ(settings.getString("a"), "1");
    // The interval is compared at the time of the poll, so shortening it takes effect at once,
    // without waiting out the hour.
    settings.setPollInterval(std::chrono::milliseconds(0));
    settings.poll();
    EXPECT_EQ(settings.getString("a"), "2");
}

TEST_F(LocalRemoteSettingsTest, InDataFolderReadsTheFileThere) {
    // The path must be set before inDataFolder() is called, as the service takes its file from it.
    engine::Application::setPersistentDataPath(folder.string());
    write(R"({"k": "v"})");
    const auto settings = LocalRemoteSettings::inDataFolder();
    EXPECT_EQ(settings->file(), file);
    EXPECT_EQ(settings->getString("k"), "v");
}

TEST(RemoteSettingsTest, InstalledServiceAndListenersThatRemoveThemselves) {
    EXPECT_EQ(engine::RemoteSettings::current()->keyCount(), 0u);
    auto fake = std::make_shared<engine::FakeRemoteSettings>();
    engine::RemoteSettings::install(fake);
    EXPECT_EQ(engine::RemoteSettings::current(), fake);

    int calls = 0;
    // Declared ahead of the listener so the lambda can refer to it; the id is assigned before the
    // first raise needs it.
    engine::RemoteSettings::ListenerId self = 0;
    self = fake->addUpdateListener([&] {
        ++calls;
        fake->removeUpdateListener(self);
    });
    fake->addUpdateListener([&] { calls += 10; });
    fake->raiseUpdate();
    fake->raiseUpdate();
    // The first raise calls both listeners (1 + 10), the second only the one that stayed (10). The
    // removal during the first raise must not make it miss the other listener.
    EXPECT_EQ(calls, 21);

    engine::RemoteSettings::install(nullptr);
    EXPECT_NE(engine::RemoteSettings::current(), fake);
    EXPECT_FALSE(engine::RemoteSettings::current()->getString("anything").has_value());
}

TEST(RemoteSettingsTest, FakeDeliversOrFailsAsConfigured) {
    engine::FakeRemoteSettings fake;
    int updates = 0;
    fake.addUpdateListener([&] { ++updates; });
    fake.setValue("rc_1", "echo");
    fake.setValue("rc_1", "echo\tagain");
    EXPECT_EQ(fake.getKeys(), (std::vector<std::string>{"rc_1"}));
    EXPECT_EQ(updates, 0);

    EXPECT_TRUE(fake.deliverUpdate({{"b", "2"}, {"a", "1"}}));
    EXPECT_EQ(updates, 1);
    // Keys come in the order delivered, not sorted as in the fake's map.
    EXPECT_EQ(fake.getKeys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(fake.hasKey("rc_1"));

    fake.setFailing(true);
    EXPECT_FALSE(fake.deliverUpdate({{"c", "3"}}));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(fake.getString("a"), "1");
    // The refused delivery is not counted.
    EXPECT_EQ(fake.deliveries(), 1);

    fake.removeValue("a");
    EXPECT_EQ(fake.getKeys(), (std::vector<std::string>{"b"}));
    fake.clear();
    EXPECT_EQ(fake.keyCount(), 0u);
}

}  // namespace

namespace {

class LocalRemoteSettingsFileTest : public LocalRemoteSettingsTest {};

}  // namespace

TEST_F(LocalRemoteSettingsFileTest, OverLargeFileIsRefusedWithOneErrorLine) {
    write(R"({"a": "1"})");
    LocalRemoteSettings settings(file);
    settings.setPollInterval(std::chrono::milliseconds(0));
    // Just over the bound, as valid JSON.
    std::string big = R"({"a": "2", "pad": ")";
    // The padding alone is 8388608 bytes; the 19 before it and the 2 after it put the file 21
    // bytes over the limit.
    big.append(LocalRemoteSettings::kMaxFileBytes, 'x');
    big += "\"}";
    write(big);
    engine::ConsoleCapture capture;
    settings.poll();
    settings.poll();  // the same file is not reported twice
    EXPECT_EQ(capture.count(engine::LogType::Error), 1u);
    EXPECT_TRUE(capture.contains(engine::LogType::Error, "is larger than"));
    EXPECT_EQ(settings.getString("a"), "1");
}

TEST_F(LocalRemoteSettingsFileTest, AFolderInPlaceOfTheFileIsReportedOnce) {
    write(R"({"a": "1"})");
    LocalRemoteSettings settings(file);
    settings.setPollInterval(std::chrono::milliseconds(0));
    // The file has to go first, since a folder cannot be made at a path a regular file holds.
    fs::remove(file);
    fs::create_directories(file);
    engine::ConsoleCapture capture;
    settings.poll();
    settings.poll();
    EXPECT_EQ(capture.count(engine::LogType::Error), 1u);
    EXPECT_TRUE(capture.contains(engine::LogType::Error, "is not a regular file"));
    EXPECT_EQ(settings.getString("a"), "1");  // kept, as for a damaged file
}

TEST_F(LocalRemoteSettingsFileTest, ManyKeysAndDuplicatesKeepFileOrder) {
    std::string text = "{";
    for (int i = 0; i < 20000; ++i)
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    // The loop leaves a trailing comma, so these members complete the object. At over 160000 bytes
    // the text also needs more than one 128 KiB chunk of the parser.
    text += R"("k5": "again", "last": false})";
    write(text);
    LocalRemoteSettings settings(file);
    // The 20000 numbered keys plus "last"; the second "k5" adds none. It is an assertion because
    // the indexing below relies on it.
    ASSERT_EQ(settings.keyCount(), 20001u);
    const auto keys = settings.getKeys();
    EXPECT_EQ(keys[5], "k5");  // a later duplicate replaces the value in place
    EXPECT_EQ(keys.back(), "last");
    EXPECT_EQ(settings.getString("k5"), "again");
    EXPECT_EQ(settings.getString("k19999"), "19999");
    EXPECT_EQ(settings.getString("last"), "false");
}

// A key's place is that of its first member, its value that of its last; a key whose last
// member is skipped (not a text, number or boolean) is gone, one whose first is skipped
// stays at that place with the later value.
TEST_F(LocalRemoteSettingsFileTest, DuplicatesWithSkippedMembersFollowTheLastMember) {
    // "a" starts as 1 and ends as a skipped list, so it is gone; "b" starts skipped and takes
    // "two" at its first place, ahead of "c", whose 3 becomes 5.
    write(R"({"a": 1, "b": {}, "c": 3, "a": [2], "b": "two", "d": 4, "c": 5, "e": 6})");
    LocalRemoteSettings settings(file);
    EXPECT_EQ(settings.getKeys(), (std::vector<std::string>{"b", "c", "d", "e"}));
    EXPECT_FALSE(settings.hasKey("a"));
    EXPECT_EQ(settings.getString("b"), "two");
    EXPECT_EQ(settings.getString("c"), "5");
    EXPECT_EQ(settings.keyCount(), 4u);
}
