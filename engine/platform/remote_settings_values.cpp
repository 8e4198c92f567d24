#include "engine/platform/remote_settings_values.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

namespace engine {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// Marks (the high bit of) each of the eight bytes that ends a plain run of a JSON text: a
// quote, a backslash, a control character or a byte of a multi-byte UTF-8 sequence. The
// lowest mark is exact; marks above it may be spurious.
std::uint64_t specialBytes(std::uint64_t x) {
    const std::uint64_t quote = x ^ (kOnes * '"');
    const std::uint64_t backslash = x ^ (kOnes * '\\');
    return (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
            ((x - kOnes * 0x20) & ~x) | x) &
           kHighs;
}

// Eight bytes, the first in memory as the lowest.
std::uint64_t loadLittleEndian(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return x;
}

// How many bytes of [begin, end) are `c`, eight at a time.
std::size_t countBytes(const char* begin, const char* end, char c) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    std::size_t count = 0;
    for (; end - begin >= 8; begin += 8) {
        const std::uint64_t v = loadLittleEndian(begin) ^ (kOnes * static_cast<unsigned char>(c));
        // The high bit of each byte of v that is zero, exactly; summed by one multiply
        // (a call to a bit count where the processor lacks the instruction).
        const std::uint64_t zero = ~(((v & kLow7) + kLow7) | v | kLow7);
        count += static_cast<std::size_t>(((zero >> 7) * kOnes) >> 56);
    }
    for (; begin != end; ++begin) count += *begin == c ? 1 : 0;
    return count;
}

