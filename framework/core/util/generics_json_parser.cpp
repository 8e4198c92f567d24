/*
 * Reads JSON text into JsonValue trees and writes such trees back as ASCII text. A decode makes
 * one Reader, whose value() looks at the next token and descends through object() and array(),
 * which call value() again for their contents. These methods share a position that only moves
 * forward, a nesting depth and a success flag. Once the flag is false it stays so, and each caller
 * checks it and gives up its partial result. Encoding walks the tree recursively, appending to one
 * string, and stops at the first value that cannot be written.
 */
#include "framework/core/util/generics_json_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "engine/core/format.h"
#include "framework/core/util/lenient_number.h"

// The reader works on UTF-8 bytes; every structural character is ASCII, so positions and
// keyword tests agree with a reading by UTF-16 code units. Where the rules count code
// units (a \u escape, an escaped character, the skipped opening quote) the code keeps
// that count, and \u escapes build UTF-16 code units that are turned into UTF-8, an
// escaped surrogate pair into its one character. A surrogate left without its partner
// has no UTF-8 form and becomes U+FFFD.

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Each continuation byte carries six bits, and the lead byte takes the rest. U+00E9 becomes C3 A9:
// 0xE9 >> 6 is 3, and its low six bits are 0x29. Surrogates must be replaced or paired before they
// get here, which TextBuilder does.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Length in bytes of the UTF-8 sequence a lead byte starts (1 for ASCII and stray bytes).
int sequenceLength(unsigned char lead) {
    // The tests run from the highest lead down, because a lead of F0 would also pass the later
    // ones. Nothing is validated here: F8 gives 4 as well, so writeText checks the lead itself
    // first.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isNumberChar(char c) {
    // This takes more than a valid number may hold, so that malformed input such as "1.2.3" is
    // gathered as one run and rejected whole instead of being read as 1.2 with a rest.
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Builds a text from UTF-16 code units and UTF-8 bytes, pairing escaped surrogates.
class TextBuilder {
  public:
    explicit TextBuilder(std::string& out) : out_(out) {}

    // A high surrogate is held back until the next call shows whether its partner follows. D83D
    // then DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
    void unit(uint32_t u) {
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A second high surrogate in a row leaves the earlier one unpaired, so that one is
            // written as U+FFFD before the new one is stored.
            flush();
            high_ = u;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            if (high_) {
                appendUtf8(out_, 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00));
                high_ = 0;
            } else {
                appendUtf8(out_, kReplacement);
            }
        } else {
            flush();
            appendUtf8(out_, u);
        }
    }
    void bytes(const char* data, size_t length) {
        flush();
        out_.append(data, length);
    }
    // Must also run when the text ends, or a high surrogate in last place would vanish from the
    // result.
    void flush() {
        if (high_) {
            appendUtf8(out_, kReplacement);
            high_ = 0;
        }
    }

  private:
    // The caller's string is written directly, so it has to outlive the builder.
    std::string& out_;
    // Zero means that none is waiting; a real high surrogate is at least 0xD800.
    uint32_t high_ = 0;
};

// Serves one decode: neither the position nor the flag is ever set back. It keeps only a view, so
// the text must stay alive while it reads.
class Reader {
  public:
    explicit Reader(std::string_view text) : s_(text) {
        scratch_.reserve(GenericsJSONParser::BUILDER_CAPACITY);
    }

    bool success = true;

    JsonValue value() {
        switch (peek()) {
            case GenericsJSONParser::TOKEN_STRING: {
                bool badEscape = false;
                std::string text = string(badEscape);
                if (!success && !badEscape) return {};
                return JsonValue(std::move(text));
            }
            case GenericsJSONParser::TOKEN_NUMBER:
                return number();
            case GenericsJSONParser::TOKEN_CURLY_OPEN:
                return object();
            case GenericsJSONParser::TOKEN_SQUARED_OPEN:
                return array();
            case GenericsJSONParser::TOKEN_TRUE:
                // The peek has moved the position to the first letter, so adding the length of the
                // keyword is enough.
                pos_ += 4;
                return true;
            case GenericsJSONParser::TOKEN_FALSE:
                pos_ += 5;
                return false;
            case GenericsJSONParser::TOKEN_NULL:
                pos_ += 4;
                return {};
            default:
                // Closing brackets, commas and colons land here too, as does the end of the text,
                // because none of them can start a value.
                success = false;
                return {};
        }
    }

