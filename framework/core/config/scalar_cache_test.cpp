/*
 * Exercises the scalar cache through growth, lookup in any letter case, and reuse after clearing.
 */
#include "framework/core/config/scalar_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The table doubles once more than half full, so 1000 keys take it from 16 to 2048 slots and
// entries must survive each move.
TEST(ScalarCacheTest, FindsKeysInAnyLetterCaseAndGrows) {
    ScalarCache<int> cache;
    EXPECT_EQ(cache.find("missing"), nullptr);
    for (int i = 0; i < 1000; ++i) cache.insert("tuning key " + std::to_string(i), i);
    EXPECT_EQ(cache.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        const int* found = cache.find("Tuning KEY " + std::to_string(i));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, i);
    }
    EXPECT_EQ(cache.find("tuning key 1000"), nullptr);
    EXPECT_EQ(cache.find("tuning key"), nullptr);
}

// Later rounds reuse the 64 slots; a stale match would return 7 instead of 107.
TEST(ScalarCacheTest, ClearEmptiesAndTheSlotsAreReused) {
    ScalarCache<double> cache;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) cache.insert("k" + std::to_string(i), round * 100 + i);
        ASSERT_NE(cache.find("K7"), nullptr);
        EXPECT_EQ(*cache.find("K7"), round * 100 + 7);
        cache.clear();
        EXPECT_EQ(cache.size(), 0u);
        EXPECT_EQ(cache.find("k7"), nullptr);
    }
}

}  // namespace
