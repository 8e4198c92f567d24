/*
 * Tests the text table, the named controller with its commands, and the generic table. Random
 * behaviour is checked by counting thousands of draws within wide tolerances, or by tables with
 * one entry, where the result is certain. Controller tests work on the process-wide instance,
 * which the fixture empties before each test, and compare captured console output with the
 * expected messages.
 */
#include "framework/core/loot/loot_drop_table.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/loot/generic_loot_drop_table.h"
#include "framework/core/loot/loot_drop_table_controller.h"
#include "testing/framework/framework_fixture.h"

namespace {

class LootTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // The controller outlives each test, so this both registers the commands and drops tables
        // left by the test before.
        LootDropTableController::registerConfigsMethods();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    }
    LootDropTableController& loot() { return LootDropTableController::instance(); }
};

// Tallies n independent draws by key. A key that was never drawn is absent, so a caller's at()
// throws instead of reading 0.
std::map<std::string, int> countDraws(LootDropTable& table, int n, bool repick) {
    std::map<std::string, int> counts;
    for (int i = 0; i < n; ++i) ++counts[table.dropLoot(repick)];
    return counts;
}

TEST_F(LootTest, IndependentDrawsFollowTheWeights) {
    LootDropTable table;
    table.addEntry("a", 1);
    table.addEntry("b", 3);
    EXPECT_FLOAT_EQ(table.entries()[0].chance, 0.25f);
    EXPECT_FLOAT_EQ(table.entries()[1].chance, 0.75f);
    const auto counts = countDraws(table, 4000, false);
    // The standard deviation is sqrt(4000 * 0.25 * 0.75), about 27, so a margin of 150 is more
    // than five deviations.
    EXPECT_NEAR(counts.at("a"), 1000, 150);
    EXPECT_NEAR(counts.at("b"), 3000, 150);
}

TEST_F(LootTest, RepeatCheckDrawsOnceMoreOnARepeat) {
    // Two equal keys: without the check a repeat comes half the time, with it a quarter.
    LootDropTable table;
    table.addEntry("a", 1);
    table.addEntry("b", 1);
    // Counts neighbouring equal results. The first draw only seeds the comparison, leaving 4000
    // compared pairs.
    auto repeats = [&](bool repick) {
        int count = 0;
        std::string last = table.dropLoot(repick);
        for (int i = 0; i < 4000; ++i) {
            std::string next = table.dropLoot(repick);
            count += next == last;
            last = next;
        }
        return count;
    };
    EXPECT_NEAR(repeats(false), 2000, 200);
    EXPECT_NEAR(repeats(true), 1000, 200);

    LootDropTable single;
    single.addEntry("only", 7);
    // The redraw can only give the same key again, and it must still be returned.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(single.dropLoot(true), "only");
}

TEST_F(LootTest, BagHandsOutEveryEntryBeforeRefilling) {
    LootDropTable table;
    table.addEntry("a", 1);
    table.addEntry("b", 3);
    EXPECT_TRUE(table.bagIsEmpty());
    for (int round = 0; round < 50; ++round) {
        // Elements of a braced list are evaluated from left to right, so these are two successive
        // draws. Either key may come first, hence the sort before comparing.
        std::vector<std::string> two = {table.dropLootFromBag(), table.dropLootFromBag()};
        std::sort(two.begin(), two.end());
        EXPECT_EQ(two, (std::vector<std::string>{"a", "b"}));
        EXPECT_TRUE(table.bagIsEmpty());
    }
    // A bag draw overwrote the chances with bag shares; the next independent draw
    // recomputes them from the table's totals.
    table.resetBag();
    // The bag has to be filled before the removal: on an empty one nothing would be removed, and
    // the next draw would bring back both keys.
    table.removeEntriesFromBag({"b"});
    EXPECT_EQ(table.remainingBagEntries(), std::vector<std::string>{"a"});
    // Refilling restores the removed key. The draw that follows then sees two entries and takes
    // the weighted path, the one that marks the table dirty.
    table.resetBag();
    table.dropLootFromBag();
    EXPECT_TRUE(table.tableIsDirty());
    table.dropLoot(false);
    EXPECT_FLOAT_EQ(table.entries()[0].chance, 0.25f);
    EXPECT_FLOAT_EQ(table.entries()[1].chance, 0.75f);
}

