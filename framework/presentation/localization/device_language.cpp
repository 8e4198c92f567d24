/*
 * Converts between languages, their names and POSIX locale names, and decides which language the
 * device counts as using. Names come from a table indexed by the enumerator's value, so the same
 * table serves both directions. A locale name is cut into a language and a territory part; the
 * language part is looked up in a code table, except for Chinese, where the territory decides. The
 * one piece of state is an optional override, and while it is set the environment variables are
 * not read.
 */
#include "framework/presentation/localization/device_language.h"

#include <array>
#include <cstdlib>
#include <string>

namespace {

// Position i holds the name of the enumerator with value i (10 is "English", 42 is "Unknown"), and
// both name() and fromName() rely on that. A language added to the enumeration needs its name at
// the same position and a larger array size; with too few names the last entries would silently be
// empty.
constexpr std::array<std::string_view, 43> kNames = {"Afrikaans",
                                                     "Arabic",
                                                     "Basque",
                                                     "Belarusian",
                                                     "Bulgarian",
                                                     "Catalan",
                                                     "Chinese",
                                                     "Czech",
                                                     "Danish",
                                                     "Dutch",
                                                     "English",
                                                     "Estonian",
                                                     "Faroese",
                                                     "Finnish",
                                                     "French",
                                                     "German",
                                                     "Greek",
                                                     "Hebrew",
                                                     "Hungarian",
                                                     "Icelandic",
                                                     "Indonesian",
                                                     "Italian",
                                                     "Japanese",
                                                     "Korean",
                                                     "Latvian",
                                                     "Lithuanian",
                                                     "Norwegian",
                                                     "Polish",
                                                     "Portuguese",
                                                     "Romanian",
                                                     "Russian",
                                                     "SerboCroatian",
                                                     "Slovak",
                                                     "Slovenian",
                                                     "Spanish",
                                                     "Swedish",
                                                     "Thai",
                                                     "Turkish",
                                                     "Ukrainian",
                                                     "Vietnamese",
                                                     "ChineseSimplified",
                                                     "ChineseTraditional",
                                                     "Unknown"};

// ISO 639 codes of the POSIX locale names.
struct LocaleCode {
    std::string_view code;
    DeviceLanguage language;
};
// Several codes may lead to one language: "no", "nb" and "nn" all give Norwegian. The codes have
// to be lower case, because fromLocaleName lowers its input and then compares exactly. "zh" is not
// listed since it is decided by territory before this table is searched.
constexpr LocaleCode kLocaleCodes[] = {
    {"af", DeviceLanguage::Afrikaans},     {"ar", DeviceLanguage::Arabic},
    {"eu", DeviceLanguage::Basque},        {"be", DeviceLanguage::Belarusian},
    {"bg", DeviceLanguage::Bulgarian},     {"ca", DeviceLanguage::Catalan},
    {"cs", DeviceLanguage::Czech},         {"da", DeviceLanguage::Danish},
    {"nl", DeviceLanguage::Dutch},         {"en", DeviceLanguage::English},
    {"et", DeviceLanguage::Estonian},      {"fo", DeviceLanguage::Faroese},
    {"fi", DeviceLanguage::Finnish},       {"fr", DeviceLanguage::French},
    {"de", DeviceLanguage::German},        {"el", DeviceLanguage::Greek},
    {"he", DeviceLanguage::Hebrew},        {"hu", DeviceLanguage::Hungarian},
    {"is", DeviceLanguage::Icelandic},     {"id", DeviceLanguage::Indonesian},
    {"it", DeviceLanguage::Italian},       {"ja", DeviceLanguage::Japanese},
    {"ko", DeviceLanguage::Korean},        {"lv", DeviceLanguage::Latvian},
    {"lt", DeviceLanguage::Lithuanian},    {"no", DeviceLanguage::Norwegian},
    {"nb", DeviceLanguage::Norwegian},     {"nn", DeviceLanguage::Norwegian},
    {"pl", DeviceLanguage::Polish},        {"pt", DeviceLanguage::Portuguese},
    {"ro", DeviceLanguage::Romanian},      {"ru", DeviceLanguage::Russian},
    {"sh", DeviceLanguage::SerboCroatian}, {"hr", DeviceLanguage::SerboCroatian},
    {"sr", DeviceLanguage::SerboCroatian}, {"bs", DeviceLanguage::SerboCroatian},
    {"sk", DeviceLanguage::Slovak},        {"sl", DeviceLanguage::Slovenian},
    {"es", DeviceLanguage::Spanish},       {"sv", DeviceLanguage::Swedish},
    {"th", DeviceLanguage::Thai},          {"tr", DeviceLanguage::Turkish},
    {"uk", DeviceLanguage::Ukrainian},     {"vi", DeviceLanguage::Vietnamese},
};

// Changes ASCII letters only and does not depend on the C locale, so bytes of multi-byte
// characters pass through unchanged.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The size check comes first because the loop indexes b with the positions of a.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The static inside the function is built on first use, so the override can be set or read at any
// point of start-up. It is returned by reference because the setter assigns through it.
std::optional<DeviceLanguage>& overrideLanguage() {
    static std::optional<DeviceLanguage> language;
    return language;
}

}  // namespace

