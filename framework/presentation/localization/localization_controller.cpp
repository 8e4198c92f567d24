/*
 * Keeps the texts of the current language in a table with lower-case keys and answers lookups from
 * it. Setting a language refills the table from that language's JSON file, with English standing
 * in when it cannot be used, and then lays the overlay files over it. The tab-separated patch
 * table of the configuration goes on top in a separate step, checkForPatch, which has to follow
 * each load. The static lookups work through the singleton and have a fallback for when there is
 * none. Missed keys are collected for the whole process, outside the controller.
 */
#include "framework/presentation/localization/localization_controller.h"

#include <algorithm>

#include "engine/core/preferences.h"
#include "engine/core/value.h"
#include "framework/core/commands/configuration_controller.h"
#include "framework/core/config/config_text.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/generics_json_parser.h"
#include "framework/core/util/system_helper_texts.h"

namespace {

constexpr std::string_view kPatchScript = "languagePatch";

// The keys missed so far, for the whole process: in order of first miss, and as a set.
struct Unfound {
    std::vector<std::string> keys;
    // TextHash together with std::equal_to<> lets the set be searched with a string_view, without
    // building a string first.
    std::unordered_set<std::string, LocalizationController::TextHash, std::equal_to<>> known;
};

Unfound& unfound() {
    static Unfound u;
    return u;
}

// Only ASCII letters change and the length stays the same; stringForKey relies on that when it
// fills its fixed buffer.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
}

std::string languageName(DeviceLanguage language) {
    return std::string(device_language::name(language));
}

// The fields are views into the line, so the line has to outlive them. There is at least one field
// even for an empty line, which makes fields[0] valid for callers, and empty cells are kept: "a",
// tab, tab, "b" gives "a", "" and "b".
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        // On the last field tab is npos, which as a length means the rest of the line.
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

// Copies the set-up (files, overlays, fonts, supported languages, handling of missed keys) but not
// what was loaded from it. A copy has no texts, key list or font map until it has chosen and set a
// language itself. A new set-up field has to be added to this list or copies will lack it.
LocalizationController::LocalizationController(const LocalizationController& other)
    : SingletonBehaviour<LocalizationController>(other),
      englishJSON(other.englishJSON),
      jsonFiles(other.jsonFiles),
      overlays(other.overlays),
      unfoundReturnsKey(other.unfoundReturnsKey),
      unfoundLogsError(other.unfoundLogsError),
      supportedLanguages(other.supportedLanguages),
      interfaceFont(other.interfaceFont),
      fontsForLanguages(other.fontsForLanguages) {}

// --- lookups

std::optional<std::string> LocalizationController::stringForKey(const char* key) {
    // Building a string_view from a null pointer is undefined, so null is answered here with a
    // text that shows up on screen.
    if (key == nullptr) return std::string("NULL KEY");
    return stringForKey(std::string_view(key));
}

std::optional<std::string> LocalizationController::stringForKey(std::string_view key) {
    // A key lower-cased on the stack (or, when long, in one reused buffer): a lookup costs
    // no allocation for it.
    constexpr std::size_t kShort = 64;
    // A key of exactly 64 bytes still fits the stack buffer; one of 65 takes the path below.
    if (key.size() <= kShort) {
        char buffer[kShort];
        for (std::size_t i = 0; i < key.size(); ++i) buffer[i] = lower(key[i]);
        return stringForLowercaseKey(std::string_view(buffer, key.size()));
    }
    // Being static, the string keeps its capacity from call to call. The view passed on is good
    // only until the next long key, so the callee copies the key where it stores it.
    static std::string lowerKey;
    lowerKey.assign(key);
    for (char& c : lowerKey) c = lower(c);
    return stringForLowercaseKey(lowerKey);
}