// The length of the well-formed UTF-8 sequence at p (its first byte at least 0x80), or
// zero: no overlong forms, no surrogates, nothing above U+10FFFF.
int utf8Length(const unsigned char* p, const unsigned char* end) {
    const auto in = [&](int i, unsigned lo, unsigned hi) {
        return end - p > i && p[i] >= lo && p[i] <= hi;
    };
    const unsigned c = p[0];
    if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
        return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
        return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of a well-formed JSON number as a double; none when it is too large for one
// (a JSON reader refuses such a number). One too small for a double is zero, with its sign.
std::optional<double> doubleOf(const char* begin, const char* end) {
    double value = 0;
    if (std::from_chars(begin, end, value).ec != std::errc::result_out_of_range) return value;
    const bool negative = *begin == '-';
    const char* p = begin + (negative ? 1 : 0);
    // The decimal exponent of the first significant digit, counted from the point.
    long long magnitude = 0;
    const char* q = p;
    while (q != end && isDigit(*q)) ++q;
    if (*p != '0') {
        magnitude = q - p;
    } else if (q != end && *q == '.') {
        for (++q; q != end && *q == '0'; ++q) --magnitude;
    }
    while (q != end && *q != 'e' && *q != 'E') ++q;
    long long exponent = 0;
    if (q != end) {
        ++q;
        const bool down = *q == '-';
        if (*q == '-' || *q == '+') ++q;
        for (; q != end; ++q) exponent = std::min(exponent * 10 + (*q - '0'), 1'000'000'000ll);
        if (down) exponent = -exponent;
    }
    if (magnitude + exponent > 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
}

}  // namespace

// Reads a JSON object in one pass, the text arriving in chunks into one block, and writes
// each decoded key and value back into the same block behind the read position: the write
// position never passes the read position, since every decoded byte comes from at least
// one byte of JSON and the quotes, colons and commas leave room. Each chunk is read when
// the parser reaches it, so it is decoded while it is still in the cache. A number whose
// text grows (the text of a double, such as "1E9" read as "1000000000.0") goes to a side
// block when it does not fit.
class RemoteSettingsValues::Parser {
  public:
    Parser(char* data, std::size_t size, const Source& source, std::vector<Member>& members)
        : base_(data),
          r_(data),
          end_(data),
          last_(data + size),
          w_(data),
          source_(source),
          members_(members) {}

    bool object(Skipped& skipped) {
        auto& members = members_;
        // A byte-order mark may open the text.
        if (more() && byte(0) == 0xEF) {
            if (!ensure(3) || byte(1) != 0xBB || byte(2) != 0xBF) return false;
            r_ += 3;
        }
        if (!expect('{')) return false;
        skipSpace();
        if (more() && *r_ == '}') {
            ++r_;
        } else {
            for (;;) {
                skipSpace();
                if (!more() || *r_ != '"') return false;
                char* const key = w_;
                if (!string<true>()) return false;
                const std::string_view keyText(key, static_cast<std::size_t>(out_ - key));
                w_ = out_;
                Member m{offset(key), static_cast<std::uint32_t>(keyText.size()), kSkipped, 0};
                if (!expect(':')) return false;
                skipSpace();
                if (!value(m, members.size())) return false;
                if (m.valueOffset == kSkipped) {
                    ++skipped.count;
                    if (skipped.named.size() < Skipped::kNamed) skipped.named.emplace_back(keyText);
                }
                members.push_back(m);
                skipSpace();
                if (!more()) return false;
                if (*r_ == ',') {
                    ++r_;
                    continue;
                }
                if (*r_ != '}') return false;
                ++r_;
                break;
            }
        }
        // What follows may be white space, and a zero byte ends the text as its end does
        // (a file padded with zeros reads as the text before them).
        skipSpace();
        return !more() || *r_ == '\0';
    }

    // The decoded text's length in the block.
    std::size_t used() const { return static_cast<std::size_t>(w_ - base_); }
    // Number texts that did not fit in place, and the members whose value offsets count
    // from the start of this side block.
    const std::string& extra() const { return extra_; }
    const std::vector<std::size_t>& inExtra() const { return inExtra_; }

  private:
    unsigned byte(std::ptrdiff_t i) const { return static_cast<unsigned char>(r_[i]); }
    std::uint32_t offset(const char* p) const { return static_cast<std::uint32_t>(p - base_); }

    // Reads the next chunk after what was read; false at the end of the text.
    bool refill() {
        if (end_ == last_) return false;
        const std::size_t n = source_(
            end_, std::min<std::size_t>(kChunkBytes, static_cast<std::size_t>(last_ - end_)));
        if (n == 0) {
            last_ = end_;  // the text ended early
            return false;
        }
        if (end_ == base_) reserve(n);
        end_ += n;
        return true;
    }
    // Room for the members, guessed from the first chunk: as many colons in the rest of the
    // block as in it (each member has one; a text may hold more). A file that is not so
    // even makes the array grow later, which costs a copy.
    void reserve(std::size_t firstChunk) {
        const auto total = static_cast<std::size_t>(last_ - base_);
        const std::size_t colons = countBytes(base_, base_ + firstChunk, ':');
        const double share = static_cast<double>(total) / static_cast<double>(firstChunk);
        // A member takes five bytes at the least ("":0,).
        const std::size_t guess = std::min(
            static_cast<std::size_t>(static_cast<double>(colons) * share) + 16, total / 5 + 1);
        members_.reserve(guess);
    }
    // True when a byte is there at r_ (reading on when needed).
    bool more() { return r_ != end_ || refill(); }
    // True when n bytes are there from r_.
    bool ensure(std::ptrdiff_t n) {
        while (end_ - r_ < n)
            if (!refill()) return false;
        return true;
    }

    void skipSpace() {
        while (more() && (*r_ == ' ' || *r_ == '\n' || *r_ == '\r' || *r_ == '\t')) ++r_;
    }
    bool expect(char c) {
        skipSpace();
        if (!more() || *r_ != c) return false;
        ++r_;
        return true;
    }
    bool literal(std::string_view word) {
        if (!ensure(static_cast<std::ptrdiff_t>(word.size())) ||
            std::string_view(r_, word.size()) != word)
            return false;
        r_ += word.size();
        return true;
    }

    // The value of a top-level member: texts, numbers and booleans are kept at w_; null,
    // objects and lists are checked and skipped.
    bool value(Member& m, std::size_t index) {
        if (!more()) return false;
        char* const start = w_;
        switch (*r_) {
            case '"':
                if (!string<true>()) return false;
                break;
            case 't':
            case 'f': {
                const std::string_view word = *r_ == 't' ? "true" : "false";
                if (!literal(word)) return false;
                std::memcpy(w_, word.data(), word.size());  // the word was just read there
                out_ = w_ + word.size();
                break;
            }
            case 'n':
                return literal("null");
            case '{':
            case '[':
                return nested();
            default:
                if (!number<true>(m, index)) return false;
                if (m.valueOffset != kSkipped) return true;  // in the side block
                break;
        }
        m.valueOffset = offset(start);
        m.valueLength = static_cast<std::uint32_t>(out_ - start);
        w_ = out_;
        return true;
    }

    // A text at r_ (on its opening quote); when kept, decoded to [w_, out_). Works on
    // local copies of the positions: stores through the output would otherwise make the
    // compiler reload them from the parser at every byte.
    template <bool Keep>
    bool string() {
        const char* r = r_ + 1;
        const char* end = end_;
        char* o = w_;
        for (;;) {
            // Eight bytes at a time while they are plain; the plain bytes before the first
            // special one are taken too.
            while (end - r >= 8) {
                const std::uint64_t special = specialBytes(loadLittleEndian(r));
                const auto plain =
                    special == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(special) / 8);
                if constexpr (Keep) {
                    if (r - o >= 8) {
                        std::memcpy(o, r, 8);  // the bytes past `plain` are written again later
                    } else {
                        for (std::size_t i = 0; i < plain; ++i) o[i] = r[i];
                    }
                }
                o += plain;
                r += plain;
                if (plain < 8) break;
            }
            // Near the end of what was read, read on: a special byte needs up to twelve
            // (an escaped surrogate pair), and plain bytes go faster eight at a time.
            if (end - r < 12 && refill()) {
                end = end_;
                continue;
            }
            if (r == end) return false;
            const unsigned c = static_cast<unsigned char>(*r);
            if (c == '"') {
                r_ = r + 1;
                out_ = o;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (!escape<Keep>(r, end, o)) return false;
            } else if (c < 0x80) {
                if constexpr (Keep) *o = static_cast<char>(c);
                ++o;
                ++r;
            } else {
                const int n = utf8Length(reinterpret_cast<const unsigned char*>(r),
                                         reinterpret_cast<const unsigned char*>(end));
                if (n == 0) return false;
                if constexpr (Keep) std::memmove(o, r, static_cast<std::size_t>(n));
                o += n;
                r += n;
            }
        }
    }

    // An escape at r (on its backslash), written at o.
    template <bool Keep>
    static bool escape(const char*& r, const char* end, char*& o) {
        ++r;
        if (r == end) return false;
        char c = *r++;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                break;
            case 'b':
                c = '\b';
                break;
            case 'f':
                c = '\f';
                break;
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            case 't':
                c = '\t';
                break;
            case 'u':
                return unicode<Keep>(r, end, o);
            default:
                return false;
        }
        if constexpr (Keep) *o = c;
        ++o;
        return true;
    }

    static bool hex4(const char*& r, const char* end, std::uint32_t& value) {
        if (end - r < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(*r++);
            if (digit < 0) return false;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    // A \u escape (r after the "u"), a surrogate pair as two; written as UTF-8, at most as
    // long as the escape.
    template <bool Keep>
    static bool unicode(const char*& r, const char* end, char*& o) {
        std::uint32_t cp = 0;
        if (!hex4(r, end, cp)) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end - r < 2 || r[0] != '\\' || r[1] != 'u') return false;
            r += 2;
            if (!hex4(r, end, low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        char bytes[4];
        int n = 0;
        if (cp < 0x80) {
            bytes[n++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            bytes[n++] = static_cast<char>(0xC0 | (cp >> 6));
            bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            bytes[n++] = static_cast<char>(0xE0 | (cp >> 12));
            bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            bytes[n++] = static_cast<char>(0xF0 | (cp >> 18));
            bytes[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        if constexpr (Keep) std::memcpy(o, bytes, static_cast<std::size_t>(n));
        o += n;
        return true;
    }

    // A number at r_. When kept: an integer that fits 64 bits keeps its text (it is
    // already the shortest form, but for "-0"); any other number is read as a double and
    // written as its shortest round-trip text, like every other JSON writer of the system.
    // The text goes to [w_, out_), or to the side block (m's value offset set there).
    template <bool Keep>
    bool number(Member& m, std::size_t index) {
        const char* const begin = r_;
        bool integral = true;
        if (*r_ == '-') ++r_;
        if (!more()) return false;
        if (*r_ == '0') {
            ++r_;
        } else if (isDigit(*r_)) {
            while (more() && isDigit(*r_)) ++r_;
        } else {
            return false;
        }
        if (more() && *r_ == '.') {
            integral = false;
            ++r_;
            if (!more() || !isDigit(*r_)) return false;
            while (more() && isDigit(*r_)) ++r_;
        }
        if (more() && (*r_ == 'e' || *r_ == 'E')) {
            integral = false;
            ++r_;
            if (more() && (*r_ == '+' || *r_ == '-')) ++r_;
            if (!more() || !isDigit(*r_)) return false;
            while (more() && isDigit(*r_)) ++r_;
        }
        const char* const end = r_;
        const auto length = static_cast<std::size_t>(end - begin);
        if constexpr (!Keep) {
            // Only a number too large for a double is refused; no integer of fewer digits is.
            return (integral && length < 300) || doubleOf(begin, end).has_value();
        } else {
            if (integral) {
                bool fits = false;
                if (*begin == '-') {
                    std::int64_t v = 0;
                    fits = std::from_chars(begin, end, v).ec == std::errc{};
                    if (fits && v == 0) {
                        *w_ = '0';
                        out_ = w_ + 1;
                        return true;
                    }
                } else {
                    std::uint64_t v = 0;
                    fits = std::from_chars(begin, end, v).ec == std::errc{};
                }
                if (fits) {
                    std::memmove(w_, begin, length);
                    out_ = w_ + length;
                    return true;
                }
            }
            const auto v = doubleOf(begin, end);
            if (!v) return false;
            const std::string text = nlohmann::json(*v).dump();
            if (text.size() <= static_cast<std::size_t>(end - w_)) {
                std::memcpy(w_, text.data(), text.size());
                out_ = w_ + text.size();
            } else {
                m.valueOffset = static_cast<std::uint32_t>(extra_.size());
                m.valueLength = static_cast<std::uint32_t>(text.size());
                extra_ += text;
                inExtra_.push_back(index);
            }
            return true;
        }
    }

    // An object or list at r_, checked to its end (any depth) and not kept.
    bool nested() {
        std::string open;  // the brackets around the position
        const auto memberKey = [&] {
            skipSpace();
            return more() && *r_ == '"' && string<false>() && expect(':');
        };
        Member unused{};
        for (;;) {
            // A value.
            skipSpace();
            if (!more()) return false;
            const char c = *r_;
            if (c == '{' || c == '[') {
                ++r_;
                skipSpace();
                if (!more()) return false;
                if (*r_ != (c == '{' ? '}' : ']')) {
                    open.push_back(c);
                    if (c == '{' && !memberKey()) return false;
                    continue;
                }
                ++r_;
            } else if (c == '"') {
                if (!string<false>()) return false;
            } else if (c == 't' || c == 'f' || c == 'n') {
                if (!literal(c == 't' ? "true" : c == 'f' ? "false" : "null")) return false;
            } else if (!number<false>(unused, 0)) {
                return false;
            }
            // What follows a value: closing brackets, then a comma or the end.
            for (;;) {
                if (open.empty()) return true;
                skipSpace();
                if (!more()) return false;
                const char inner = open.back();
                if (*r_ == (inner == '{' ? '}' : ']')) {
                    ++r_;
                    open.pop_back();
                    continue;
                }
                if (*r_ != ',') return false;
                ++r_;
                if (inner == '{' && !memberKey()) return false;
                break;
            }
        }
    }

    static constexpr std::size_t kChunkBytes = 128 * 1024;

    char* const base_;
    const char* r_;
    char* end_;   // the end of what was read
    char* last_;  // the end of the block (or of the text, once it ended early)
    char* w_;
    const Source& source_;
    std::vector<Member>& members_;
    char* out_ = nullptr;  // the end of the text just decoded
    std::string extra_;
    std::vector<std::size_t> inExtra_;
};

RemoteSettingsValues::RemoteSettingsValues(RemoteSettingsValues&& other) noexcept
    : text_(std::move(other.text_)),
      members_(std::exchange(other.members_, {})),
      slots_(std::exchange(other.slots_, {})),
      indexBits_(std::exchange(other.indexBits_, 0)),
      live_(std::exchange(other.live_, 0)) {}

RemoteSettingsValues& RemoteSettingsValues::operator=(RemoteSettingsValues&& other) noexcept {
    text_ = std::move(other.text_);
    members_ = std::exchange(other.members_, {});
    slots_ = std::exchange(other.slots_, {});
    indexBits_ = std::exchange(other.indexBits_, 0);
    live_ = std::exchange(other.live_, 0);
    return *this;
}

std::uint64_t RemoteSettingsValues::hashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

std::optional<RemoteSettingsValues> RemoteSettingsValues::read(std::size_t size,
                                                               const Source& source,
                                                               Skipped& skipped) {
    skipped = {};
    // Offsets are 32 bits, with room for number texts that grow.
    if (size >= (std::size_t{1} << 28)) return std::nullopt;
    // Left unfilled: the source fills what is used.
    auto data = std::make_unique_for_overwrite<char[]>(size);
    RemoteSettingsValues values;
    Parser parser(data.get(), size, source, values.members_);
    if (!parser.object(skipped)) {
        skipped = {};
        return std::nullopt;
    }
    if (parser.extra().empty()) {
        values.text_ = std::move(data);
    } else {
        const std::size_t used = parser.used();
        values.text_ = std::make_unique_for_overwrite<char[]>(used + parser.extra().size());
        std::memcpy(values.text_.get(), data.get(), used);
        std::memcpy(values.text_.get() + used, parser.extra().data(), parser.extra().size());
        for (const std::size_t i : parser.inExtra())
            values.members_[i].valueOffset += static_cast<std::uint32_t>(used);
    }
    values.index();
    return values;
}

void RemoteSettingsValues::index() {
    const std::size_t n = members_.size();
    live_ = 0;
    slots_.clear();
    indexBits_ = 0;
    if (n == 0) return;
    indexBits_ = static_cast<unsigned>(std::bit_width(n));
    // At most half full, so probes stay short and an absent key soon meets an empty slot.
    slots_.assign(std::bit_ceil(std::max<std::size_t>(8, 2 * n)), 0);
    const std::size_t mask = slots_.size() - 1;
    // The slots are visited in hash order, far apart in a large table: the hash of a
    // member some way ahead is taken early and its slot asked for, so the slot's cache line
    // is there when that member's turn comes. (Hashes are not kept: an array of them would
    // cost more memory than taking them again from the keys, which are read in order.)
    constexpr std::size_t kAhead = 16;
    std::uint64_t ahead[kAhead];
    for (std::size_t i = 0; i < std::min(n, kAhead); ++i) {
        ahead[i] = hashOf(keyOf(members_[i]));
        __builtin_prefetch(&slots_[ahead[i] & mask], 1);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t h = ahead[i % kAhead];
        if (i + kAhead < n) {
            ahead[i % kAhead] = hashOf(keyOf(members_[i + kAhead]));
            __builtin_prefetch(&slots_[ahead[i % kAhead] & mask], 1);
        }
        Member& m = members_[i];
        const std::uint32_t tag = tagOf(h);
        for (std::size_t s = h & mask;; s = (s + 1) & mask) {
            const std::uint32_t slot = slots_[s];
            if (slot == 0) {
                slots_[s] = slotFor(h, i);
                if (live(m)) ++live_;
                break;
            }
            if ((slot >> indexBits_) != tag) continue;
            Member& first = members_[(slot & ((1u << indexBits_) - 1)) - 1];
            if (keyOf(first) != keyOf(m)) continue;
            // A later member of a key seen before: its value, or its being skipped, goes to
            // the key's first member, which keeps its place.
            if (live(first)) --live_;
            first.valueOffset = m.valueOffset;
            first.valueLength = m.valueLength;
            if (live(first)) ++live_;
            m.valueOffset = kMerged;
            break;
        }
    }
}
std::optional<std::string_view> RemoteSettingsValues::find(std::string_view key) const {
    if (slots_.empty()) return std::nullopt;
    const std::uint64_t h = hashOf(key);
    const std::uint32_t tag = tagOf(h);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = h & mask;; s = (s + 1) & mask) {
        const std::uint32_t slot = slots_[s];
        if (slot == 0) return std::nullopt;
        if ((slot >> indexBits_) != tag) continue;
        const Member& m = members_[(slot & ((1u << indexBits_) - 1)) - 1];
        if (keyOf(m) != key) continue;
        if (!live(m)) return std::nullopt;
        return valueOf(m);
    }
}

std::vector<std::string> RemoteSettingsValues::keys() const {
    std::vector<std::string> keys;
    keys.reserve(live_);
    for (const Member& m : members_)
        if (live(m)) keys.emplace_back(keyOf(m));
    return keys;
}

bool RemoteSettingsValues::operator==(const RemoteSettingsValues& other) const {
    if (live_ != other.live_) return false;
    std::size_t j = 0;
    for (const Member& m : members_) {
        if (!live(m)) continue;
        while (!live(other.members_[j])) ++j;
        const Member& o = other.members_[j++];
        if (keyOf(m) != other.keyOf(o) || valueOf(m) != other.valueOf(o)) return false;
    }
    return true;
}

}  // namespace engine
