#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct FT_FaceRec_;
struct hb_font_t;

namespace engine {

// One font face loaded from a font file (FreeType underneath; HarfBuzz shapes the scripts
// that need it). Fonts live in a process-wide registry by name and are never freed, so a
// `const Font*` stays valid for the whole run. Metrics are unhinted font units scaled
// linearly to the size, so layout does not depend on rasterisation or on a GL context.
class Font {
  public:
    // The built-in names and their files (Debian font packages).
    static constexpr std::string_view kInterface = "DejaVu Sans";
    static constexpr std::string_view kJapanese = "Motoya L Cedar";
    static constexpr std::string_view kArabic = "KacstOne";

    // The font registered under `name`, loaded on first use. An unknown name, or one whose
    // file cannot be loaded, gives the interface font and one warning per name.
    static const Font* get(std::string_view name);
    static const Font* interfaceFont();
    // Registers (or re-points, while not yet loaded) a name for a font file.
    static void registerFont(std::string name, std::string path);

    // A glyph of some font for a code point: this font's own, else the interface font's,
    // else this font's missing-glyph box (index 0).
    struct Glyph {
        const Font* font = nullptr;
        std::uint32_t index = 0;
        std::int32_t advance = 0;  // font units of `font`
    };
    Glyph glyphFor(char32_t codePoint) const;
    bool hasGlyph(char32_t codePoint) const;
    // Horizontal advance of a glyph of this font, in font units.
    std::int32_t glyphAdvance(std::uint32_t glyphIndex) const;

    const std::string& name() const { return name_; }
    // False when the file could not be loaded: such a font has no glyphs and zero advances.
    bool valid() const { return face_ != nullptr; }
    int unitsPerEm() const { return unitsPerEm_; }
    // Size-scaled metrics (size = em height in canvas units). Descender is negative.
    float scale(float size) const { return size / static_cast<float>(unitsPerEm_); }
    float ascender(float size) const { return static_cast<float>(ascender_) * scale(size); }
    float descender(float size) const { return static_cast<float>(descender_) * scale(size); }
    float lineHeight(float size) const { return static_cast<float>(lineHeight_) * scale(size); }

    // Rasterises every glyph that `text` lays out into the glyph atlas at `pixelSize`
    // pixels per em, so later drawing of that text adds nothing.
    void requestCharacters(std::string_view text, int pixelSize) const;

    // For the layout and the atlas.
    FT_FaceRec_* face() const { return face_; }
    hb_font_t* shaper() const;
    std::uint32_t id() const { return id_; }

    Font(std::string name, const std::string& path, std::uint32_t id);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

  private:
    std::string name_;
    std::string path_;
    std::uint32_t id_ = 0;
    FT_FaceRec_* face_ = nullptr;
    mutable hb_font_t* shaper_ = nullptr;
    int unitsPerEm_ = 1000;
    int ascender_ = 800;
    int descender_ = -200;
    int lineHeight_ = 1000;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace engine
