/*
 * Checks the flag set, the comma-joined list and the key/value hash that pack several values under
 * one saved key. Each test boots a controller first, because the containers keep their data in its
 * state. A value is usually written through one object and read through a second one made on the
 * same key, so that the saved text is tested and not the first object's memory. Flag sets save as
 * they change, while lists and hashes hold their changes until save().
 */
#include <gtest/gtest.h>

#include "engine/core/console.h"
#include "framework/core/state/game_state_flags.h"
#include "framework/core/state/game_state_hash.h"
#include "framework/core/state/game_state_list.h"
#include "testing/framework/state_test_support.h"

using engine::DateTime;

TEST_F(GameStateTest, FlagSetsKeepBitsInOneSavedInteger) {
    bootController();
    GameStateFlags flags(std::string("segflags"));
    EXPECT_EQ(flags.intValue(), 0);
    flags.setFlag(0, true);
    // Assigning through the index has to reach the saved integer just as setFlag does. Bits 0, 3
    // and 31 together give 0x80000009.
    flags[3] = true;
    flags.setFlag(31, true);
    // Bit 31 is the sign bit of the int, so a set that holds it is negative. The value is a bit
    // pattern and its size means nothing.
    EXPECT_LT(flags.intValue(), 0);
    EXPECT_TRUE(flags[31]);
    EXPECT_TRUE(flags.flagIsSet(3));
    EXPECT_FALSE(flags[2]);
    EXPECT_FALSE(flags[32]);  // outside the set
    const int saved = GameStateController::playerIntForKey("segflags", 0);
    EXPECT_EQ(saved, static_cast<int>(0x80000009u));
    EXPECT_TRUE(GameStateFlags(std::string("segflags"))[31]);
    flags[3] = false;
    EXPECT_EQ(GameStateFlags(std::string("segflags")).intValue(), static_cast<int>(0x80000001u));
    // The argument is the new value of the whole set: 6 is bits 1 and 2, and bits 0 and 31 are
    // gone.
    flags.clear(6);
    EXPECT_EQ(GameStateController::playerIntForKey("segflags", 0), 6);
    flags.removeFromState();
    EXPECT_FALSE(GameStateController::playerKeyExists("segflags"));

    GameStateFlags loose(5);  // not saved anywhere
    loose.setFlag(1, true);
    // 5 is bits 0 and 2, so adding bit 1 gives 7.
    EXPECT_EQ(loose.intValue(), 7);
    EXPECT_EQ(GameStateController::instance()->allStateKeys().size(), 1u);  // only "cgid"
}

TEST_F(GameStateTest, ListsStoreItemsJoinedByCommasAndReadThemInOrder) {
    bootController();
    GameStateList list("ratem");
    list.pushState(3);
    list.pushState("abc");
    list.pushState(7);
    list.save();
    EXPECT_EQ(GameStateController::playerStringForKey("ratem", ""), "3,abc,7");

    GameStateList back("ratem");
    EXPECT_EQ(back.stateCount(), 3);
    EXPECT_EQ(back.nextInt(0), 3);
    EXPECT_EQ(back.nextString(""), "abc");
    EXPECT_EQ(back.nextInt(0), 7);
    EXPECT_EQ(back.nextInt(9), 9);  // past the end: the default, and the cursor moves on
    EXPECT_EQ(back.nextString("d"), "d");

    // Nothing is stored under this key, so the items come from the text given here: five of them,
    // the second one empty.
    GameStateList words("w", "word,,1.5,yes,True");
    EXPECT_EQ(words.nextInt(5), 0);  // not a number: 0, not the default
    EXPECT_EQ(words.nextString("x"), "");
    EXPECT_FLOAT_EQ(words.nextFloat(0), 1.5f);
    EXPECT_TRUE(words.nextBool(false));
    EXPECT_TRUE(words.nextBool(false));
    // This is the sixth read of five items, so it gives the default.
    EXPECT_FALSE(words.nextBool(false));
}

TEST_F(GameStateTest, EmptyListsAndSingleCommas) {
    bootController();
    GameStateList empty("e");
    EXPECT_EQ(empty.stateCount(), 0);
    empty.save();
    EXPECT_TRUE(GameStateController::playerKeyExists("e"));
    EXPECT_EQ(GameStateController::playerStringForKey("e", "?"), "");
    // A lone comma separates two empty items, whereas an empty text holds none.
    EXPECT_EQ(GameStateList("c", ",").stateCount(), 2);
    EXPECT_EQ(GameStateList("c", "").stateCount(), 0);
}

