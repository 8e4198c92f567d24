/*
 * Checks the configuration store through its static functions: text lookup, typed readers, lists,
 * layers, colours, curves and values derived from other keys. All calls act on one shared store,
 * so a test writes its keys first and then reads them back. The order of writes and reads matters,
 * because a scalar stays cached until the next write, while lists and curves keep their first
 * parsed result. Table-driven tests attach the input text to their expectations, so that a failure
 * names its row.
 */
#include "framework/core/config/environment_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/console.h"
#include "engine/platform/remote_settings.h"
#include "framework/core/log/zdebug.h"
#include "testing/framework/framework_fixture.h"

namespace {

using EC = EnvironmentController;

class EnvironmentTest : public FrameworkFixture {};

// The tolerance covers the rounding of colour texts to seven significant digits: 128/255 is
// written as 0.5019608, about 2e-8 away from the exact value.
void expectColor(const engine::Color& actual, float r, float g, float b, float a,
                 const std::string& what) {
    EXPECT_NEAR(actual.r, r, 1e-6f) << what;
    EXPECT_NEAR(actual.g, g, 1e-6f) << what;
    EXPECT_NEAR(actual.b, b, 1e-6f) << what;
    EXPECT_NEAR(actual.a, a, 1e-6f) << what;
}

TEST_F(EnvironmentTest, KeysAreCaseInsensitiveAndMayHoldSpaces) {
    EC::addEnvironmentValueForKey("Five", "Video Ad Minutes Interval");
    EXPECT_EQ(EC::stringForKey("video ad minutes interval"), "Five");
    EXPECT_EQ(EC::stringForKey("VIDEO AD MINUTES INTERVAL"), "Five");
    EXPECT_EQ(EC::objectForLowercaseKey("video ad minutes interval"), "Five");
    // Keys are stored in lower case, so a lookup that keeps the capitals misses the entry just
    // written.
    EXPECT_FALSE(EC::objectForUnchangedCaseKey("Video Ad Minutes Interval").has_value());
    EXPECT_FALSE(EC::stringForKey("missing").has_value());
}

TEST_F(EnvironmentTest, TypedReadersParseLeniently) {
    struct Case {
        std::string value;
        bool b;
        int i;
        float f;
        double d;
    };
    // Each reader has its own leniency. The comma in "1,5" is dropped, giving 15 rather than 1.5;
    // " 7 " is a number but not true; "-3.5" keeps its sign as float and double but gives 0 as
    // int; NaN survives only as double.
    const Case cases[] = {
        {"12.0", true, 12, 12.0f, 12.0},
        {"1,5", true, 15, 15.0f, 15.0},
        {" 7 ", false, 7, 7.0f, 7.0},
        {"yes", true, 0, 0.0f, 0.0},
        {"true", true, 0, 0.0f, 0.0},
        {"no", false, 0, 0.0f, 0.0},
        {"-3.5", false, 0, -3.5f, -3.5},
        {"NaN", false, 0, 0.0f, std::numeric_limits<double>::quiet_NaN()},
        {"", false, 0, 0.0f, 0.0},
    };
    for (const Case& c : cases) {
        // Reusing one key also relies on the write clearing the scalar caches; otherwise each row
        // would read the first row's results.
        EC::addEnvironmentValueForKey(c.value, "k");
        EXPECT_EQ(EC::boolForKey("k"), c.b) << c.value;
        EXPECT_EQ(EC::intForKey("k"), c.i) << c.value;
        EXPECT_EQ(EC::floatForKey("k"), c.f) << c.value;
        // NaN is unequal to itself, so an equality check could not pass for that row.
        if (std::isnan(c.d)) {
            EXPECT_TRUE(std::isnan(EC::doubleForKey("k"))) << c.value;
        } else {
            EXPECT_EQ(EC::doubleForKey("k"), c.d) << c.value;
        }
    }
    EXPECT_FALSE(EC::boolForKey("missing"));
    EXPECT_EQ(EC::intForKey("missing"), 0);
    EXPECT_EQ(EC::floatForKey("missing"), 0.0f);
    EXPECT_EQ(EC::doubleForKey("missing"), 0.0);
}

TEST_F(EnvironmentTest, ScalarCachesClearOnEveryWriteListsStayForGood) {
    EC::addEnvironmentValueForKey("3", "n");
    EXPECT_EQ(EC::intForKey("N"), 3);
    EC::addEnvironmentValueForKey("4", "n");
    // This read caches 4, so without the unrelated write that follows, the direct layer edit would
    // go unnoticed and 4 would be served again.
    EXPECT_EQ(EC::intForKey("n"), 4);
    EC::addEnvironmentValueForKey("9", "other");  // any write clears every scalar cache
    EC::globalEnvironment()["n"] = "5";           // a direct layer edit bypasses the caches
    EXPECT_EQ(EC::intForKey("n"), 5);

    EC::addEnvironmentValueForKey("1|2", "list");
    EXPECT_EQ(EC::intListForKey("list"), (std::vector<int>{1, 2}));
    // The new text reaches the store, but the integer list was already parsed and keeps 1 and 2.
    EC::addEnvironmentValueForKey("7|8|9", "list");
    EXPECT_EQ(EC::intListForKey("LIST"), (std::vector<int>{1, 2}));
    // The same shared list is handed to every caller.
    EXPECT_EQ(&EC::intListForKey("list"), &EC::intListForKey("list"));
    // Each element type has its own list cache. This is the first read as text, so it sees the
    // newer value while the integer list is still the old one.
    EXPECT_EQ(EC::stringListForKey("list"), (std::vector<std::string>{"7", "8", "9"}));
}

TEST_F(EnvironmentTest, ListReadersTrimAndReadBadPartsAsZero) {
    // A bad part keeps its position as 0 instead of being dropped, so later indexes do not shift.
    EC::addEnvironmentValueForKey("1 | x | 3", "numbers");
    EXPECT_EQ(EC::intListForKey("numbers"), (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(EC::floatListForKey("numbers"), (std::vector<float>{1.0f, 0.0f, 3.0f}));
    EXPECT_EQ(EC::doubleListForKey("numbers"), (std::vector<double>{1.0, 0.0, 3.0}));
    EXPECT_EQ(EC::stringListForKey("numbers"), (std::vector<std::string>{"1", "x", "3"}));
    // A missing key gives an empty list and is not cached: a later value is seen.
    EXPECT_TRUE(EC::stringListForKey("later").empty());
    EC::addEnvironmentValueForKey("a|b", "later");
    EXPECT_EQ(EC::stringListForKey("later"), (std::vector<std::string>{"a", "b"}));
}

TEST_F(EnvironmentTest, LayersSearchInnermostFirstAndValuelessKeysHide) {
    EC::addEnvironmentValueForKey("global", "k");
    EC::push();
    EXPECT_EQ(EC::stringForKey("k"), "global");
    EC::addEnvironmentValueForKey("inner", "k", false);
    EXPECT_EQ(EC::stringForKey("k"), "inner");
    // A key without a value is not the same as an absent key: it ends the search in the inner
    // layer, so the global text no longer shows through.
    EC::addEnvironmentValueForKey(std::nullopt, "k", false);
    EXPECT_FALSE(EC::stringForKey("k").has_value());
    EXPECT_EQ(EC::intForKey("k"), 0);
    EC::addEnvironmentValueForKey("2", "k");  // the global layer, still hidden
    EXPECT_FALSE(EC::stringForKey("k").has_value());
    EC::pop();
    // The write made while the key was hidden did reach the global layer, and removing the inner
    // layer uncovers it.
    EXPECT_EQ(EC::stringForKey("k"), "2");
    EXPECT_EQ(EC::intForKey("k"), 2);
    EC::pop();  // the last layer stays
    EC::pop();
    EXPECT_EQ(EC::stringForKey("k"), "2");
    // With a single layer left, the innermost and the global layer are the same object.
    EXPECT_EQ(&EC::environment(), &EC::globalEnvironment());

    EC::addEnvironmentVariables({{"A", "1"}, {"b", "2"}});
    EXPECT_EQ(EC::intForKey("a") + EC::intForKey("B"), 3);
}

TEST_F(EnvironmentTest, RemoteValuesWinForTextButNotForTypedReaders) {
    auto remote = std::make_shared<engine::FakeRemoteSettings>();
    remote->setValue("Speed", "9");
    engine::RemoteSettings::install(remote);
    EC::addEnvironmentValueForKey("3", "speed");
    EXPECT_EQ(EC::stringForKey("Speed"), "9");  // the key as passed
    EXPECT_EQ(EC::stringForKey("speed"), "3");  // remote keys compare exactly
    // The typed reader skips the remote value 9 and finds the layered 3, although the text reader
    // returns "9" for the same key.
    EXPECT_EQ(EC::intForKey("Speed"), 3);
    EXPECT_EQ(EC::objectForLowercaseKey("speed"), "3");
}

TEST_F(EnvironmentTest, ColourTexts) {
    // The text after the "color name " prefix becomes a usable colour name, here "sea".
    EC::addEnvironmentValueForKey("0.1, 0.2, 0.3, 0.5", "color name sea");
    struct Case {
        std::optional<std::string> text;
        float r, g, b, a;
    };
    // White marks every unreadable text: too few hex digits, non-hex letters, fewer than three
    // parts, or an unknown name. Hex digits may be in either case, but the built-in names are
    // case-sensitive, so "Red" gives white and "red" gives red. A missing fourth part means alpha
    // 1.
    const Case cases[] = {
        {"#FF8000", 1.0f, 128.0f / 255.0f, 0.0f, 1.0f},
        {"#ff8000", 1.0f, 128.0f / 255.0f, 0.0f, 1.0f},
        {"#FF80", 1, 1, 1, 1},
        {"#GG8000", 1, 1, 1, 1},
        {"0.2,0.4,0.6", 0.2f, 0.4f, 0.6f, 1.0f},
        {"0.2,0.4,0.6,0.5", 0.2f, 0.4f, 0.6f, 0.5f},
        {"1,2", 1, 1, 1, 1},
        {"a,b,c", 1, 1, 1, 1},
        {"Red", 1, 1, 1, 1},
        {"red", 1, 0, 0, 1},
        {"clear", 0, 0, 0, 0},
        {"yellow", 1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f},
        {"gray", 0.5f, 0.5f, 0.5f, 1.0f},
        {"sea", 0.1f, 0.2f, 0.3f, 0.5f},
        {"", 1, 1, 1, 1},
        {std::nullopt, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // The view points into the row's own string, which outlives the call.
        const auto colour =
            EC::colorWithString(c.text ? std::optional<std::string_view>(*c.text) : std::nullopt);
        expectColor(colour, c.r, c.g, c.b, c.a, c.text.value_or("(none)"));
    }
    // The stored value is itself a colour name, so reading the key takes two steps: "tint" to
    // "orange", then "orange" to its components.
    EC::addEnvironmentValueForKey("orange", "tint");
    expectColor(EC::colorForKey("tint"), 1.0f, 0.5f, 0.0f, 1.0f, "tint");
    expectColor(EC::colorForKey("no tint"), 1, 1, 1, 1, "missing");
}

TEST_F(EnvironmentTest, ColourTextRoundTrips) {
    // The all-zero colour shows that "0,0,0,0" is read as a real colour and does not fall back to
    // white.
    const engine::Color colours[] = {
        {0.2f, 0.4f, 0.6f, 1.0f}, {1.0f, 128.0f / 255.0f, 0.0f, 0.25f}, {0, 0, 0, 0}};
    EXPECT_EQ(EC::stringWithColor(colours[0]), "0.2,0.4,0.6,1");
    for (const engine::Color& colour : colours) {
        const std::string text = EC::stringWithColor(colour);
        expectColor(EC::colorWithString(text), colour.r, colour.g, colour.b, colour.a, text);
    }
}

TEST_F(EnvironmentTest, DerivedValues) {
    EC::addEnvironmentValueForKey("Star Pilot Deluxe", "productName");
    EXPECT_EQ(EC::gamePrefix(), "StarPilotDeluxe");  // a value keeps its letter case
    // The first gamePrefix() call stored its result under its own key, so a later change of the
    // product name has no effect.
    EC::addEnvironmentValueForKey("Other", "productName");
    EXPECT_EQ(EC::gamePrefix(), "StarPilotDeluxe");
    EXPECT_EQ(EC::stringForKey("gameprefix"), "StarPilotDeluxe");

    struct Market {
        std::optional<std::string> value;
        EnvironmentMarketplace expected;
    };
    const Market markets[] = {
        {"GooGle", EnvironmentMarketplace::GooglePlay},
        {"ios", EnvironmentMarketplace::iOS},
        {"tvos", EnvironmentMarketplace::tvOS},
        {"AMAZON", EnvironmentMarketplace::Amazon},
        {"steam", EnvironmentMarketplace::Steam},
        {"ps4", EnvironmentMarketplace::PS4},
        {"xboxone", EnvironmentMarketplace::XboxOne},
        {"switch", EnvironmentMarketplace::Switch},
        {"itch", EnvironmentMarketplace::Unknown},
        {std::nullopt, EnvironmentMarketplace::Unknown},
    };
    for (const Market& m : markets) {
        // The same key is overwritten for each row, and the last row stores it without a value,
        // which must read as Unknown just like an unrecognised name.
        EC::addEnvironmentValueForKey(
            m.value ? std::optional<std::string_view>(*m.value) : std::nullopt,
            "marketplaceForLinking");
        EXPECT_EQ(EC::marketplace(), m.expected) << m.value.value_or("(none)");
    }

    EXPECT_FALSE(EC::majorVersionString().has_value());
    // The result ends one character after the first dot, so "2.31.4" gives "2.3" and not "2.31".
    // Text without a dot, or ending in it, comes back whole.
    const std::pair<std::string, std::string> versions[] = {
        {"2.31.4", "2.3"}, {"7", "7"}, {"1.0", "1.0"}, {"3.", "3."}};
    for (const auto& [version, major] : versions) {
        EC::addEnvironmentValueForKey(version, "bundleversion");
        EXPECT_EQ(EC::majorVersionString(), major) << version;
    }
}

TEST_F(EnvironmentTest, GamePrefixWithoutProductNameIsEmpty) {
    EXPECT_EQ(EC::gamePrefix(), "");
    // The empty prefix is stored too: the key now holds an empty text instead of being missing.
    EXPECT_EQ(EC::stringForKey("gamePrefix"), "");
}

TEST_F(EnvironmentTest, EvaluateStringReadsIntegerKeysAndCountsNegativesAsZero) {
    EC::addEnvironmentValueForKey("3", "Lives");
    EC::addEnvironmentValueForKey("-4", "debt");
    EXPECT_EQ(EC::evaluateString("lives * 2"), 6);
    // Lives is 3, so the first comparison holds; debt is -4 but counts as 0, so the second holds
    // as well, and the conjunction gives 1.
    EXPECT_EQ(EC::evaluateString("LIVES > 2 & debt = 0"), 1);
    EXPECT_EQ(EC::evaluateString("missing + 1"), 1);
}

TEST_F(EnvironmentTest, CurvesAreReadOnceAndBadPointsLogOnce) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    EC::addEnvironmentValueForKey("0,0,0,1|1,2,1,0", "Ease");
    const auto curve = EC::animationCurveForKey("ease");
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->keyCount(), 2);
    EXPECT_EQ(curve->keys()[1].time, 1.0f);
    EXPECT_EQ(curve->keys()[1].value, 2.0f);
    EXPECT_EQ(curve->keys()[1].inTangent, 1.0f);
    EXPECT_EQ(curve->keys()[0].outTangent, 1.0f);
    // A valid replacement is ignored once the curve has been read; the same shared object comes
    // back whatever the letter case of the key.
    EC::addEnvironmentValueForKey("0,5,0,0", "ease");
    EXPECT_EQ(EC::animationCurveForKey("EASE"), curve);

    EC::addEnvironmentValueForKey("0,1,2", "Bad");
    EXPECT_FALSE(EC::animationCurveForKey("Bad"));
    // The failed parse is cached as well, so this second read adds no error and the count stays at
    // one.
    EXPECT_FALSE(EC::animationCurveForKey("bad"));
    EXPECT_EQ(capture.count(engine::LogType::Error), 1u);
    EXPECT_TRUE(capture.contains(
        engine::LogType::Error,
        "[EnviromentController] Could not parse AnimationCurve for key 'Bad' because the "
        "Keyframe at index '0' does not have at least 4 values (actual: 3)"));

    // The trailing separator creates a second, empty point, which counts as one value. One bad
    // point rejects the whole curve, even though the first is valid.
    EC::addEnvironmentValueForKey("0,0,0,0|", "trailing");
    EXPECT_FALSE(EC::animationCurveForKey("trailing"));
    EXPECT_TRUE(capture.contains("index '1' does not have at least 4 values (actual: 1)"));
    EXPECT_FALSE(EC::animationCurveForKey("missing"));
    EC::addEnvironmentValueForKey("", "empty");
    EXPECT_FALSE(EC::animationCurveForKey("empty"));
    // The two errors come from "Bad" and "trailing"; a missing key and an empty value give no
    // curve without logging.
    EXPECT_EQ(capture.count(engine::LogType::Error), 2u);
}

}  // namespace
