#pragma once

#include <optional>
#include <string_view>

// The languages in which the platform reports the device's language. A value's name is
// its stored form in the language preference and, in lower case, its column heading in
// the "languagePatch" table.
enum class DeviceLanguage {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};

namespace device_language {

// "English", "ChineseSimplified", ...; a value outside the enumeration gives "Unknown".
std::string_view name(DeviceLanguage language);
// The value whose name matches (letter case ignored); none for any other text.
std::optional<DeviceLanguage> fromName(std::string_view text);
// A POSIX locale name ("ja_JP.UTF-8", "pt_BR", "zh_TW", "C") as a language; Unknown for
// "C", "POSIX" and languages outside the enumeration.
DeviceLanguage fromLocaleName(std::string_view locale);

// The device's user-interface language: the override when one is set (the command
// line's --language), else the first non-empty of LC_ALL, LC_MESSAGES and LANG.
DeviceLanguage systemLanguage();
void setSystemLanguageOverride(std::optional<DeviceLanguage> language);
std::optional<DeviceLanguage> systemLanguageOverride();

}  // namespace device_language
