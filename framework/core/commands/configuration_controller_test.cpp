/*
 * Pins down the text format and the line readers with small texts and written-out results. The
 * first group needs no scene: it parses strings directly or uses a controller made on the stack.
 * The second group uses the engine fixture, for real files in the data folder and for the scene's
 * controller, which the readers fall back to when given no text.
 */
#include "framework/core/commands/configuration_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Gathers the format's cases in one text: a line before any header, a comment, a leading TAB, a
// one-character line, an empty line, outer blanks that must survive, a header with a remark, a
// script without lines and a script without a name.
const std::string kText =
    "setEnv\tbefore\tany script\n"
    "::bootstrap\n"
    "setEnv\tA\tOne\n"
    "// a comment\n"
    "\tsetEnv\tskipped\tline\n"
    "x\n"
    "\n"
    "run\tOther\tArg \n"
    "  spaced line  \n"
    "::Other\tremarks after a tab\n"
    "echo\tother\n"
    "::empty\n"
    "::: extra::colons\n"
    "echo\tcolons\n"
    "::\n"
    "echo\tnameless\n";

TEST(ConfigurationParseTest, SplitsScriptsByTheFormat) {
    const auto scripts = ConfigurationController::parseConfigFile(kText);
    // "bootstrap", "other" and ":extracolons" remain. "empty" has no lines, and the last script
    // has a line but no name.
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts.at("bootstrap"),
              (Lines{"setEnv\tA\tOne", "run\tOther\tArg ", "  spaced line  "}));
    EXPECT_EQ(scripts.at("other"), (Lines{"echo\tother"}));
    // ":: " goes first, then "::", each in one pass: "::: extra::colons" keeps a colon.
    EXPECT_EQ(scripts.at(":extracolons"), (Lines{"echo\tcolons"}));
    EXPECT_EQ(scripts.count("empty"), 0u);  // a header directly followed by another
}

TEST(ConfigurationParseTest, ScriptNames) {
    // "::::x" loses both pairs in one pass. In "::  spaced " the marker takes one blank with it
    // and the second one stays.
    const std::pair<std::string, std::string> cases[] = {
        {"::bootstrap", "bootstrap"},
        {":: Boot Strap\tremark", "Boot Strap"},
        {"::  spaced ", " spaced "},  // not trimmed
        {"::::x", "x"},
        {"::", ""},
        {"::name\r", "name\r"},
    };
    for (const auto& [line, name] : cases)
        EXPECT_EQ(ConfigurationController::scriptNameFromLine(line), name) << line;
}

TEST(ConfigurationParseTest, LaterScriptOfTheSameNameWinsButOnlyWithLines) {
    // "A" and "a" share one key, so the second replaces the first. "B" has no lines, so it leaves
    // "b" as it was.
    const auto scripts = ConfigurationController::parseConfigFile(
        "::A\necho\tfirst\n::a\necho\tsecond\n::b\necho\tkept\n::B\n");
    EXPECT_EQ(scripts.at("a"), (Lines{"echo\tsecond"}));
    EXPECT_EQ(scripts.at("b"), (Lines{"echo\tkept"}));
}

TEST(ConfigurationParseTest, CarriageReturnsStayInTheLines) {
    const auto scripts =
        ConfigurationController::parseConfigFile("::bootstrap\r\nsetEnv\tk\tv\r\n\r\n");
    // The line holding just a carriage return is one character long and is skipped like an empty
    // one.
    ASSERT_EQ(scripts.size(), 1u);
    // The header keeps its carriage return, so the script is not found as "bootstrap".
    EXPECT_EQ(scripts.count("bootstrap"), 0u);
    EXPECT_EQ(scripts.at("bootstrap\r"), (Lines{"setEnv\tk\tv\r"}));
}

TEST(ConfigurationParseTest, LineLengthCountsCharactersNotBytes) {
    // One two-byte character is one character and skipped; a character outside the basic
    // plane counts two and is kept.
    const auto scripts =
        ConfigurationController::parseConfigFile("::s\n\xC3\xA9\n\xF0\x9F\x98\x80\nok\n");
    // The lead byte F0 alone counts two units, while C3 counts one and A9, a continuation byte,
    // counts none.
    EXPECT_EQ(scripts.at("s"), (Lines{"\xF0\x9F\x98\x80", "ok"}));
}

TEST(ConfigurationParseTest, ScriptWithNameWithoutText) {
    ConfigurationController controller;
    EXPECT_TRUE(controller.scriptWithName("bootstrap").empty());  // before loadConfiguration
    controller.localConfig = engine::TextAsset("config", kText);
    controller.loadConfiguration();
    EXPECT_EQ(controller.scriptWithName("BOOTSTRAP").size(), 3u);
    EXPECT_TRUE(controller.scriptWithName("nothing").empty());
    controller.localConfig = engine::TextAsset("config", "::other\necho\n");
    // Loading a second text must replace the map rather than add to it, so "bootstrap" is gone
    // afterwards.
    controller.loadConfiguration();
    EXPECT_TRUE(controller.scriptWithName("bootstrap").empty());
}