TEST_F(LootTest, EmptyTablesAndUpdates) {
    LootDropTable table;
    EXPECT_EQ(table.dropLoot(true), "");
    EXPECT_EQ(table.dropLootFromBag(), "");
    EXPECT_TRUE(table.tableIsEmpty());
    table.addEntry("Gold", 2);
    // Matches despite the different case, so the points change from 2 to 5 and the stored spelling
    // stays. The unmatched silver is added with 5, which makes the total 10.
    table.updateEntry("GOLD", 5);
    table.updateEntry("silver", 5);
    EXPECT_EQ(table.weightForEntry("gold"), 5);
    EXPECT_EQ(table.weightForEntry("copper"), 0);
    EXPECT_EQ(table.totalPoints(), 10);
    EXPECT_EQ(table.allEntries(), (std::vector<std::string>{"Gold", "silver"}));
    EXPECT_FALSE(table.tableIsEmpty());

    LootDropTable zero;  // zero weights from code: no chance, no division by zero
    zero.addEntry("z", 0);
    EXPECT_TRUE(zero.tableIsEmpty());
    // Such a table counts as empty yet still yields a key, because dropLoot only asks whether
    // there are entries.
    EXPECT_EQ(zero.dropLoot(false), "z");
}

TEST_F(LootTest, LootEntryCommandsFillTables) {
    engine::ConsoleCapture capture;
    // Covers accepted entries, then points of 0, below 0 and not numeric, and finally a line with
    // too few arguments. The non-numeric one is read as 0 and so ends up in the same low-entry
    // message.
    CommandDispatch::execute(std::vector<std::string>{
        "lootEntry\tPrizes\tCoin\t2", "lootEntry\tprizes\tcoin\t2", "lootEntry\tprizes\tgem\t4",
        "lootEntry\tprizes\tzero\t0", "lootEntry\tprizes\tneg\t-3", "lootEntry\tprizes\tbad\tx",
        "lootEntry\tprizes\tshort"});
    LootDropTable* table = loot().table("PRIZES");
    ASSERT_NE(table, nullptr);
    // The line is lower-cased; the same key twice counts twice.
    EXPECT_EQ(table->allEntries(), (std::vector<std::string>{"coin", "coin", "gem"}));
    // 2 + 2 + 4 = 8: the rejected lines add nothing to the total.
    EXPECT_EQ(table->totalPoints(), 8);
    EXPECT_TRUE(capture.contains("Low Loot Entry: prizes : zero : 0"));
    EXPECT_TRUE(capture.contains("Low Loot Entry: prizes : neg : -3"));
    EXPECT_TRUE(capture.contains("Low Loot Entry: prizes : bad : 0"));
    EXPECT_TRUE(capture.contains(engine::LogType::Warning,
                                 "syntax error. lootEntry <tableName> <lootKey> <chancePoints>"));

    // registerConfigsMethods empties the tables for the next boot's scripts.
    LootDropTableController::registerConfigsMethods();
    EXPECT_EQ(loot().table("prizes"), nullptr);
}

TEST_F(LootTest, ChunkedTablesChooseByThreshold) {
    engine::ConsoleCapture capture;
    // The higher threshold comes first, so the lookups succeed only if the thresholds are sorted.
    // The third line lacks its key and points and triggers the syntax message.
    CommandDispatch::execute(std::vector<std::string>{"chunkedLootEntry\tLevels\t20\ttwenty\t1",
                                                      "chunkedLootEntry\tlevels\t10\tten\t1",
                                                      "chunkedLootEntry\tlevels\t10"});
    // Values below, on, between and above the thresholds 10 and 20.
    const std::pair<int, const char*> cases[] = {{-4, "ten"},    {5, "ten"},     {10, "ten"},
                                                 {11, "twenty"}, {20, "twenty"}, {25, "twenty"}};
    for (const auto& [value, key] : cases) {
        EXPECT_EQ(loot().dropChunkedLoot("levels", value), key) << value;
        // Each threshold has a single entry, so every bag draw empties the bag and the next one
        // refills it. The upper-case name checks that lookup ignores case.
        EXPECT_EQ(loot().dropChunkedLootFromBag("LEVELS", value), key) << value;
        EXPECT_EQ(loot().allLootInChunkedTable("levels", value), std::vector<std::string>{key});
    }
    EXPECT_EQ(loot().dropChunkedLoot("nothing", 3), "none");
    EXPECT_TRUE(capture.contains("syntax error. no table entries for chunked table: nothing"));
    EXPECT_TRUE(capture.contains("There is no chunked table for nothing"));
    EXPECT_TRUE(capture.contains(
        "syntax error. chunkedLootEntry <tableName> <chunk> <lootKey> <chancePoints>"));
}

