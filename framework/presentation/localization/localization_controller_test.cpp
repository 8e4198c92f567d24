/*
 * Drives a LocalizationController with small in-memory language files and checks what a lookup, a
 * language switch, a patch table, the start-language choice and the boot sequence give back. The
 * fixture builds a scene object with the controller on it, fills in the scene data by hand and
 * records the log, since several rules show only as a log line. No language is loaded in the
 * set-up, so a test first calls setLanguage, userRequestLanguageChange or the booter and then
 * reads texts through the static lookups. The unfound keys, notifications, environment values and
 * language override outlive a controller, so the fixture resets them around the tests.
 */
#include "framework/presentation/localization/localization_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/preferences.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/commands/configuration_controller.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/localization/localization_booter.h"
#include "testing/engine_fixture.h"

namespace {

// "Title" and "TITLE" fall together as "title" once lower-cased, and the later member wins, so the
// table holds "Arcade". "shared" stands in this file alone, which lets a test see whether a single
// missing key falls back to English.
constexpr const char* kEnglish =
    R"({"Title": "Old", "TITLE": "Arcade", "two_lines": "one<br>two", "play": "Play",
        "shared": "English only"})";
// "two_lines" holds the four marks that get a space after them in Japanese and no "<br>", so the
// spacing rule is tested by itself.
constexpr const char* kJapanese =
    R"({"title": "アーケード", "two_lines": "一。二！三：四-五", "play": "プレイ"})";
constexpr const char* kArabic = R"({"title": "أركيد", "play": "العب"})";

// Rebuilds the controller and the process-wide localization state for a test, so the tests can run
// in any order.
class LocalizationTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        NotificationServer::instance().clearAllNotifications();
        EnvironmentController::reset();
        // The list of unfound keys is static and a key is logged only at its first miss. Without
        // the reset, a key missed in an earlier test would stay silent here and the log counts
        // would be off.
        LocalizationController::resetClassState();
        // Pins the device language, so the locale of the machine that runs the tests has no say.
        device_language::setSystemLanguageOverride(DeviceLanguage::English);
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        log = std::make_unique<FrameLogRecorder>();
        GameObject* object = createObject("Localization");
        object->addComponent<AnimationHelper>();
        controller = object->addComponent<LocalizationController>();
        controller->englishJSON = engine::TextAsset("english.json", kEnglish);
        // The Japanese entry must stay first: the bad-file test replaces jsonFiles[0].
        controller->jsonFiles = {
            {DeviceLanguage::Japanese, engine::TextAsset("ja.json", kJapanese)},
            {DeviceLanguage::Arabic, engine::TextAsset("ar.json", kArabic)}};
        // Hebrew is supported but has no file, which exercises the fall back to the English file.
        // French and German are left out on purpose, as the unsupported languages of the tests
        // below.
        controller->supportedLanguages = {DeviceLanguage::English, DeviceLanguage::Japanese,
                                          DeviceLanguage::Arabic, DeviceLanguage::Hebrew};
        controller->interfaceFont = "DejaVu Sans";
        controller->fontsForLanguages = {{DeviceLanguage::Japanese, "MTLc3m"}};
    }
    void TearDown() override {
        device_language::setSystemLanguageOverride(std::nullopt);
        NotificationServer::instance().clearAllNotifications();
        EnvironmentController::reset();
        log.reset();
        ZDebug::SetLogLevel(ZDebug::LogLevel::None);
        EngineFixture::TearDown();
    }
    using GameObject = engine::GameObject;

    // Loads a configuration text at once, so its "::languagePatch" table is ready before the test
    // asks for a language. The text overlays nothing by itself; that takes checkForPatch, a user's
    // language change or the booter's completion pass.
    void configure(const std::string& text) {
        auto* configuration =
            createObject("Configuration")->addComponent<ConfigurationController>();
        configuration->localConfig = engine::TextAsset("configuration.txt", text);
        configuration->loadConfiguration();
    }
    // "<null>" keeps a lookup without a result apart from a text that is really empty, as the
    // "empty_cell" row of the patch test is.
    std::string text(const char* key) {
        return LocalizationController::stringForKey(key).value_or("<null>");
    }

    LocalizationController* controller = nullptr;
    std::unique_ptr<FrameLogRecorder> log;
};

