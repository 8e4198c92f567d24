/*
 * Feeds JSON texts to RemoteSettingsValues and compares the outcome, refused or read, with the one
 * testsupport works out for the same text. A fixed list covers the grammar case by case, and
 * random texts, some of them damaged, cover mixtures of it. Deep nesting, skipped keys, lookups,
 * equality and moves are held to results written out in the tests. Texts go in through readText,
 * whose chunk argument decides where tokens are cut. The tests share no state, so they run in any
 * order.
 */
#include "engine/platform/remote_settings_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "testing/remote_settings_reference.h"

namespace {

using engine::RemoteSettingsValues;
using Pairs = testsupport::RemoteSettingsPairs;
using testsupport::pairsOf;

std::optional<RemoteSettingsValues> readText(const std::string& text,
                                             RemoteSettingsValues::Skipped& skipped,
                                             std::size_t chunk = 4096, std::size_t slack = 0) {
    return testsupport::readRemoteSettingsText(text, skipped, chunk, slack);
}

// Called with a number or nothing after the text, this overload is chosen, since a number cannot
// bind to the Skipped reference of the other one.
std::optional<RemoteSettingsValues> readText(const std::string& text, std::size_t chunk = 4096,
                                             std::size_t slack = 0) {
    RemoteSettingsValues::Skipped skipped;
    return readText(text, skipped, chunk, slack);
}

// None stands for a text that must be refused, which differs from an empty list of pairs: "{}" is
// read and has no keys.
std::optional<Pairs> expectedOf(const std::string& text) {
    return testsupport::expectedRemoteSettingsOf(text);
}

// The text is read whole and in small chunks, so that every token also meets the end of
// a chunk.
void expectSameAsDocumentReader(const std::string& text, std::size_t chunk = 4096,
                                std::size_t slack = 0) {
    const auto expected = expectedOf(text);
    const auto values = readText(text, chunk, slack);
    // Stops here on a mismatch, because the comparison below dereferences both results. ASSERT
    // leaves only this helper, so a calling loop goes on to its next text unless it checks for
    // failure itself.
    ASSERT_EQ(values.has_value(), expected.has_value()) << text << " in chunks of " << chunk;
    if (!values) return;
    EXPECT_EQ(pairsOf(*values), *expected) << text << " in chunks of " << chunk;
    // size() returns a stored count, so it is checked apart from the pairs themselves.
    EXPECT_EQ(values->size(), expected->size()) << text;
}

TEST(RemoteSettingsValuesTest, ReadsLikeAJsonDocumentReader) {
    // Texts holding a NUL byte are built with an explicit length, as a plain literal would end at
    // that byte. In the first duplicates text, "a" ends in a list and is absent, "b" turns from an
    // object into "two", and "c" goes from 3 to 5 in its old place, leaving b, c, d, e in that
    // order.
    const std::string texts[] = {
        // Structure and white space.
        "{}",
        " \t\r\n{ \n} \r\n",
        R"({"a":"1"})",
        R"( { "a" : "1" , "b":"2" } )",
        "\xEF\xBB\xBF{\"bom\": \"1\"}",
        "\xEF\xBB{}",
        "\xEF{}",
        "",
        " ",
        "{",
        "}",
        "{,}",
        R"({"a":"1",})",
        R"({"a" "1"})",
        R"({"a":})",
        R"({a:"1"})",
        R"({'a':"1"})",
        R"({"a":"1"} x)",
        R"({"a":"1"}{})",
        std::string("{}\0", 3),
        "[]",
        "[1]",
        "\"text\"",
        "1",
        "null",
        "true",
        // Texts: escapes, \u escapes and surrogate pairs, UTF-8 checked byte by byte.
        R"({"e": "q\" b\\ s\/ \b\f\n\r\t"})",
        R"({"u": "\u00e9\u20AC\ud83d\ude00\u0000"})",
        R"({"\u006b\u0065\u0079": "key escaped"})",
        R"({"u": "\ud83d"})",
        R"({"u": "\ud83dx"})",
        R"({"u": "\ud83d\u0041"})",
        R"({"u": "\ude00"})",
        R"({"u": "\u12"})",
        R"({"u": "\u12g4"})",
        R"({"x": "\x"})",
        R"({"x": "\)",
        "{\"raw\": \"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE0\xA0\x80 \xED\x9F\xBF "
        "\xF4\x8F\xBF\xBF\"}",
        "{\"bad\": \"\xC3\"}",
        "{\"bad\": \"\xC0\xAF\"}",
        "{\"bad\": \"\xE0\x9F\x80\"}",
        "{\"bad\": \"\xED\xA0\x80\"}",
        "{\"bad\": \"\xF0\x8F\xBF\xBF\"}",
        "{\"bad\": \"\xF4\x90\x80\x80\"}",
        "{\"bad\": \"\xFF\"}",
        "{\"bad\": \"\x80\"}",
        "{\"ctl\": \"a\tb\"}",
        std::string("{\"nul\": \"a\0b\"}", 14),
        R"({"open": "abc})",
        R"({"long": "0123456789abcdefghijklmnopqrstuvwxyz\n0123456789abcdefghijklmnopq"})",
        // Numbers: integers keep their text, other numbers take the shortest form.
        R"({"i": 0, "n": -12, "z": -0, "u": 18446744073709551615, "m": -9223372036854775808})",
        R"({"big": 18446744073709551616, "low": -9223372036854775809})",
        R"({"f": 3.50, "e": 1E9, "g": 1e-7, "h": -0.0, "k": 2.5e+3, "p": 0.1})",
        R"({"inf": 1e400, "ninf": -1.5e999, "tiny": 1e-400, "ntiny": -0.0001e-330})",
        R"({"sub": 5e-324, "max": 1.7976931348623157e308})",
        R"({"n": 01})",
        R"({"n": 1.})",
        R"({"n": .5})",
        R"({"n": 1e})",
        R"({"n": 1e+})",
        R"({"n": +1})",
        R"({"n": -})",
        R"({"n": 1.5.2})",
        R"({"n": 0x10})",
        R"({"n": 12a})",
        // Literals, and values that are skipped but checked to their end.
        R"({"t": true, "f": false, "n": null})",
        R"({"t": tru})",
        R"({"t": truex})",
        R"({"n": nul})",
        R"({"o": {}, "l": [], "d": {"a": [1, {"b": [true, null, "x"]}]}})",
        R"({"o": {"a": }})",
        R"({"o": {"a" 1}})",
        R"({"l": [1,]})",
        R"({"l": [1 2]})",
        R"({"o": {1: 2}})",
        R"({"l": [)",
        R"({"l": [1}})",
        R"({"o": {"a": "\q"}})",
        R"({"o": {"a": 01}})",
        "{\"o\": [\"\xC3\"]}",
        // Duplicates: the first place, the last value; absent when the last is skipped.
        R"({"a": 1, "b": {}, "c": 3, "a": [2], "b": "two", "d": 4, "c": 5, "e": 6})",
        R"({"a": "1", "a": "2", "a": null, "a": "4"})",
        R"({"": "empty key", "": "again"})",
    };
    for (const std::string& text : texts) {
        expectSameAsDocumentReader(text);
        for (const std::size_t chunk : {1, 2, 3, 5, 8, 13})
            expectSameAsDocumentReader(text, chunk, chunk);
    }
}