TEST_F(GameStateTest, PushedValuesUseInvariantTextsThatNeverSplit) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    bootController();
    const DateTime when = *DateTime::fromParts(2024, 12, 31, 23, 59, 58, engine::DateTimeKind::Utc);
    GameStateList list("achCon");
    // A flag set goes into a list as its int, here 9 for bits 0 and 3, and is rebuilt from
    // nextInt.
    list.pushState(GameStateFlags(9).intValue());
    list.pushState(0.5f);
    list.pushState(1234567.0);
    // Lists write True where the controller's own accessor writes yes; nextBool reads both.
    list.pushState(true);
    list.pushState(when);
    list.pushState("a, b");  // a comma would shift every later item
    // A null text becomes an empty item and keeps its place, so 42 is still the eighth item.
    list.pushState(nullptr);
    list.pushState(42);
    list.save();
    EXPECT_EQ(GameStateController::playerStringForKey("achCon", ""),
              "9,0.5,1234567,True,12/31/2024 23:59:58,a b,,42");
    EXPECT_TRUE(capture.contains(engine::LogType::Error,
                                 "[GameStateList] achCon: an item cannot hold a comma"));

    GameStateList back("achCon");
    EXPECT_EQ(back.nextInt(0), 9);
    EXPECT_FLOAT_EQ(back.nextFloat(0), 0.5f);
    EXPECT_DOUBLE_EQ(back.nextDouble(0), 1234567.0);
    EXPECT_TRUE(back.nextBool(false));
    EXPECT_EQ(back.nextDate(DateTime()), when);
    EXPECT_EQ(back.nextString(""), "a b");
    EXPECT_EQ(back.nextString("x"), "");
    EXPECT_EQ(back.nextInt(0), 42);

    // A text that is no date gives the caller's fallback, unlike an unreadable number in a list,
    // which gives 0.
    GameStateList dates("d", "not a date");
    const DateTime fallback = *DateTime::fromParts(2001, 2, 3);
    EXPECT_EQ(dates.nextDate(fallback), fallback);
    EXPECT_TRUE(capture.contains(engine::LogType::Warning,
                                 "[GameStateList] Could not parse time format: not a date"));
    EXPECT_EQ(dates.nextDate(fallback), fallback);  // past the end
}

TEST_F(GameStateTest, HashesStoreAlternatingKeysAndValues) {
    bootController();
    // The last key has no value after it and is dropped, which leaves one pair.
    GameStateController::setPlayerStringForKey("h", "a,1,b");
    GameStateHash odd("h");
    EXPECT_EQ(odd.stateCount(), 1);
    EXPECT_EQ(odd.stringForKey("a", ""), "1");

    // Six pairs are written, but the two with the key k fall together, so five remain.
    GameStateController::setPlayerStringForKey("h", "k,1,K,2,k,3,f,0.25,w,word,t,yes");
    GameStateHash hash("h");
    EXPECT_EQ(hash.stateCount(), 5);
    EXPECT_EQ(hash.intForKey("k", 0), 3);  // a later duplicate wins
    EXPECT_EQ(hash.intForKey("K", 0), 2);  // letter case counts
    EXPECT_FLOAT_EQ(hash.floatForKey("f", 0), 0.25f);
    EXPECT_DOUBLE_EQ(hash.doubleForKey("f", 0), 0.25);
    EXPECT_EQ(hash.intForKey("w", 8), 8);  // unreadable: the caller's default here
    EXPECT_TRUE(hash.boolForKey("t", false));
    EXPECT_TRUE(hash.boolForKey("missing", true));
    EXPECT_EQ(hash.stringForKey("missing", "d"), "d");

    hash.reset();
    hash.setValueForKey("level", 4);
    hash.setValueForKey("ratio", 0.5f);
    // A comma inside a value would shift the keys and values after it, so it is taken out and "xy"
    // is stored.
    hash.setValueForKey("name", "x,y");
    EXPECT_EQ(GameStateController::playerStringForKey("h", "").substr(0, 1), "k");  // not saved yet
    hash.save();
    GameStateHash back("h");
    EXPECT_EQ(back.stateCount(), 3);
    EXPECT_EQ(back.intForKey("level", 0), 4);
    EXPECT_EQ(back.stringForKey("name", ""), "xy");
    back.removeKey("level");
    back.save();
    EXPECT_EQ(GameStateHash("h").stateCount(), 2);
    // This deletes the saved key at once, with no save() needed.
    back.removeFromState();
    EXPECT_EQ(GameStateHash("h").stateCount(), 0);
    EXPECT_FALSE(GameStateController::playerKeyExists("h"));
}

// Items are found by position alone, so a record can grow only at its end. A reader that expects
// four items then gets defaults for the last two of an older save.
TEST_F(GameStateTest, ARecordSavedWithFewerItemsReadsTheMissingTailAsDefaults) {
    bootController();
    GameStateList old("segc");
    old.pushState(GameStateFlags(1).intValue());
    old.pushState(12);
    old.save();

    GameStateList record("segc");
    GameStateFlags flags(record.nextInt(0));
    EXPECT_TRUE(flags[0]);
    EXPECT_EQ(record.nextInt(0), 12);
    EXPECT_EQ(record.nextInt(-1), -1);
    EXPECT_EQ(record.nextString("none"), "none");
}