// The key must already be in lower case, because the table's keys are and the comparison is exact.
// A hit is returned with its replacements made; a miss is recorded, and then gives either the key
// or nothing.
std::optional<std::string> LocalizationController::stringForLowercaseKey(
    std::string_view lowerKey) {
    LocalizationController* controller = instance();
    if (controller != nullptr) {
        const auto& table = controller->currentLanguageDictionary;
        const auto it = table.find(lowerKey);
        if (it != table.end())
            return replacements(it->second,
                                controller->currentLanguage == DeviceLanguage::Japanese);
    }
    Unfound& u = unfound();
    // A key is recorded and logged at its first miss only, so a text looked up every frame does
    // not flood the log. The message lists all keys missed so far, not just the new one. A key
    // first missed while unfoundLogsError is off is not reported later either.
    if (!u.known.contains(lowerKey)) {
        u.keys.emplace_back(lowerKey);
        u.known.emplace(lowerKey);
        if (controller == nullptr || controller->unfoundLogsError) {
            const DeviceLanguage language =
                controller ? controller->currentLanguage : DeviceLanguage::English;
            ZDebug::LogError("[LocalizationController] Unfound keys in language '" +
                             languageName(language) +
                             "': " + SystemHelperTexts::listToString(u.keys));
        }
    }
    // Nothing is returned only if a controller exists and has unfoundReturnsKey off; without a
    // controller the key itself comes back.
    if (controller != nullptr && !controller->unfoundReturnsKey) return std::nullopt;
    return std::string(lowerKey);
}

std::string LocalizationController::standardReplacements(std::string source) {
    LocalizationController* controller = instance();
    // Without a controller the text is treated as not Japanese, so only "<br>" is replaced.
    return replacements(
        source, controller != nullptr && controller->currentLanguage == DeviceLanguage::Japanese);
}

std::string LocalizationController::replacements(std::string_view source, bool japanese) {
    // The next place that may start a replacement: the first byte of "<br>" and, in
    // Japanese, of "。", "！", "：" and "-". One pass over the text (find_first_of with a set
    // of marks would search the set once per character).
    const auto nextMark = [japanese](std::string_view text, std::size_t from) {
        if (!japanese) return text.find('<', from);
        const auto byte = [&text](std::size_t i) {
            // Reading past the end gives 0, so a character cut off at the end of the text matches
            // no mark and is not read out of bounds.
            return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
        };
        for (std::size_t i = from; i < text.size(); ++i) {
            const unsigned c = byte(i);
            if (c == '<' || c == '-') return i;
            // "。" is E3 80 82; "！" and "：" are EF BC 81 and EF BC 9A.
            if (c == 0xE3 && byte(i + 1) == 0x80 && byte(i + 2) == 0x82) return i;
            if (c == 0xEF && byte(i + 1) == 0xBC && (byte(i + 2) == 0x81 || byte(i + 2) == 0x9A))
                return i;
        }
        return std::string_view::npos;
    };
    std::size_t at = nextMark(source, 0);
    // Most of the work is skipped for a text with no candidate: it is returned as it stands.
    if (at == std::string::npos) return std::string(source);
    // One pass: "<br>" becomes a line feed; in Japanese a space follows each mark (the
    // inserted spaces form no new match, so one pass equals replacing each mark in turn).
    std::string out;
    // The eight spare bytes leave room for some inserted spaces; with more of them the string
    // simply grows.
    out.reserve(source.size() + 8);
    // Everything before this position is already in out. For "a<br>b" the mark is at 1: "a" is
    // appended, then a line feed, copied becomes 5, and the last append adds "b".
    std::size_t copied = 0;
    const std::string_view text = source;
    while (at != std::string::npos) {
        const std::string_view rest = text.substr(at);
        std::size_t consumed = 1;
        std::string_view replacement;
        if (rest.starts_with("<br>")) {
            consumed = 4;
            replacement = "\n";
        } else if (japanese && (rest.starts_with("\u3002") || rest.starts_with("\uFF01") ||
                                rest.starts_with("\uFF1A"))) {
            consumed = 3;
        } else if (japanese && rest.front() == '-') {
            consumed = 1;
        } else {
            // A "<" that does not begin "<br>" is ordinary text. copied stays where it is, so the
            // character goes out with the next append, and searching from at + 1 keeps the loop
            // moving.
            at = nextMark(source, at + 1);
            continue;
        }
        out.append(text.substr(copied, at - copied));
        // An empty replacement means the mark is kept and a space added: in Japanese "1-2" becomes
        // "1- 2". A mark at the very end of the text gets its space too.
        if (replacement.empty()) {
            out.append(rest.substr(0, consumed));
            out.push_back(' ');
        } else {
            out.append(replacement);
        }
        copied = at + consumed;
        at = nextMark(source, copied);
    }
    out.append(text.substr(copied));
    return out;
}