// A lookup lower-cases the key and turns "<br>" into a line feed, while stringInLanguage returns
// the file's text as written.
TEST_F(LocalizationTest, LookupsLowerCaseBreakLinesAndRecordMisses) {
    controller->setLanguage(DeviceLanguage::English);
    EXPECT_EQ(text("title"), "Arcade");  // the later of two members that differ in case
    EXPECT_EQ(text("TiTlE"), "Arcade");
    EXPECT_EQ(text("two_lines"), "one\ntwo");
    EXPECT_EQ(text(nullptr), "NULL KEY");
    EXPECT_EQ(controller->stringInLanguage("two_lines", DeviceLanguage::English), "one<br>two");

    // "Foo" and "FOO" are one miss, "foo", so the three lookups log two lines: the list with
    // "foo", then the list with "foo" and "bar". The closing bracket in the first expected text
    // keeps it from matching the second line.
    EXPECT_EQ(text("Foo"), "foo");
    EXPECT_EQ(text("FOO"), "foo");
    EXPECT_EQ(text("bar"), "bar");
    EXPECT_EQ(log->count("Unfound keys in language 'English': [\"foo\"]"), 1);
    EXPECT_EQ(log->count("Unfound keys in language 'English': [\"foo\",\"bar\"]"), 1);
    controller->setLanguage(DeviceLanguage::Japanese);
    text("foo");  // missed before: silent, also after a language change
    EXPECT_EQ(log->count("Unfound keys"), 2);
    controller->unfoundReturnsKey = false;
    EXPECT_EQ(LocalizationController::stringForKey("baz"), std::nullopt);
}

// Follows one controller through four switches: Japanese, Arabic, Hebrew and French. The observer
// reads "title" inside the notification, which proves that the new table is in place before
// observers are called; a label that refreshes there depends on that order.
TEST_F(LocalizationTest, SwitchingLanguageNotifiesOnceAndSetsDirectionAndFont) {
    int updates = 0;
    std::vector<std::string> seen;
    NotificationServer::instance().addObserver(createObject("observer"),
                                               "LanguageDidUpdateNotification", [&] {
                                                   ++updates;
                                                   seen.push_back(text("title"));
                                               });
    std::string analytics;
    NotificationServer::instance().addObserver(
        createObject("analytics"), "AnalyticsLogEventLanguageUpdatedNotification",
        [&](const engine::Value& v) { analytics = v.as<std::string>(); });

    controller->userRequestLanguageChange(DeviceLanguage::Japanese);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(analytics, "Japanese");
    EXPECT_EQ(engine::Preferences::getString("ZANDREL_PLAYER_LANGUAGE"), "Japanese");
    // The Japanese spacing rule applies to lookups, not to texts read in a language.
    EXPECT_EQ(text("two_lines"), "一。 二！ 三： 四- 五");
    EXPECT_EQ(text("shared"), "shared");  // Japanese has no such key
    controller->userRequestLanguageChange(DeviceLanguage::Arabic);
    EXPECT_EQ(LocalizationController::layoutDirection(), LocalizedLanguageDirection::RightToLeft);
    controller->userRequestLanguageChange(DeviceLanguage::Hebrew);  // no file: English texts
    EXPECT_EQ(LocalizationController::layoutDirection(), LocalizedLanguageDirection::LeftToRight);
    EXPECT_EQ(text("title"), "Arcade");
    EXPECT_EQ(log->count("CANNOT FIND A FILE FOR LANGUAGE 'Hebrew', FALLING BACK TO ENGLISH"), 1);
    // An unsupported language still becomes current and is notified; the texts stay.
    controller->setLanguage(DeviceLanguage::French);
    EXPECT_EQ(updates, 4);
    // The third "Arcade" comes from the English file standing in for Hebrew, the fourth from that
    // same table left in place for French.
    EXPECT_EQ(seen, (std::vector<std::string>{"アーケード", "أركيد", "Arcade", "Arcade"}));
    EXPECT_EQ(text("title"), "Arcade");

    // fontsForLanguages has no effect until findSystemLanguage has copied it into the font map; up
    // to then even Japanese answers the interface font.
    EXPECT_EQ(LocalizationController::fontForLanguage(DeviceLanguage::Japanese), "DejaVu Sans");
    controller->findSystemLanguage();  // fills the font map
    EXPECT_EQ(LocalizationController::fontForLanguage(DeviceLanguage::Japanese), "MTLc3m");
    EXPECT_EQ(LocalizationController::fontForLanguage(DeviceLanguage::Arabic), "DejaVu Sans");
    EXPECT_EQ(LocalizationController::currentFont(), "DejaVu Sans");
}

