/*
 * Turns UTF-8 text into lines and positioned glyphs in stages: decode and strip the colour tags,
 * obtain glyphs and advances, fill lines greedily in logical order, then place each line and emit
 * its glyphs in visual order. Glyphs come either straight from the font's character map or, as
 * soon as one character needs it, from HarfBuzz for the whole text. Both paths fill the same
 * per-thread Scratch: advances by code point, glyphs in run order, and runs tying the two
 * together. The stages must keep their order because each reads what the one before left there.
 * The shaped-word cache is the part of Scratch whose contents are meant to outlive a call.
 */
#include "engine/ui/text_layout.h"

#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/ui/font.h"

namespace engine {
namespace {

// One decoded character. Colour tags leave no entry, so the position in Scratch::cps and charIdx
// drift apart: in "<color=red>A" the letter is entry 0 but has charIdx 11 and byte 11.
struct CodePoint {
    char32_t cp = 0;
    int charIdx = 0;          // index among the code points of the text as given
    std::uint32_t byte = 0;   // byte offset of the code point
    std::uint8_t bytes = 1;   // its length in bytes
    std::int16_t color = -1;  // index into Scratch::colors, -1 for the text colour
};

// A glyph in run order (visual order inside its run).
struct ShapedGlyph {
    // Kept per glyph because the character map or a run's fallback can supply a font other than
    // the one asked for.
    const Font* font = nullptr;
    std::uint32_t index = 0;
    float advance = 0.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    int cp = 0;  // index into the code points of the first character of its cluster
    bool draw = true;
};

// A stretch of one direction inside one paragraph.
struct Run {
    // Both ranges are half-open. After shaping they can differ in length, since a ligature or a
    // mark breaks the one-to-one match.
    int cpBegin = 0;
    int cpEnd = 0;
    int glyphBegin = 0;
    int glyphEnd = 0;
    bool rtl = false;
    bool paragraphRtl = false;
    bool oneToOne = false;  // glyph i is character i (text that is not shaped)
};

// A cached glyph in unscaled font units, so one entry serves every text size; shapeRun applies the
// scale.
struct WordGlyph {
    std::uint32_t index;
    std::int32_t advance;
    std::int32_t xOffset;
    std::int32_t yOffset;
    int cluster;
};

constexpr std::size_t kMaxCachedWords = 8192;  // then the cache starts again

struct Scratch {
    std::unordered_map<std::string, std::vector<WordGlyph>> words;
    std::string wordKey;
    std::vector<std::pair<int, int>> segments;
    std::vector<CodePoint> cps;
    // Indexed like cps. A cluster's whole advance sits on its first character and the others stay
    // 0, which line filling relies on.
    std::vector<float> advance;
    std::vector<ShapedGlyph> glyphs;
    std::vector<Run> runs;
    // Closing a tag pops colorStack but leaves this list alone, because code points already
    // decoded still index into it.
    std::vector<Color> colors;
    std::vector<std::int16_t> colorStack;
    std::vector<std::uint32_t> text32;
    hb_buffer_t* buffer = nullptr;
    ~Scratch() {
        if (buffer != nullptr) hb_buffer_destroy(buffer);
    }
};

Scratch& scratch() {
    // One instance per thread, so layouts on different threads share neither buffers nor cached
    // words and need no lock.
    thread_local Scratch s;
    return s;
}

// --- characters ---

bool isSpace(char32_t c) {
    // U+2007 and U+00A0 are left out because they are no-break spaces. U+200B is included, so a
    // zero-width space permits a break and draws nothing. A line feed is not a space here.
    return c == U' ' || c == U'\t' || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
           (c >= 0x2008 && c <= 0x200B) || c == 0x205F || c == 0x3000;
}

bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

// Characters that can break on either side (ideographs, kana, full-width forms).
bool isCjk(char32_t c) {
    // Hangul syllables lie outside these ranges, so Korean words wrap at spaces.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters that may not begin a line (closing punctuation, small kana, marks).
bool noBreakBefore(char32_t c) {
    // The ASCII marks matter only beside a CJK character, since breakBefore consults this set just
    // for such pairs.
    static constexpr std::u32string_view kSet =
        U")]}.,!?;:%\u3001\u3002\uFF0C\uFF0E\u30FB\uFF1A\uFF1B\uFF1F\uFF01\u30FC\uFF09"
        U"\u300D\u300F\u3011\u3015\u3009\u300B\u2019\u201D\u3041\u3043\u3045\u3047\u3049"
        U"\u3063\u3083\u3085\u3087\u308E\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5"
        U"\u30E7\u30EE\u30F5\u30F6\u3005\u309D\u309E\u30FD\u30FE\u301C\uFF5E";
    return kSet.find(c) != std::u32string_view::npos;
}

// Characters that may not end a line (opening brackets and quotes).
bool noBreakAfter(char32_t c) {
    static constexpr std::u32string_view kSet =
        U"([{\uFF08\u300C\u300E\u3010\u3014\u3008\u300A\u2018\u201C";
    return kSet.find(c) != std::u32string_view::npos;
}

// Scripts whose letters join or reorder, so that per-character advances are wrong.
bool needsShaping(char32_t c) {
    // A single match sends the entire text through HarfBuzz, not just the word that contains it.
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x0DFF) ||
           (c >= 0x0F00 && c <= 0x0FFF) || (c >= 0x1000 && c <= 0x109F) ||
           (c >= 0x1780 && c <= 0x17FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

bool isDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

// Direction class for the simple two-level reordering: right-to-left letters, other
// letters, digits (always run left to right), and neutrals.
enum class Dir : std::uint8_t { R, L, Digit, Neutral };

Dir directionOf(char32_t c) {
    // Must come before the right-to-left ranges: the Arabic digits at U+0660 and U+06F0 lie inside
    // them and would otherwise count as R.
    if (isDigit(c)) return Dir::Digit;
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
        (c >= 0xFE70 && c <= 0xFEFF)) {
        // Arabic punctuation and the joining marks are neutral here.
        if (c == 0x060C || c == 0x061B || c == 0x061F || c == 0x066A || c == 0x06D4) {
            return Dir::Neutral;
        }
        return Dir::R;
    }
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return Dir::L;
    // From U+00C0 on everything counts as a left-to-right letter except the multiplication and
    // division signs and the blocks of punctuation and symbols listed. ASCII punctuation, spaces
    // and controls fall through to neutral.
    if (c >= 0x00C0 && c != 0x00D7 && c != 0x00F7 && !(c >= 0x2000 && c <= 0x2BFF) &&
        !(c >= 0x3000 && c <= 0x303F) && !(c >= 0xFF00 && c <= 0xFF0F)) {
        return Dir::L;
    }
    return Dir::Neutral;
}

// --- decoding and markup ---

bool decodeOne(std::string_view s, std::size_t i, char32_t& cp, std::uint8_t& len) {
    // On failure `cp` and `len` are left untouched, so the caller has to set both.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        len = 1;
        return true;
    }
    // Continuation bytes needed after the lead byte. C0, C1 and F5 upwards can't start valid
    // UTF-8, and neither can a stray continuation byte.
    int need = (b0 >= 0xC2 && b0 <= 0xDF)   ? 1
               : (b0 >= 0xE0 && b0 <= 0xEF) ? 2
               : (b0 >= 0xF0 && b0 <= 0xF4) ? 3
                                            : -1;
    // Refuses a sequence cut off by the end of the text before any of its later bytes is read.
    if (need < 0 || i + static_cast<std::size_t>(need) >= s.size()) return false;
    char32_t value = b0 & (need == 1 ? 0x1F : need == 2 ? 0x0F : 0x07);
    for (int k = 1; k <= need; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return false;
        value = (value << 6) | (b & 0x3F);
    }
    // The least value each length may encode, which rejects overlong forms: E0 80 80 decodes to 0,
    // below 0x800. E2 82 AC passes as 0x20AC.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (value < kMin[need] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    cp = value;
    len = static_cast<std::uint8_t>(need + 1);
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseTagColor(std::string_view v, Color& out) {
    if (!v.empty() && v[0] == '#' && (v.size() == 7 || v.size() == 9)) {
        // Alpha starts at 1, so the six-digit form is opaque.
        std::array<float, 4> c{0, 0, 0, 1};
        // Each step reads the digit pair at k+1 and k+2, past the '#'. "#FF8000" runs k = 0, 2, 4
        // and gives 1, 128/255 and 0; nine characters add k = 6 for alpha.
        for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
            int hi = hexValue(v[k + 1]);
            int lo = hexValue(v[k + 2]);
            if (hi < 0 || lo < 0) return false;
            c[k / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    struct Named {
        std::string_view name;
        std::uint32_t rgb;
    };
    static constexpr Named kNames[] = {
        {"black", 0x000000},  {"blue", 0x0000FF},   {"cyan", 0x00FFFF}, {"gray", 0x808080},
        {"green", 0x008000},  {"grey", 0x808080},   {"lime", 0x00FF00}, {"magenta", 0xFF00FF},
        {"orange", 0xFFA500}, {"purple", 0x800080}, {"red", 0xFF0000},  {"white", 0xFFFFFF},
        {"yellow", 0xFFFF00},
    };
    for (const Named& n : kNames) {
        // The match is exact and case-sensitive: "Red" is no colour, and its tag then stays in the
        // text.
        if (n.name == v) {
            out = Color(static_cast<float>((n.rgb >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((n.rgb >> 8) & 0xFF) / 255.0f,
                        static_cast<float>(n.rgb & 0xFF) / 255.0f, 1.0f);
            return true;
        }
    }
    return false;
}

// A colour tag at `i`: its length in bytes, or 0 when there is none (then '<' is text).
std::size_t colorTag(std::string_view text, std::size_t i, Scratch& s) {
    std::string_view rest = text.substr(i);
    if (rest.starts_with("</color>")) {
        // A closing tag with nothing open is shown as ordinary text.
        if (s.colorStack.empty()) return 0;
        s.colorStack.pop_back();
        return 8;
    }
    if (!rest.starts_with("<color=")) return 0;
    std::size_t close = rest.find('>');
    // A '>' further than 32 bytes away doesn't close a tag, so a stray "<color=" can't swallow a
    // long stretch of text.
    if (close == std::string_view::npos || close > 32) return 0;
    std::string_view value = rest.substr(7, close - 7);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    Color c;
    // The cap keeps every index within the std::int16_t of CodePoint::color. Tags beyond it are
    // shown as text.
    if (!parseTagColor(value, c) || s.colors.size() >= 32000) return 0;
    s.colors.push_back(c);
    // A stack lets tags nest: closing the inner one brings back the outer colour.
    s.colorStack.push_back(static_cast<std::int16_t>(s.colors.size() - 1));
    return close + 1;
}

// Fills s.cps; answers whether any character needs shaping.
bool decode(std::string_view text, bool richText, Scratch& s) {
    s.cps.clear();
    s.colors.clear();
    s.colorStack.clear();
    bool shaping = false;
    int charIdx = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            std::size_t tag = colorTag(text, i, s);
            if (tag > 0) {
                charIdx += static_cast<int>(tag);  // tags are ASCII: one character a byte
                i += tag;
                continue;
            }
        }
        CodePoint p;
        if (!decodeOne(text, i, p.cp, p.bytes)) {
            // Only one byte is consumed, so decoding resumes at the very next one. A text ending
            // in the cut-off pair E2 82 shows two replacement characters.
            p.cp = 0xFFFD;  // a bad byte shows as the replacement character
            p.bytes = 1;
        }
        p.charIdx = charIdx++;
        p.byte = static_cast<std::uint32_t>(i);
        p.color = s.colorStack.empty() ? std::int16_t{-1} : s.colorStack.back();
        shaping = shaping || needsShaping(p.cp);
        s.cps.push_back(p);
        i += p.bytes;
    }
    return shaping;
}

// --- shaping ---

// One glyph a character from the font's character map: for scripts that neither join
// nor reorder, this is what shaping would give (apart from kerning) at a fraction of the
// cost.
void mapDirectly(const Font& font, float size, Scratch& s) {
    const int n = static_cast<int>(s.cps.size());
    s.glyphs.resize(n);
    s.advance.assign(n, 0.0f);
    const Font::Glyph space = font.glyphFor(U' ');
    for (int i = 0; i < n; ++i) {
        char32_t c = s.cps[i].cp;
        ShapedGlyph& g = s.glyphs[i];
        g.cp = i;
        g.xOffset = g.yOffset = 0.0f;
        // Controls, line feeds among them, still take a glyph slot, undrawn and without width.
        // Dropping them would break the rule that glyph i is character i.
        if (isControl(c) && c != U'\t') {
            g.font = &font;
            g.index = 0;
            g.advance = 0.0f;
            g.draw = false;
            continue;
        }
        // A tab is as wide as one space; there are no tab stops.
        Font::Glyph glyph = c == U'\t' ? space : font.glyphFor(c);
        g.font = glyph.font;
        g.index = glyph.index;
        // Scaled by the glyph's own font, whose units may differ from those of the font asked for.
        g.advance = static_cast<float>(glyph.advance) * glyph.font->scale(size);
        g.draw = !isSpace(c);
        s.advance[i] = g.advance;
    }
    s.runs.clear();
    // One left-to-right run covers the whole text, line feeds included; emitRun later cuts each
    // line's slice from it.
    s.runs.push_back(Run{0, n, 0, n, false, false, true});
}

// A word shaped by HarfBuzz in font units, glyphs in visual order, clusters relative to
// the word's first character. Letters never join across a space, so words shape alone,
// and the results are kept: interface texts repeat their words.
const std::vector<WordGlyph>* shapedWord(const Font& font, bool rtl, int begin, int end,
                                         Scratch& s) {
    hb_font_t* shaper = font.shaper();
    // Without a shaper the caller skips the word, so its characters keep a zero advance and draw
    // nothing.
    if (shaper == nullptr) return nullptr;
    std::string& key = s.wordKey;
    // The key is the raw bytes of the word's code points followed by font and direction packed in
    // one number: font id 3 gives 6 left to right and 7 right to left.
    key.assign(reinterpret_cast<const char*>(&s.text32[begin]),
               static_cast<std::size_t>(end - begin) * sizeof(std::uint32_t));
    const std::uint32_t tag = font.id() * 2 + (rtl ? 1 : 0);
    key.append(reinterpret_cast<const char*>(&tag), sizeof tag);
    auto it = s.words.find(key);
    if (it != s.words.end()) return &it->second;
    // Clearing invalidates pointers returned earlier, so a caller must finish with one word before
    // asking for the next, as shapeRun does.
    if (s.words.size() >= kMaxCachedWords) s.words.clear();

    if (s.buffer == nullptr) s.buffer = hb_buffer_create();
    hb_buffer_t* buffer = s.buffer;
    hb_buffer_clear_contents(buffer);
    // Passing only the word, with offset 0, makes HarfBuzz number the clusters from the word's
    // first character. That keeps a cached result valid wherever the word recurs.
    hb_buffer_add_codepoints(buffer, s.text32.data() + begin, end - begin, 0, end - begin);
    // Set before the guess below, which fills in only properties still unset, such as the script.
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<WordGlyph> glyphs(count);
    for (unsigned k = 0; k < count; ++k) {
        glyphs[k] = WordGlyph{info[k].codepoint, pos[k].x_advance, pos[k].x_offset, pos[k].y_offset,
                              static_cast<int>(info[k].cluster)};
    }
    return &s.words.emplace(key, std::move(glyphs)).first->second;
}

// Appends one run and its glyphs, in visual order, and adds their widths to s.advance. The first
// strong letter alone chooses the font for the whole run; a run without one keeps the paragraph's
// font.
void shapeRun(const Font& paragraphFont, float size, int begin, int end, bool rtl,
              bool paragraphRtl, Scratch& s) {
    // The paragraph's font when it has the run's letters, else the interface font.
    const Font* font = &paragraphFont;
    for (int i = begin; i < end; ++i) {
        if (directionOf(s.cps[i].cp) == Dir::R || directionOf(s.cps[i].cp) == Dir::L) {
            if (!font->hasGlyph(s.cps[i].cp)) {
                const Font* ui = Font::interfaceFont();
                if (ui != nullptr && ui->valid()) font = ui;
            }
            break;
        }
    }
    Run run{begin, end, static_cast<int>(s.glyphs.size()), 0, rtl, paragraphRtl};
    const float scale = font->scale(size);
    // Words (and each space) in logical order; a right-to-left run shows them reversed.
    s.segments.clear();
    // "ab cd" splits into {0,2}, {2,3}, {3,5}. Each space stands alone, so words are cached
    // without their neighbours.
    for (int i = begin; i < end;) {
        int j = i + 1;
        if (!isSpace(s.cps[i].cp)) {
            while (j < end && !isSpace(s.cps[j].cp)) ++j;
        }
        s.segments.push_back({i, j});
        i = j;
    }
    // HarfBuzz already returns each word's glyphs in visual order, so reversing the words is all
    // that remains.
    if (rtl) std::reverse(s.segments.begin(), s.segments.end());
    for (const auto& [segBegin, segEnd] : s.segments) {
        const std::vector<WordGlyph>* word = shapedWord(*font, rtl, segBegin, segEnd, s);
        if (word == nullptr) continue;
        for (const WordGlyph& w : *word) {
            ShapedGlyph g;
            g.font = font;
            g.index = w.index;
            // Turns the word-relative cluster into an index into s.cps.
            g.cp = segBegin + w.cluster;
            g.advance = static_cast<float>(w.advance) * scale;
            g.xOffset = static_cast<float>(w.xOffset) * scale;
            g.yOffset = static_cast<float>(w.yOffset) * scale;
            char32_t c = s.cps[g.cp].cp;
            g.draw = !isSpace(c) && !isControl(c);
            // Added rather than assigned, because several glyphs, such as a letter and its mark,
            // can share a cluster.
            s.advance[g.cp] += g.advance;
            s.glyphs.push_back(g);
        }
    }
    run.glyphEnd = static_cast<int>(s.glyphs.size());
    s.runs.push_back(run);
}

// Splits the paragraph [begin, end), which excludes its line feed, into runs of one direction. Two
// Hebrew letters, a space, "12", a space and a Hebrew letter give [0,3) right to left, [3,5) left
// to right and [5,7) right to left. Runs are stored in logical order; layoutText reverses them for
// a right-to-left paragraph.
void shapeParagraph(const Font& font, float size, int begin, int end, Scratch& s) {
    // Paragraph direction: that of the first strong letter.
    bool paragraphRtl = false;
    for (int i = begin; i < end; ++i) {
        Dir d = directionOf(s.cps[i].cp);
        if (d == Dir::R || d == Dir::L) {
            paragraphRtl = d == Dir::R;
            break;
        }
    }
    // Each character's direction: neutrals between letters of one direction take it,
    // other neutrals the paragraph's; digits run left to right.
    auto resolved = [&](int i, int prevStrong, int nextStrong) {
        Dir d = directionOf(s.cps[i].cp);
        if (d == Dir::R) return true;
        if (d == Dir::L || d == Dir::Digit) return false;
        // A paragraph edge counts as a letter of the paragraph's direction. Digits are not strong,
        // so a neutral beside a number looks past it to the nearest letter.
        bool prevRtl = prevStrong < 0 ? paragraphRtl : directionOf(s.cps[prevStrong].cp) == Dir::R;
        bool nextRtl = nextStrong < 0 ? paragraphRtl : directionOf(s.cps[nextStrong].cp) == Dir::R;
        return prevRtl == nextRtl ? prevRtl : paragraphRtl;
    };
    int prevStrong = -1;
    int nextStrong = -1;
    auto findNext = [&](int from) {
        for (int k = from; k < end; ++k) {
            Dir d = directionOf(s.cps[k].cp);
            if (d == Dir::R || d == Dir::L) return k;
        }
        return -1;
    };
    nextStrong = findNext(begin);
    int runBegin = begin;
    bool runRtl = false;
    for (int i = begin; i < end; ++i) {
        // Keeps nextStrong beyond i, so the neutrals that follow find their right-hand letter
        // without a new scan each.
        if (i == nextStrong) nextStrong = findNext(i + 1);
        Dir d = directionOf(s.cps[i].cp);
        bool rtl = resolved(i, prevStrong, d == Dir::R || d == Dir::L ? i : nextStrong);
        if (d == Dir::R || d == Dir::L) prevStrong = i;
        if (i == begin) {
            runRtl = rtl;
        } else if (rtl != runRtl) {
            shapeRun(font, size, runBegin, i, runRtl, paragraphRtl, s);
            runBegin = i;
            runRtl = rtl;
        }
    }
    // An empty paragraph adds no run; its blank line comes from the line filling in layoutText.
    if (end > begin) shapeRun(font, size, runBegin, end, runRtl, paragraphRtl, s);
}

void shapeAll(const Font& font, float size, Scratch& s) {
    const int n = static_cast<int>(s.cps.size());
    s.glyphs.clear();
    s.runs.clear();
    s.advance.assign(n, 0.0f);
    s.text32.resize(n);
    // shapedWord reads this array both for its cache key and for HarfBuzz, so it must be filled
    // before any paragraph is shaped.
    for (int i = 0; i < n; ++i) s.text32[i] = s.cps[i].cp;
    int begin = 0;
    // Runs one past the end so that the last paragraph is shaped too. Line feeds belong to no run
    // and keep a zero advance.
    for (int i = 0; i <= n; ++i) {
        if (i == n || s.cps[i].cp == U'\n') {
            shapeParagraph(font, size, begin, i, s);
            begin = i + 1;
        }
    }
}

// --- lines ---

bool breakBefore(const Scratch& s, int i) {
    // Needs i of at least 1, which the callers ensure by asking only past a line's first
    // character.
    char32_t p = s.cps[i - 1].cp;
    char32_t c = s.cps[i].cp;
    // Spaces stay on the line they end, so a break falls after the last of them. The space test on
    // `p` comes before the punctuation rules: after a space even a closing bracket may begin a
    // line.
    if (isSpace(c)) return false;
    if (isSpace(p)) return true;
    return (isCjk(p) || isCjk(c)) && !noBreakBefore(c) && !noBreakAfter(p);
}

}  // namespace

void layoutText(std::string_view text, const TextSettings& settings, const Rect& rect,
                TextLayout& out) {
    out.lines.clear();
    out.glyphs.clear();
    out.height = 0.0f;
    Scratch& s = scratch();
    const Font* font = settings.font != nullptr ? settings.font : Font::interfaceFont();
    const float size = std::isfinite(settings.size) && settings.size > 0.0f ? settings.size : 0.0f;

    bool shaping = decode(text, settings.richText, s);
    // With no font at all the lines are still split at line feeds and placed, but they have zero
    // width and no glyphs.
    if (font == nullptr) {
        s.glyphs.clear();
        s.runs.clear();
        s.advance.assign(s.cps.size(), 0.0f);
    } else if (shaping) {
        shapeAll(*font, size, s);
    } else {
        mapDirectly(*font, size, s);
    }

    // Greedy line filling over the characters in logical order.
    struct Span {
        int begin;
        int end;
    };
    const int n = static_cast<int>(s.cps.size());
    const bool wrap = settings.wrap && std::isfinite(rect.width);
    // A small slack, about 0.01 at width 100, so that rounding in the summed advances doesn't wrap
    // a text whose rectangle is exactly as wide as it is.
    const float maxWidth = rect.width + 1e-4f * (1.0f + std::fabs(rect.width));
    thread_local std::vector<Span> lineSpans;
    lineSpans.clear();
    int lineBegin = 0;
    int lastBreak = -1;
    float x = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (s.cps[i].cp == U'\n') {
            lineSpans.push_back({lineBegin, i});
            lineBegin = i + 1;
            x = 0.0f;
            lastBreak = -1;
            continue;
        }
        if (wrap && i > lineBegin && breakBefore(s, i)) lastBreak = i;
        const float a = s.advance[i];
        // Spaces may hang past the edge without wrapping. A zero advance marks the rest of a
        // cluster, which must stay with its first character. Requiring i > lineBegin leaves at
        // least one character on each wrapped line, however narrow the rectangle.
        if (wrap && a > 0.0f && i > lineBegin && !isSpace(s.cps[i].cp) && x + a > maxWidth) {
            // Without a permitted break on this line, the word is cut right here.
            int at = lastBreak > lineBegin ? lastBreak : i;
            lineSpans.push_back({lineBegin, at});
            lineBegin = at;
            lastBreak = -1;
            x = 0.0f;
            // Re-measures the characters carried to the new line and finds breaks among them. With
            // advances of 10 and width 50, "aaa bbb" overflows at i = 5; the break at 4 ends the
            // first line, and x restarts at 10 for the carried 'b'.
            for (int k = at; k < i; ++k) {
                x += s.advance[k];
                if (k > at && breakBefore(s, k)) lastBreak = k;
            }
        }
        x += a;
    }
    // Pushed unconditionally, so empty text has one line and "a\n" has two.
    lineSpans.push_back({lineBegin, n});

    // Vertical placement of the block.
    const float lineHeight = font != nullptr ? font->lineHeight(size) : size;
    const float ascender = font != nullptr ? font->ascender(size) : size;
    const float spacing = std::isfinite(settings.lineSpacing) ? settings.lineSpacing : 1.0f;
    const float step = lineHeight * spacing;
    const int lineCount = static_cast<int>(lineSpans.size());
    // Spacing applies between lines, not after the last: line height 20, spacing 1.5 and three
    // lines give 20 + 2 * 30 = 80.
    out.height = lineHeight + static_cast<float>(lineCount - 1) * step;
    const int anchor = static_cast<int>(settings.alignment);
    // Relies on the order of TextAnchor's values: MiddleRight is 5, so 5 / 3 = 1 is middle and 5 %
    // 3 = 2 is right.
    const int vertical = anchor / 3;    // 0 upper, 1 middle, 2 lower
    const int horizontal = anchor % 3;  // 0 left, 1 centre, 2 right
    float top = vertical == 0   ? rect.yMax()
                : vertical == 1 ? rect.y + rect.height * 0.5f + out.height * 0.5f
                                : rect.yMin() + out.height;

    out.lines.reserve(lineSpans.size());
    for (int li = 0; li < lineCount; ++li) {
        const Span span = lineSpans[li];
        // Trailing spaces are left out of the width, so they don't shift centred or right-aligned
        // lines.
        int contentEnd = span.end;
        while (contentEnd > span.begin && isSpace(s.cps[contentEnd - 1].cp)) --contentEnd;
        float width = 0.0f;
        for (int k = span.begin; k < contentEnd; ++k) width += s.advance[k];

        TextLine line;
        // Taken from the previous code point so that a tag at the start of a line belongs to that
        // line: in "a\n<color=red>b" the second line starts at character 2, the tag, not at 'b'.
        if (span.begin > 0) {
            const CodePoint& prev = s.cps[span.begin - 1];
            line.startCharIdx = prev.charIdx + 1;
            line.startByte = prev.byte + prev.bytes;
        }
        line.width = width;
        line.baseline = top - ascender - static_cast<float>(li) * step;
        float penX = horizontal == 0   ? rect.x
                     : horizontal == 1 ? rect.x + (rect.width - width) * 0.5f
                                       : rect.xMax() - width;
        // Added before the early exits below, so blank lines are counted too.
        out.lines.push_back(line);
        if (contentEnd == span.begin) continue;

        // The runs on this line in visual order, each run's glyphs already in visual order.
        auto emitRun = [&](const Run& run) {
            int gBegin = run.glyphBegin;
            int gEnd = run.glyphEnd;
            if (run.oneToOne) {
                // One glyph a character: the line's glyphs are a slice.
                gBegin = std::max(gBegin, span.begin);
                gEnd = std::min(gEnd, contentEnd);
            }
            for (int g = gBegin; g < gEnd; ++g) {
                const ShapedGlyph& sg = s.glyphs[g];
                // A shaped run can span several wrapped lines, and its glyph order needn't follow
                // the characters, so each glyph is tested against the line.
                if (sg.cp < span.begin || sg.cp >= contentEnd) continue;
                if (sg.draw) {
                    LaidOutGlyph lg;
                    lg.font = sg.font;
                    lg.index = sg.index;
                    lg.x = penX + sg.xOffset;
                    lg.y = line.baseline + sg.yOffset;
                    const CodePoint& cp = s.cps[sg.cp];
                    lg.charIdx = cp.charIdx;
                    // The colour is that of the cluster's first character, so a ligature has a
                    // single colour even if a tag begins inside it.
                    if (cp.color >= 0) {
                        lg.tagged = true;
                        lg.color = s.colors[cp.color];
                    }
                    out.glyphs.push_back(lg);
                }
                // Outside the draw test, because undrawn spaces must still move the pen. penX
                // carries on from one run to the next.
                penX += sg.advance;
            }
        };
        int firstRun = -1;
        int lastRun = -1;
        for (int r = 0; r < static_cast<int>(s.runs.size()); ++r) {
            const Run& run = s.runs[r];
            if (run.cpEnd > span.begin && run.cpBegin < contentEnd) {
                if (firstRun < 0) firstRun = r;
                lastRun = r;
            }
        }
        if (firstRun < 0) continue;
        // A line never crosses a line feed, so all its runs share one paragraph direction and the
        // first can speak for them.
        if (s.runs[firstRun].paragraphRtl) {
            for (int r = lastRun; r >= firstRun; --r) emitRun(s.runs[r]);
        } else {
            for (int r = firstRun; r <= lastRun; ++r) emitRun(s.runs[r]);
        }
    }
}

void clearShapedWords() {
    // Empties the calling thread's cache only; other threads keep theirs.
    scratch().words.clear();
}

}  // namespace engine
