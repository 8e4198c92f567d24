/*
 * Exercises the file-backed game services end to end: each test builds a LocalGameServices on one
 * file in the data folder, signs in, reports, and then checks the callbacks, the file on disk or
 * the on-screen panel. Callback results are read straight after each call, so the tests rely on
 * answers arriving before the call returns. Persistence is checked by building a second service on
 * the same path, damage by planting bad content there first. The text source is static state, so
 * the test that sets it also clears it.
 */
#include "engine/platform/game_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "testing/engine_fixture.h"

namespace {

class LocalGameServicesTest : public EngineFixture {
  protected:
    void TearDown() override {
        // Runs before the base TearDown, while the engine fixture is still up.
        engine::GameServices::install(nullptr);
        EngineFixture::TearDown();
    }

    // Worked out again on each call from the persistent data path, so it is used only once the
    // fixture is set up.
    std::filesystem::path file() const {
        return std::filesystem::path(engine::Application::persistentDataPath()) /
               engine::LocalGameServices::kFileName;
    }
    // A file that cannot be opened reads as an empty string, so comparing with expected content
    // also catches a missing file.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // An ofstream does not create folders, so the parent is made first. The temporary stream
    // closes at the end of its statement, which puts the text on disk before a service looks at
    // it.
    void writeFile(const std::string& text) const {
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(file()) << text;
    }
};

TEST_F(LocalGameServicesTest, ReportsNeedASignInAndAreKeptInTheDataFolderAcrossARestart) {
    auto services = std::make_shared<engine::LocalGameServices>(file());
    std::vector<bool> answers;
    auto record = [&](bool ok) { answers.push_back(ok); };
    services->reportScore(50, "board", record);
    services->reportAchievementProgress("first", 25.0, record);
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    // Refused reports must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(file()));

    services->signIn(record);
    EXPECT_TRUE(services->isSignedIn());
    services->reportScore(50, "board", record);
    services->reportScore(30, "board", record);  // lower: the best stays
    services->reportAchievementProgress("first", 25.0, record);
    services->reportAchievementProgress("first", 140.0, record);  // clamped to 100
    // Two refusals, one sign-in and four accepted reports. The lower score of 30 is answered with
    // true as well, although it changes nothing.
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true, true, true, true, true}));
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".tmp"));

    // A new process: the same file.
    auto again = std::make_shared<engine::LocalGameServices>(file());
    // Being signed in is not assumed to carry over from the first service, so the second one signs
    // in itself. A null callback is accepted.
    again->signIn(nullptr);
    std::vector<engine::GameServicesScore> scores;
    again->loadScores("board", [&](bool ok, std::vector<engine::GameServicesScore> loaded) {
        EXPECT_TRUE(ok);
        scores = std::move(loaded);
    });
    // Reports of 50 and 30 on one board leave a single entry. The ASSERT stops the test before
    // scores[0] could index an empty vector.
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].value, 50);
    // Starts without a value, so has_value() below proves that the callback ran.
    std::optional<std::vector<engine::GameServicesAchievement>> achievements;
    again->loadAchievementDescriptions([&](auto loaded) { achievements = std::move(loaded); });
    ASSERT_TRUE(achievements.has_value());
    ASSERT_EQ(achievements->size(), 1u);
    EXPECT_EQ((*achievements)[0].id, "first");
    EXPECT_DOUBLE_EQ((*achievements)[0].percentComplete, 100.0);
}

TEST_F(LocalGameServicesTest, RefusingSignsOutAndFailsTheSignIn) {
    engine::LocalGameServices services(file());
    services.signIn(nullptr);
    ASSERT_TRUE(services.isSignedIn());
    services.setRefuseSignIn(true);
    // Starts as the opposite of the expected answer, so a callback that never runs fails the test
    // too.
    bool answer = true;
    services.signIn([&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer);
    EXPECT_FALSE(services.isSignedIn());
    bool loaded = true;
    services.loadScores("board", [&](bool ok, auto) { loaded = ok; });
    EXPECT_FALSE(loaded);
}

TEST_F(LocalGameServicesTest, ADamagedFileReadsAsEmptyAndIsKeptAsideByTheNextWrite) {
    // Four kinds of damage: text that does not parse, valid JSON that is not an object, a board
    // holding a text, and an achievement holding a text. The last two show that the value types
    // inside are checked as well.
    for (const std::string& damaged :
         {std::string("{not json"), std::string("[1, 2]"), std::string(R"({"boards": {"b": "x"}})"),
          std::string(R"({"achievements": {"a": "half"}})")}) {
        SCOPED_TRACE(damaged);
        // Each round must find its own copy set aside, not the one left by the round before.
        std::filesystem::remove(file().string() + ".damaged");
        writeFile(damaged);
        engine::LocalGameServices services(file());
        services.signIn(nullptr);
        EXPECT_EQ(services.leaderboardLines(), std::vector<std::string>{"No scores yet"});
        EXPECT_EQ(read(file()), damaged);  // untouched until something is written
        bool ok = false;
        services.reportScore(7, "board", [&](bool answer) { ok = answer; });
        EXPECT_TRUE(ok);
        // The copy holds the damaged bytes unchanged, while the file itself starts afresh with the
        // new score.
        EXPECT_EQ(read(file().string() + ".damaged"), damaged);
        const nlohmann::json written = nlohmann::json::parse(read(file()));
        EXPECT_EQ(written["boards"]["board"][0], 7);
    }
}

// A pipe or a folder in the file's place is not waited on: it reads as a damaged file,
// with one line, and the next write keeps it aside.
TEST_F(LocalGameServicesTest, APipeOrAFolderInTheFilesPlaceReadsAsDamagedWithoutBlocking) {
    // Opening a pipe for reading normally waits for a writer, and here there is none, so a service
    // that simply opened the path would hang this test.
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        std::filesystem::remove_all(file().string() + ".damaged");
        // The whole tree is removed because plain remove() refuses a folder that has something in
        // it. In the second round this clears the regular file written by the first.
        std::filesystem::remove_all(file());
        std::filesystem::create_directories(file().parent_path());
        if (pipe)
            ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
        else
            std::filesystem::create_directories(file() / "x");
        // Starts before the service is built, so a warning is caught whether it comes from the
        // constructor or from a later read.
        engine::ConsoleCapture capture;
        engine::LocalGameServices services(file());
        services.signIn(nullptr);
        EXPECT_EQ(services.leaderboardLines(), std::vector<std::string>{"No scores yet"});
        EXPECT_TRUE(capture.contains(engine::LogType::Warning, "it is not a regular file"));
        bool ok = false;
        services.reportScore(7, "board", [&](bool answer) { ok = answer; });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(std::filesystem::exists(file().string() + ".damaged"));
        EXPECT_TRUE(std::filesystem::is_regular_file(file()));
    }
}

