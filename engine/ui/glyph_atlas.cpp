/*
 * Rasterises glyphs with FreeType on first request and packs them into one growing image, left to
 * right on horizontal shelves stacked upwards. A request is looked up by font, glyph and size; on
 * a miss the glyph is rendered, given a rectangle, copied in and remembered. Entries are not
 * erased, so returned pointers stay valid while the map grows. Making room may enlarge the image,
 * which reallocates its pixels.
 */
#include "engine/ui/glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/console.h"
#include "engine/ui/font.h"

namespace engine {
namespace {

constexpr int kPadding = 1;  // empty pixels between glyphs, so filtering does not bleed

// The size sits in bits 32 to 43 with the font id above it. glyph() clamps the size to 256 first,
// so it cannot spill into the id.
std::uint64_t keyOf(const Font& font, std::uint32_t glyphIndex, int pixelSize) {
    return (static_cast<std::uint64_t>(font.id()) << 44) |
           (static_cast<std::uint64_t>(pixelSize) << 32) | glyphIndex;
}

}  // namespace

GlyphAtlas& GlyphAtlas::instance() {
    static GlyphAtlas atlas;
    return atlas;
}

GlyphAtlas::GlyphAtlas() {
    image_.width = kWidth;
    image_.height = 0;
    grow();
}

void GlyphAtlas::grow() {
    int newHeight = image_.height == 0 ? 256 : image_.height * 2;
    // Rows are bottom-up, so new rows go at the end of the pixels: nothing moves.
    const std::size_t oldSize = image_.rgba.size();
    image_.rgba.resize(static_cast<std::size_t>(kWidth) * newHeight * 4, 0);
    // New pixels are white with zero alpha, so filtering at a glyph's edge fades its coverage
    // without darkening its colour.
    for (std::size_t i = oldSize; i < image_.rgba.size(); i += 4) {
        image_.rgba[i] = image_.rgba[i + 1] = image_.rgba[i + 2] = 255;
    }
    image_.height = newHeight;
    ++image_.revision;
    ++generation_;
}

bool GlyphAtlas::place(int width, int height, int& x, int& y) {
    if (width + 2 * kPadding > kWidth) return false;
    // Starts a new shelf when the row is used up. Three glyphs 500 wide: the first goes to x 1,
    // the second to 502, and the third would end past 1024, so it opens a shelf. With heights 20
    // and 24 below, that shelf starts at y 1 + 24 + 1 = 26.
    if (shelfX_ + width + kPadding > kWidth) {
        shelfY_ += shelfHeight_ + kPadding;
        shelfX_ = kPadding;
        shelfHeight_ = 0;
    }
    while (shelfY_ + height + kPadding > image_.height) {
        if (image_.height >= kMaxHeight) return false;
        grow();
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += width + kPadding;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

const GlyphAtlas::Entry* GlyphAtlas::glyph(const Font& font, std::uint32_t glyphIndex,
                                           int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    std::uint64_t key = keyOf(font, glyphIndex, pixelSize);
    auto it = entries_.find(key);
    if (it != entries_.end()) return &it->second;
    FT_Face face = font.face();
    if (face == nullptr) return nullptr;

    Entry entry;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0 ||
        FT_Load_Glyph(face, glyphIndex, FT_LOAD_TARGET_LIGHT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        // A glyph FreeType cannot draw shows as nothing; remember that.
        return &entries_.emplace(key, entry).first->second;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    entry.width = static_cast<int>(bitmap.width);
    entry.height = static_cast<int>(bitmap.rows);
    entry.left = face->glyph->bitmap_left;
    entry.top = face->glyph->bitmap_top;
    // A blank glyph such as a space takes no room, but its entry is still stored so it is not
    // rendered again.
    if (entry.width > 0 && entry.height > 0) {
        if (!place(entry.width, entry.height, entry.x, entry.y)) {
            if (!fullWarned_) {
                fullWarned_ = true;
                Console::warning(fmt::format(
                    "[GlyphAtlas] The glyph atlas is full ({} glyphs): further glyphs are not "
                    "drawn",
                    entries_.size()));
            }
            // Nothing is stored for a refused glyph, so a later request renders it and tries to
            // place it again.
            return nullptr;
        }
        for (int row = 0; row < entry.height; ++row) {
            // FreeType rows run top-down; the atlas's run bottom-up.
            const unsigned char* src =
                bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            int atlasRow = entry.y + entry.height - 1 - row;
            // The pixel pointer is taken after place(), since growing may have moved the buffer.
            // Just the alpha byte is written.
            std::uint8_t* dst =
                image_.rgba.data() + (static_cast<std::size_t>(atlasRow) * kWidth + entry.x) * 4;
            for (int col = 0; col < entry.width; ++col) dst[col * 4 + 3] = src[col];
        }
        ++image_.revision;
    }
    return &entries_.emplace(key, entry).first->second;
}

}  // namespace engine
