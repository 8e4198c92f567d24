/*
 * Exercises the preference store through its public calls and the files it leaves on disk. The
 * fixture gives each test an empty temporary data folder and clears the process-wide store before
 * and after it. reload() plays the part of a restart: it drops the map, so the next access has to
 * read the disk. Because that access does the loading, tests that look for load warnings create
 * their ConsoleCapture before it.
 */
#include "engine/core/preferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/console.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
        // mkdtemp() replaces the X's in place, so it needs the string's own writable buffer;
        // afterwards templ holds the real folder name.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder_ = templ;
        Application::setPersistentDataPath(folder_.string());
        // The store outlives each test. Dropping it after the path is set makes the first access
        // load from the new folder.
        Preferences::reload();
    }
    void TearDown() override {
        Preferences::reload();
        Application::reset();
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(folder_, ec);
    }

    fs::path file() const { return folder_ / "preferences.json"; }

    // Binary mode keeps the bytes as they are, for exact comparison. A file that cannot be opened
    // reads as empty text.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder_))
            names.push_back(e.path().filename().string());
        // A directory iterator gives no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(PreferencesTest, ValuesSurviveARestart) {
    const std::string unicode = "Gr\u00fc\u00dfe \U0001F3AE \u65e5\u672c \"quoted\"\n\ttab";
    Preferences::setInt("sound", 1);
    // The smallest 32-bit int, written as a difference because 2147483648 by itself does not fit
    // an int.
    Preferences::setInt("coins", -2147483647 - 1);
    Preferences::setFloat("volume", 0.1f);
    Preferences::setFloat("tiny", 1e-38f);
    // NaN and the infinities have no JSON number, so these two entries go through the string form
    // in the file.
    Preferences::setFloat("nan", std::nanf(""));
    Preferences::setFloat("inf", -INFINITY);
    Preferences::setString("name", unicode);
    Preferences::setString("\u00e9l\u00e8ve key", "");
    ASSERT_TRUE(Preferences::save());

    Preferences::reload();  // as a new process would
    EXPECT_EQ(Preferences::getInt("sound", 0), 1);
    EXPECT_EQ(Preferences::getInt("coins", 0), -2147483647 - 1);
    EXPECT_EQ(Preferences::getFloat("volume", 0), 0.1f);
    EXPECT_EQ(Preferences::getFloat("tiny", 0), 1e-38f);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(Preferences::getFloat("nan", 0)));
    EXPECT_EQ(Preferences::getFloat("inf", 0), -INFINITY);
    EXPECT_EQ(Preferences::getString("name"), unicode);
    EXPECT_TRUE(Preferences::hasKey("\u00e9l\u00e8ve key"));
    // An empty text is a stored value, not a missing one, so the default must not appear.
    EXPECT_EQ(Preferences::getString("\u00e9l\u00e8ve key", "default"), "");
    EXPECT_FALSE(Preferences::hasKey("missing"));
    EXPECT_EQ(Preferences::getInt("missing", 7), 7);
}

TEST_F(PreferencesTest, EachKeyKeepsTheTypeItWasSetWith) {
    Preferences::setInt("k", 5);
    // The stored int 5 is not converted to 5.0f; the mismatch yields the default.
    EXPECT_EQ(Preferences::getFloat("k", 2.5f), 2.5f);
    EXPECT_EQ(Preferences::getString("k", "d"), "d");
    Preferences::setFloat("k", 1.5f);  // setting another type replaces the value
    EXPECT_EQ(Preferences::getInt("k", -1), -1);
    EXPECT_EQ(Preferences::getFloat("k", 0), 1.5f);
    ASSERT_TRUE(Preferences::save());
    Preferences::reload();
    // After the reload the type can only come from the type name stored beside the value in the
    // file.
    EXPECT_EQ(Preferences::getInt("k", -1), -1);
    EXPECT_EQ(Preferences::getFloat("k", 0), 1.5f);
}