namespace device_language {

std::string_view name(DeviceLanguage language) {
    // The index is kept signed so that a negative value is caught by the range check instead of
    // turning into a huge position.
    const auto index = static_cast<int>(language);
    if (index < 0 || index >= static_cast<int>(kNames.size())) return "Unknown";
    return kNames[static_cast<std::size_t>(index)];
}

std::optional<DeviceLanguage> fromName(std::string_view text) {
    // The position found is cast straight to the enumeration: "english" matches position 10 and
    // gives English. The text "unknown" is a match too and gives DeviceLanguage::Unknown, not an
    // empty result.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (equalNoCase(kNames[i], text)) return static_cast<DeviceLanguage>(i);
    return std::nullopt;
}

// Traced for "zh_TW.UTF-8": the first separator is at 2, so the code is "zh"; the rest up to the
// dot is "TW", lowered to "tw", and the result is ChineseTraditional. For "pt_BR" the territory is
// read but plays no part, and the code "pt" gives Portuguese.
DeviceLanguage fromLocaleName(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::size_t end = locale.find_first_of("_.@");
    // Without a separator end is npos and substr takes the whole name, so "C" becomes "c", which
    // is in no table.
    std::string code(locale.substr(0, end));
    for (char& c : code) c = lower(c);
    std::string territory;
    // Only an underscore introduces a territory; in a name such as "ca@valencia" it stays empty.
    if (end != std::string_view::npos && locale[end] == '_') {
        const std::string_view rest = locale.substr(end + 1);
        territory = std::string(rest.substr(0, rest.find_first_of(".@")));
        for (char& c : territory) c = lower(c);
    }
    if (code == "zh") {
        if (territory == "tw" || territory == "hk" || territory == "mo")
            return DeviceLanguage::ChineseTraditional;
        if (territory == "cn" || territory == "sg") return DeviceLanguage::ChineseSimplified;
        // No territory, or one not named above, leaves the script open.
        // LocalizationController::findSystemLanguage turns this value into ChineseSimplified.
        return DeviceLanguage::Chinese;
    }
    for (const LocaleCode& entry : kLocaleCodes)
        if (entry.code == code) return entry.language;
    return DeviceLanguage::Unknown;
}

DeviceLanguage systemLanguage() {
    if (overrideLanguage()) return *overrideLanguage();
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset. The first one with a value decides, even if it names
        // no known language: with LC_ALL=C and LANG=ja_JP the result is Unknown, not Japanese.
        if (value != nullptr && *value != '\0') return fromLocaleName(value);
    }
    return DeviceLanguage::Unknown;
}

// Lets a caller tell a forced language from a detected one, which systemLanguage() does not show.
std::optional<DeviceLanguage> systemLanguageOverride() {
    return overrideLanguage();
}

// Passing std::nullopt removes the override, and the environment decides again.
void setSystemLanguageOverride(std::optional<DeviceLanguage> language) {
    overrideLanguage() = language;
}

}  // namespace device_language