std::optional<std::string> LocalizationController::stringForKeyInLanguage(std::string_view key,
                                                                          DeviceLanguage language) {
    LocalizationController* controller = instance();
    if (controller == nullptr) return std::nullopt;
    return controller->stringInLanguage(key, language);
}

// Fills a table of its own, so the current language's texts stay as they are, and parses the
// language file anew on each call. The text comes back as stored, without the "<br>" and Japanese
// replacements, and a miss is not added to the unfound keys. For an unsupported language the file
// is not loaded and the patch not applied, so the result is empty.
std::optional<std::string> LocalizationController::stringInLanguage(std::string_view key,
                                                                    DeviceLanguage language) {
    Dictionary table;
    loadLanguage(language, table);
    checkForPatchOnLanguage(language, table);
    const auto it = table.find(lowered(key));
    if (it == table.end()) return std::nullopt;
    return it->second;
}

std::string LocalizationController::fontForLanguage(DeviceLanguage language) {
    LocalizationController* controller = instance();
    if (controller == nullptr) return {};
    const auto it = controller->fontMap.find(languageName(language));
    // A language without an entry in the map uses the interface font.
    return it != controller->fontMap.end() ? it->second : controller->interfaceFont;
}

std::string LocalizationController::currentFont() {
    LocalizationController* controller = instance();
    if (controller == nullptr) return {};
    // The current language's own font: the interface font has no Japanese glyphs.
    return controller->languageHasBeenSet ? fontForLanguage(controller->currentLanguage)
                                          : controller->interfaceFont;
}

LocalizedLanguageDirection LocalizationController::layoutDirection() {
    LocalizationController* controller = instance();
    return controller ? controller->fontDirection : LocalizedLanguageDirection::LeftToRight;
}

// Looks in the current table only and, unlike stringForKey, does not record a miss.
bool LocalizationController::keyExists(std::string_view key) {
    LocalizationController* controller = instance();
    return controller != nullptr && controller->currentLanguageDictionary.contains(lowered(key));
}

std::string LocalizationController::languageCodeForSystemLanguage(DeviceLanguage language) {
    // Indexed by the enumerator's value, so the order has to follow the enumeration: Portuguese is
    // 28 and gives "PT-BR". The table ends at Vietnamese (39); ChineseSimplified,
    // ChineseTraditional and Unknown lie beyond it and give "N".
    static constexpr const char* kCodes[40] = {
        "AF",    "AR", "BA", "BE", "BG", "CA", "ZH", "CS", "DA", "NL", "EN", "ET", "FA", "FI",
        "FR",    "DE", "EL", "HE", "HU", "IS", "ID", "IT", "JA", "KO", "LA", "LT", "NO", "PL",
        "PT-BR", "RO", "RU", "SH", "SK", "SL", "ES", "SW", "TH", "TR", "UK", "VI"};
    const int index = static_cast<int>(language);
    return (index >= 0 && index < 40) ? kCodes[index] : "N";
}

DeviceLanguage LocalizationController::systemLanguageFromString(std::string_view languageString) {
    // A text that names no language and the text "Unknown" give the same value here.
    return device_language::fromName(languageString).value_or(DeviceLanguage::Unknown);
}

// Refers to the live list, which grows with later misses and is emptied by resetClassState.
const std::vector<std::string>& LocalizationController::unfoundKeys() {
    return unfound().keys;
}

void LocalizationController::resetClassState() {
    // Empties list and set together; if they went apart, a key could be listed twice or never be
    // reported again.
    unfound() = Unfound{};
}