  private:
    void skipWhite() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos_;
        }
    }

    // The next token, without consuming it (white space before it is skipped).
    int peek() {
        // Skipping here leaves the position on the first byte of the token, which is why callers
        // can consume a one-character token with a single increment.
        skipWhite();
        if (pos_ >= s_.size()) return GenericsJSONParser::TOKEN_NONE;
        switch (s_[pos_]) {
            case '{':
                return GenericsJSONParser::TOKEN_CURLY_OPEN;
            case '}':
                return GenericsJSONParser::TOKEN_CURLY_CLOSE;
            case '[':
                return GenericsJSONParser::TOKEN_SQUARED_OPEN;
            case ']':
                return GenericsJSONParser::TOKEN_SQUARED_CLOSE;
            case ',':
                return GenericsJSONParser::TOKEN_COMMA;
            case ':':
                return GenericsJSONParser::TOKEN_COLON;
            case '"':
                return GenericsJSONParser::TOKEN_STRING;
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                return GenericsJSONParser::TOKEN_NUMBER;
            default:
                break;
        }
        // Only a prefix is compared, so "truex" reads as true and the "x" is left for whatever
        // reads next.
        const std::string_view rest = s_.substr(pos_);
        if (rest.starts_with("false")) return GenericsJSONParser::TOKEN_FALSE;
        if (rest.starts_with("true")) return GenericsJSONParser::TOKEN_TRUE;
        if (rest.starts_with("null")) return GenericsJSONParser::TOKEN_NULL;
        return GenericsJSONParser::TOKEN_NONE;
    }

    bool enter() {
        // The depth counts open containers: the 512th passes and the 513th fails. Failing paths do
        // not lower it again, as the read is over by then.
        if (++depth_ > GenericsJSONParser::kMaxDepth) {
            success = false;
            return false;
        }
        return true;
    }

    // Skips the commas before the next item of an object or array; false at its closing
    // token (consumed) or at the end of the text (a failure).
    bool nextItem(int closeToken) {
        // For "[1,,2,]" this stops at 1, skips two commas to stop at 2, then skips the last comma
        // and consumes the bracket. A closing token of the other kind counts as an item, and in an
        // array value() then rejects it.
        for (;;) {
            const int token = peek();
            if (token == GenericsJSONParser::TOKEN_COMMA) {
                ++pos_;
            } else if (token == GenericsJSONParser::TOKEN_NONE) {
                success = false;
                return false;
            } else if (token == closeToken) {
                ++pos_;
                return false;
            } else {
                return true;
            }
        }
    }

    JsonValue object() {
        ++pos_;  // "{"
        if (!enter()) return {};
        std::vector<JsonMember> members;
        while (nextItem(GenericsJSONParser::TOKEN_CURLY_CLOSE)) {
            bool badEscape = false;
            std::string name = string(badEscape);
            // This also catches a bad escape in a name, so the whole object fails instead of
            // gaining a member with an empty name.
            if (!success) return {};
            if (peek() != GenericsJSONParser::TOKEN_COLON) {
                success = false;
                return {};
            }
            ++pos_;
            JsonValue member = value();
            if (!success) return {};
            // Repeated names are appended as they come; JsonObject settles them when it is built
            // from the list.
            members.push_back(JsonMember{std::move(name), std::move(member)});
        }
        // nextItem gives false both for a closed object and for text that ran out, and only the
        // flag tells them apart.
        if (!success) return {};
        --depth_;
        return JsonValue(JsonObject(std::move(members)));
    }

    JsonValue array() {
        ++pos_;  // "["
        if (!enter()) return {};
        JsonList result;
        while (nextItem(GenericsJSONParser::TOKEN_SQUARED_CLOSE)) {
            // A failed value is appended before the check, which does no harm because the list is
            // then thrown away.
            result.push_back(value());
            if (!success) return {};
        }
        if (!success) return {};
        --depth_;
        return JsonValue(std::move(result));
    }

    // Code units in the UTF-8 text from the position, counting at most `limit`.
    size_t unitsRemaining(size_t limit) const {
        // Continuation bytes add nothing and a four-byte lead adds two, as it would be a surrogate
        // pair. A zero, a two-byte letter and a quote are four bytes but three units. The result
        // can pass the limit by one, which a "fewer than" test does not notice.
        size_t units = 0;
        for (size_t k = pos_; k < s_.size() && units < limit; ++k) {
            const auto c = static_cast<unsigned char>(s_[k]);
            if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
        }
        return units;
    }

    // Reads a text; the first character (normally the opening quote) is skipped unchecked.
    // On a \u escape that is not hexadecimal, `badEscape` is set and the text is empty.
    std::string string(bool& badEscape) {
        skipWhite();
        // One buffer serves each string of the document, which works because reading a string
        // never starts another. Results are copied out of it, so its capacity is kept for the
        // next.
        std::string& out = scratch_;
        out.clear();
        TextBuilder builder(out);
        if (pos_ < s_.size()) {
            const auto lead = static_cast<unsigned char>(s_[pos_]);
            // The minimum keeps the position inside the text when a sequence is cut off at its
            // end.
            const size_t length = std::min<size_t>(sequenceLength(lead), s_.size() - pos_);
            pos_ += length;
            if (lead >= 0xF0) builder.unit(0xDC00);  // the second half of a skipped pair stays
        }
        // Fast path: a run without escapes.
        const size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] != '"' && s_[pos_] != '\\') ++pos_;
        // The output is not empty when the skipped character left a U+FFFD behind. The direct copy
        // would lose it, so that case goes the longer way.
        if (pos_ < s_.size() && s_[pos_] == '"' && out.empty()) {
            ++pos_;
            return std::string(s_.substr(start, pos_ - 1 - start));
        }
        builder.bytes(s_.data() + start, pos_ - start);
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') {
                builder.flush();
                return out;
            }
            if (c != '\\') {
                // The first byte of the run has already been consumed, so the run starts one back.
                const size_t runStart = pos_ - 1;
                while (pos_ < s_.size() && s_[pos_] != '"' && s_[pos_] != '\\') ++pos_;
                builder.bytes(s_.data() + runStart, pos_ - runStart);
                continue;
            }
            // A backslash as the last byte leaves the loop and fails below like a text without a
            // closing quote.
            if (pos_ >= s_.size()) break;
            const char e = s_[pos_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    builder.unit(static_cast<unsigned char>(e));
                    break;
                case 'b':
                    builder.unit('\b');
                    break;
                case 'f':
                    builder.unit('\f');
                    break;
                case 'n':
                    builder.unit('\n');
                    break;
                case 'r':
                    builder.unit('\r');
                    break;
                case 't':
                    builder.unit('\t');
                    break;
                case 'u': {
                    if (unitsRemaining(4) < 4) {
                        success = false;
                        return {};
                    }
                    uint32_t unit = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int h = hexValue(s_[pos_ + k]);
                        if (h < 0) {
                            success = false;
                            badEscape = true;
                            return {};
                        }
                        // For 00e9 the value runs 0, 0, 14 and then 14 * 16 + 9 = 233.
                        unit = unit * 16 + static_cast<uint32_t>(h);
                    }
                    // Four accepted digits are ASCII, so four units are also four bytes here.
                    pos_ += 4;
                    builder.unit(unit);
                    break;
                }
                default: {
                    // Dropped; a character outside the basic plane loses its first half only.
                    const auto lead = static_cast<unsigned char>(e);
                    // One is taken off because the lead byte was consumed with the escape.
                    pos_ = std::min(s_.size(), pos_ + sequenceLength(lead) - 1);
                    if (lead >= 0xF0) builder.unit(0xDC00);
                    break;
                }
            }
        }
        success = false;
        return {};
    }

    JsonValue number() {
        skipWhite();
        const size_t start = pos_;
        while (pos_ < s_.size() && isNumberChar(s_[pos_])) ++pos_;
        const std::string_view run = s_.substr(start, pos_ - start);
        double value = 0;
        const auto result = std::from_chars(run.data(), run.data() + run.size(), value);
        // The whole run must be used up. In "1-" the conversion stops after the 1, so the text
        // goes on to the lenient rules, which give -1.
        if (result.ec == std::errc() && result.ptr == run.data() + run.size()) return value;
        // Forms outside the plain one (a trailing sign, an out-of-range value) go the lenient
        // way. A value beyond the range of a double does not read: it has no JSON form to be
        // written back in.
        if (LenientNumber::tryParseDouble(run, value) && std::isfinite(value)) return value;
        // The 0 is seen only by a caller that asked for a top-level number together with the flag.
        success = false;
        return 0.0;
    }

    std::string_view s_;
    // Byte index of the next unread byte, at most the size of the text.
    size_t pos_ = 0;
    int depth_ = 0;
    std::string scratch_;
};

