#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"

namespace engine {

class Font;

// Where a text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// What a layout depends on besides the text and the rectangle.
struct TextSettings {
    const Font* font = nullptr;  // null: the interface font
    float size = 14.0f;          // em height in canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;          // break lines to the rectangle's width
    float lineSpacing = 1.0f;  // multiple of the font's line height between baselines
    bool richText = true;      // <color=...>...</color> tags colour their text
    bool operator==(const TextSettings&) const = default;
};

// One laid-out line. Character indices count Unicode code points of the text as given
// (markup included); `startByte` is the same place as a byte offset into the UTF-8 text.
// A line starts right after the previous line's end: after its line feed, or after the
// spaces at which it was wrapped.
struct TextLine {
    int startCharIdx = 0;
    std::size_t startByte = 0;
    float width = 0.0f;     // without the spaces the line ends with
    float baseline = 0.0f;  // y of the baseline in the rectangle's space
};

// One glyph to draw: pen position on the baseline in the rectangle's space.
struct LaidOutGlyph {
    const Font* font = nullptr;
    std::uint32_t index = 0;
    float x = 0.0f;
    float y = 0.0f;
    int charIdx = 0;
    bool tagged = false;  // coloured by a rich-text tag: `color` replaces the text colour
    Color color;
};

struct TextLayout {
    std::vector<TextLine> lines;
    std::vector<LaidOutGlyph> glyphs;
    float height = 0.0f;  // of the block of lines
};

// Lays out UTF-8 `text` in `rect` (y up). CPU only: the same answer with or without a
// window. Words wrap at spaces; Chinese and Japanese text may break between any two
// characters, except before closing punctuation and small kana or after opening brackets;
// a word wider than the line breaks where it overflows. Scripts that join or reorder
// (Arabic, Hebrew, the Indic scripts) are shaped with HarfBuzz, word by word (the shaped
// words are kept for the next layout); a paragraph whose first
// strong letter is right-to-left runs right to left. `out` is reused (its capacity kept).
void layoutText(std::string_view text, const TextSettings& settings, const Rect& rect,
                TextLayout& out);

// Forgets the shaped words that layoutText keeps (8,192 at most per thread), so that a
// benchmark can measure shaping from cold.
void clearShapedWords();

}  // namespace engine
