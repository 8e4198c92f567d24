/*
 * Round-trips lists through JsonHelper and feeds it texts that must come back as an empty list
 * with one logged error each.
 */
#include "framework/core/util/json_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/console.h"

namespace {

struct Score {
    std::string player;
    int points = 0;
    bool operator==(const Score&) const = default;
};
// Generates the to_json and from_json functions for Score that JsonHelper needs.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Score, player, points)

TEST(JsonHelperTest, ListsRoundTripThroughTheRecordSerializer) {
    // The literal is split after \xB6 because a following b would be read as another hex digit.
    const std::vector<Score> scores = {{"ann", 3},
                                       {"b\xC3\xB6"
                                        "b",
                                        -1}};
    const std::string text = JsonHelper::ListToJson(scores);
    EXPECT_EQ(text,
              "[{\"player\":\"ann\",\"points\":3},{\"player\":\"b\xC3\xB6"
              "b\",\"points\":-1}]");
    EXPECT_EQ(JsonHelper::FromJsonArray<Score>(text), scores);
    EXPECT_EQ(JsonHelper::ListToJson(std::vector<int>{}), "[]");
    EXPECT_EQ(JsonHelper::FromJsonArray<int>("[1, 2, 3]"), (std::vector<int>{1, 2, 3}));
}

TEST(JsonHelperTest, TextThatIsNoListOfTheTypeGivesAnEmptyList) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    EXPECT_TRUE(JsonHelper::FromJsonArray<int>("[1, 2").empty());
    EXPECT_TRUE(JsonHelper::FromJsonArray<int>("[\"x\"]").empty());
    EXPECT_TRUE(JsonHelper::FromJsonArray<Score>("[{\"player\":1}]").empty());
    // Once wrapped, the ] after the 1 has no opening bracket, so the text cannot add a second
    // member and parsing fails.
    EXPECT_TRUE(JsonHelper::FromJsonArray<int>("1], \"other\": [2").empty());
    // Two of the texts fail in parsing and two in the conversion to the item type.
    EXPECT_EQ(capture.count(engine::LogType::Error), 4u);
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}

}  // namespace