// --- choosing and setting the language

bool LocalizationController::languageIsSupported(DeviceLanguage language) const {
    return std::find(supportedLanguages.begin(), supportedLanguages.end(), language) !=
           supportedLanguages.end();
}

// Asks the override for this run, then the stored preference, then the device. The first source
// that has a value decides: if its language is not supported, the result is the first supported
// one, not the next source. Nothing is loaded here; the caller passes the result to setLanguage.
DeviceLanguage LocalizationController::findSystemLanguage() {
    for (const FontForLanguage& entry : fontsForLanguages) {
        ZDebug::LogYellow("[LocalizationController] Font map: " + languageName(entry.language));
        // If a language is listed twice, the later font replaces the earlier one.
        fontMap[languageName(entry.language)] = entry.font;
    }
    // front() on an empty vector is undefined, hence English for an empty list.
    const DeviceLanguage firstSupported =
        supportedLanguages.empty() ? DeviceLanguage::English : supportedLanguages.front();
    // A language named for this run (the command line) comes before the stored choice.
    if (const auto forced = device_language::systemLanguageOverride()) {
        ZDebug::LogYellow("[LocalizationController] Language for this run: " +
                          languageName(*forced));
        return languageIsSupported(*forced) ? *forced : firstSupported;
    }
    const std::string stored = engine::Preferences::getString(kLanguagePreference, "");
    ZDebug::LogYellow("[LocalizationController] Try load previousLanguage (" + stored + ")");
    if (!stored.empty()) {
        const DeviceLanguage language = systemLanguageFromString(stored);
        if (languageIsSupported(language)) return language;
        // A language dropped from the application (or a damaged preference) would leave
        // every text showing its key.
        ZDebug::LogWarning("[LocalizationController] Stored language '" + stored +
                           "' is not supported; using " + languageName(firstSupported));
        return firstSupported;
    }
    DeviceLanguage language = device_language::systemLanguage();
    // A locale such as "zh" does not say which script is meant. The choice is made before the
    // support check, so it is ChineseSimplified that has to be in the supported list.
    if (language == DeviceLanguage::Chinese) language = DeviceLanguage::ChineseSimplified;
    ZDebug::LogYellow("[LocalizationController] Try load language again " + languageName(language));
    return languageIsSupported(language) ? language : firstSupported;
}

void LocalizationController::setLanguage(DeviceLanguage language) {
    ZDebug::LogPink("[LocalizationController] SET LANGUAGE: " + languageName(language));
    // Ends a precaching still under way, since it walks the key list that the load below clears
    // and fills again. Whoever wants the new language's glyphs prepared has to call startPrecache
    // afterwards.
    stopAllRoutines();
    currentLanguage = language;
    // Stored by name, the form that findSystemLanguage reads back on the next start.
    engine::Preferences::setString(kLanguagePreference, languageName(language));
    loadLanguage(language, currentLanguageDictionary);
    fontDirection = language == DeviceLanguage::Arabic ? LocalizedLanguageDirection::RightToLeft
                                                       : LocalizedLanguageDirection::LeftToRight;
    // From here on currentFont() gives the language's own font instead of the interface font.
    languageHasBeenSet = true;
    // Configuration texts show in the language's font too.
    ConfigText::currentFont = [] { return currentFont(); };
    // Posted once table, direction and font are in place, so an observer that looks up its texts
    // now gets the new language.
    NotificationServer::instance().postNotification(kLanguageDidUpdate);
    NotificationServer::instance().postNotification("AnalyticsLogEventLanguageUpdatedNotification",
                                                    engine::Value(languageName(language)));
}

// Loading refills the table from the files and so drops earlier patch rows, which is why the patch
// is applied again right after.
void LocalizationController::userRequestLanguageChange(DeviceLanguage language) {
    setLanguage(language);
    checkForPatch();
}

// --- loading

