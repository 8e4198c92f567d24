/*
 * Lays text out and turns the result into textured quads. The setters only store values; layoutIn
 * compares text, settings and rectangle with those of its last run and lays out again when one
 * differs. populateMesh takes that layout, fetches a bitmap for each glyph from the shared atlas
 * at the canvas's pixel scale, and appends the outline copies followed by the text itself.
 */
#include "engine/ui/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Text::setFontSize(int size) {
    if (size < 1) {
        Console::warning(fmt::format("[Text] Font size {} refused: below 1", size), this);
        return;
    }
    fontSize_ = size;
}

void Text::setLineSpacing(float spacing) {
    if (!std::isfinite(spacing)) {
        Console::warning("[Text] Line spacing refused: not a finite number", this);
        return;
    }
    lineSpacing_ = spacing;
}

TextSettings Text::settings() const {
    TextSettings s;
    s.font = font();
    s.size = static_cast<float>(fontSize_);
    s.alignment = alignment_;
    s.wrap = wordWrap_;
    s.lineSpacing = lineSpacing_;
    s.richText = richText_;
    return s;
}

const TextLayout& Text::layoutIn(const Rect& rect, bool bounded) const {
    TextSettings s = settings();
    // Changed before the comparison, so a layout made without bounds is not reused for a wrapping
    // one.
    s.wrap = s.wrap && bounded;
    // One layout is kept. The returned reference points at it, so a later call with other input
    // overwrites what an earlier caller still holds.
    if (!layoutValid_ || layoutRect_ != rect || !(layoutSettings_ == s) || layoutText_ != text_) {
        layoutText(text_, s, rect, layout_);
        layoutText_ = text_;
        layoutSettings_ = s;
        layoutRect_ = rect;
        layoutValid_ = true;
    }
    return layout_;
}

const TextLayout& Text::layout() const {
    const RectTransform* rt = getComponent<RectTransform>();
    if (rt != nullptr) return layoutIn(rt->rect(), true);
    // No rectangle: an empty one at the origin, without wrapping.
    return layoutIn(Rect(0.0f, 0.0f, 0.0f, 0.0f), false);
}

void Text::populateMesh(const Rect& rect, const Color& tint, Mesh2D& out) const {
    const TextLayout& layout = layoutIn(rect, true);
    const Canvas* canvas = getComponentInParent<Canvas>();
    const float scale = canvas != nullptr ? canvas->scaleFactor() : 1.0f;
    // Glyphs are rasterised at their size on screen and scaled back to canvas units. Font size 20
    // at scale 1.5 gives 30 pixels and 2/3 unit per pixel, so a bitmap 12 pixels wide covers 8
    // units. Above the atlas limit the bitmap is stretched instead.
    const int pixelSize =
        std::clamp(static_cast<int>(std::lround(fontSize_ * scale)), 1, GlyphAtlas::kMaxPixelSize);
    const float unitsPerPixel = static_cast<float>(fontSize_) / static_cast<float>(pixelSize);

    GlyphAtlas& atlas = GlyphAtlas::instance();
    // Prepare every glyph first: the atlas may grow meanwhile, which moves texture
    // coordinates, so they are computed only once all glyphs are in.
    thread_local std::vector<const GlyphAtlas::Entry*> entries;
    // The buffer outlives the call to reuse its memory, so it must be emptied: entries[i] has to
    // belong to layout.glyphs[i].
    entries.clear();
    for (const LaidOutGlyph& g : layout.glyphs)
        entries.push_back(atlas.glyph(*g.font, g.index, pixelSize));

    const Image2D& image = atlas.image();
    out.image = &image;
    // Read after the loop above, since growth there can change the image's size.
    const float invW = 1.0f / static_cast<float>(image.width);
    const float invH = 1.0f / static_cast<float>(image.height);
    // Every glyph once, moved by `offset`, in `outline` when given, else its own colour.
    const auto emit = [&](Vector2 offset, const Color* outline) {
        for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
            const GlyphAtlas::Entry* e = entries[i];
            // Glyphs without a bitmap draw nothing, but they keep their slot in entries so the
            // indices stay aligned.
            if (e == nullptr || e->width == 0 || e->height == 0) continue;
            const LaidOutGlyph& g = layout.glyphs[i];
            // A glyph coloured by a tag keeps its own colour and takes only the tint's alpha, so
            // it still fades with the rest.
            const Color c = outline != nullptr ? *outline
                            : g.tagged ? Color(g.color.r, g.color.g, g.color.b, g.color.a * tint.a)
                                       : tint;
            const float x0 = g.x + offset.x + static_cast<float>(e->left) * unitsPerPixel;
            // The entry's top is measured upwards from the glyph's origin, so the quad hangs down
            // from y1 by the bitmap's height.
            const float y1 = g.y + offset.y + static_cast<float>(e->top) * unitsPerPixel;
            const float x1 = x0 + static_cast<float>(e->width) * unitsPerPixel;
            const float y0 = y1 - static_cast<float>(e->height) * unitsPerPixel;
            const float u0 = static_cast<float>(e->x) * invW;
            const float u1 = static_cast<float>(e->x + e->width) * invW;
            const float v0 = static_cast<float>(e->y) * invH;
            const float v1 = static_cast<float>(e->y + e->height) * invH;
            // Indices count from what the mesh already holds, because quads are appended and the
            // mesh is not cleared here.
            const auto base = static_cast<std::uint32_t>(out.vertices.size());
            out.vertices.push_back({Vector2(x0, y0), Vector2(u0, v0), c});
            out.vertices.push_back({Vector2(x0, y1), Vector2(u0, v1), c});
            out.vertices.push_back({Vector2(x1, y1), Vector2(u1, v1), c});
            out.vertices.push_back({Vector2(x1, y0), Vector2(u1, v0), c});
            // Two triangles share the diagonal from bottom left to top right.
            for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + k);
        }
    };
    if (hasOutline()) {
        // Beneath the text: drawn first.
        const Color outline(outlineColor_.r, outlineColor_.g, outlineColor_.b,
                            outlineColor_.a * tint.a);
        const Vector2 d = outlineDistance_;
        // Four diagonal copies form the outline, so an outlined glyph costs five quads, or 20
        // vertices, instead of one.
        for (const Vector2 offset :
             {Vector2(d.x, d.y), Vector2(d.x, -d.y), Vector2(-d.x, d.y), Vector2(-d.x, -d.y)})
            emit(offset, &outline);
    }
    emit(Vector2::zero, nullptr);
}

void Text::setOutline(const Color& color, const Vector2& distance) {
    // Checked before either field is written, so a refused distance leaves the colour unchanged
    // too.
    if (!std::isfinite(distance.x) || !std::isfinite(distance.y)) {
        Console::warning(
            "[Text] " + name() + ": an outline distance must be finite; kept as it was", this);
        return;
    }
    outlineColor_ = color;
    outlineDistance_ = distance;
}

}  // namespace engine
