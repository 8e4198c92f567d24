/*
 * Runs the state controller through boot, autosave, explicit saves and its typed accessors, and
 * judges it by the files in the data folder, the stored texts and the console. runFrames() moves
 * game time, which the autosave waits on, and the frame counts assume 60 frames to the second.
 * Destroying the controller and booting another one plays the part of a later run of the program.
 * Tests that expect log messages open their capture before the step that logs.
 */
#include "framework/core/state/game_state_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/core/console.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/state/per_game_storage.h"
#include "testing/framework/state_test_support.h"

namespace fs = std::filesystem;
using engine::DateTime;

namespace {

// Matches by prefix only, so the folder that holds damaged files is listed too. The folder has to
// exist, since directory_iterator throws otherwise.
std::vector<std::string> saveFiles(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("core.dmp")) out.push_back(name);
    }
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
}

// The result of fromParts is dereferenced unchecked, so the parts have to form a real date.
DateTime utc(int y, int mo, int d, int h, int mi, int s) {
    return *DateTime::fromParts(y, mo, d, h, mi, s, engine::DateTimeKind::Utc);
}

}  // namespace

TEST_F(GameStateTest, FirstRunClearsPreferencesMakesAnIdentifierAndSavesHalfASecondLater) {
    // Set before the boot, which finds no verified state and therefore has to wipe it.
    engine::Preferences::setInt("QXV_sound_is_on", 0);
    record({"GameStateWillSave", "GameStateDidSave"});
    // Holds the number of save files at the moment of each notice. The values 0 and then 1 prove
    // that the write happens between the two.
    std::vector<std::size_t> filesAtPost;
    auto* owner = createObject("files");
    for (const char* name : {"GameStateWillSave", "GameStateDidSave"})
        NotificationServer::instance().addObserver(
            owner, name, [&] { filesAtPost.push_back(saveFiles(harness().dataFolder()).size()); });

    bootController();
    EXPECT_FALSE(engine::Preferences::hasKey("QXV_sound_is_on"));
    const std::string cgid = GameStateController::playerStringForKey("cgid", "");
    EXPECT_TRUE(std::regex_match(
        cgid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << cgid;
    // Boot itself writes no file; the new identifier is only in memory until the first autosave
    // check.
    EXPECT_TRUE(saveFiles(harness().dataFolder()).empty());

    // The autosave check every 0.5 s of game time finds the new identifier.
    runUntil([&] { return !posted.empty(); }, 120);
    // The tolerance of 1/30 s is two frames.
    EXPECT_NEAR(engine::Time::timeAsDouble(), 0.5, 1.0 / 30);
    EXPECT_EQ(posted, (std::vector<std::string>{"GameStateWillSave", "GameStateDidSave"}));
    EXPECT_EQ(filesAtPost, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(saveFiles(harness().dataFolder()), std::vector<std::string>{"core.dmp.2.1"});

    // No change between checks: nothing is posted and nothing written.
    runFrames(120);
    EXPECT_EQ(posted.size(), 2u);
    GameStateController::setPlayerIntForKey("level", 3);
    // Half a second is 30 frames, so with one more a check falls within this run wherever the last
    // one was.
    runFrames(31);
    EXPECT_EQ(posted.size(), 4u);
    // The second save went into a file of its own and left the first in place.
    EXPECT_EQ(saveFiles(harness().dataFolder()).size(), 2u);
}

TEST_F(GameStateTest, ALaterRunKeepsTheStateTheIdentifierAndThePreferences) {
    auto* first = bootController();
    const std::string cgid = GameStateController::playerStringForKey("cgid", "");
    // The value holds a two-byte UTF-8 character that has to come back byte for byte, and the key
    // is looked up later in other letter case.
    GameStateController::setPlayerStringForKey("Name", "J\xC3\xBCrgen");
    // Saved explicitly, because no frames run before the controller is destroyed and the autosave
    // gets no chance to write.
    first->saveState(true);
    // Set after the first boot, which would have wiped it. The second boot finds a file that
    // verifies and has to leave the preferences alone.
    engine::Preferences::setInt("QXV_sound_is_on", 0);
    engine::destroyImmediate(first->gameObject());

    bootController();
    EXPECT_EQ(GameStateController::playerStringForKey("cgid", ""), cgid);
    EXPECT_EQ(GameStateController::playerStringForKey("NAME", ""), "J\xC3\xBCrgen");
    EXPECT_EQ(engine::Preferences::getInt("QXV_sound_is_on", 1), 0);
}

TEST_F(GameStateTest, StateThatNoLongerVerifiesStartsAgainWithThePreferenceTotals) {
    // The test puts a file in the folder before anything is booted, so it has to make the folder
    // itself.
    fs::create_directories(harness().dataFolder());
    {
        // The inner block closes the stream, so the damaged bytes are on disk before the boot
        // looks for them.
        std::ofstream bad(harness().dataFolder() + "/core.dmp.2.3", std::ios::binary);
        bad << "damaged";
    }
    EnvironmentController::addEnvironmentValueForKey("tst", "gamePrefix");
    engine::Preferences::setInt("tst_CoinCount", 250);
    ZDebug::SetLogLevel(ZDebug::LogLevel::WarningAndAbove);
    // The warning is logged during the load, so the capture has to be open before the boot.
    engine::ConsoleCapture capture;
    bootController();
    auto* storage = createObject("storage")->addComponent<GameSpecificStorage>();
    EXPECT_EQ(storage->CoinCount(), 0);
    EXPECT_FALSE(engine::Preferences::hasKey("tst_CoinCount"));
    // The bad file is kept aside, and one warning says what was reset.
    EXPECT_EQ(saveFiles(harness().dataFolder()), std::vector<std::string>{"core.dmp.damaged"});
    // The expected text stops inside the name of the kept file, so the test does not depend on how
    // that name ends. The next check takes up the message after it.
    EXPECT_TRUE(capture.contains(engine::LogType::Warning,
                                 "[GameStateController] No save file could be read (core.dmp.2.3 "
                                 "(kept as core.dmp.damaged/core.dmp.2.3."));
    EXPECT_TRUE(capture.contains(engine::LogType::Warning,
                                 "): the saved state and the preference store (preferences.json) "
                                 "were reset"));
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}

// The failure flag has to be set by the autosave as well as by an explicit save, and cleared by
// the first write that works. The x inside each blocking folder matters: a folder with content
// cannot be replaced by a rename or removed by a plain delete.
TEST_F(GameStateTest, ASaveThatCannotBeWrittenIsRememberedForTheExitStatus) {
    auto* controller = bootController();
    // Folders in the place of every save file: no save can be written.
    for (int i = 0; i < 5; ++i)
        fs::create_directories(harness().dataFolder() + "/core.dmp.2." + std::to_string(i) + "/x");
    GameStateController::setPlayerIntForKey("coins", 5);
    runFrames(40);  // an autosave check
    EXPECT_TRUE(GameStateController::lastSaveFailed());
    controller->saveState(true);
    EXPECT_TRUE(GameStateController::lastSaveFailed());
    for (int i = 0; i < 5; ++i)
        fs::remove_all(harness().dataFolder() + "/core.dmp.2." + std::to_string(i));
    // An explicit save does not wait for the ten-second retry, so the flag clears as soon as the
    // folders are gone.
    controller->saveState(true);
    EXPECT_FALSE(GameStateController::lastSaveFailed());
}

// A save that keeps failing (as on a full disk) is reported once, tried again every ten
// seconds of game time instead of every half second, and its recovery is reported once.
TEST_F(GameStateTest, ALastingSaveFailureIsReportedOnceAndTriedLessOften) {
    bootController();
    // Only the notice before the write is recorded, so one post stands for one autosave attempt.
    record({"GameStateWillSave"});
    for (int i = 0; i < 5; ++i)
        fs::create_directories(harness().dataFolder() + "/core.dmp.2." + std::to_string(i) + "/x");
    engine::ConsoleCapture capture;
    for (int second = 0; second < 200; ++second) {
        GameStateController::setPlayerIntForKey("coins", second);
        runFrames(60);
    }
    EXPECT_TRUE(GameStateController::lastSaveFailed());
    EXPECT_EQ(capture.count(engine::LogType::Error), 1u);
    EXPECT_TRUE(capture.contains(engine::LogType::Error,
                                 "[SaveLocationPersistentData] The save could not be written ("));
    // The first attempt comes after about half a second and the next ones ten seconds apart: 0.5,
    // 10.5 and so on to 190.5, which makes 20 in 200 seconds. One either way allows for frame
    // rounding; at the usual pace there would be about 400.
    EXPECT_GE(posted.size(), 19u);
    EXPECT_LE(posted.size(), 21u);

    for (int i = 0; i < 5; ++i)
        fs::remove_all(harness().dataFolder() + "/core.dmp.2." + std::to_string(i));
    // Eleven seconds cover the longest possible wait for the next retry, ten, with one to spare.
    runFrames(11 * 60);
    EXPECT_FALSE(GameStateController::lastSaveFailed());
    // The recovery is the only warning since the capture began, and the error count below has not
    // grown.
    EXPECT_EQ(capture.count(engine::LogType::Warning), 1u);
    EXPECT_TRUE(capture.contains(engine::LogType::Warning,
                                 "[SaveLocationPersistentData] Saving works again: "));
    EXPECT_EQ(capture.count(engine::LogType::Error), 1u);
    // Saving at the usual pace again.
    const std::size_t before = posted.size();
    GameStateController::setPlayerIntForKey("coins", 1000);
    // 40 frames are two thirds of a second, enough for a check at the half-second pace but far
    // short of the ten-second one.
    runFrames(40);
    EXPECT_EQ(posted.size(), before + 1);
}

TEST_F(GameStateTest, TypedValuesUseTheirStorageForms) {
    bootController();
    GameStateController::setPlayerBoolForKey("on", true);
    GameStateController::setPlayerBoolForKey("off", false);
    GameStateController::setPlayerIntForKey("int", -42);
    GameStateController::setPlayerFloatForKey("float", 0.5f);
    // A third has no end in decimal and is cut at fifteen digits. The sum on the next line lies
    // slightly above 0.3 as a double, and the same rounding brings it back to 0.3.
    GameStateController::setPlayerDoubleForKey("double", 1.0 / 3.0);
    GameStateController::setPlayerDoubleForKey("sum", 0.1 + 0.2);
    // The parts of one digit show that months, days and times are padded with zeros.
    GameStateController::setPlayerDateTimeForKey("date", utc(2024, 3, 9, 7, 5, 3));
    const std::pair<const char*, const char*> stored[] = {
        {"on", "yes"},
        {"off", "no"},
        {"int", "-42"},
        {"float", "0.5"},
        {"double", "0.333333333333333"},
        {"sum", "0.3"},
        {"date", "03/09/2024 07:05:03"},
    };
    for (auto [key, text] : stored)
        EXPECT_EQ(GameStateController::playerStringForKey(key, "?"), text) << key;

    // The defaults here and on the next line are the opposite of what was stored, so a reader that
    // fell back to them would fail.
    EXPECT_TRUE(GameStateController::playerBoolForKey("on", false));
    EXPECT_FALSE(GameStateController::playerBoolForKey("off", true));
    EXPECT_EQ(GameStateController::playerIntForKey("int", 0), -42);
    EXPECT_FLOAT_EQ(GameStateController::playerFloatForKey("float", 0), 0.5f);
    // What comes back is the fifteen-digit text and not the exact third that was set.
    EXPECT_DOUBLE_EQ(GameStateController::playerDoubleForKey("double", 0), 0.333333333333333);
    EXPECT_EQ(GameStateController::playerDateTimeForKey("date", DateTime()),
              utc(2024, 3, 9, 7, 5, 3));
    EXPECT_EQ(GameStateController::playerDateTimeForKey("date"), utc(2024, 3, 9, 7, 5, 3));
}

TEST_F(GameStateTest, ReadersGiveDefaultsForMissingKeysAndZeroForUnreadableNumbers) {
    bootController();
    const std::pair<const char*, bool> bools[] = {{"1", true},      {"y", true},    {"yes", true},
                                                  {"true", true},   {"True", true}, {"0", false},
                                                  {"false", false}, {"no", false},  {"", false}};
    for (auto [text, value] : bools) {
        GameStateController::setPlayerStringForKey("b", text);
        // The default is the reverse of the expected value, so the answer can only come from the
        // text. An empty text counts as false and not as a missing key.
        EXPECT_EQ(GameStateController::playerBoolForKey("b", !value), value) << text;
    }
    EXPECT_TRUE(GameStateController::playerBoolForKey("missing", true));

    GameStateController::setPlayerStringForKey("word", "abc");
    EXPECT_EQ(GameStateController::playerIntForKey("word", 7), 0);
    EXPECT_EQ(GameStateController::playerFloatForKey("word", 7), 0);
    EXPECT_EQ(GameStateController::playerDoubleForKey("word", 7), 0);
    EXPECT_EQ(GameStateController::playerIntForKey("missing", 7), 7);
    EXPECT_EQ(GameStateController::playerDoubleForKey("missing", 7.5), 7.5);
    EXPECT_EQ(GameStateController::playerStringForKey("missing", "dflt"), "dflt");
    EXPECT_FALSE(GameStateController::playerKeyExists("missing"));
    // The key was stored in lower case; lookup ignores letter case.
    EXPECT_TRUE(GameStateController::playerKeyExists("WORD"));

    // The missing counter starts from 0, so the steps give 0 + 5 = 5 and then 5 - 2 = 3.
    EXPECT_EQ(GameStateController::incrementPlayerIntForKey("counter", 5), 5);
    EXPECT_EQ(GameStateController::incrementPlayerIntForKey("counter", -2), 3);
    EXPECT_EQ(GameStateController::playerIntForKey("counter", 0), 3);
}

TEST_F(GameStateTest, DatesThatDoNotReadFallBackToNowWithWarnings) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    bootController();
    // The readers ask for the time again later, so comparing for equality needs a clock that
    // stands still meanwhile. No frames are run in this test after this point.
    const DateTime now = CloudTime::nowOrDeviceTime();
    const DateTime fallback = utc(2000, 1, 1, 0, 0, 0);
    GameStateController::setPlayerStringForKey("bad", "31.31.2024 noon");
    EXPECT_EQ(GameStateController::playerDateTimeForKey("bad", fallback), now);  // not the default
    EXPECT_TRUE(
        capture.contains(engine::LogType::Warning,
                         "[GameStateController] Could not parse Time format: 31.31.2024 noon"));
    EXPECT_EQ(GameStateController::playerDateTimeForKey("bad"), now);

    EXPECT_EQ(GameStateController::playerDateTimeForKey("none", fallback), fallback);
    EXPECT_TRUE(capture.contains(
        engine::LogType::Warning,
        "[GameStateController] Could not find state for key, return default: 01/01/2000 "
        "00:00:00 none"));
    // Emptied so that the count below covers only the next call.
    capture.clear();
    EXPECT_EQ(GameStateController::playerDateTimeForKey("none"), now);
    // Without a default the reader logs twice, once with the key and once with the time.
    ASSERT_EQ(capture.count(engine::LogType::Warning), 2u);
    // Two spaces stand before the key, because the message ends in one and the code adds another.
    EXPECT_TRUE(capture.contains(
        "[GameStateController] Could not find state for key, return cloudtime:  none"));
    EXPECT_TRUE(capture.contains(
        "[GameStateController] Could not find state for key, return cloudtime: 01/01/1970 "
        "00:00:00"));
}

TEST_F(GameStateTest, NoAutosaveWhileTimeStandsStillButThePauseSaveWrites) {
    auto* controller = bootController();
    // Waits until the new identifier has been saved, so that exactly one file exists and no change
    // is pending when time stops.
    runUntil([&] { return !saveFiles(harness().dataFolder()).empty(); }, 120);
    engine::Time::setTimeScale(0);
    GameStateController::setPlayerIntForKey("score", 10);
    // These frames would be five seconds at normal speed, but game time does not move, so the
    // autosave's wait never ends.
    runFrames(300);
    EXPECT_EQ(saveFiles(harness().dataFolder()).size(), 1u);
    controller->saveState(true);
    EXPECT_EQ(saveFiles(harness().dataFolder()).size(), 2u);
    // The time scale is global and would stay 0 for whatever runs next.
    engine::Time::setTimeScale(1);
}

TEST_F(GameStateTest, RemovalAndDeleteAllAreSavedByTheAutosave) {
    auto* controller = bootController();
    GameStateController::setPlayerIntForKey("gone", 1);
    // Puts the key on disk first, so that the removal has something to undo there.
    controller->saveState();
    GameStateController::removePlayerKey("gone");
    // Long enough for one check. If a removal did not mark the state as changed, nothing would be
    // written and the second boot would load the key again.
    runFrames(40);
    engine::destroyImmediate(controller->gameObject());
    bootController();
    EXPECT_FALSE(GameStateController::playerKeyExists("gone"));
}

TEST_F(GameStateTest, Base64FormAndDumpOfTheSaveText) {
    auto* controller = bootController();
    // Drops the identifier, which is random, so that the texts below can be compared exactly.
    controller->deleteAll();
    EXPECT_TRUE(controller->allStateKeys().empty());
    GameStateController::setPlayerStringForKey("A", "1");
    EXPECT_EQ(controller->base64State(), "MTQ2JSQlYSElIyUhMSUkJQ==");
    // The key was set as A and is listed in lower case.
    EXPECT_EQ(controller->allStateKeys(), std::vector<std::string>{"a"});
    ASSERT_TRUE(controller->dumpState(harness().dataFolder() + "/dump.txt"));
    std::ifstream in(harness().dataFolder() + "/dump.txt");
    // The dump is readable text in which each entry is a key, a tab and its value.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "146\na\t1\n");
}

TEST_F(GameStateTest, LockFlagsAreKeptInTheStateUnderGSUNLK) {
    // With no controller at all the lock queries still have to answer, and they answer false.
    EXPECT_FALSE(GameStateController::unlocksAreAvailable());
    EXPECT_FALSE(GameStateController::itemIsUnlocked(GameStateLocks::freeGifts));
    bootController();
    ASSERT_TRUE(GameStateController::unlocksAreAvailable());
    EXPECT_TRUE(GameStateController::itemIsLocked(GameStateLocks::freeGifts));
    EXPECT_TRUE(GameStateController::itemIsLocked(GameStateLocks::dailyChallenge));
    GameStateController::unlockItem(GameStateLocks::freeGifts);
    GameStateController::unlockItem(GameStateLocks::lifeRefillFirstTime);
    EXPECT_TRUE(GameStateController::itemIsUnlocked(GameStateLocks::freeGifts));
    // The two locks are bits 17 and 0 of one integer, so both open give 131073. Locking the first
    // again leaves 1.
    EXPECT_EQ(GameStateController::playerIntForKey("GSUNLK", -1), (1 << 17) | 1);
    GameStateController::lockItem(GameStateLocks::freeGifts);
    EXPECT_EQ(GameStateController::playerIntForKey("gsunlk", -1), 1);
    GameStateController::lockAll();
    // The key stays with the value 0; had lockAll removed it, the default -1 would come back.
    EXPECT_EQ(GameStateController::playerIntForKey("gsunlk", -1), 0);
    EXPECT_TRUE(GameStateController::itemIsLocked(GameStateLocks::lifeRefillFirstTime));
}

TEST_F(GameStateTest, BeforeBootReadersAnswerDefaultsAndWritesAreRefused) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    // The component is added but never booted, so there is an instance without a store, the other
    // case in which store() gives null.
    createObject("GameState")->addComponent<GameStateController>();
    EXPECT_EQ(GameStateController::playerIntForKey("x", 4), 4);
    // The refused value must not turn up in the next read, and the error is logged only because
    // the setter counts as running in play.
    GameStateController::setPlayerIntForKey("x", 5);
    EXPECT_EQ(GameStateController::playerIntForKey("x", 4), 4);
    EXPECT_TRUE(capture.contains(engine::LogType::Error,
                                 "[GameStateController] The state has not loaded yet"));
    GameStateController::save();  // nothing to save, nothing breaks
}