void writeText(std::string_view text, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    auto escapeUnit = [&](uint32_t u) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(u >> shift) & 0xF]);
    };
    out.push_back('"');
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    // The range ends at 126 because 127 is a control character and has to be
                    // escaped.
                    if (c >= 32 && c <= 126) {
                        out.push_back(static_cast<char>(c));
                    } else {
                        escapeUnit(c);
                    }
            }
            ++i;
            continue;
        }
        // Decode one UTF-8 sequence; a malformed one stands for U+FFFD. Only C2 to F4 lead
        // a sequence: C0 and C1 could only start over-long ones, F5 and above none at all.
        const int length = (c >= 0xC2 && c <= 0xF4) ? sequenceLength(c) : 1;
        // These defaults stand unless the whole sequence proves valid. Using up a single byte
        // makes the next round start at the following one, so a bad sequence of four bytes can
        // give four U+FFFD.
        uint32_t cp = kReplacement;
        size_t used = 1;
        if (length > 1 && i + length <= text.size()) {
            // The mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F for
            // three and 0x07 for four.
            uint32_t value = c & (0x7F >> length);
            bool valid = true;
            for (int k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                value = (value << 6) | (next & 0x3F);
            }
            // Indexed by length, this holds the smallest code point that needs so many bytes. F0
            // 8F BF BF decodes to 0xFFFF, which three bytes can hold, so it is refused as
            // over-long.
            static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
            if (valid && value >= kMinimum[length] && value <= 0x10FFFF &&
                !(value >= 0xD800 && value <= 0xDFFF)) {
                cp = value;
                used = static_cast<size_t>(length);
            }
        }
        if (cp >= 0x10000) {
            // The reverse of the pairing in TextBuilder: U+1F600 less 0x10000 is 0xF600, whose
            // upper bits give D83D and whose lower ten give DE00.
            escapeUnit(0xD800 + ((cp - 0x10000) >> 10));
            escapeUnit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            escapeUnit(cp);
        }
        i += used;
    }
    out.push_back('"');
}