TEST(RemoteSettingsValuesTest, DeepNestingIsCheckedWithoutRecursion) {
    const std::string deep = std::string(200000, '[') + "{\"x\": 1e999}" + std::string(200000, ']');
    // The second text drops one opening bracket, so it is unbalanced as well as holding the number
    // that is out of range.
    const std::string texts[] = {
        "{\"deep\": " + deep + ", \"a\": \"1\"}",
        "{\"deep\": " + deep.substr(1) + ", \"a\": \"1\"}",
    };
    for (const std::string& text : texts) {
        // The document reader is checked on its event reader: building the document would
        // recurse as deep.
        const auto values = readText(text, 7);
        EXPECT_FALSE(values);  // a number too large for a double, however deep
        EXPECT_EQ(nlohmann::json::accept(text), values.has_value());
    }
    // Just as deep as before but without the number, so the depth alone must not cause a refusal.
    const std::string shallow = std::string(200000, '[') + std::string(200000, ']');
    const auto values = readText("{\"deep\": " + shallow + ", \"a\": \"1\"}", 1);
    ASSERT_TRUE(values);
    EXPECT_EQ(pairsOf(*values), (Pairs{{"a", "1"}}));
    // With 199999 opening and 200000 closing brackets, the last one closes nothing and the text is
    // refused.
    EXPECT_FALSE(readText("{\"deep\": " + shallow.substr(1) + ", \"a\": \"1\"}"));
}

