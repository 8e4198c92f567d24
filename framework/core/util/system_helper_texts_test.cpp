/*
 * Pins the exact text that lists, durations and animation curves turn into, and what comes back
 * when such text is read. The functions under test are static, so these tests need no scene and no
 * fixture. Curves make a full trip through text and back, and the tolerances used there follow
 * from the four decimals that are written. The last test raises the shared log level to see what
 * the readers log and sets it to None when it is done.
 */
#include "framework/core/util/system_helper_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "framework/core/log/zdebug.h"

namespace {

TEST(SystemHelperTextsTest, ListTexts) {
    // The escaped bytes are the UTF-8 form of an accented letter; they must come through the list
    // functions unchanged.
    const std::vector<std::string> names = {"boot", "Game One", "caf\xC3\xA9"};
    EXPECT_EQ(SystemHelperTexts::listToString(names), "[\"boot\",\"Game One\",\"caf\xC3\xA9\"]");
    EXPECT_EQ(SystemHelperTexts::listToString(std::vector<std::string>{}), "[]");
    EXPECT_EQ(SystemHelperTexts::listToString(names, " | "), "boot | Game One | caf\xC3\xA9");
    EXPECT_EQ(SystemHelperTexts::listToString(std::vector<int>{1, -2}, ","), "1,-2");
    // The double branch switches to exponent form for large values: 1e20 gives 1E+20, while 0.5
    // stays plain.
    EXPECT_EQ(SystemHelperTexts::listToString(std::vector<double>{0.5, 1e20}),
              "[\"0.5\",\"1E+20\"]");
    // Indexing a const std::vector<bool> yields a plain bool, and itemText tests for bool before
    // the integral types, so words appear instead of 1 and 0.
    EXPECT_EQ(SystemHelperTexts::listToString(std::vector<bool>{true, false}, ";"), "True;False");
    EXPECT_EQ(SystemHelperTexts::logList(std::vector<std::string>{"a"}),
              "<color=white>[\"a\"]</color>");
    // Unlike a separator, the line feed also follows the last item.
    EXPECT_EQ(SystemHelperTexts::itemsAsText(names), "boot\nGame One\ncaf\xC3\xA9\n");
    EXPECT_EQ(SystemHelperTexts::itemsAsText(std::vector<std::string>{}), "");
}

TEST(SystemHelperTextsTest, LinesOfTextReplaceTheListLowerCased) {
    std::vector<std::string> list = {"old"};
    // The blank line between the two feeds adds no item, and neither does the feed at the end, so
    // three items replace "old".
    SystemHelperTexts::setItemsFromLinesOfText(list, "First\n\nSECOND Line\nCAF\xC3\x89\n");
    // Only ASCII letters are lowered, as everywhere in the system.
    EXPECT_EQ(list, (std::vector<std::string>{"first", "second line", "caf\xC3\x89"}));
    // A text without lines still clears what the previous call left in the list.
    SystemHelperTexts::setItemsFromLinesOfText(list, "");
    EXPECT_TRUE(list.empty());
    SystemHelperTexts::setItemsFromLinesOfText(list, "a\r\nb");
    EXPECT_EQ(list, (std::vector<std::string>{"a\r", "b"}));  // split at line feeds only
}

TEST(SystemHelperTextsTest, StringsMatchIgnoresAsciiCase) {
    EXPECT_TRUE(SystemHelperTexts::stringsMatch("MainMenu", "mainmenu"));
    EXPECT_FALSE(SystemHelperTexts::stringsMatch("mainmenu", "mainmenus"));
    EXPECT_TRUE(SystemHelperTexts::stringsMatch("", ""));
    EXPECT_TRUE(SystemHelperTexts::stringsMatch(std::nullopt, std::nullopt));
    // A missing text differs from an empty one, although both hold no characters.
    EXPECT_FALSE(SystemHelperTexts::stringsMatch(std::nullopt, ""));
    EXPECT_FALSE(SystemHelperTexts::stringsMatch("a", std::nullopt));
}

TEST(SystemHelperTextsTest, DurationTextShowsHoursMinutesSecondsWithoutDays) {
    using engine::TimeSpan;
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5. Fractions are cut, not rounded, so 59.99 shows 59,
    // and 26 hours are one day plus the 2 hours shown.
    const struct {
        TimeSpan span;
        const char* expected;
    } cases[] = {
        {TimeSpan::fromSeconds(3725), "01:02:05"},
        {TimeSpan::fromSeconds(-5), "00:00:00"},
        {TimeSpan(), "00:00:00"},
        {TimeSpan::fromSeconds(0.5), "00:00:00"},
        {TimeSpan::fromSeconds(59.99), "00:00:59"},
        {TimeSpan::fromHours(26), "02:00:00"},
        {TimeSpan::fromDays(3) + TimeSpan::fromSeconds(23 * 3600 + 59 * 60 + 59), "23:59:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemHelperTexts::timeToSimpleString(c.span), c.expected);
}

TEST(SystemHelperTextsTest, CurveTextUsesFourDecimalsAndReadsBack) {
    // The float nearest to 1234.5678 is about 1234.56775, which is why the expected text ends in
    // 5677.
    const engine::AnimationCurve curve(
        {{0.0f, 1.0f, 0.0f, 0.5f},
         {0.25f, 1234.5678f, -2.0f, 2.0f},
         {1.0f, -0.12344f, std::numeric_limits<float>::infinity(), 0.0f}});
    const std::string text = SystemHelperTexts::animationCurveToString(curve);
    EXPECT_EQ(text,
              "{0.0000,1.0000,0.0000,0.5000},{0.2500,1234.5677,-2.0000,2.0000},"
              "{1.0000,-0.1234,Infinity,0.0000}");
    const engine::AnimationCurve back = SystemHelperTexts::animationCurveFromString(text);
    ASSERT_EQ(back.length(), 3);
    for (int i = 0; i < 3; ++i) {
        const engine::Keyframe& a = curve.keys()[static_cast<size_t>(i)];
        const engine::Keyframe& b = back.keys()[static_cast<size_t>(i)];
        EXPECT_NEAR(b.time, a.time, 5e-5);
        // The allowance grows with the value because a large float has fewer exact decimals.
        EXPECT_NEAR(b.value, a.value, 5e-5 * (1 + std::abs(a.value)));
        // Infinity minus infinity is NaN, which no tolerance accepts, so infinite tangents are
        // compared for equality.
        if (std::isinf(a.inTangent)) {
            EXPECT_EQ(b.inTangent, a.inTangent);
        } else {
            EXPECT_NEAR(b.inTangent, a.inTangent, 5e-5);
        }
        EXPECT_NEAR(b.outTangent, a.outTangent, 5e-5);
    }
    // A tiny negative time rounds to zero and must not leave a minus sign in the text.
    EXPECT_EQ(SystemHelperTexts::keyframeToString(engine::Keyframe(-0.00001f, 1e6f, 0, 0)),
              "{0.0000,1000000.0000,0.0000,0.0000}");
}

TEST(SystemHelperTextsTest, ShortOrBrokenCurveTexts) {
    EXPECT_EQ(SystemHelperTexts::animationCurveFromString(std::nullopt).length(), 0);
    EXPECT_EQ(SystemHelperTexts::animationCurveFromString("{}").length(), 0);
    const engine::Keyframe zero = SystemHelperTexts::keyframeFromString("{1,2,3}");
    EXPECT_EQ(zero.time, 0.0f);
    EXPECT_EQ(zero.value, 0.0f);
    const engine::Keyframe extra = SystemHelperTexts::keyframeFromString("{1,2,3,4,5}");
    EXPECT_EQ(extra.time, 1.0f);
    EXPECT_EQ(extra.outTangent, 0.0f);  // the fourth field is "4" and loses its last character
    // A part that is not a number reads as 0 and leaves its neighbours intact.
    const engine::Keyframe bad = SystemHelperTexts::keyframeFromString("{a,2,b,4}");
    EXPECT_EQ(bad.time, 0.0f);
    EXPECT_EQ(bad.value, 2.0f);
    EXPECT_EQ(bad.inTangent, 0.0f);
    EXPECT_EQ(bad.outTangent, 4.0f);
}

TEST(SystemHelperTextsTest, CurveReadingLogsInColour) {
    // The level is shared by the whole process, so it is set before the read and put to None at
    // the end to keep later tests quiet.
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    SystemHelperTexts::animationCurveFromString("{0,1,0,0}");
    EXPECT_TRUE(capture.contains("animationCurveFromString {0,1,0,0}"));
    EXPECT_TRUE(capture.contains("keyframeFromString {0,1,0,0}"));
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}

}  // namespace