// On false the output holds a half-written text, which the caller must discard.
bool writeValue(const JsonValue& value, std::string& out) {
    switch (value.type()) {
        case JsonValue::Type::Null:
            out += "null";
            return true;
        case JsonValue::Type::Bool:
            out += value.asBool() ? "true" : "false";
            return true;
        case JsonValue::Type::Number: {
            const double number = value.asNumber();
            if (!std::isfinite(number)) return false;
            out += engine::format::general(number);
            return true;
        }
        case JsonValue::Type::String:
            writeText(*value.asString(), out);
            return true;
        case JsonValue::Type::List: {
            out.push_back('[');
            bool first = true;
            for (const JsonValue& item : *value.asList()) {
                // The separator goes before each item but the first, so none trails. The reader
                // skips its line feed as white space.
                if (!first) out += ",\n";
                first = false;
                if (!writeValue(item, out)) return false;
            }
            out.push_back(']');
            return true;
        }
        case JsonValue::Type::Object: {
            out.push_back('{');
            bool first = true;
            for (const JsonMember& member : *value.asObject()) {
                if (!first) out += ",\n";
                first = false;
                writeText(member.name, out);
                out.push_back(':');
                if (!writeValue(member.value, out)) return false;
            }
            out.push_back('}');
            return true;
        }
    }
    return false;
}

}  // namespace

JsonValue GenericsJSONParser::JsonDecode(std::optional<std::string_view> json) {
    bool success = true;
    JsonValue result = JsonDecode(json, success);
    // A failed read may still carry a 0 or an empty text, which this form turns into null so that
    // failure looks the same for all input.
    return success ? result : JsonValue();
}

JsonValue GenericsJSONParser::JsonDecode(std::optional<std::string_view> json, bool& success) {
    success = true;
    if (!json) return {};
    Reader reader(*json);
    // Nothing checks that the text ends after this value, so whatever follows it is ignored.
    JsonValue result = reader.value();
    success = reader.success;
    return result;
}

std::optional<std::string> GenericsJSONParser::JsonEncode(const JsonValue& json) {
    std::string out;
    out.reserve(BUILDER_CAPACITY);
    if (!writeValue(json, out)) return std::nullopt;
    return out;
}
