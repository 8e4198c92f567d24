#include "framework/core/storage/persistent_storage.h"

#include <charconv>

#include "engine/core/format.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/storage/save_location_persistent_data.h"
#include "framework/core/storage/system_helper.h"
#include "framework/core/storage/utf16_text.h"
#include "framework/core/util/lenient_number.h"
#include "framework/core/util/math_extensions.h"

namespace {

// 258 letters and digits; never change it (or kStartPosition), or older saves stop reading.
constexpr std::string_view kScrambleKey =
    "m0xVQzJXtw3XVBOsrT5mH3DaWvTrmFLHBMUAPTT0aZN0dnruqXa71P2tD8vkQXRYO1NiJ7brD03q2YBV097shZXGqa6tcVy4DHkmLrDzq9"
    "qStxuUsNh6AV1iB8PP1XXxhu0bsCjxJ675EvQ30xyQAnudQn9nIFP28UWcdYDESOKf5nsaLLSnDv40j599DtczwzyVrszEYX4aG8sSAX"
    "tMKNUJ64ax6vm2EWmUby6RFnCakeiouTTyPatiK27F4T3TgO";
constexpr std::size_t kStartPosition = 71;

std::string lowerKey(std::string_view key) {
    std::string out(key);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}


// Replaces every non-overlapping occurrence, scanning from the left, as the save text's
// reader has always done.
template <class Ch>
void replaceAll(std::basic_string<Ch>& text, std::basic_string_view<Ch> from, Ch to) {
    std::size_t write = 0;
    std::size_t read = 0;
    const std::size_t n = text.size();
    while (read < n) {
        if (text[read] == from[0] && read + from.size() <= n &&
            std::basic_string_view<Ch>(text).substr(read, from.size()) == from) {
            text[write++] = to;
            read += from.size();
        } else {
            text[write++] = text[read++];
        }
    }
    text.resize(write);
}

constexpr std::u16string_view kLineBreak16 = u"%$%";
constexpr std::u16string_view kTab16 = u"!%#%!";

void append16(std::u16string& out, std::string_view ascii) {
    for (char c : ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

std::u16string_view nextPart(std::u16string_view& rest, char16_t separator, bool& found) {
    const auto at = rest.find(separator);
    found = at != std::u16string_view::npos;
    std::u16string_view part = rest.substr(0, found ? at : rest.size());
    rest.remove_prefix(found ? at + 1 : rest.size());
    return part;
}

std::uint32_t unitSum16(std::u16string_view units) {
    std::uint32_t sum = 0;
    for (char16_t u : units) sum += u;
    return sum;
}

}  // namespace

PersistentStorage::PersistentStorage(std::unique_ptr<SaveLocation> location) : saveLocation_(std::move(location)) {
    stringBuilder_.reserve(4096);
    version2Sig_ = Utf16Text::fromUtf8(lowerKey(kScrambleKey));
}

PersistentStorage::~PersistentStorage() = default;

std::unique_ptr<PersistentStorage> PersistentStorage::storageFromSaveFile() {
    std::unique_ptr<PersistentStorage> store(new PersistentStorage(nullptr));
    store->saveLocationInitialise();
    return store;
}

std::unique_ptr<PersistentStorage> PersistentStorage::storageFromString(std::string_view raw) {
    std::unique_ptr<PersistentStorage> store(new PersistentStorage(nullptr));
    std::string text(raw);
    replaceAll<char>(text, lineBreak, '\n');
    replaceAll<char>(text, tab, '\t');
    store->loadFromRaw(text);
    return store;
}

void PersistentStorage::saveLocationInitialise() {
    saveLocation_ = std::make_unique<SaveLocationPersistentData>();
    saveLocation_->Initialise();
}

void PersistentStorage::saveLocationTerminate() {
    if (!saveLocation_) return;
    saveLocation_->Terminate();
    saveLocation_.reset();
}

void PersistentStorage::saveLocationTick() {
    if (saveLocation_) saveLocation_->Tick();
}

// --- reading and writing values

std::optional<std::string> PersistentStorage::stringForKey(std::string_view key) const {
    auto it = prefMap_.find(lowerKey(key));
    if (it == prefMap_.end()) return std::nullopt;
    return it->second;
}

std::string PersistentStorage::stringForKey(std::string_view key, std::string_view defaultValue) const {
    auto value = stringForKey(key);
    return value ? *value : std::string(defaultValue);
}

int PersistentStorage::intForKey(std::string_view key, int defaultValue) const {
    auto value = stringForKey(key);
    return value ? MathExtensions::parseInt(*value, 0) : defaultValue;
}

float PersistentStorage::floatForKey(std::string_view key, float defaultValue) const {
    auto value = stringForKey(key);
    return value ? MathExtensions::parseFloat(*value, 0.0f) : defaultValue;
}

bool PersistentStorage::canStore(std::string_view key, std::string_view value) {
    for (std::string_view text : {key, value})
        if (text.find_first_of("\n\t") != std::string_view::npos) return false;
    // Both separators hold a '%': without one the entry reads back as written.
    if (key.find('%') == std::string_view::npos && value.find('%') == std::string_view::npos) return true;
    std::string entry;
    entry.reserve(key.size() + value.size() + 8);
    entry.append(key).append(tab).append(value).append(lineBreak);
    replaceAll<char>(entry, lineBreak, '\n');
    replaceAll<char>(entry, tab, '\t');
    std::string expected;
    expected.append(key).push_back('\t');
    expected.append(value).push_back('\n');
    return entry == expected;
}

bool PersistentStorage::setString(std::string_view key, std::optional<std::string_view> value) {
    std::string lower = lowerKey(key);
    if (!canStore(lower, value.value_or(std::string_view()))) {
        ZDebug::LogError("[PersistentStorage] setString - refused to store key \"" + lower +
                         "\": keys and values must not hold a line feed, a TAB, \"%$%\" or \"!%#%!\"");
        return false;
    }
    auto& slot = prefMap_[std::move(lower)];
    if (value)
        slot = std::string(*value);
    else
        slot.reset();
    stateHasChanged_ = true;
    return true;
}

bool PersistentStorage::setInt(std::string_view key, int value) { return setString(key, std::to_string(value)); }

bool PersistentStorage::setFloat(std::string_view key, float value) {
    return setString(key, engine::format::generalFloat(value));
}

void PersistentStorage::removeKey(std::string_view key) {
    auto it = prefMap_.find(lowerKey(key));
    if (it == prefMap_.end()) return;
    prefMap_.erase(it);
    stateHasChanged_ = true;  // so that the removal is saved
}

void PersistentStorage::deleteAll() {
    if (prefMap_.empty()) return;
    prefMap_.clear();
    stateHasChanged_ = true;
}

std::vector<std::string> PersistentStorage::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(prefMap_.size());
    for (const auto& [k, v] : prefMap_) keys.push_back(k);
    return keys;
}

bool PersistentStorage::hasKey(std::string_view key) const {
    auto it = prefMap_.find(lowerKey(key));
    return it != prefMap_.end() && it->second.has_value();
}

// --- the save text

std::int32_t PersistentStorage::checksumForString(std::optional<std::string_view> text) {
    return text ? static_cast<std::int32_t>(Utf16Text::unitSum(*text)) : 0;
}

std::u16string PersistentStorage::obfuscate(std::u16string_view text, std::u16string_view key) {
    std::u16string out(text);
    if (key.empty()) return out;
    std::size_t k = kStartPosition % key.size();
    for (auto& unit : out) {
        unit = static_cast<char16_t>(unit + key[k]);
        if (++k == key.size()) k = 0;
    }
    return out;
}

std::u16string PersistentStorage::unobfuscate(std::u16string_view text, std::u16string_view key) {
    std::u16string out(text);
    if (key.empty()) return out;
    std::size_t k = kStartPosition % key.size();
    for (auto& unit : out) {
        unit = static_cast<char16_t>(unit - key[k]);
        if (++k == key.size()) k = 0;
    }
    return out;
}

std::string PersistentStorage::storeAsString() const {
    std::string entries;
    std::uint32_t sum = 0;
    for (const auto& [key, value] : prefMap_) {
        entries.append(key).append(tab);
        if (value) entries.append(*value);
        entries.append(lineBreak);
        sum += Utf16Text::unitSum(key);
        if (value) sum += Utf16Text::unitSum(*value);
    }
    std::string text = std::to_string(static_cast<std::int32_t>(sum));
    text.append(lineBreak).append(entries);
    return text;
}

void PersistentStorage::buildSaveText16() {
    // The entries first, then the checksum and separator in front of them.
    stringBuilder_.clear();
    std::uint32_t sum = 0;
    for (const auto& [key, value] : prefMap_) {
        const std::size_t keyStart = stringBuilder_.size();
        Utf16Text::appendFromUtf8(stringBuilder_, key);
        sum += unitSum16(std::u16string_view(stringBuilder_).substr(keyStart));
        stringBuilder_.append(kTab16);
        if (value) {
            const std::size_t valueStart = stringBuilder_.size();
            Utf16Text::appendFromUtf8(stringBuilder_, *value);
            sum += unitSum16(std::u16string_view(stringBuilder_).substr(valueStart));
        }
        stringBuilder_.append(kLineBreak16);
    }
    std::u16string head;
    append16(head, std::to_string(static_cast<std::int32_t>(sum)));
    head.append(kLineBreak16);
    stringBuilder_.insert(0, head);
}

std::string PersistentStorage::scrambledSaveText() {
    buildSaveText16();
    // Scramble in place, then carry every code unit (lone surrogates included) as UTF-8.
    const std::u16string_view key = version2Sig_;
    std::size_t k = kStartPosition % key.size();
    for (auto& unit : stringBuilder_) {
        unit = static_cast<char16_t>(unit + key[k]);
        if (++k == key.size()) k = 0;
    }
    std::string bytes;
    Utf16Text::appendUtf8(bytes, stringBuilder_, true);
    return bytes;
}

void PersistentStorage::save() {
    if (currentlySaving_) return;
    if (!saveLocation_) {
        ZDebug::LogError("[PersistentStorage] save - this store has no save location");
        return;
    }
    currentlySaving_ = true;
    const std::string text = scrambledSaveText();
    // Cleared before the hand-over; a write that fails marks the state changed again.
    stateHasChanged_ = false;
    saveLocation_->SaveData(text, [this](bool saved) {
        currentlySaving_ = false;
        if (!saved) stateHasChanged_ = true;
    });
}

bool PersistentStorage::saveToFile(const std::string& path) {
    std::string text = storeAsString();
    replaceAll<char>(text, lineBreak, '\n');
    replaceAll<char>(text, tab, '\t');
    // A dump is not a save: stateHasChanged stays as it is, so the autosave still writes.
    return SystemHelper::saveStringToFile(text, path);
}

// --- loading

bool PersistentStorage::fillPrefMapAndVerify(std::string_view fileBytes) {
    std::u16string text = Utf16Text::fromGeneralizedUtf8(fileBytes);
    {
        const std::u16string_view key = version2Sig_;
        std::size_t k = kStartPosition % key.size();
        for (auto& unit : text) {
            unit = static_cast<char16_t>(unit - key[k]);
            if (++k == key.size()) k = 0;
        }
    }
    replaceAll<char16_t>(text, kLineBreak16, u'\n');
    replaceAll<char16_t>(text, kTab16, u'\t');

    std::u16string_view rest = text;
    bool more = false;
    const std::string checksumLine = Utf16Text::toUtf8(nextPart(rest, u'\n', more));
    // A text without a readable checksum line is no save text, not an empty state.
    std::int32_t stored = 0;
    const bool readable = more && LenientNumber::tryParseInt32(checksumLine, stored);
    std::uint32_t sum = 0;
    while (more) {
        std::u16string_view line = nextPart(rest, u'\n', more);
        bool hasTab = false;
        std::u16string_view key = nextPart(line, u'\t', hasTab);
        if (!hasTab) continue;
        bool ignored = false;
        std::u16string_view value = nextPart(line, u'\t', ignored);
        sum += unitSum16(key) + unitSum16(value);
        prefMap_[Utf16Text::toUtf8(key)] = Utf16Text::toUtf8(value);
    }
    if (readable && stored == static_cast<std::int32_t>(sum)) return true;
    ZDebug::LogError("[PersistentStorage] fillPrefMapAndVerify - Checksum comparison failed so am clearing content");
    prefMap_.clear();
    return false;
}

bool PersistentStorage::loadFromRaw(std::string_view text) {
    std::string_view rest = text;
    auto next = [](std::string_view& r, char sep, bool& found) {
        const auto at = r.find(sep);
        found = at != std::string_view::npos;
        std::string_view part = r.substr(0, found ? at : r.size());
        r.remove_prefix(found ? at + 1 : r.size());
        return part;
    };
    bool more = false;
    std::int32_t stored = 0;
    const bool readable = LenientNumber::tryParseInt32(next(rest, '\n', more), stored) && more;
    std::uint32_t sum = 0;
    while (more) {
        std::string_view line = next(rest, '\n', more);
        bool hasTab = false;
        std::string_view key = next(line, '\t', hasTab);
        if (!hasTab) continue;
        bool ignored = false;
        std::string_view value = next(line, '\t', ignored);
        sum += Utf16Text::unitSum(key) + Utf16Text::unitSum(value);
        prefMap_[std::string(key)] = std::string(value);
    }
    if (readable && stored == static_cast<std::int32_t>(sum)) return true;
    ZDebug::LogError("[PersistentStorage] loadFromRaw - Checksum comparison failed so am clearing content");
    prefMap_.clear();
    return false;
}

void PersistentStorage::loadFromDisk(LoadCompletion completion) {
    loadCompleteCallback_ = std::move(completion);
    const int count = saveLocation_ ? saveLocation_->GetSaveFileCount() : 0;
    if (count == 0) {
        finishLoad(false);
        return;
    }
    loadAttemptsLeft_ = count;
    saveLocation_->LoadData([this](std::optional<std::string> text) { onLoaded(std::move(text)); });
}

void PersistentStorage::onLoaded(std::optional<std::string> text) {
    if (text && !text->empty() && fillPrefMapAndVerify(*text)) {
        finishLoad(true);
        return;
    }
    saveLocation_->DeleteLastUpdatedFile();
    // Every try deletes or skips one file; the count bounds the tries besides.
    if (--loadAttemptsLeft_ > 0 && saveLocation_->GetSaveFileCount() > 0) {
        saveLocation_->LoadData([this](std::optional<std::string> next) { onLoaded(std::move(next)); });
        return;
    }
    finishLoad(false);
}

void PersistentStorage::finishLoad(bool verified) {
    auto completion = std::move(loadCompleteCallback_);
    loadCompleteCallback_ = nullptr;
    if (completion) completion(verified);
}
