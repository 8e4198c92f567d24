/*
 * Checks that the list and the key map of MappedList stay in step on Add and Clear, and that they
 * part when an item is written by index.
 */
#include "framework/core/util/mapped_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Both spellings lower to "mainmenu", so the third Add removes "main panel" and appends its item
// at the end. The key keeps its first position, which is why mappedValues and the list give
// different orders.
TEST(MappedListTest, AKeyInAnotherCaseReplacesTheEarlierItem) {
    MappedList<std::string> list;
    list.Add("main panel", "MainMenu");
    list.Add("options panel", "Options");
    list.Add("new main panel", "mainmenu");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], "options panel");
    EXPECT_EQ(list.lastItem(), "new main panel");
    EXPECT_EQ(list.itemWithKey("MAINMENU"), "new main panel");
    EXPECT_EQ(list.itemWithKey("options"), "options panel");
    EXPECT_EQ(list.itemWithKey("missing"), "");
    EXPECT_EQ(list.keys(), (Strings{"mainmenu", "options"}));
    EXPECT_EQ(list.mappedValues(), (Strings{"new main panel", "options panel"}));
    EXPECT_TRUE(list.Contains("options panel"));
    EXPECT_FALSE(list.Contains("main panel"));
}

TEST(MappedListTest, IndexerWritesTheListOnly) {
    MappedList<int> list;
    list.Add(1, "a");
    list.Add(2, "b");
    list[0] = 10;
    EXPECT_EQ(list[0], 10);
    EXPECT_EQ(list.itemWithKey("a"), 1);
    EXPECT_FALSE(list.Contains(1));
    // Re-adding under "a" removes the first listed 1 only; there is none, so 10 stays.
    list.Add(3, "A");
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{10, 2, 3}));
}

// A missing key and an empty list both answer int's default 0, so a stored 0 could not be told
// from nothing.
TEST(MappedListTest, ClearAndEmpty) {
    MappedList<int> list;
    EXPECT_EQ(list.lastItem(), 0);
    list.Add(7, "x");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.itemWithKey("x"), 0);
    EXPECT_TRUE(list.keys().empty());
    EXPECT_TRUE(list.mappedValues().empty());
}

}  // namespace
