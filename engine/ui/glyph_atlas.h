#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/render/mesh2d.h"

namespace engine {

class Font;

// One process-wide texture of rasterised glyphs, filled on demand: every text element
// draws from it, whatever its font, so a text mesh needs a single image. RGBA8, white with
// the glyph coverage in alpha, rows bottom-up, 1024 pixels wide; it starts 256 rows high
// and doubles its height (up to 4096) when a glyph does not fit. Each change bumps the
// image's revision; growing also changes every glyph's texture coordinates, so meshes
// built before `generation()` changed must be built again.
class GlyphAtlas {
  public:
    static GlyphAtlas& instance();

    // A glyph's place: pixel rectangle in the atlas (x, y of its bottom-left corner) and
    // the bitmap's offset from the pen position on the baseline (left, top), in pixels.
    struct Entry {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
    };

    // The glyph at `pixelSize` pixels per em, rasterised first if needed. nullptr when the
    // font has no face or the atlas is full (logged once).
    const Entry* glyph(const Font& font, std::uint32_t glyphIndex, int pixelSize);

    const Image2D& image() const { return image_; }
    std::uint64_t generation() const { return generation_; }
    std::size_t glyphCount() const { return entries_.size(); }

    static constexpr int kWidth = 1024;
    static constexpr int kMaxHeight = 4096;
    static constexpr int kMaxPixelSize = 256;

  private:
    GlyphAtlas();
    bool place(int width, int height, int& x, int& y);
    void grow();

    Image2D image_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    int shelfX_ = 1;
    int shelfY_ = 1;
    int shelfHeight_ = 0;
    std::uint64_t generation_ = 0;
    bool fullWarned_ = false;
};

}  // namespace engine