std::optional<std::string> LocalizationController::rawJSONForLanguage(DeviceLanguage language) {
    // The English file has a field of its own instead of an entry in jsonFiles, and also stands in
    // for other languages. Without it the result is empty, and loadLanguage deals with that.
    auto english = [this]() -> std::optional<std::string> {
        if (englishJSON) return englishJSON->text();
        return std::nullopt;
    };
    if (language == DeviceLanguage::English) return english();
    for (const JSONForLanguage& entry : jsonFiles) {
        if (entry.language != language) continue;
        if (entry.jsonFile) return entry.jsonFile->text();
        break;  // the entry's file could not be read: as if there were none
    }
    ZDebug::LogError("[LocalizationController] CANNOT FIND A FILE FOR LANGUAGE '" +
                     languageName(language) + "', FALLING BACK TO ENGLISH");
    return english();
}

bool LocalizationController::fillFromJson(DeviceLanguage language, std::string_view json,
                                          Dictionary& dictionary, bool overlay) {
    bool success = false;
    const JsonValue root = GenericsJSONParser::JsonDecode(json, success);
    const JsonObject* members = root.asObject();
    // Checked before anything is cleared: a damaged file leaves the table and the key list as they
    // were, and loadLanguage counts on that for its fallback.
    if (!success || members == nullptr) return false;
    // A base file starts the table afresh; an overlay keeps it, so texts it does not mention
    // remain.
    if (!overlay) {
        dictionary.clear();
        allKeys.clear();
    }
    int skipped = 0;
    for (const JsonMember& member : *members) {
        const std::string* text = member.value.asString();
        if (text == nullptr) {
            ++skipped;
            continue;
        }
        std::string key = lowered(member.name);
        // Names that differ only in letter case meet in one key and the last one wins: "Play"
        // followed by "PLAY" leaves the second text under "play". The key list gets it once,
        // because only a new entry is added. The key is passed as a copy here so that it can be
        // moved into the list afterwards.
        auto [entry, inserted] = dictionary.insert_or_assign(key, *text);
        if (inserted) allKeys.push_back(std::move(key));
    }
    if (skipped > 0)
        ZDebug::LogWarning("[LocalizationController] " + std::to_string(skipped) +
                           " members of the file for '" + languageName(language) +
                           "' are not texts and were skipped");
    return true;
}

void LocalizationController::loadLanguage(DeviceLanguage language, Dictionary& dictionary) {
    // An unsupported language leaves the table untouched.
    if (!languageIsSupported(language)) return;
    const std::optional<std::string> json = rawJSONForLanguage(language);
    // The overlays have to follow the base file, whose load clears the table.
    if (json && fillFromJson(language, *json, dictionary)) {
        applyOverlays(language, dictionary);
        return;
    }
    // A missing or damaged file never empties the table: the English texts stand in, and
    // when even they cannot be read the table keeps what it held.
    ZDebug::LogError("[LocalizationController] The file for language '" + languageName(language) +
                     "' is missing or not a JSON object; keeping the English texts");
    // English is not tried again when it was the language that just failed. The overlays are
    // applied as English too, so that base and overlay texts are in one language.
    if (language != DeviceLanguage::English && englishJSON &&
        fillFromJson(DeviceLanguage::English, englishJSON->text(), dictionary))
        applyOverlays(DeviceLanguage::English, dictionary);
}

void LocalizationController::applyOverlays(DeviceLanguage language, Dictionary& dictionary) {
    // Overlays are applied in list order, so for a key found in several of them the last one wins.
    for (const Overlay& overlay : overlays) {
        const engine::TextAsset* file = nullptr;
        if (language != DeviceLanguage::English) {
            for (const JSONForLanguage& entry : overlay.others)
                if (entry.language == language && entry.jsonFile) file = &*entry.jsonFile;
        }
        // An overlay without a file for this language gives its English texts, which then also
        // replace base texts under the same keys.
        if (file == nullptr && overlay.english) file = &*overlay.english;
        if (file == nullptr) continue;
        if (!fillFromJson(language, file->text(), dictionary, true))
            ZDebug::LogError("[LocalizationController] The language file '" + file->name() +
                             "' is not a JSON object; its texts are left out");
    }
}

// --- the patch table