TEST_F(PreferencesTest, DeletionsPersistAndSaveWritesOnlyChanges) {
    // Nothing has used the store yet, so it is not even loaded, and save() returns before touching
    // the disk.
    Preferences::save();
    EXPECT_FALSE(fs::exists(file())) << "nothing changed, nothing written";
    Preferences::setInt("a", 1);
    Preferences::setInt("b", 2);
    Preferences::setInt("c", 3);
    ASSERT_TRUE(Preferences::save());

    // With the file gone, its return would show that save() wrote. Setting "a" to 1 again leaves
    // the store unchanged, so it stays away.
    fs::remove(file());
    Preferences::setInt("a", 1);  // same value: no change
    ASSERT_TRUE(Preferences::save());
    EXPECT_FALSE(fs::exists(file()));

    Preferences::deleteKey("b");
    ASSERT_TRUE(Preferences::save());
    Preferences::reload();
    EXPECT_TRUE(Preferences::hasKey("a"));
    EXPECT_FALSE(Preferences::hasKey("b"));
    EXPECT_TRUE(Preferences::hasKey("c"));

    Preferences::deleteAll();
    // An emptied store is still written, as a file with an empty entries object; otherwise "a" and
    // "c" would come back on reload.
    ASSERT_TRUE(Preferences::save());
    Preferences::reload();
    EXPECT_FALSE(Preferences::hasKey("a"));
    EXPECT_FALSE(Preferences::hasKey("c"));
}

TEST_F(PreferencesTest, MissingFileIsEmptyWithoutWarning) {
    ConsoleCapture capture;
    EXPECT_EQ(Preferences::getInt("x", 3), 3);
    // A file that does not exist is the normal first run, unlike one that exists but cannot be
    // read.
    EXPECT_EQ(capture.lines().size(), 0u);
}

TEST_F(PreferencesTest, DamagedFileReadsEmptyWithWarningAndIsKeptAside) {
    // The cases stop at different checks: the cut, empty and binary texts fail to parse, the array
    // is no object, {} has no entries, and the last but one has entries of the wrong kind.
    const char* damaged[] = {
        "{\"format\":1,\"entries\":{\"a\":{\"int\":1}",  // cut short mid-write
        "",
        "[1,2,3]",
        "{}",
        "{\"entries\":[1]}",
        "\x89PNG\r\n\x1a\n\xff\xfe",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        write(file(), text);
        // Removes the copy kept by the round before, so the one compared below must come from this
        // round.
        fs::remove(folder_ / "preferences.json.damaged");
        Preferences::reload();
        ConsoleCapture capture;
        // This first read triggers the load, and with it the warning that the capture has to
        // catch.
        EXPECT_EQ(Preferences::getInt("a", -1), -1);
        EXPECT_FALSE(Preferences::hasKey("a"));
        EXPECT_TRUE(capture.contains(LogType::Warning, "[Preferences]")) << "damage is reported";

        // Reading, and changing without saving, leave the damaged file as it is.
        Preferences::setInt("fresh", 9);
        EXPECT_EQ(read(file()), text);

        ASSERT_TRUE(Preferences::save());
        EXPECT_EQ(read(folder_ / "preferences.json.damaged"), text) << "nothing silently lost";
        Preferences::reload();
        EXPECT_EQ(Preferences::getInt("fresh", 0), 9);
    }
}

// A store far larger than any real one is refused before it is read, and kept aside.
TEST_F(PreferencesTest, AnOversizedFileIsRefusedUnreadAndKeptAside) {
    write(file(), "{}");
    // 1 << 30 is 1073741824 bytes, 128 times the limit of 8 << 20 = 8388608.
    fs::resize_file(file(), std::uintmax_t{1} << 30);  // sparse: no disk space taken
    fs::remove(folder_ / "preferences.json.damaged");
    ConsoleCapture capture;
    Preferences::reload();
    EXPECT_FALSE(Preferences::hasKey("a"));
    EXPECT_TRUE(capture.contains(LogType::Warning, "it is larger than 8388608 bytes"));
    Preferences::setInt("fresh", 9);
    ASSERT_TRUE(Preferences::save());
    // The size alone shows that the original was moved aside whole, without reading a gigabyte
    // back.
    EXPECT_EQ(fs::file_size(folder_ / "preferences.json.damaged"), std::uintmax_t{1} << 30);
}

