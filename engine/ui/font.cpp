/*
 * Keeps a table of font files by name, opens a file when its font is first asked for, and answers
 * glyph, advance and shaping queries from it. A lookup goes from the table to the Font
 * constructor, and ends at the interface font when the name or file fails. Glyph results and the
 * HarfBuzz font are cached inside const methods with no lock, so calls must not overlap. A glyph
 * may be borrowed from the interface font, so its index and advance belong to the font named in
 * the result.
 */
#include "engine/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <fmt/format.h>
#include <hb.h>

#include <unordered_set>

#include "engine/core/console.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/text_layout.h"

namespace engine {
namespace {

struct Registry {
    struct Entry {
        std::string path;
        std::unique_ptr<Font> font;
    };
    FT_Library library = nullptr;
    std::unordered_map<std::string, Entry> entries;
    std::unordered_set<std::string> warned;
    std::uint32_t nextId = 1;

    // Entries start with a null font because the Font constructor calls registry(): creating one
    // here would re-enter the static while it is still being initialised.
    Registry() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            Console::error("[Font] FreeType could not be started: no text will show");
        }
        entries.emplace(std::string(Font::kInterface),
                        Entry{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr});
        entries.emplace(std::string(Font::kJapanese),
                        Entry{"/usr/share/fonts/truetype/motoya-l-cedar/MTLc3m.ttf", nullptr});
        entries.emplace(std::string(Font::kArabic),
                        Entry{"/usr/share/fonts/truetype/kacst-one/KacstOne.ttf", nullptr});
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

// Loads the entry's font on first use; nullptr when the file does not load.
const Font* loaded(const std::string& name, Registry::Entry& entry) {
    Registry& r = registry();
    // A font that failed to load stays in the entry as well, so its file is tried once and its
    // error logged once.
    if (!entry.font) {
        entry.font = std::make_unique<Font>(name, entry.path, r.nextId++);
    }
    return entry.font->valid() ? entry.font.get() : nullptr;
}

}  // namespace

Font::Font(std::string name, const std::string& path, std::uint32_t id)
    : name_(std::move(name)), path_(path), id_(id) {
    FT_Library library = registry().library;
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        Console::error(fmt::format("[Font] Font \"{}\": file {} could not be loaded", name_, path));
        return;
    }
    if (!FT_IS_SCALABLE(face)) {
        Console::error(fmt::format("[Font] Font \"{}\": {} is not a scalable font", name_, path));
        FT_Done_Face(face);
        return;
    }
    face_ = face;
    // scale() divides by this value, so it must not be zero; after the early returns above, the
    // member's default of 1000 stands in.
    unitsPerEm_ = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    ascender_ = face->ascender;
    descender_ = face->descender;
    // The descender is negative, so 800 and -200 give a substitute height of 1000.
    lineHeight_ = face->height > 0 ? face->height : ascender_ - descender_;
}

Font::~Font() {
    if (shaper_ != nullptr) hb_font_destroy(shaper_);
    if (face_ != nullptr) FT_Done_Face(face_);
}

const Font* Font::get(std::string_view name) {
    Registry& r = registry();
    auto it = r.entries.find(std::string(name));
    if (it != r.entries.end()) {
        if (const Font* font = loaded(it->first, it->second)) return font;
    }
    const Font* fallback = interfaceFont();
    if (name != kInterface && r.warned.insert(std::string(name)).second) {
        Console::warning(fmt::format("[Font] No font \"{}\": using the interface font \"{}\"", name,
                                     kInterface));
    }
    return fallback;
}

const Font* Font::interfaceFont() {
    Registry& r = registry();
    auto it = r.entries.find(std::string(kInterface));
    if (it != r.entries.end()) {
        if (const Font* font = loaded(it->first, it->second)) return font;
        // Keep answering the (empty) font object so callers never see null.
        return it->second.font.get();
    }
    return nullptr;
}

void Font::registerFont(std::string name, std::string path) {
    Registry& r = registry();
    auto it = r.entries.find(name);
    // Callers may already hold a pointer to a created font, and replacing the entry would destroy
    // it under them. A font whose file failed counts as created too.
    if (it != r.entries.end() && it->second.font) {
        Console::warning(fmt::format("[Font] Font \"{}\" is already loaded: kept", name));
        return;
    }
    r.entries[std::move(name)] = Registry::Entry{std::move(path), nullptr};
}

Font::Glyph Font::glyphFor(char32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    if (it != glyphs_.end()) return it->second;
    Glyph glyph{this, 0, 0};
    if (face_ != nullptr) {
        glyph.index = FT_Get_Char_Index(face_, codePoint);
        if (glyph.index == 0) {
            const Font* ui = interfaceFont();
            // The hasGlyph() test keeps the recursion one level deep: the interface font finds a
            // non-zero index and does not look further.
            if (ui != nullptr && ui != this && ui->hasGlyph(codePoint)) {
                glyph = ui->glyphFor(codePoint);
            }
        }
        // A borrowed glyph already carries its advance in the other font's units; measuring its
        // index in this face would give an unrelated glyph's width.
        if (glyph.font == this) glyph.advance = glyphAdvance(glyph.index);
    }
    glyphs_.emplace(codePoint, glyph);
    return glyph;
}

bool Font::hasGlyph(char32_t codePoint) const {
    return face_ != nullptr && FT_Get_Char_Index(face_, codePoint) != 0;
}

std::int32_t Font::glyphAdvance(std::uint32_t glyphIndex) const {
    if (face_ == nullptr) return 0;
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE gives plain font units, whatever pixel size the atlas last set on this
    // shared face.
    if (FT_Get_Advance(face_, glyphIndex, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
    return static_cast<std::int32_t>(advance);
}

hb_font_t* Font::shaper() const {
    if (shaper_ == nullptr && face_ != nullptr) {
        // HarfBuzz reads the file itself and works in font units (its default scale).
        hb_blob_t* blob = hb_blob_create_from_file(path_.c_str());
        hb_face_t* face = hb_face_create(blob, 0);
        // The HarfBuzz font holds its own reference to the face, and the face to the blob, so the
        // two releases below leave both alive until the font is destroyed.
        shaper_ = hb_font_create(face);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    return shaper_;
}

void Font::requestCharacters(std::string_view text, int pixelSize) const {
    if (pixelSize < 1) {
        Console::warning(fmt::format("[Font] Glyphs at {} pixels refused: below 1", pixelSize));
        return;
    }
    TextSettings settings;
    settings.font = this;
    settings.size = static_cast<float>(pixelSize);
    settings.wrap = false;
    TextLayout layout;
    layoutText(text, settings, Rect(0.0f, 0.0f, 0.0f, 0.0f), layout);
    GlyphAtlas& atlas = GlyphAtlas::instance();
    // Each glyph is requested from the font it names, which after a fallback need not be this one.
    for (const LaidOutGlyph& g : layout.glyphs) atlas.glyph(*g.font, g.index, pixelSize);
}

}  // namespace engine