// Random objects, some of them damaged a byte at a time, read the same as by a document
// reader: the texts mix every kind of value, escape and UTF-8 sequence, with keys drawn
// from a small set so duplicates are common.
TEST(RemoteSettingsValuesTest, RandomTextsReadLikeAJsonDocumentReader) {
    // The seed is fixed so that a failing round comes back on the next run with the same standard
    // library.
    std::mt19937 random(20261228);
    // Gives 0 to n - 1. n must be at least 1, since zero would wrap the upper bound round to the
    // largest value.
    const auto pick = [&](std::size_t n) {
        return static_cast<std::size_t>(
            std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    // The pieces are already in JSON source form and complete in themselves, surrogate pairs
    // included, so joining them in any order gives a valid string body.
    const char* const pieces[] = {"a",
                                  "Key",
                                  "\\n",
                                  "\\\"",
                                  "\\u00e9",
                                  "\\ud83d\\ude00",
                                  "\xC3\xA9",
                                  "\xF0\x9F\x98\x80",
                                  "0123456789abcdef",
                                  "\\/",
                                  " "};
    // 1e400 is too large for a double, so a text that draws it is refused even when undamaged.
    const char* const scalars[] = {"0",
                                   "-0",
                                   "17",
                                   "-42",
                                   "3.25",
                                   "1E9",
                                   "-2.5e-3",
                                   "18446744073709551616",
                                   "1e400",
                                   "true",
                                   "false",
                                   "null",
                                   "{}",
                                   "[]",
                                   "[1, \"x\", {\"k\": null}]",
                                   "{\"in\": [true]}"};
    const char damage[] = {'"', '\\', ',', ':', '{', '}',    '[',    ']',    'u',
                           '0', 'e',  '.', '-', ' ', '\x01', '\x80', '\xC3', '\xFF'};
    const auto text = [&] {
        std::string s;
        for (std::size_t n = pick(3); n-- > 0;) s += pieces[pick(std::size(pieces))];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string doc = "{";
        // n is lowered before the body runs and there counts the members still to come: a draw of
        // 2 gives bodies with n at 1 and 0, and so a single comma.
        for (std::size_t n = pick(12); n-- > 0;) {
            doc += "\"k" + std::to_string(pick(6)) + text() + "\":" + (pick(2) ? " " : "");
            doc += pick(3) ? "\"" + text() + "\"" : std::string(scalars[pick(std::size(scalars))]);
            if (n > 0) doc += pick(2) ? "," : ",\n  ";
        }
        doc += "}";
        // About one round in four is damaged, by one or two edits.
        for (std::size_t n = pick(4) == 0 ? 1 + pick(2) : 0; n-- > 0;) {
            // The text starts with at least its two braces and loses at most one byte per edit, so
            // it is never empty here.
            const std::size_t at = pick(doc.size());
            switch (pick(3)) {
                case 0:
                    doc[at] = damage[pick(std::size(damage))];
                    break;
                case 1:
                    doc.erase(at, 1);
                    break;
                default:
                    doc.insert(doc.begin() + static_cast<std::ptrdiff_t>(at),
                               damage[pick(std::size(damage))]);
            }
        }
        // Damage may leave a text well formed, so the reference decides what to expect rather than
        // the edits made.
        expectSameAsDocumentReader(doc, 1 + pick(24), pick(3));
        if (HasFailure()) return;
    }
}

TEST(RemoteSettingsValuesTest, SkippedKeysAreCountedAndTheFirstFewNamed) {
    std::string text = "{\"keep\": \"1\"";
    for (int i = 0; i < 12; ++i) text += ", \"s" + std::to_string(i) + "\": null";
    // The escaped key decodes to "x", and its list makes it the thirteenth skipped member.
    text += ", \"\\u0078\": [1], \"s0\": \"back\"}";
    RemoteSettingsValues::Skipped skipped;
    const auto values = readText(text, skipped);
    ASSERT_TRUE(values);
    // Skipped members are counted as they stand: "s0" is among the 13 although it gets a value
    // later.
    EXPECT_EQ(skipped.count, 13u);
    ASSERT_EQ(skipped.named.size(), RemoteSettingsValues::Skipped::kNamed);
    EXPECT_EQ(skipped.named.front(), "s0");
    EXPECT_EQ(skipped.named.back(), "s9");
    // A key skipped first and given a value later stays, at its first place.
    EXPECT_EQ(values->keys(), (std::vector<std::string>{"keep", "s0"}));
    EXPECT_EQ(values->find("s0"), "back");
    EXPECT_FALSE(values->find("x"));

    // The null is met before the text breaks off, yet the count must still be zero after the
    // refusal.
    RemoteSettingsValues::Skipped damaged;
    EXPECT_FALSE(readText(R"({"a": null, "b": )", damaged));
    EXPECT_EQ(damaged.count, 0u);
}

TEST(RemoteSettingsValuesTest, LookupsEqualityAndMoves) {
    std::string text = "{";
    for (int i = 0; i < 5000; ++i)
        text += "\"k" + std::to_string(i) + "\": \"v" + std::to_string(i) + "\",";
    // "k7" takes its second value without adding a key, and "gone" ends in an object and drops
    // out, so 5003 members leave 5000 keys.
    text += "\"k7\": \"seven\", \"gone\": \"x\", \"gone\": {}}";
    auto values = readText(text);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->size(), 5000u);
    EXPECT_EQ(values->find("k0"), "v0");
    EXPECT_EQ(values->find("k4999"), "v4999");
    EXPECT_EQ(values->find("k7"), "seven");
    // These are near misses: a key whose last value was skipped, one past the last number, another
    // case, a bare prefix, the empty key and a trailing space.
    for (const char* absent : {"gone", "k5000", "K1", "k", "", "k1 "})
        EXPECT_FALSE(values->find(absent)) << absent;

    // Equal: the same keys in the same order with the same values, however written.
    EXPECT_FALSE(*readText(R"({"a": "1", "b": 2})") == *readText(R"({"a": "1", "b": 2.0e0})"));
    // The escape decodes to "1" and the null member leaves no key, so neither shows in the
    // comparison.
    EXPECT_TRUE(*readText(R"({"a": "1", "b": "2"})") ==
                *readText(R"({"a":"\u0031","x":null,"b":"2"})"));
    EXPECT_FALSE(*readText(R"({"a": "1", "b": "2"})") == *readText(R"({"b": "2", "a": "1"})"));
    EXPECT_FALSE(*readText(R"({"a": "1"})") == *readText(R"({"a": "1", "b": "2"})"));

    // Moves the set out of the optional, which still holds a value, so the checks through values->
    // below remain valid.
    RemoteSettingsValues moved = std::move(*values);
    EXPECT_EQ(moved.find("k1"), "v1");
    EXPECT_TRUE(values->empty());
    EXPECT_FALSE(values->find("k1"));
    EXPECT_TRUE(*values == RemoteSettingsValues());
    EXPECT_TRUE(values->keys().empty());
}

}  // namespace