TEST_F(PreferencesTest, SomethingOtherThanAFileInItsPlaceIsReportedAsSuch) {
    // Creates a folder at the very path where the preference file belongs.
    fs::create_directories(file());
    Preferences::reload();
    ConsoleCapture capture;
    EXPECT_EQ(Preferences::getInt("a", -1), -1);
    EXPECT_TRUE(capture.contains(LogType::Warning, "is not a regular file"));
    // The file type is checked before the content, so the parser never gets to complain.
    EXPECT_FALSE(capture.contains("not valid JSON"));
    Preferences::setInt("fresh", 9);
    ASSERT_TRUE(Preferences::save());  // the folder is kept aside, the file takes its place
    EXPECT_TRUE(fs::is_directory(folder_ / "preferences.json.damaged"));
    Preferences::reload();
    EXPECT_EQ(Preferences::getInt("fresh", 0), 9);
}

TEST_F(PreferencesTest, DamagedEntriesAreSkippedGoodOnesKept) {
    // Five entries fail, each for its own reason: a text under "int", a number above 2147483647,
    // an unknown type name, two members in one entry, and a plain number where an object is
    // expected.
    write(file(), R"({"format":1,"entries":{
        "good":{"int":4}, "text":{"string":"ok"},
        "wrongType":{"int":"four"}, "tooBig":{"int":99999999999},
        "unknown":{"double":1.0}, "twoTypes":{"int":1,"float":2.0}, "bare":5}})");
    ConsoleCapture capture;
    EXPECT_EQ(Preferences::getInt("good", 0), 4);
    EXPECT_EQ(Preferences::getString("text"), "ok");
    for (const char* key : {"wrongType", "tooBig", "unknown", "twoTypes", "bare"})
        EXPECT_FALSE(Preferences::hasKey(key)) << key;
    EXPECT_TRUE(capture.contains(LogType::Warning, "Skipped 5 damaged entries"));
}

TEST_F(PreferencesTest, SaveWritesWholeFileAndLeavesNoTemporary) {
    fs::create_directories(folder_);
    write(folder_ / "preferences.json.tmp", "stale");  // left by a crash mid-write
    Preferences::setString("s", "v");
    Preferences::setInt("i", 3);
    ASSERT_TRUE(Preferences::save());
    // The stale temporary file must neither block the save nor remain beside the result.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"preferences.json"});
    const auto root = nlohmann::json::parse(read(file()), nullptr, false);
    ASSERT_FALSE(root.is_discarded());
    // Reads the raw JSON rather than using the getters, which pins down the layout on disk:
    // entries, then key, then type name.
    EXPECT_EQ(root["entries"]["s"]["string"], "v");
    EXPECT_EQ(root["entries"]["i"]["int"], 3);
}

TEST_F(PreferencesTest, FailedSaveKeepsOldFileAndRetriesLater) {
    Preferences::setInt("v", 1);
    ASSERT_TRUE(Preferences::save());
    const std::string before = read(file());

    // The temporary file cannot be created while a folder stands in its place.
    fs::create_directories(folder_ / "preferences.json.tmp");
    Preferences::setInt("v", 2);
    ConsoleCapture capture;
    EXPECT_FALSE(Preferences::save());
    EXPECT_TRUE(capture.contains(LogType::Error, "Could not save"));
    // The failed attempt must not have touched the file saved before.
    EXPECT_EQ(read(file()), before);

    fs::remove(folder_ / "preferences.json.tmp");
    // No value is set in between: the failed save left the dirty flag up, so this call still has 2
    // to write.
    EXPECT_TRUE(Preferences::save()) << "still marked as changed";
    Preferences::reload();
    EXPECT_EQ(Preferences::getInt("v", 0), 2);
}

TEST_F(PreferencesTest, InvalidUtf8TextDoesNotBreakTheSave) {
    Preferences::setString("good", "kept");
    // The literal is split because "\xffb" would be read as one longer hex escape.
    Preferences::setString("bad", std::string("a\xff"
                                              "b"));
    ASSERT_TRUE(Preferences::save());
    // Until the reload the map still holds the raw byte; the replacement shows only in what comes
    // back from the file.
    Preferences::reload();
    EXPECT_EQ(Preferences::getString("good"), "kept");
    EXPECT_EQ(Preferences::getString("bad"),
              "a\xEF\xBF\xBD"
              "b");  // replaced by U+FFFD
}

}  // namespace
}  // namespace engine
