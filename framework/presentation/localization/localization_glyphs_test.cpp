// Every text of every language file (the application's and each game's) can be drawn: each
// character maps to a glyph of the face the text engine picks for it in the font that the
// language draws in, so no text shows as empty boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/text_asset.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "framework/core/config/config_text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/presentation/localization/boot_localization.h"
#include "framework/presentation/localization/localization_controller.h"
#include "testing/framework/framework_fixture.h"

namespace {

namespace fs = std::filesystem;

// The code points of a UTF-8 text (the files were checked as UTF-8 by the JSON reader).
std::vector<char32_t> codePoints(const std::string& text) {
    // The lead byte gives the length of the sequence and, under a mask that shrinks with the
    // length, the top bits; each following byte adds six bits. For "岩" (E5 B2 A9) the length is 3
    // and the mask 0x0F: 0x5, then 0x172, then 0x5CA9.
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? b : b & (0x3F >> (length - 1));
        // The second condition stops a sequence cut off at the end of the text from reading past
        // it.
        for (int k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// The language files under the assets folder: the application's and each game's.
std::vector<fs::path> languageFiles() {
    std::vector<fs::path> files;
    const fs::path assets = engine::Assets::folder();
    std::vector<fs::path> folders = {assets / "localization"};
    // With an error code a folder that does not exist yields an empty range instead of an
    // exception, so a game without a localization folder simply adds no files.
    std::error_code ec;
    for (const auto& game : fs::directory_iterator(assets / "games", ec))
        folders.push_back(game.path() / "localization");
    for (const fs::path& folder : folders) {
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (entry.path().extension() == ".json") files.push_back(entry.path());
        }
    }
    return files;
}

// The last argument turns parse exceptions off. Broken JSON, or the empty content of a file that
// could not be opened, comes back as a discarded value, for which is_object() is false, so callers
// must test that before reading members.
nlohmann::json readJSON(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    return nlohmann::json::parse(content.str(), nullptr, false);
}

class LocalizationGlyphsTest : public FrameworkFixture {};

// Keys are grouped by folder and then by file name without extension, and the lists are compared
// with the English one. A key added to one language file must therefore be added to the other two
// of its folder.
TEST(LocalizationFiles, EveryTextHasAllThreeLanguages) {
    // Per folder (the application's, each game's): the same keys in every language.
    std::map<fs::path, std::map<std::string, std::vector<std::string>>> keysByFolder;
    for (const fs::path& file : languageFiles()) {
        const nlohmann::json json = readJSON(file);
        ASSERT_TRUE(json.is_object()) << file;
        std::vector<std::string>& keys = keysByFolder[file.parent_path()][file.stem().string()];
        for (const auto& [key, value] : json.items()) keys.push_back(key);
        // Sorted, so that the comparison depends on which keys exist and not on their order.
        std::sort(keys.begin(), keys.end());
    }
    // Without any files the loop below would check nothing and the test would pass.
    ASSERT_FALSE(keysByFolder.empty());
    for (const auto& [folder, languages] : keysByFolder) {
        SCOPED_TRACE(folder.string());
        ASSERT_EQ(languages.size(), 3u) << "english, arabic and japanese";
        const auto english = languages.find("english");
        // Must stop the test here, since the comparison below reads through this iterator.
        ASSERT_NE(english, languages.end());
        for (const auto& [language, keys] : languages) EXPECT_EQ(keys, english->second) << language;
    }
}

// Walks the files themselves instead of looking texts up, so a game's text is covered without
// installing that game's overlay. For each file its language is made current and the font asked
// for afterwards, because currentFont follows the current language.
TEST_F(LocalizationGlyphsTest, EveryCharacterOfEveryLanguageHasAGlyphInItsLanguagesFont) {
    addLocalization(scene());
    runFrames(1);
    LocalizationController* texts = LocalizationController::instance();
    ASSERT_NE(texts, nullptr);
    // Keyed by file name without extension; a file for a further language fails the test until it
    // is entered here.
    const std::map<std::string, DeviceLanguage> languages = {
        {"english", DeviceLanguage::English},
        {"arabic", DeviceLanguage::Arabic},
        {"japanese", DeviceLanguage::Japanese},
    };
    const std::vector<fs::path> files = languageFiles();
    ASSERT_GE(files.size(), 3u) << "the application's three language files";
    int checked = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const auto language = languages.find(file.stem().string());
        ASSERT_NE(language, languages.end()) << "a language file of no offered language";
        // Before the font map is filled, Japanese and Arabic would answer the interface font and
        // the check would run against the wrong one.
        texts->findSystemLanguage();  // fills the font map
        texts->setLanguage(language->second);
        const std::string fontName = LocalizationController::currentFont();
        const engine::Font* font = engine::Font::get(fontName);
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(font->valid());
        // Comparing names catches a different font being handed back for the one asked for, which
        // would make the glyph checks below meaningless.
        ASSERT_EQ(font->name(), fontName) << "the text engine knows no font by this name";

        const nlohmann::json json = readJSON(file);
        ASSERT_TRUE(json.is_object());
        for (const auto& [key, value] : json.items()) {
            if (!value.is_string()) continue;
            for (char32_t cp : codePoints(value.get<std::string>())) {
                if (cp < 0x20) continue;  // line feeds and tabs draw nothing
                const engine::Font::Glyph glyph = font->glyphFor(cp);
                // Glyph 0 is the font format's "missing glyph", the one drawn as an empty box.
                EXPECT_NE(glyph.index, 0u)
                    << key << ": U+" << std::hex << static_cast<std::uint32_t>(cp)
                    << " has no glyph in " << fontName << " or the interface font";
                ++checked;
            }
        }
    }
    // A lower bound, so that the test cannot pass because the files held next to no text.
    EXPECT_GT(checked, 1000);
}

// Checks the font choice from end to end: first what the controller answers, then the font that a
// text element really ends up with.
TEST_F(LocalizationGlyphsTest, JapaneseAndArabicDrawInTheirOwnFonts) {
    addLocalization(scene());
    runFrames(1);
    LocalizationController* texts = LocalizationController::instance();
    texts->findSystemLanguage();
    texts->setLanguage(DeviceLanguage::Japanese);
    EXPECT_EQ(LocalizationController::currentFont(), engine::Font::kJapanese);
    // A configuration text follows the language's font too.
    EnvironmentController::addEnvironmentValueForKey("コルヴァンタイド", "game title");
    engine::GameObject* title = createObject("Title");
    auto* text = title->addComponent<engine::Text>();
    title->addComponent<ConfigText>();
    // The component fills its text element during the frame, so the element can be read only after
    // it.
    runFrames(1);
    EXPECT_EQ(text->text(), "コルヴァンタイド");
    EXPECT_EQ(text->font()->name(), engine::Font::kJapanese);
    texts->setLanguage(DeviceLanguage::Arabic);
    EXPECT_EQ(LocalizationController::currentFont(), engine::Font::kArabic);
    texts->setLanguage(DeviceLanguage::English);
    EXPECT_EQ(LocalizationController::currentFont(), engine::Font::kInterface);
}

}  // namespace
