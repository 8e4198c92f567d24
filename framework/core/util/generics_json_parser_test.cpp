/*
 * Runs the parser in both directions over tables of short texts and values. The reading tests give
 * a text with the expected flag and value, since a failed read can still return something other
 * than null. The writing tests compare exact output, separators and escapes included. The last two
 * join both halves: what reads can be written, and what is written reads back equal.
 */
#include "framework/core/util/generics_json_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Passes the members on in the order given, so expected objects are built by the same constructor
// the reader uses.
JsonObject object(std::initializer_list<JsonMember> members) {
    return JsonObject(std::vector<JsonMember>(members));
}

struct ReadCase {
    std::string text;
    bool success;
    JsonValue expected;
};

TEST(GenericsJSONParserTest, ReadsValuesLeniently) {
    // The failures differ by where they are found. "+1" and ".5" never count as numbers, since a
    // number must begin with a digit or a minus, so they give null. "1.2.3" is taken as a number
    // and then refused, which gives 0. Inside a list both kinds end as null.
    const ReadCase cases[] = {
        {"3", true, 3.0},
        {"-1.5e3", true, -1500.0},
        {"1E+20", true, 1e20},
        {"0.1", true, 0.1},
        {"1e400", false, 0.0},  // beyond a double: a number that does not read
        {"1-", true, -1.0},     // the lenient number rules allow a trailing sign
        {"true", true, true},
        {"false", true, false},
        {"null", true, nullptr},
        {"truex", true, true},  // keywords need no delimiter
        {" \t\r\n 7", true, 7.0},
        {"[1] trailing text", true, JsonList{1.0}},
        {"{}", true, JsonObject()},
        {"[]", true, JsonList()},
        {"[1,,2,]", true, JsonList{1.0, 2.0}},
        {"[,]", true, JsonList()},
        {"{\"a\":1,}", true, object({{"a", 1.0}})},
        {"{\"a\":1 \"b\":2}", true, object({{"a", 1.0}, {"b", 2.0}})},
        {"{,\"a\":1,,\"b\":2}", true, object({{"a", 1.0}, {"b", 2.0}})},
        {"{\"a\":1,\"b\":2,\"a\":3}", true, object({{"a", 3.0}, {"b", 2.0}})},
        {"{ \"k\" : [ {\"x\" : null}, \"y\", -0.5, true ] }", true,
         object({{"k", JsonList{object({{"x", nullptr}}), "y", -0.5, true}}})},
        // Failures: null, except a number that does not read (0) at the top level.
        {"", false, nullptr},
        {"   ", false, nullptr},
        {"nul", false, nullptr},
        {"+1", false, nullptr},
        {".5", false, nullptr},
        {"1.2.3", false, 0.0},
        {"-", false, 0.0},
        {"1e", false, 0.0},
        {"]", false, nullptr},
        {":", false, nullptr},
        {"[1,2", false, nullptr},
        {"[1 2.3.4]", false, nullptr},
        {"{\"a\":1", false, nullptr},
        {"{\"a\" 1}", false, nullptr},
        {"{\"a\":}", false, nullptr},
        {"{\"a\":[1,}", false, nullptr},
        {"{\"a", false, nullptr},
        {"[\"a\\u12G4\"]", false, nullptr},
    };
    for (const ReadCase& c : cases) {
        // The flag starts as the opposite of the expected one, so a decode that failed to set it
        // would be noticed.
        bool success = !c.success;
        const JsonValue value = GenericsJSONParser::JsonDecode(c.text, success);
        EXPECT_EQ(success, c.success) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
        // The one-argument form answers null for every failed read.
        EXPECT_EQ(GenericsJSONParser::JsonDecode(c.text), c.success ? c.expected : JsonValue())
            << c.text;
    }
}

TEST(GenericsJSONParserTest, MissingTextReadsAsNullWithSuccess) {
    // Starts false, so the true below must come from the call.
    bool success = false;
    EXPECT_TRUE(GenericsJSONParser::JsonDecode(std::nullopt, success).isNull());
    EXPECT_TRUE(success);
}