TEST(ConfigurationParseTest, HackParseCollectsFields) {
    // The first row has an empty second field, so "Ten" is at index 2 only if empty fields count.
    // The third row has two fields and so nothing at index 2.
    const std::string text =
        "::levels\n"
        "levelConfig\t\tTen\t1\n"
        "LEVELCONFIG\tb\tten\t2\n"
        "levelConfig\tc\n"
        "::Other \n"
        "levelConfig\td\tTwenty\t3\n";
    EXPECT_EQ(ConfigurationController::hackParse(text, "levelconfig", 2, false),
              (Lines{"ten", "ten", "twenty"}));
    EXPECT_EQ(ConfigurationController::hackParse(text, "LevelConfig", 2, true),
              (Lines{"ten", "twenty"}));
    // A string literal turns into bool more readily than into a string_view, so it is the const
    // char* overload that makes this call clearly choose the script reader. The blank after
    // "::Other" is trimmed before the names are compared.
    EXPECT_EQ(ConfigurationController::hackParse(text, "levelConfig", true, "other"),
              (Lines{"levelconfig\td\ttwenty\t3"}));
    EXPECT_EQ(ConfigurationController::hackParse(text, "levelConfig", false, "LEVELS"),
              (Lines{"levelConfig\t\tTen\t1", "LEVELCONFIG\tb\tten\t2", "levelConfig\tc"}));
    // A blank script name sets no limit, so the rows of both scripts are returned.
    EXPECT_EQ(ConfigurationController::hackParse(text, "levelConfig", false, " ").size(), 4u);
}

}  // namespace

namespace {

using Lines = std::vector<std::string>;

class ConfigurationSceneTest : public EngineFixture {};

TEST_F(ConfigurationSceneTest, SandblastDeletesSaveFilesAndTheMoreGamesCache) {
    namespace fs = std::filesystem;
    const fs::path data = engine::Application::persistentDataPath();
    fs::create_directories(data / "moregames");
    // "core." is the bare prefix and must go, while "xcore.dmp" contains the prefix further on and
    // must stay.
    for (const char* name :
         {"core.dmp.2.0", "core.dmp.2.1.online", "core.", "preferences.json", "xcore.dmp"}) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the deletion runs.
        std::ofstream(data / name) << "x";
    }
    std::ofstream(data / "moregames" / "icon.png") << "x";
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    ConfigurationController::sandblastCachedConfig();
    EXPECT_FALSE(fs::exists(data / "core.dmp.2.0"));
    EXPECT_FALSE(fs::exists(data / "core.dmp.2.1.online"));
    EXPECT_FALSE(fs::exists(data / "core."));
    EXPECT_TRUE(fs::exists(data / "preferences.json"));
    EXPECT_TRUE(fs::exists(data / "xcore.dmp"));
    // The cache folder is emptied but not removed; is_empty would fail on a missing folder.
    EXPECT_TRUE(fs::is_empty(data / "moregames"));
    EXPECT_TRUE(capture.contains("Directory: " + data.string()));
    // The question is logged for a file that is then kept, so it does not by itself mean a
    // deletion.
    EXPECT_TRUE(capture.contains("<color=#46eb5d>Should I delete?: preferences.json</color>"));
    EXPECT_TRUE(capture.contains("Yes, deleting: " + (data / "core.dmp.2.0").string()));
    EXPECT_FALSE(capture.contains("Yes, deleting: " + (data / "xcore.dmp").string()));
    EXPECT_TRUE(capture.contains("Clearing More Games cache..."));
    // The expected path starts from the persistent folder, so this holds because both data paths
    // are the same folder under the fixture.
    EXPECT_EQ(ConfigurationController::textAssetsDirectory(),
              (data / "Project" / "TextAssets").string());
}

TEST_F(ConfigurationSceneTest, ToolReadersDefaultToTheScenesText) {
    auto* controller = createObject("configuration")->addComponent<ConfigurationController>();
    controller->localConfig = engine::TextAsset("config", "::a\nsound\tJump\n::b\nsound\tLand\n");
    // Nothing has been loaded yet: the readers take the controller's raw text, not its script map.
    EXPECT_EQ(ConfigurationController::hackParse(std::nullopt, "sound", 1, false),
              (Lines{"jump", "land"}));
    EXPECT_EQ(ConfigurationController::hackParse(std::nullopt, "sound", false, "b"),
              (Lines{"sound\tLand"}));
    // This call fills the map, with one script for "a" and one for "b".
    controller->bootstrap();
    EXPECT_EQ(controller->configurationScripts().size(), 2u);
}

}  // namespace
