/*
 * Checks layoutText against widths that Measure reads from the font files through FreeType and
 * HarfBuzz, so expected breaks follow from the fonts instead of from the layout's own arithmetic.
 * The wrapping tests first assert which words fit a chosen width, then call lay and compare the
 * line starts that starts() extracts. The alignment test calls layoutText itself to control the
 * rectangle. The font tests cover fallback and the shared glyph atlas; since that atlas outlives a
 * single test, they compare with readings taken at their start, not with fixed totals.
 */
#include "engine/ui/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <gtest/gtest.h>
#include <hb.h>

#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/ui/font.h"
#include "engine/ui/glyph_atlas.h"

namespace engine {
namespace {

constexpr const char* kDejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCedarPath = "/usr/share/fonts/truetype/motoya-l-cedar/MTLc3m.ttf";
constexpr const char* kKacstPath = "/usr/share/fonts/truetype/kacst-one/KacstOne.ttf";

// Widths measured straight from the font files, apart from the code under test: FreeType
// advances for unshaped text, HarfBuzz for shaped words.
class Measure {
  public:
    explicit Measure(const char* path) {
        FT_Init_FreeType(&library_);
        FT_New_Face(library_, path, 0, &face_);
        hb_blob_t* blob = hb_blob_create_from_file(path);
        hb_face_t* face = hb_face_create(blob, 0);
        // A new HarfBuzz font takes the face's units per em as its scale, so shaped advances come
        // out in font units, as the FreeType ones do.
        font_ = hb_font_create(face);
        // The font holds its own reference to the face, and the face to the blob, so the local
        // references can be dropped here while font_ stays usable.
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    ~Measure() {
        hb_font_destroy(font_);
        // The face goes before its library: FT_Done_FreeType also discards the faces still open in
        // it, and a later FT_Done_Face would touch freed memory.
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    // Adds up each character's own advance, without kerning or joining, then converts from font
    // units to the given size. With 2048 units per em, an advance of 1024 at size 20 gives 1024 *
    // 20 / 2048 = 10.
    float unscaled(const std::u32string& text, float size) const {
        float sum = 0.0f;
        for (char32_t c : text) {
            FT_Fixed advance = 0;
            // FT_LOAD_NO_SCALE returns the advance in whole font units, so the face needs no pixel
            // size set and no rounding to pixels enters the sum.
            FT_Get_Advance(face_, FT_Get_Char_Index(face_, c), FT_LOAD_NO_SCALE, &advance);
            sum += static_cast<float>(advance);
        }
        return sum * size / static_cast<float>(face_->units_per_EM);
    }
    float shaped(const std::string& utf8, float size) const {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, utf8.c_str(), -1, 0, -1);
        // Shaping needs a direction and a script; guessing takes them from the text, which makes
        // the Arabic words right to left. It has to come after the text is added and before
        // hb_shape.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font_, buffer, nullptr, 0);
        unsigned count = 0;
        // Shaping can merge or split characters, so the loop runs over the glyph count returned
        // here, not over the length of the text.
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        float sum = 0.0f;
        for (unsigned i = 0; i < count; ++i) sum += static_cast<float>(pos[i].x_advance);
        hb_buffer_destroy(buffer);
        return sum * size / static_cast<float>(face_->units_per_EM);
    }
    // The glyph the font maps a character to on its own, before shaping. The Arabic test takes a
    // different index in the layout as proof of a joined form.
    FT_UInt cmapGlyph(char32_t c) const { return FT_Get_Char_Index(face_, c); }
    int unitsPerEm() const { return face_->units_per_EM; }
    FT_Pos advanceUnits(char32_t c) const {
        FT_Fixed advance = 0;
        FT_Get_Advance(face_, FT_Get_Char_Index(face_, c), FT_LOAD_NO_SCALE, &advance);
        return advance;
    }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    hb_font_t* font_ = nullptr;
};

// Collects the starts in line order so that a test can compare all breaks at once; a missing or
// extra line then fails the comparison too.
std::vector<int> starts(const TextLayout& layout) {
    std::vector<int> out;
    for (const TextLine& line : layout.lines) out.push_back(line.startCharIdx);
    return out;
}

TextLayout lay(std::string_view text, const Font* font, float size, float width,
               TextAnchor alignment = TextAnchor::UpperLeft) {
    TextSettings settings;
    settings.font = font;
    settings.size = size;
    settings.alignment = alignment;
    TextLayout layout;
    // The rectangle's top edge lies at y = 0 and y grows upwards, so baselines are negative: the
    // first is minus the ascender. The width is the wrapping limit.
    layoutText(text, settings, Rect(0.0f, -200.0f, width, 200.0f), layout);
    return layout;
}

TEST(TextLayoutTest, EnglishParagraphWrapsAtTheWordsThatNoLongerFit) {
    const Font* font = Font::get(Font::kInterface);
    ASSERT_TRUE(font->valid());
    Measure m(kDejaVuPath);
    const float size = 20.0f;
    // Lines meant: "The quick brown " | "fox jumps over " | "the lazy dog".
    const float width = m.unscaled(U"The quick brown", size) + 0.5f;
    // These four assertions establish the intended breaks for the installed font. If its advances
    // differed, the test would stop here instead of blaming the layout.
    ASSERT_GT(m.unscaled(U"The quick brown fox", size), width);
    ASSERT_LT(m.unscaled(U"fox jumps over", size), width);
    ASSERT_GT(m.unscaled(U"fox jumps over the", size), width);
    ASSERT_LT(m.unscaled(U"the lazy dog", size), width);

    TextLayout layout = lay("The quick brown fox jumps over the lazy dog", font, size, width);
    // "The quick brown " has 16 characters and "fox jumps over " has 15, so the lines start at 0,
    // 16 and 16 + 15 = 31.
    EXPECT_EQ(starts(layout), (std::vector<int>{0, 16, 31}));
    ASSERT_EQ(layout.lines.size(), 3u);
    // The expected width leaves out the space at the wrap, although that space belongs to the
    // line's characters.
    EXPECT_NEAR(layout.lines[0].width, m.unscaled(U"The quick brown", size), 1e-3);
    EXPECT_NEAR(layout.lines[2].width, m.unscaled(U"the lazy dog", size), 1e-3);
    // Baselines one line height apart, the first an ascender below the top.
    EXPECT_NEAR(layout.lines[0].baseline, 0.0f - font->ascender(size), 1e-3);
    EXPECT_NEAR(layout.lines[0].baseline - layout.lines[1].baseline, font->lineHeight(size), 1e-3);
}

TEST(TextLayoutTest, LineFeedsAndOverlongWordsAndTagsPlaceLineStarts) {
    const Font* font = Font::get(Font::kInterface);
    Measure m(kDejaVuPath);
    const float size = 20.0f;
    const float fourM = m.unscaled(U"MMMM", size) + 0.5f;
    // `starts` counts code points and `bytes` counts UTF-8 bytes; they part only where a character
    // takes several bytes. In the last case, é, t, é and the line feed are 4 code points but 2 + 1
    // + 2 + 1 = 6 bytes. A final line feed opens one more, empty line.
    struct Case {
        const char* text;
        float width;
        std::vector<int> starts;
        std::vector<std::size_t> bytes;
    };
    const std::vector<Case> cases = {
        {"one\ntwo\n", 1000.0f, {0, 4, 8}, {0, 4, 8}},
        {"", 1000.0f, {0}, {0}},
        // A word wider than the line breaks where it overflows.
        {"MMMMMMMMMM", fourM, {0, 4, 8}, {0, 4, 8}},
        // Spaces at a wrap stay on the line they end.
        {"MMM   MMM", fourM, {0, 6}, {0, 6}},
        // Indices count the markup; a tag before a wrapped word begins that word's line.
        {"MMM <color=red>MMM</color>", fourM, {0, 4}, {0, 4}},
        // Code points, not bytes: "é" is two bytes.
        {"\xC3\xA9t\xC3\xA9\nMM", 1000.0f, {0, 4}, {0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayout layout = lay(c.text, font, size, c.width);
        EXPECT_EQ(starts(layout), c.starts);
        std::vector<std::size_t> bytes;
        for (const TextLine& line : layout.lines) bytes.push_back(line.startByte);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(TextLayoutTest, JapaneseBreaksBetweenCharactersButNotBeforeClosingPunctuation) {
    const Font* font = Font::get(Font::kJapanese);
    ASSERT_TRUE(font->valid());
    // A font that can't be found is replaced by the interface font, which is also valid, so only
    // this comparison shows that the Japanese font was really loaded.
    ASSERT_NE(font, Font::interfaceFont());
    Measure m(kCedarPath);
    // Every character of these texts is one em wide in this font.
    for (char32_t c : std::u32string(U"あいうえおかきくけこさしすせそたち。")) {
        ASSERT_EQ(m.advanceUnits(c), m.unitsPerEm()) << static_cast<int>(c);
    }
    const float size = 24.0f;
    // Five characters of 24 take 120 of the 120.5 available, so the 17 characters split into 5, 5,
    // 5 and 2.
    TextLayout five = lay("あいうえおかきくけこさしすせそたち", font, size, size * 5.0f + 0.5f);
    EXPECT_EQ(starts(five), (std::vector<int>{0, 5, 10, 15}));
    EXPECT_EQ(five.lines[1].startByte, 15u);  // three bytes a character

    // Four fit a line; "。" may not begin one, so "え" goes down with it.
    TextLayout kinsoku = lay("あいうえ。かきくけこ", font, size, size * 4.5f);
    EXPECT_EQ(starts(kinsoku), (std::vector<int>{0, 3, 7}));
}

TEST(TextLayoutTest, ArabicIsShapedJoinedAndRunsRightToLeftWithWordBreaks) {
    const Font* font = Font::get(Font::kArabic);
    ASSERT_TRUE(font->valid());
    Measure m(kKacstPath);
    const float size = 30.0f;
    const std::vector<std::string> words = {"مرحبا", "بكم", "في", "عالمنا", "الجميل"};
    // A line as wide as the widest word: no two words fit together.
    float widest = 0.0f;
    for (const std::string& w : words) widest = std::max(widest, m.shaped(w, size));
    const float width = widest + 0.5f;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        ASSERT_GT(m.shaped(words[i] + " " + words[i + 1], size), width) << i;
    }
    std::string text;
    // Each word starts one past the space after the previous one. With words of 5, 3, 2, 6 and 6
    // letters the starts are 0, 6, 10, 13 and 20.
    std::vector<int> expected;
    int chars = 0;
    for (const std::string& w : words) {
        if (!text.empty()) {
            text += " ";
            ++chars;
        }
        expected.push_back(chars);
        text += w;
        // Count the word's code points: Arabic letters here are two bytes each.
        chars += static_cast<int>(w.size() / 2);
    }
    TextLayout layout = lay(text, font, size, width);
    EXPECT_EQ(starts(layout), expected);
    ASSERT_EQ(layout.lines.size(), words.size());
    EXPECT_NEAR(layout.lines[0].width, m.shaped(words[0], size), 1e-2);

    // Line 0 holds "مرحبا": joined forms differ from the letters' own glyphs, and the
    // first letter stands rightmost.
    std::vector<const LaidOutGlyph*> first;
    for (const LaidOutGlyph& g : layout.glyphs) {
        // charIdx refers to the text in logical order, whatever order the glyphs are stored in, so
        // indices 0 to 4 pick out the first word and leave out the space at 5.
        if (g.charIdx < 5) first.push_back(&g);
    }
    // One glyph per letter is required, since the checks below pair each glyph with the letter at
    // its index.
    ASSERT_EQ(first.size(), 5u);
    const std::u32string letters = U"مرحبا";
    int joined = 0;
    const LaidOutGlyph* m0 = nullptr;
    for (const LaidOutGlyph* g : first) {
        if (g->index != m.cmapGlyph(letters[g->charIdx])) ++joined;
        if (g->charIdx == 0) m0 = g;
    }
    EXPECT_GE(joined, 2);
    ASSERT_NE(m0, nullptr);
    // The comparison allows equality because m0 itself is among the glyphs.
    for (const LaidOutGlyph* g : first) EXPECT_GE(m0->x, g->x);
}

TEST(TextLayoutTest, MixedDirectionsKeepEachRunInItsOwnOrder) {
    // A left-to-right paragraph with an Arabic word: Latin left to right, the Arabic
    // letters right to left inside their run.
    const Font* font = Font::get(Font::kInterface);
    TextLayout layout = lay("ab \xD9\x85\xD8\xB1 cd", font, 20.0f, 1000.0f);
    // One slot for each of the 8 code points: a, b, space, two Arabic letters, space, c, d. A
    // character without a glyph keeps -1.
    std::vector<float> x(8, -1.0f);
    for (const LaidOutGlyph& g : layout.glyphs) x[g.charIdx] = g.x;
    EXPECT_LT(x[0], x[1]);
    // Index 4 is the run's last letter and so its leftmost, which makes it the one that stands
    // next to "ab ".
    EXPECT_LT(x[1], x[4]);  // the Arabic run follows "ab "
    EXPECT_GT(x[3], x[4]);  // م (index 3) right of ر (index 4)
    EXPECT_LT(x[3], x[6]);  // "cd" after the run
}

TEST(TextLayoutTest, AlignmentPlacesLinesInTheRectangle) {
    const Font* font = Font::get(Font::kInterface);
    // Spans x from -50 to 50 and y from -20 to 20, centred on the origin, so the centred case
    // reduces to half the width and half the height.
    const Rect rect(-50.0f, -20.0f, 100.0f, 40.0f);
    struct Case {
        TextAnchor anchor;
        float left;      // expected x of the line's start
        float baseline;  // expected baseline
    };
    TextSettings settings;
    settings.font = font;
    settings.size = 10.0f;
    TextLayout probe;
    layoutText("Hi", settings, rect, probe);
    // The width is taken from a layout made beforehand, so this test judges placement alone, not
    // measurement.
    const float w = probe.lines[0].width;
    const float asc = font->ascender(10.0f);
    const float h = font->lineHeight(10.0f);
    // Each baseline is the top of the one-line block minus the ascender. That top is 20 when
    // aligned to the upper edge, h / 2 when centred, and -20 + h when the block rests on the lower
    // edge.
    const std::vector<Case> cases = {
        {TextAnchor::UpperLeft, -50.0f, 20.0f - asc},
        {TextAnchor::MiddleCenter, -w / 2.0f, h / 2.0f - asc},
        {TextAnchor::LowerRight, 50.0f - w, -20.0f + h - asc},
    };
    for (const Case& c : cases) {
        settings.alignment = c.anchor;
        TextLayout layout;
        layoutText("Hi", settings, rect, layout);
        ASSERT_FALSE(layout.glyphs.empty());
        EXPECT_NEAR(layout.glyphs[0].x, c.left, 1e-3) << static_cast<int>(c.anchor);
        EXPECT_NEAR(layout.lines[0].baseline, c.baseline, 1e-3) << static_cast<int>(c.anchor);
    }
}

TEST(TextLayoutTest, ColourTagsColourTheirGlyphsAndBadTagsStayText) {
    const Font* font = Font::get(Font::kInterface);
    TextLayout layout = lay("<color=#FF000080>ab</color>c<color=nope>", font, 20.0f, 1000.0f);
    // "ab" tagged, "c" plain, the unknown tag shown as its 12 characters.
    ASSERT_EQ(layout.glyphs.size(), 3u + 12u);
    EXPECT_TRUE(layout.glyphs[0].tagged);
    // The opening tag takes 17 characters, so "a" is at 17 and "b" at 18. The closing tag fills 19
    // to 26, which puts "c" at 27.
    EXPECT_EQ(layout.glyphs[0].charIdx, 17);
    EXPECT_FLOAT_EQ(layout.glyphs[1].color.r, 1.0f);
    // The last two hex digits are the alpha: 80 is 128, or about 0.502.
    EXPECT_NEAR(layout.glyphs[1].color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_FALSE(layout.glyphs[2].tagged);
    EXPECT_EQ(layout.glyphs[2].charIdx, 27);

    TextSettings plain;
    plain.font = font;
    plain.size = 20.0f;
    plain.richText = false;
    TextLayout raw;
    layoutText("<color=red>a</color>", plain, Rect(0, 0, 1000, 100), raw);
    // With rich text off the markup is laid out as well: 11 + 1 + 8 = 20 glyphs.
    EXPECT_EQ(raw.glyphs.size(), 20u);
}

TEST(FontTest, MissingFontFallsBackToTheInterfaceFontWithOneWarning) {
    ConsoleCapture capture;
    const Font* a = Font::get("No Such Font");
    // The same name is looked up twice on purpose: the second lookup must fall back again without
    // adding to the warning count.
    const Font* b = Font::get("No Such Font");
    EXPECT_EQ(a, Font::interfaceFont());
    EXPECT_EQ(b, Font::interfaceFont());
    EXPECT_EQ(capture.count(LogType::Warning), 1u);
    EXPECT_TRUE(capture.contains(LogType::Warning, "No font \"No Such Font\""));

    // A registered name whose file is missing: an error for the file, one warning, and
    // the interface font.
    capture.clear();
    Font::registerFont("Broken", "/nonexistent/broken.ttf");
    EXPECT_EQ(Font::get("Broken"), Font::interfaceFont());
    EXPECT_EQ(Font::get("Broken"), Font::interfaceFont());
    EXPECT_EQ(capture.count(LogType::Error), 1u);
    EXPECT_EQ(capture.count(LogType::Warning), 1u);
    EXPECT_TRUE(capture.contains(LogType::Error, "/nonexistent/broken.ttf"));
}

TEST(FontTest, RequestCharactersFillsTheAtlasOnce) {
    GlyphAtlas& atlas = GlyphAtlas::instance();
    const Font* font = Font::get(Font::kJapanese);
    const std::size_t before = atlas.glyphCount();
    const std::uint64_t revision = atlas.image().revision;
    font->requestCharacters("日本語 abc", 32);
    // Six new glyphs are expected, which holds only while none of these characters is already in
    // the atlas at size 32.
    EXPECT_EQ(atlas.glyphCount(), before + 6);  // the space is not drawn
    EXPECT_GT(atlas.image().revision, revision);
    const std::uint64_t after = atlas.image().revision;
    // The same three ideographs in another order: glyphs already present must neither be added
    // again nor change the image's revision.
    font->requestCharacters("語本日", 32);
    EXPECT_EQ(atlas.glyphCount(), before + 6);
    EXPECT_EQ(atlas.image().revision, after);
}

TEST(FontTest, TheAtlasGrowsWithoutMovingEarlierGlyphs) {
    GlyphAtlas& atlas = GlyphAtlas::instance();
    const Font* font = Font::get(Font::kJapanese);
    const Font::Glyph first = font->glyphFor(U'日');
    // Copied by value, so the earlier placement is still at hand for comparison after the atlas
    // has grown.
    const GlyphAtlas::Entry before = *atlas.glyph(*font, first.index, 64);
    const int height = atlas.image().height;
    const std::uint64_t generation = atlas.generation();
    // Reads an entry's coverage from the alpha byte of each pixel, row by row. In an image 10
    // wide, pixel (2, 1) is byte (1 * 10 + 2) * 4 + 3 = 51. The image is fetched anew on each call
    // because growth changes its buffer.
    auto pixels = [&](const GlyphAtlas::Entry& e) {
        std::vector<std::uint8_t> out;
        for (int y = e.y; y < e.y + e.height; ++y) {
            for (int x = e.x; x < e.x + e.width; ++x) {
                out.push_back(
                    atlas.image()
                        .rgba[(static_cast<std::size_t>(y) * atlas.image().width + x) * 4 + 3]);
            }
        }
        return out;
    };
    const std::vector<std::uint8_t> coverage = pixels(before);
    // Forty large ideographs need far more than the first 256 rows.
    font->requestCharacters(
        "一二三四五六七八九十百千万円年月火水木金土山川田人口目耳手足車門雨天気空海森林竹石", 200);
    EXPECT_GT(atlas.image().height, height);
    // Pixel positions survive growth, but texture coordinates are fractions of the image height
    // and don't. The generation has to change so that a holder of such coordinates can tell.
    EXPECT_GT(atlas.generation(), generation);
    EXPECT_EQ(atlas.image().rgba.size(),
              static_cast<std::size_t>(atlas.image().width) * atlas.image().height * 4);
    const GlyphAtlas::Entry after = *atlas.glyph(*font, first.index, 64);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(pixels(after), coverage);
}

}  // namespace
}  // namespace engine