TEST(GenericsJSONParserTest, StringEscapesWorkOnUtf16CodeUnits) {
    // Raw strings keep the backslashes for the parser to see, while the rows with \x bytes put
    // real UTF-8 into the input. Two high surrogates before one low give U+FFFD and then the
    // paired character, because only the nearest high one can pair.
    const struct {
        std::string text;
        bool success;
        JsonValue expected;
    } cases[] = {
        {R"("abc")", true, "abc"},
        {R"("\"\\\/\b\f\n\r\t")", true, "\"\\/\b\f\n\r\t"},
        {R"("a\u00e9b\u65E5")", true,
         "a\xC3\xA9"
         "b\xE6\x97\xA5"},
        {"\"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\"", true, "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
        // An escaped surrogate pair is one character outside the basic plane.
        {R"("\ud83d\ude00!")", true, "\xF0\x9F\x98\x80!"},
        {R"("\uD834\uDD1E")", true, "\xF0\x9D\x84\x9E"},
        // A surrogate without its partner has no UTF-8 form: U+FFFD.
        {R"("\ud800x")", true, "\xEF\xBF\xBDx"},
        {R"("\ude00")", true, "\xEF\xBF\xBD"},
        {R"("\ud83d\ud83d\ude00")", true, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {R"("\u0000")", true, std::string(1, '\0')},
        // An unknown escape drops both characters; a non-ASCII one drops its whole character.
        {R"("a\qb")", true, "ab"},
        {"\"a\\\xC3\xA9"
         "b\"",
         true, "ab"},
        // A bad \u escape fails with the empty text; too few characters after it, with null.
        {R"("\u12G4")", false, ""},
        {R"("\u12")", false, nullptr},
        {"\"\\u0\xC3\xA9\"", false, nullptr},  // three code units left: "0", one letter, the quote
        {R"("abc)", false, nullptr},
        {R"("abc\)", false, nullptr},
    };
    for (const auto& c : cases) {
        bool success = !c.success;
        const JsonValue value = GenericsJSONParser::JsonDecode(c.text, success);
        EXPECT_EQ(success, c.success) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

TEST(GenericsJSONParserTest, NestingDeeperThanTheCapFails) {
    // A depth of 3 gives "[[[]]]", so the text is well formed and only its depth can make it fail.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    bool success = false;
    JsonValue value =
        GenericsJSONParser::JsonDecode(nested(GenericsJSONParser::kMaxDepth), success);
    EXPECT_TRUE(success);
    EXPECT_TRUE(value.isList());
    // One level more fails in the innermost list, and each list around it then gives null in turn.
    value = GenericsJSONParser::JsonDecode(nested(GenericsJSONParser::kMaxDepth + 1), success);
    EXPECT_FALSE(success);
    EXPECT_TRUE(value.isNull());
    // Far deeper input, unterminated and of mixed brackets, fails without exhausting the stack.
    std::string deep;
    // Lists and objects alternate, which shows that both count towards the same depth. Reading
    // stops at the 513th container, however long the text is.
    for (int i = 0; i < 200000; ++i) deep += i % 2 ? "{\"a\":" : "[";
    EXPECT_TRUE(GenericsJSONParser::JsonDecode(deep, success).isNull());
    EXPECT_FALSE(success);
}

TEST(GenericsJSONParserTest, LargeObjectsKeepFirstPositionsForLaterDuplicates) {
    std::string text = "{";
    std::vector<JsonMember> expected;
    for (int i = 0; i < 40; ++i) {
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        expected.push_back({"k" + std::to_string(i), double(i)});
    }
    // The loop left a comma at the end, so these members simply carry on the object.
    text += "\"k3\":\"again\",\"k39\":\"last\",\"k3\":\"third\"}";
    // The later values replace the earlier ones at their old places, and of the two repeats of k3
    // the last wins.
    expected[3].value = "third";
    expected[39].value = "last";
    const JsonValue value = GenericsJSONParser::JsonDecode(text);
    ASSERT_TRUE(value.isObject());
    EXPECT_EQ(*value.asObject(), JsonObject(expected));
    // 43 members were read, three of them repeats.
    EXPECT_EQ(value.asObject()->size(), 40u);
    EXPECT_EQ(*value.asObject()->find("k3")->asString(), "third");
}

TEST(GenericsJSONParserTest, WriterSeparatesByCommaAndLineFeedOnly) {
    // The empty list and the empty object show that no line feed is written inside brackets
    // without contents.
    const JsonValue value = object({{"name", "x"},
                                    {"list", JsonList{true, nullptr, 1.5, JsonList()}},
                                    {"empty", JsonObject()}});
    EXPECT_EQ(GenericsJSONParser::JsonEncode(value),
              "{\"name\":\"x\",\n\"list\":[true,\nnull,\n1.5,\n[]],\n\"empty\":{}}");
}

TEST(GenericsJSONParserTest, WriterTextsAndNumbers) {
    // A single infinite number makes the whole list unwritable, not just its item. F4 8F BF BF is
    // U+10FFFF, the highest code point, and splits into the last surrogate pair. ED A0 80 would
    // decode to a surrogate, so each of its bytes is replaced separately.
    const struct {
        JsonValue value;
        std::optional<std::string> expected;
    } cases[] = {
        {3.0, "3"},
        {-0.5, "-0.5"},
        {0.1, "0.1"},
        {1e20, "1E+20"},
        {123456789.0, "123456789"},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {JsonList{1.0, std::numeric_limits<double>::infinity()}, std::nullopt},
        {"a/b", "\"a/b\""},
        {"\"\\\b\f\n\r\t", R"("\"\\\b\f\n\r\t")"},
        {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"caf\xC3\xA9 \xE6\x97\xA5", R"("caf\u00e9 \u65e5")"},
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
        {"bad \xFF byte", R"("bad \ufffd byte")"},
        // Only F0 to F4 lead four-byte sequences; over-long and out-of-range ones are bad.
        {"\xF9\x80\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
        {"\xFC\x80\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
        {"\xF4\x8F\xBF\xBF", R"("\udbff\udfff")"},
        {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
        {"\xF0\x8F\xBF\xBF", R"("\ufffd\ufffd\ufffd\ufffd")"},
        {"\xC0\xAF", R"("\ufffd\ufffd")"},
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GenericsJSONParser::JsonEncode(c.value), c.expected);
    }
}

// A number too large for a double is a number that does not read, so every document
// that reads can be written back.
TEST(GenericsJSONParserTest, NumbersBeyondADoubleDoNotRead) {
    // The limit holds for both signs and inside containers, where the refused number fails the
    // whole document.
    for (const char* text : {"1e400", "-1e400", "[1, 1e309]", "{\"a\": -2e308}"}) {
        SCOPED_TRACE(text);
        // Starts true, so the failure has to be reported by the call.
        bool success = true;
        GenericsJSONParser::JsonDecode(text, success);
        EXPECT_FALSE(success);
    }
    bool success = false;
    // 1e-400 is too small for a double but still reads, because only a result that is not finite
    // is refused.
    const JsonValue tiny =
        GenericsJSONParser::JsonDecode("[1e-400, 1.7976931348623157e308]", success);
    EXPECT_TRUE(success);  // an underflow reads as zero, the largest double as itself
    EXPECT_TRUE(GenericsJSONParser::JsonEncode(tiny).has_value());
}

TEST(GenericsJSONParserTest, WrittenTextReadsBackToTheSameValue) {
    // The numbers include the smallest and the largest magnitudes of a double and a third, which
    // has no exact decimal form, so the writer must give enough digits to restore the same bits.
    // The texts need both short escapes and a surrogate pair, and one member has an empty name.
    const JsonValue value = object({
        {"greeting", "h\xC3\xA9llo \"w\xC3\xB6rld\"\n\xF0\x9F\x98\x80"},
        {"numbers",
         JsonList{0.0, -1.0, 0.1, 1.0 / 3.0, 6.02214076e23, 5e-324, -1.7976931348623157e308}},
        {"nested",
         object({{"t", true}, {"f", false}, {"n", nullptr}, {"", JsonList{JsonObject()}}})},
    });
    const auto text = GenericsJSONParser::JsonEncode(value);
    // Stops the test here if nothing was written, as the next lines read the text.
    ASSERT_TRUE(text.has_value());
    bool success = false;
    EXPECT_EQ(GenericsJSONParser::JsonDecode(*text, success), value);
    EXPECT_TRUE(success);
}

}  // namespace