void LocalizationController::checkForPatch() {
    checkForPatchOnLanguage(currentLanguage, currentLanguageDictionary);
}

void LocalizationController::checkForPatchOnLanguage(DeviceLanguage language,
                                                     Dictionary& dictionary) {
    ConfigurationController* configuration = ConfigurationController::instance();
    if (configuration == nullptr) return;
    const std::vector<std::string>& lines = configuration->scriptWithName(kPatchScript);
    // The first line is the header, so a single line holds no texts.
    if (lines.size() > 1) patchLanguage(lines, language, dictionary);
}

void LocalizationController::patchLanguage(const std::vector<std::string>& lines,
                                           DeviceLanguage language, Dictionary& dictionary) {
    if (!languageIsSupported(language) || lines.empty()) return;
    // With the header "key", "english", "japanese" the column for Japanese is 2. Letter case does
    // not matter.
    int column = languageIndexInLine(languageName(language), lines[0]);
    if (column < 0) {
        ZDebug::LogError("[LocalizationController] CANNOT FIND LANGUAGE! " +
                         languageName(language));
        // With no column for the language, the English patch texts are used instead.
        column = languageIndexInLine("english", lines[0]);
    }
    // The first cell stands above the keys; a header naming neither language gives no column.
    if (column <= 0) {
        ZDebug::LogError(
            "[LocalizationController] The languagePatch header has no column for english; "
            "patch skipped");
        return;
    }
    // Starts at 1 to pass over the header.
    for (std::size_t i = 1; i < lines.size(); ++i)
        loadLineIntoDictionary(lines[i], column, dictionary);
}

// Gives the first matching column, or -1 if there is none. Cells are compared whole, without
// trimming, so a heading with a stray space does not match.
int LocalizationController::languageIndexInLine(std::string_view key, std::string_view line) {
    const std::string wanted = lowered(key);
    const std::vector<std::string_view> fields = splitTabs(line);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (lowered(fields[i]) == wanted) return static_cast<int>(i);
    return -1;
}

void LocalizationController::loadLineIntoDictionary(std::string_view line, int languageIndex,
                                                    Dictionary& dictionary) {
    if (line.empty()) return;
    const std::vector<std::string_view> fields = splitTabs(line);
    // Rows may be shorter than the header: with column 2, a row of two cells is skipped and the
    // text from the files stays.
    if (languageIndex < 0 || static_cast<std::size_t>(languageIndex) >= fields.size()) {
        ZDebug::LogWarning("[LocalizationController] languagePatch row without column " +
                           std::to_string(languageIndex) + " skipped: " + std::string(fields[0]));
        return;
    }
    std::string key = lowered(fields[0]);
    // Replaces the text from the files or adds a new key. An empty cell counts as a text and
    // blanks the entry, and of two rows with the same key the later one wins.
    dictionary[key] = std::string(fields[static_cast<std::size_t>(languageIndex)]);
    allKeys.push_back(std::move(key));
}

// --- glyphs

engine::Routine LocalizationController::precacheFontGlyphs() {
    const std::string font = currentFont();
    // Goes by index and reads the size anew each time, because the patch can append keys while
    // this routine waits between frames; an iterator would not survive the list growing.
    for (std::size_t index = 0; index < allKeys.size(); ++index) {
        // Uses the normal lookup so that the prepared text is the one shown, replacements
        // included. An empty string stands in if the lookup gives nothing.
        const std::string text = stringForLowercaseKey(allKeys[index]).value_or(std::string());
        if (prepareGlyphs) prepareGlyphs(font, text);
        // One key per frame spreads the cost: 300 keys take 300 frames.
        co_await engine::nextFrame();
    }
}

// Call it after setLanguage, which loads the keys it walks and stops a routine already running.
void LocalizationController::startPrecache() {
    startRoutine(precacheFontGlyphs());
}

void LocalizationController::onDestroy() {
    // Only the controller that is the current instance removes the hook, so destroying a second
    // one does not take the font from the configuration texts.
    if (instance() == this) ConfigText::currentFont = nullptr;
}
