#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/text_asset.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/presentation/localization/device_language.h"

enum class LocalizedLanguageDirection { RightToLeft = 0, LeftToRight = 1 };

// A language file of the scene data.
struct JSONForLanguage {
    DeviceLanguage language = DeviceLanguage::English;
    std::optional<engine::TextAsset> jsonFile;
};

// A language's font of the scene data, by font name ("DejaVu Sans").
struct FontForLanguage {
    DeviceLanguage language = DeviceLanguage::English;
    std::string font;
};

// The one source of user-visible text: the current language's texts by lower-cased key,
// from one JSON file per language (English is the fallback) overlaid by the "languagePatch"
// table of the configuration text. Chooses the start language, stores the choice in the
// preference "ZANDREL_PLAYER_LANGUAGE", posts "LanguageDidUpdateNotification" after every
// change, and answers the interface font (a font name) and the text direction.
class LocalizationController : public SingletonBehaviour<LocalizationController> {
    ENGINE_COMPONENT(, LocalizationController)

  public:
    // Looked up by string_view without building a key. FNV-1a: keys are short, and a
    // byte at a time is quicker for them than a general-purpose hash.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            std::uint64_t h = 14695981039346656037ull;
            for (const char c : s) {
                h ^= static_cast<unsigned char>(c);
                h *= 1099511628211ull;
            }
            return static_cast<std::size_t>(h);
        }
    };
    using Dictionary = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;
    static constexpr const char* kLanguagePreference = "ZANDREL_PLAYER_LANGUAGE";
    static constexpr const char* kLanguageDidUpdate = "LanguageDidUpdateNotification";

    LocalizationController() = default;
    // A copy holds the scene data, not the loaded texts.
    LocalizationController(const LocalizationController& other);

    // Scene data.
    std::optional<engine::TextAsset> englishJSON;
    std::vector<JSONForLanguage> jsonFiles;
    // Further files per language laid over the language's own file in order (the games'
    // own texts); a language with no overlay of its own takes the English one of that
    // entry's source, so a game's key never reads as its bare name.
    struct Overlay {
        std::optional<engine::TextAsset> english;
        std::vector<JSONForLanguage> others;
    };
    std::vector<Overlay> overlays;
    bool unfoundReturnsKey = true;
    bool unfoundLogsError = true;
    std::vector<DeviceLanguage> supportedLanguages;
    std::string interfaceFont;
    std::vector<FontForLanguage> fontsForLanguages;

    DeviceLanguage currentLanguage = DeviceLanguage::English;
    Dictionary currentLanguageDictionary;
    std::unordered_map<std::string, std::string> fontMap;
    std::vector<std::string> allKeys;
    LocalizedLanguageDirection fontDirection = LocalizedLanguageDirection::LeftToRight;
    bool languageHasBeenSet = false;

    // The font side of the platform: adds the glyphs of a text to a font's glyph texture.
    // None until the text renderer installs it; the precache then only walks the keys.
    static inline std::function<void(const std::string& font, const std::string& text)>
        prepareGlyphs;

    // The key's text in the current language; a null key reads "NULL KEY"; a missing key
    // reads as the key in lower case (none when unfoundReturnsKey is off).
    static std::optional<std::string> stringForKey(const char* key);
    static std::optional<std::string> stringForKey(std::string_view key);
    static std::optional<std::string> stringForLowercaseKey(std::string_view lowerKey);
    // "<br>" as a line feed; in Japanese a space after "。", "！", "：" and "-".
    static std::string standardReplacements(std::string source);
    static std::optional<std::string> stringForKeyInLanguage(std::string_view key,
                                                             DeviceLanguage language);
    // The language's own font, else the interface font.
    static std::string fontForLanguage(DeviceLanguage language);
    // The current language's font once a language is set (the interface font before).
    static std::string currentFont();
    static LocalizedLanguageDirection layoutDirection();
    static bool keyExists(std::string_view key);
    static std::string languageCodeForSystemLanguage(DeviceLanguage language);
    // The language of that name; Unknown for a text that names none.
    static DeviceLanguage systemLanguageFromString(std::string_view languageString);
    // Every key looked up in the current table and missed, in order of first miss.
    static const std::vector<std::string>& unfoundKeys();

    std::optional<std::string> stringInLanguage(std::string_view key, DeviceLanguage language);
    bool languageIsSupported(DeviceLanguage language) const;
    DeviceLanguage findSystemLanguage();
    void setLanguage(DeviceLanguage language);
    void userRequestLanguageChange(DeviceLanguage language);
    void loadLanguage(DeviceLanguage language, Dictionary& dictionary);
    // The language file's text (English for a language without a file); none when even
    // the English file is missing.
    std::optional<std::string> rawJSONForLanguage(DeviceLanguage language);
    void checkForPatch();
    void checkForPatchOnLanguage(DeviceLanguage language, Dictionary& dictionary);
    void patchLanguage(const std::vector<std::string>& lines, DeviceLanguage language,
                       Dictionary& dictionary);
    static int languageIndexInLine(std::string_view key, std::string_view line);
    void loadLineIntoDictionary(std::string_view line, int languageIndex, Dictionary& dictionary);
    engine::Routine precacheFontGlyphs();
    void startPrecache();

    // Forgets the unfound keys (a fresh process); for tests.
    static void resetClassState();

  protected:
    void onDestroy() override;

  private:
    static std::string replacements(std::string_view source, bool japanese);
    // Reads a file's members into the table (emptied first unless overlaying); false
    // (table untouched) when it is not a JSON object.
    bool fillFromJson(DeviceLanguage language, std::string_view json, Dictionary& dictionary,
                      bool overlay = false);
    // Lays every overlay's text for the language over the table.
    void applyOverlays(DeviceLanguage language, Dictionary& dictionary);
};
