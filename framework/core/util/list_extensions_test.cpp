/*
 * Checks the list helpers on small lists: ends and pops, random picks, shuffling, swapping and
 * appending part of another list. The swap and append tests compare the whole list, so an unwanted
 * change shows too. Picks and shuffles are seeded and judged by how often each outcome occurs.
 */
#include "framework/core/util/list_extensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"

namespace {

using Ints = std::vector<int>;

TEST(ListExtensionsTest, EndsAndPopsAnswerTheDefaultWhenEmpty) {
    Ints empty;
    EXPECT_EQ(ListExtensions::First(empty), 0);
    EXPECT_EQ(ListExtensions::Last(empty), 0);
    EXPECT_EQ(ListExtensions::PickRandom(empty), 0);
    EXPECT_EQ(ListExtensions::PopFirst(empty), 0);
    EXPECT_EQ(ListExtensions::PopLast(empty), 0);
    EXPECT_EQ(ListExtensions::PopRandom(empty), 0);
    EXPECT_EQ(ListExtensions::First(std::vector<std::string>{}), "");

    // 0 is not in the list, so a default answer cannot be mistaken for an item. The later pops
    // build on each other: taking index 1 leaves 1, 3, 4, and taking both ends leaves 3.
    Ints list = {1, 2, 3, 4};
    EXPECT_EQ(ListExtensions::First(list), 1);
    EXPECT_EQ(ListExtensions::Last(list), 4);
    EXPECT_EQ(ListExtensions::Pop(list, 4), 0);  // index equal to the count
    EXPECT_EQ(ListExtensions::Pop(list, -1), 0);
    EXPECT_EQ(list, (Ints{1, 2, 3, 4}));
    EXPECT_EQ(ListExtensions::Pop(list, 1), 2);
    EXPECT_EQ(ListExtensions::PopFirst(list), 1);
    EXPECT_EQ(ListExtensions::PopLast(list), 4);
    EXPECT_EQ(list, (Ints{3}));
}

TEST(ListExtensionsTest, RandomPicksAndPopsCoverEveryItem) {
    engine::Random::seed(7);
    const Ints list = {10, 20, 30};
    std::map<int, int> seen;
    for (int i = 0; i < 300; ++i) ++seen[ListExtensions::PickRandom(list)];
    EXPECT_EQ(seen.size(), 3u);
    // 300 picks among three items give about 100 each; the floor of 50 leaves room for chance.
    for (const auto& [item, count] : seen) EXPECT_GT(count, 50) << item;

    Ints bag = {1, 2, 3, 4, 5};
    Ints popped;
    while (!bag.empty()) popped.push_back(ListExtensions::PopRandom(bag));
    // Pops come in random order, so sorting leaves just the check that each item came out once.
    std::sort(popped.begin(), popped.end());
    EXPECT_EQ(popped, (Ints{1, 2, 3, 4, 5}));
}

// Shuffle picks one of 3 places and then one of 2, an item's own place included: 3 * 2 = 6 paths,
// one for each order.
TEST(ListExtensionsTest, ShuffleReachesEveryOrderEvenly) {
    engine::Random::seed(11);
    std::map<Ints, int> orders;
    for (int i = 0; i < 6000; ++i) {
        Ints list = {1, 2, 3};
        ListExtensions::Shuffle(list);
        ++orders[list];
    }
    // All six orders, the unchanged one included, each about a sixth of the time.
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, count] : orders) EXPECT_NEAR(count, 1000, 150);
    Ints one = {5};
    ListExtensions::Shuffle(one);
    EXPECT_EQ(one, (Ints{5}));
}

// Index 3 equals the count and so lies outside the list.
TEST(ListExtensionsTest, SwitchPlacesOnlyForTwoDifferentIndexesInside) {
    const struct {
        int one, two;
        Ints expected;
    } cases[] = {
        {0, 2, {3, 2, 1}}, {2, 0, {3, 2, 1}},  {1, 1, {1, 2, 3}},
        {0, 3, {1, 2, 3}}, {-1, 0, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        Ints list = {1, 2, 3};
        ListExtensions::SwitchPlaces(list, c.one, c.two);
        EXPECT_EQ(list, c.expected) << c.one << "," << c.two;
    }
}

// From start 8 only two items remain, so a length of 5 still appends just 8 and 9.
TEST(ListExtensionsTest, AddSubRangeAppendsAtMostLengthItems) {
    const Ints ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const struct {
        int start, length;
        Ints expected;
    } cases[] = {
        {2, 3, {100, 2, 3, 4}}, {8, -1, {100, 8, 9}}, {8, 5, {100, 8, 9}},
        {0, 0, {100}},          {10, 2, {100}},       {12, -1, {100}},
    };
    for (const auto& c : cases) {
        Ints source = {100};
        ListExtensions::AddSubRange(source, ten, c.start, c.length);
        EXPECT_EQ(source, c.expected) << c.start << "," << c.length;
    }
    Ints source = {100};
    ListExtensions::AddSubRange(source, ten, 7);
    EXPECT_EQ(source, (Ints{100, 7, 8, 9}));
    // Appending a list to itself works because the items are copied out first; growing the list
    // could move the storage being read.
    Ints self = {1, 2};
    ListExtensions::AddSubRange(self, self, 0);
    EXPECT_EQ(self, (Ints{1, 2, 1, 2}));
    const Ints clone = ListExtensions::Clone(ten);
    EXPECT_EQ(clone, ten);
}

}  // namespace