TEST_F(LocalGameServicesTest, TheScreenIsAPanelInTheActiveSceneThatATapCloses) {
    engine::LocalGameServices services(file());
    services.signIn(nullptr);
    services.reportScore(1200, "board", nullptr);
    services.showLeaderboardScreen();
    auto* canvas = engine::findObjectOfType<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->gameObject()->name(), "GameServicesLeaderboardScreen");
    auto* button = engine::findObjectOfType<engine::Button>();
    ASSERT_NE(button, nullptr);
    // Invoking the click event stands in for a tap, with no input or layout needed.
    button->onClick().invoke();
    // A frame runs before the canvas is looked for again, which leaves room for destruction that
    // waits for the frame's end.
    runFrames(1);
    EXPECT_EQ(engine::findObjectOfType<engine::Canvas>(), nullptr);
    EXPECT_EQ(services.leaderboardLines(), std::vector<std::string>{"board: local player 1200"});
}

// The screen's own words come from the text source, in its font; the score lines are data
// in the default font. Without a source the words are English.
TEST_F(LocalGameServicesTest, TheScreensWordsComeFromTheTextSourceInItsFont) {
    // Finds a text by its object's name, or gives null. It searches the whole scene, so only one
    // screen may be open at a time for the answer to be clear.
    auto textOf = [](std::string_view name) -> const engine::Text* {
        for (engine::Text* text : engine::findObjectsOfType<engine::Text>())
            if (text->gameObject()->name() == name) return text;
        return nullptr;
    };
    engine::LocalGameServices services(file());
    services.signIn(nullptr);
    services.showAchievementScreen();
    ASSERT_NE(textOf("Title"), nullptr);
    EXPECT_EQ(textOf("Title")->text(), "Achievements (local)");
    EXPECT_EQ(textOf("Lines")->text(), "No achievements yet");
    EXPECT_EQ(textOf("Hint")->text(), "Tap to close");
    EXPECT_EQ(textOf("Hint")->font(), engine::Font::interfaceFont());
    // Destroyed at once, since no frame runs in this test and the next lookup would otherwise
    // still find this screen's texts.
    engine::destroyImmediate(engine::findObjectOfType<engine::Canvas>()->gameObject());

    // A font of its own, so that the test tells the two apart.
    ASSERT_NE(engine::Font::get(engine::Font::kArabic), engine::Font::interfaceFont());
    // The source echoes the key in angle brackets, so the checks below show which key each text
    // asked for as well as that the source was used.
    engine::LocalGameServices::setTextSource([](std::string_view key, std::string_view) {
        return engine::LocalGameServices::ScreenText{"<" + std::string(key) + ">",
                                                     std::string(engine::Font::kArabic)};
    });
    services.showLeaderboardScreen();
    EXPECT_EQ(textOf("Title")->text(), "<game_services_leaderboard_title>");
    EXPECT_EQ(textOf("Lines")->text(), "<game_services_no_scores>");
    EXPECT_EQ(textOf("Hint")->text(), "<game_services_tap_to_close>");
    for (const char* name : {"Title", "Lines", "Hint"})
        EXPECT_EQ(textOf(name)->font(), engine::Font::get(engine::Font::kArabic)) << name;
    engine::destroyImmediate(engine::findObjectOfType<engine::Canvas>()->gameObject());

    // With a score on the board, Lines switches from a worded message to data: its font goes back
    // to the interface font while Title keeps the source's font.
    services.reportScore(1200, "board", nullptr);
    services.showLeaderboardScreen();
    EXPECT_EQ(textOf("Lines")->text(), "board: local player 1200\n");
    EXPECT_EQ(textOf("Lines")->font(), engine::Font::interfaceFont());
    EXPECT_EQ(textOf("Title")->font(), engine::Font::get(engine::Font::kArabic));
    // The source belongs to the class, not to this service, and would carry over into later tests.
    // Once it is emptied, screenText gives back the fallback words passed to it.
    engine::LocalGameServices::setTextSource({});
    EXPECT_EQ(
        engine::LocalGameServices::screenText("game_services_no_scores", "No scores yet").text,
        "No scores yet");
}

}  // namespace
