/*
 * Exercises the bag both as a source of random rounds and as a plain list. The draws swap items
 * inside the bag, so list order is checked only on a bag that has not been drawn from. Tests with
 * more than two items to shuffle seed the shared random generator first, which keeps their runs
 * repeatable.
 */
#include "framework/core/util/shuffle_bag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/random.h"

namespace {

TEST(ShuffleBagTest, EveryRoundReturnsEachItemOnce) {
    engine::Random::seed(3);
    ShuffleBag<int> bag;
    bag.AddRange(std::vector<int>{1, 2, 3, 4, 5, 6, 7});
    std::vector<std::vector<int>> rounds;
    for (int round = 0; round < 50; ++round) {
        // Drawing never removes an item, so Count stays 7 and one pass of the inner loop is
        // exactly one round.
        std::vector<int> drawn;
        for (int i = 0; i < bag.Count(); ++i) drawn.push_back(bag.Next());
        // Stored before the sort below, because the drawn order is what the final check compares.
        rounds.push_back(drawn);
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3, 4, 5, 6, 7})) << "round " << round;
    }
    // The rounds come in different orders.
    std::sort(rounds.begin(), rounds.end());
    EXPECT_GT(std::unique(rounds.begin(), rounds.end()) - rounds.begin(), 10);
}

TEST(ShuffleBagTest, TwoItemsAlternateTheirOrder) {
    ShuffleBag<std::string> bag;
    bag.Add("A");
    bag.Add("B");
    std::vector<std::string> drawn;
    for (int i = 0; i < 6; ++i) drawn.push_back(bag.Next());
    // With two items the swap partner can only be index 0, so no seed is needed. The first draw
    // turns A,B into B,A and returns A, the second returns index 0, B. The third swaps back and
    // returns B, the fourth returns A.
    EXPECT_EQ(drawn, (std::vector<std::string>{"A", "B", "B", "A", "A", "B"}));
}

TEST(ShuffleBagTest, SmallAndEmptyBags) {
    ShuffleBag<int> one;
    one.Add(9);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(one.Next(), 9);
    ShuffleBag<int> empty;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(empty.Next(), 0);
    // An emptied bag keeps answering the default, and fills again.
    one.Clear();
    EXPECT_EQ(one.Next(), 0);
    EXPECT_EQ(one.Next(), 0);
    one.Add(4);
    EXPECT_EQ(one.Next(), 4);
}

TEST(ShuffleBagTest, RemovalInTheMiddleOfARoundStaysInsideTheBag) {
    engine::Random::seed(5);
    ShuffleBag<int> bag;
    bag.AddRange(std::vector<int>{1, 2, 3, 4, 5});
    bag.RemoveAt(4);
    bag.RemoveAt(3);
    bag.Remove(1);
    // The cursor still stands at 4 from AddRange while only two items remain, so the first draw
    // has to pull it back to 1.
    for (int i = 0; i < 20; ++i) {
        const int item = bag.Next();
        EXPECT_TRUE(item == 2 || item == 3) << item;
    }
}

TEST(ShuffleBagTest, ListOperationsActInListOrder) {
    ShuffleBag<int> bag;
    bag.AddRange(std::vector<int>{5, 6, 7});
    EXPECT_FALSE(bag.IsReadOnly());
    EXPECT_TRUE(bag.Contains(6));
    EXPECT_EQ(bag.IndexOf(7), 2);
    EXPECT_EQ(bag.IndexOf(8), -1);
    bag.Insert(0, 4);
    bag.Insert(9, 1);  // outside: nothing
    bag[1] = 50;
    EXPECT_EQ(std::vector<int>(bag.begin(), bag.end()), (std::vector<int>{4, 50, 6, 7}));
    EXPECT_FALSE(bag.Remove(5));
    int array[6] = {};
    // Four items from index 2 fill the six slots exactly; from index 3 they would need seven.
    EXPECT_TRUE(bag.CopyTo(array, 2));
    EXPECT_EQ(array[2], 4);
    EXPECT_EQ(array[5], 7);
    EXPECT_FALSE(bag.CopyTo(array, 3));
}

}  // namespace
