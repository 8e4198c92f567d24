#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace engine {

// A user-interface text: UTF-8 content, font, size in canvas units, colour, alignment,
// word wrap inside the element's rectangle, line spacing and rich-text colour tags
// (<color=#RRGGBB[AA]> or <color=name> ... </color>). The layout is computed on the CPU
// when it is read and kept until an input changes, so the laid-out lines read the same
// with or without a window. An outline can be drawn around the glyphs.
class Text : public Graphic {
    ENGINE_COMPONENT(engine, Text)

  public:
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    int fontSize() const { return fontSize_; }
    // Sizes below 1 are refused with a warning.
    void setFontSize(int size);
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor alignment) { alignment_ = alignment; }

    // Never null: the interface font until another is set.
    const Font* font() const { return font_ != nullptr ? font_ : Font::interfaceFont(); }
    void setFont(const Font* font) { font_ = font; }
    // The registry's font of that name (the interface font, with a warning, if unknown).
    void setFont(std::string_view name) { font_ = Font::get(name); }
    float lineSpacing() const { return lineSpacing_; }
    // Non-finite values are refused with a warning.
    void setLineSpacing(float spacing);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool wrap) { wordWrap_ = wrap; }
    bool richText() const { return richText_; }
    void setRichText(bool rich) { richText_ = rich; }

    // An outline: the glyphs drawn four more times beneath the text in `outlineColor`,
    // moved by (±x, ±y) of `outlineDistance` (canvas units, the outline's width per
    // axis). The outline's alpha is multiplied by the text's. A zero distance (the
    // default) draws none; a non-finite one is refused with a warning.
    Color outlineColor() const { return outlineColor_; }
    Vector2 outlineDistance() const { return outlineDistance_; }
    void setOutline(const Color& color, const Vector2& distance);
    bool hasOutline() const {
        return (outlineDistance_.x != 0.0f || outlineDistance_.y != 0.0f) && outlineColor_.a > 0.0f;
    }

    // The layout in the element's RectTransform rectangle (unbounded, so no wrapping, on
    // an object without one).
    const TextLayout& layout() const;
    int lineCount() const { return static_cast<int>(layout().lines.size()); }
    const std::vector<TextLine>& lines() const { return layout().lines; }

    // Glyph quads from the glyph atlas, rasterised at the font size times the canvas
    // scale factor so that one atlas pixel covers about one screen pixel.
    void populateMesh(const Rect& rect, const Color& tint, Mesh2D& out) const override;

  private:
    const TextLayout& layoutIn(const Rect& rect, bool bounded) const;
    TextSettings settings() const;

    std::string text_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    const Font* font_ = nullptr;
    float lineSpacing_ = 1.0f;
    bool wordWrap_ = true;
    bool richText_ = true;
    Color outlineColor_ = Color::black;
    Vector2 outlineDistance_;

    // The last layout and what it was made from.
    mutable TextLayout layout_;
    mutable std::string layoutText_;
    mutable TextSettings layoutSettings_;
    mutable Rect layoutRect_;
    mutable bool layoutValid_ = false;
};

}  // namespace engine