TEST_F(LootTest, UnknownTablesAnswerNeutrally) {
    engine::ConsoleCapture capture;
    EXPECT_EQ(loot().dropLoot("ghost"), "none");
    EXPECT_EQ(loot().dropLootFromBag("ghost"), "none");
    EXPECT_TRUE(loot().lootBagIsEmpty("ghost"));
    EXPECT_FALSE(loot().allLootInTable("ghost").has_value());
    EXPECT_FALSE(loot().remainingLootInBag("ghost").has_value());
    loot().resetBag("ghost");
    loot().removeEntriesFromLootBag("ghost", {"x"});
    // The counts follow the word each call passes for the log: dropLoot and the two listings say
    // table; the bag draw, the empty test and the removal say loot bag; resetBag says bag.
    EXPECT_EQ(capture.count("syntax error. no table entries for table: ghost"), 3u);
    EXPECT_EQ(capture.count("syntax error. no table entries for loot bag: ghost"), 3u);
    EXPECT_EQ(capture.count("syntax error. no table entries for bag: ghost"), 1u);

    loot().addLootEntry("", "key", 3);
    loot().addLootEntry("t", "", 3);
    loot().addLootEntry("t", "key", Command::kMissingInt);
    EXPECT_TRUE(capture.contains(engine::LogType::Error, "the tableName is NULL"));
    EXPECT_TRUE(capture.contains(engine::LogType::Error, "the lootKey is NULL"));
    EXPECT_TRUE(capture.contains(engine::LogType::Error, "the points are in error"));
    // None of the three rejected calls may have created the table, not even the one whose name and
    // key were fine.
    EXPECT_EQ(loot().table("t"), nullptr);

    loot().addLootEntry("t", "key", 3);
    loot().clearLootTable("T");
    EXPECT_EQ(loot().dropLoot("t"), "none");
}

// Equality looks at the value alone, so two separate objects can be equal without being the same
// one.
struct Prize {
    int value = 0;
    bool operator==(const Prize& other) const { return value == other.value; }
};

TEST_F(LootTest, GenericTableComparesIdentityForRepeatsAndEqualityForRemoval) {
    GenericLootDropTable<Prize> table;
    EXPECT_EQ(table.dropLoot(true), nullptr);
    auto first = std::make_shared<Prize>(Prize{1});
    auto twin = std::make_shared<Prize>(Prize{1});
    auto other = std::make_shared<Prize>(Prize{2});
    table.addEntry(first, 1);
    table.addEntry(twin, 1);
    table.addEntry(other, 2);
    // 2 of 4 points.
    EXPECT_FLOAT_EQ(table.entries()[2].chance, 0.5f);

    // Equal objects are distinct results: with the repeat check on, a repeat of the very
    // same object is rarer than a result equal in value to the last.
    int sameObject = 0;
    int sameValue = 0;
    auto last = table.dropLoot(true);
    for (int i = 0; i < 4000; ++i) {
        auto next = table.dropLoot(true);
        sameObject += next == last;
        sameValue += next->value == last->value;
        last = next;
    }
    // Moves between first and twin count as equal values but not as the same object. With the
    // repeat check they make up about 17% of the draws, near 680 of 4000, so a gap of 300 leaves
    // ample room.
    EXPECT_LT(sameObject, sameValue - 300);

    table.resetBag();
    // One listed value removes both equal objects, leaving a single entry for the bag draw below.
    table.removeEntriesFromBag({Prize{1}});
    EXPECT_EQ(table.remainingBagEntries(), std::vector<std::shared_ptr<Prize>>{other});
    EXPECT_EQ(table.dropLootFromBag(), other);

    table.clear();
    EXPECT_TRUE(table.tableIsEmpty());
    EXPECT_EQ(table.dropLoot(false), nullptr);
    table.addEntry(other, 5);
    // 5 of 5 points: the total of 4 from before the clear no longer counts.
    EXPECT_FLOAT_EQ(table.entries()[0].chance, 1.0f);
    EXPECT_EQ(table.dropLootFromBag(), other);
}

}  // namespace