// A file that is not a JSON object leaves the table untouched, and a missing file is replaced by
// the English one, so both ways end in English texts with one error logged.
TEST_F(LocalizationTest, ABadLanguageFileLeavesTheEnglishTexts) {
    struct Case {
        const char* name;
        std::optional<engine::TextAsset> file;
    } cases[] = {
        {"not JSON", engine::TextAsset("ja.json", "this is { not json")},
        {"a list", engine::TextAsset("ja.json", R"(["title"])")},
        {"missing", std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        // English goes in first because a refused file keeps whatever the table held; the expected
        // texts are the ones loaded here.
        controller->setLanguage(DeviceLanguage::English);
        controller->jsonFiles[0].jsonFile = c.file;
        controller->setLanguage(DeviceLanguage::Japanese);
        EXPECT_EQ(text("title"), "Arcade");
        EXPECT_EQ(text("play"), "Play");
        EXPECT_EQ(log->count(engine::LogType::Error), 1);
    }
    // A broken English file keeps what the table held.
    controller->englishJSON = engine::TextAsset("english.json", "{");
    controller->setLanguage(DeviceLanguage::English);
    EXPECT_EQ(text("play"), "Play");
}

// The patch is a tab-separated table whose header names the language of a column, in upper or
// lower case. With Japanese current the column index is 2, so "play" reads cell 2 of its row, and
// "short_row", which ends at cell 1, is skipped.
TEST_F(LocalizationTest, ThePatchTableOverlaysTheCurrentLanguageAndSkipsBadRows) {
    configure(
        "::languagePatch\n"
        "key\tenglish\tJAPANESE\n"
        "play\tPlay now\tいまプレイ\n"
        "new_key\tNew\t新しい\n"
        "short_row\tOnly English\n"
        "empty_cell\t\t空\n");
    controller->setLanguage(DeviceLanguage::Japanese);
    controller->checkForPatch();
    EXPECT_EQ(text("play"), "いまプレイ");
    EXPECT_EQ(text("new_key"), "新しい");
    EXPECT_EQ(text("short_row"), "short_row");  // no Japanese cell: skipped, logged
    EXPECT_EQ(log->count("languagePatch row without column 2 skipped: short_row"), 1);
    // The header row only names columns and must not become a text with the key "key".
    EXPECT_FALSE(LocalizationController::keyExists("key"));
    EXPECT_EQ(controller->allKeys.back(), "empty_cell");

    // No Arabic column: the English one, with an error.
    controller->userRequestLanguageChange(DeviceLanguage::Arabic);
    EXPECT_EQ(log->count("CANNOT FIND LANGUAGE! Arabic"), 1);
    // Without an Arabic column the index falls back to the English one, 1, so "play" gives "Play
    // now". The empty English cell of "empty_cell" is stored as an empty text, not treated as a
    // miss, and "title", absent from the patch, keeps its Arabic text.
    EXPECT_EQ(text("play"), "Play now");
    EXPECT_EQ(text("empty_cell"), "");
    EXPECT_EQ(text("title"), "أركيد");
    EXPECT_EQ(controller->stringInLanguage("play", DeviceLanguage::Japanese), "いまプレイ");
    EXPECT_EQ(text("play"), "Play now");  // the current table is untouched
}

// English is also the column that other languages fall back to, so a header without it leaves no
// column to read and the table stays as loaded.
TEST_F(LocalizationTest, APatchHeaderWithoutEnglishChangesNothing) {
    configure("::languagePatch\nkey\tfrench\nplay\tJouer\n");
    controller->userRequestLanguageChange(DeviceLanguage::English);
    EXPECT_EQ(text("play"), "Play");
    EXPECT_EQ(log->count("The languagePatch header has no column for english"), 1);
}

// The order is: a language named for the run, then the stored preference, then the device. An
// unsupported or unreadable choice gives English and does not fall through to the next source: the
// last two cases have a Japanese device and still expect English.
TEST_F(LocalizationTest, TheStartLanguage) {
    struct Case {
        const char* name;
        const char* stored;
        DeviceLanguage device;
        DeviceLanguage expected;
    } cases[] = {
        {"device language", "", DeviceLanguage::Japanese, DeviceLanguage::Japanese},
        {"unsupported device", "", DeviceLanguage::German, DeviceLanguage::English},
        {"stored wins", "Arabic", DeviceLanguage::Japanese, DeviceLanguage::Arabic},
        {"stored but dropped", "German", DeviceLanguage::Japanese, DeviceLanguage::English},
        {"stored nonsense", "Klingon", DeviceLanguage::Japanese, DeviceLanguage::English},
    };
    // The fixture's override would win over both the preference and the locale, so it is lifted
    // for the cases.
    device_language::setSystemLanguageOverride(std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Preferences::deleteAll();
        if (*c.stored) engine::Preferences::setString("ZANDREL_PLAYER_LANGUAGE", c.stored);
        const std::string locale = c.device == DeviceLanguage::Japanese ? "ja_JP.UTF-8" : "de_DE";
        ::setenv("LC_ALL", locale.c_str(), 1);
        EXPECT_EQ(controller->findSystemLanguage(), c.expected);
    }
    // A language named for the run comes before the stored one.
    device_language::setSystemLanguageOverride(DeviceLanguage::Japanese);
    EXPECT_EQ(controller->findSystemLanguage(), DeviceLanguage::Japanese);
    ::unsetenv("LC_ALL");
}

// The booter works in two passes. bootstrap sets the language one frame later and reports
// completion the frame after that; the patch is held back until bootstrapDidComplete, which
// overlays the table at once but reports completion on the next frame.
TEST_F(LocalizationTest, TheBooterSetsTheLanguageThenPatchesInTheCompletionPass) {
    configure("::languagePatch\nkey\tenglish\nplay\tPlay!\n");
    auto* booter = createObject("Booter")->addComponent<LocalizationBooter>();
    int completions = 0;
    booter->bootstrap([&] { ++completions; });
    EXPECT_FALSE(controller->languageHasBeenSet);
    runFrames(1);
    EXPECT_TRUE(controller->languageHasBeenSet);
    EXPECT_EQ(completions, 0);
    runFrames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(booter->shouldCallBootstrapDidComplete());
    // The patch has been configured since the first line of the test, yet the file's text still
    // shows between the passes.
    EXPECT_EQ(text("play"), "Play");
    booter->bootstrapDidComplete([&] { ++completions; });
    EXPECT_EQ(text("play"), "Play!");
    runFrames(1);
    EXPECT_EQ(completions, 2);
}

// Encoding and modifier, as in ".UTF-8@euro", are ignored. The territory matters for Chinese,
// where "zh_TW" and "zh_CN" differ and a bare "zh" stays plain Chinese. Names that hold no known
// language give Unknown.
TEST(DeviceLanguageTest, LocaleNamesAndCodes) {
    struct Case {
        const char* locale;
        DeviceLanguage language;
    } cases[] = {
        {"ja_JP.UTF-8", DeviceLanguage::Japanese},
        {"ar_EG", DeviceLanguage::Arabic},
        {"en_GB.UTF-8@euro", DeviceLanguage::English},
        {"zh_TW", DeviceLanguage::ChineseTraditional},
        {"zh_CN.GB2312", DeviceLanguage::ChineseSimplified},
        {"zh", DeviceLanguage::Chinese},
        {"nb_NO", DeviceLanguage::Norwegian},
        {"pt_BR", DeviceLanguage::Portuguese},
        {"C", DeviceLanguage::Unknown},
        {"POSIX", DeviceLanguage::Unknown},
        {"", DeviceLanguage::Unknown},
        {"xx_YY", DeviceLanguage::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(device_language::fromLocaleName(c.locale), c.language);
    }
    EXPECT_EQ(LocalizationController::languageCodeForSystemLanguage(DeviceLanguage::Portuguese),
              "PT-BR");
    EXPECT_EQ(LocalizationController::languageCodeForSystemLanguage(DeviceLanguage::Swedish), "SW");
    EXPECT_EQ(
        LocalizationController::languageCodeForSystemLanguage(DeviceLanguage::ChineseSimplified),
        "N");
    EXPECT_EQ(LocalizationController::systemLanguageFromString("ChineseSimplified"),
              DeviceLanguage::ChineseSimplified);
    EXPECT_EQ(LocalizationController::systemLanguageFromString("Elvish"), DeviceLanguage::Unknown);
}

}  // namespace

// A game's own texts lie over the application's; a language the game has no file for takes
// the game's English texts, and an overlay that is not JSON is refused with a line.
TEST_F(LocalizationTest, OverlaysAddTheGamesTextsPerLanguage) {
    LocalizationController::Overlay game;
    game.english = engine::TextAsset("english", R"({"game_title": "Rocks", "play": "Go"})");
    game.others = {
        {DeviceLanguage::Japanese, engine::TextAsset("japanese", R"({"game_title": "岩"})")}};
    // This is valid JSON but a list, so it is refused for not being an object. It comes after the
    // game's overlay to show that a refused overlay leaves the earlier ones in place.
    LocalizationController::Overlay broken;
    broken.english = engine::TextAsset("broken", "[1, 2]");
    controller->overlays = {game, broken};

    controller->setLanguage(DeviceLanguage::English);
    EXPECT_EQ(text("game_title"), "Rocks");
    EXPECT_EQ(text("play"), "Go");
    EXPECT_EQ(text("title"), "Arcade");
    EXPECT_EQ(log->count("'broken' is not a JSON object"), 1);

    controller->setLanguage(DeviceLanguage::Japanese);
    EXPECT_EQ(text("game_title"), "岩");
    EXPECT_EQ(text("play"), "プレイ");  // no Japanese overlay of "play": the language's own
    EXPECT_EQ(text("title"), "アーケード");

    // The game has no Arabic file, so its English one is laid over the Arabic table and
    // "game_title" reads "Rocks" instead of its bare key.
    controller->setLanguage(DeviceLanguage::Arabic);
    EXPECT_EQ(text("game_title"), "Rocks");
}
