/*
 * Keeps a map from lower-case keys to optional texts and carries it to and from a save text. That
 * text is a checksum, the sum of the UTF-16 code units of keys and values, followed by the entries
 * with their separators. save() writes a scrambled form through scrambledSaveText and loadFromDisk
 * reads it through fillPrefMapAndVerify, while saveToFile and storageFromString use the plain
 * form. Both readers clear the map when the checksum differs. Saving and loading share the buffer
 * unitBuilder_, and currentlySaving_ admits one save at a time.
 */
#include "framework/core/storage/persistent_storage.h"

#include "engine/core/ascii.h"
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
    "m0xVQzJXtw3XVBOsrT5mH3DaWvTrmFLHBMUAPTT0aZN0dnruqXa71P2tD8vkQXRYO1NiJ7brD03q2YBV097shZ"
    "XGqa6tcVy4DHkmLrDzq9qStxuUsNh6AV1iB8PP1XXxhu0bsCjxJ675EvQ30xyQAnudQn9nIFP28UWcdYDESOKf"
    "5nsaLLSnDv40j599DtczwzyVrszEYX4aG8sSAXtMKNUJ64ax6vm2EWmUby6RFnCakeiouTTyPatiK27F4T3TgO";
// Index of the first key unit used, taken modulo the key's length. Writer and reader must start at
// the same place, or each unit is shifted by the wrong amount.
constexpr std::size_t kStartPosition = 71;

// Access by key goes through this, so "Coins" and "coins" are one entry. The two readers insert
// keys as they stand, so a save text must already hold them in lower case to be found.
std::string lowerKey(std::string_view key) {
    return engine::ascii::toLower(key);
}

// Replaces every non-overlapping occurrence, scanning from the left, as the save text's
// reader has always done.
template <class Ch>
void replaceAll(std::basic_string<Ch>& text, std::basic_string_view<Ch> from, Ch to) {
    // Compacts in place: one character replaces a longer separator, so write does not overtake
    // read. "a%$%b" becomes "a", line feed, "b", and the size drops from 5 to 3. The separator
    // must not be empty, since its first character is read.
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

std::uint32_t unitSum16(std::u16string_view units) {
    std::uint32_t sum = 0;
    // Unsigned addition wraps modulo 2^32 and does not depend on order, so the map may be walked
    // in any order without changing the checksum.
    for (char16_t u : units) sum += u;
    return sum;
}

}  // namespace

PersistentStorage::PersistentStorage(std::unique_ptr<SaveLocation> location)
    : saveLocation_(std::move(location)) {
    stringBuilder_.reserve(4096);
    // The key is used in lower case for both writing and reading. Leaving out this step would
    // change the scrambled units and make existing saves unreadable.
    version2Sig_ = Utf16Text::fromUtf8(lowerKey(kScrambleKey));
}

PersistentStorage::~PersistentStorage() = default;

std::unique_ptr<PersistentStorage> PersistentStorage::storageFromSaveFile() {
    std::unique_ptr<PersistentStorage> store(new PersistentStorage(nullptr));
    // This creates the save location but reads nothing; the store stays empty until loadFromDisk
    // is called.
    store->saveLocationInitialise();
    return store;
}

std::unique_ptr<PersistentStorage> PersistentStorage::storageFromString(std::string_view raw) {
    std::unique_ptr<PersistentStorage> store(new PersistentStorage(nullptr));
    std::string text(raw);
    // Takes a text with either kind of separator: once these are replaced, loadFromRaw has to
    // split at line feeds and TABs alone. If the checksum does not match, the caller gets an empty
    // store.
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
    // Dropped after Terminate, so save() and loadFromDisk see that there is no location left.
    saveLocation_.reset();
}

void PersistentStorage::saveLocationTick() {
    if (saveLocation_) saveLocation_->Tick();
}

// --- reading and writing values

std::optional<std::string> PersistentStorage::stringForKey(std::string_view key) const {
    // A missing key and a key stored without a value both give nullopt. allKeys() still lists the
    // latter, and after a save and a load it comes back with an empty text, because the save text
    // has no mark for "no value".
    auto it = prefMap_.find(lowerKey(key));
    if (it == prefMap_.end()) return std::nullopt;
    return it->second;
}

std::string PersistentStorage::stringForKey(std::string_view key,
                                            std::string_view defaultValue) const {
    auto value = stringForKey(key);
    return value ? *value : std::string(defaultValue);
}

int PersistentStorage::intForKey(std::string_view key, int defaultValue) const {
    auto value = stringForKey(key);
    // defaultValue stands in for a missing value alone; a text that is there is parsed with 0 as
    // the fallback.
    return value ? MathExtensions::parseInt(*value, 0) : defaultValue;
}

float PersistentStorage::floatForKey(std::string_view key, float defaultValue) const {
    auto value = stringForKey(key);
    return value ? MathExtensions::parseFloat(*value, 0.0f) : defaultValue;
}

// Tells whether an entry would read back as the same key and value. A line feed or TAB is refused
// at once, because the readers take both for separators.
bool PersistentStorage::canStore(std::string_view key, std::string_view value) {
    for (std::string_view text : {key, value})
        if (text.find_first_of("\n\t") != std::string_view::npos) return false;
    // Both separators hold a '%': without one the entry reads back as written.
    if (key.find('%') == std::string_view::npos && value.find('%') == std::string_view::npos)
        return true;
    std::string entry;
    entry.reserve(key.size() + value.size() + 8);
    // With a '%' present, the entry is built as it would be saved and then read as a reader would.
    // Value "5%" passes: "5%%$%" turns into "5%" and a line feed. Value "5%$" fails: in "5%$%$%"
    // the first match starts one character too early and leaves "5", a line feed and "$%".
    entry.append(key).append(tab).append(value).append(lineBreak);
    replaceAll<char>(entry, lineBreak, '\n');
    replaceAll<char>(entry, tab, '\t');
    std::string expected;
    expected.append(key).push_back('\t');
    expected.append(value).push_back('\n');
    return entry == expected;
}

bool PersistentStorage::setString(std::string_view key, std::optional<std::string_view> value) {
    // Lowered before the check, because this is the form that gets saved.
    std::string lower = lowerKey(key);
    if (!canStore(lower, value.value_or(std::string_view()))) {
        ZDebug::LogError(
            "[PersistentStorage] setString - refused to store key \"" + lower +
            "\": keys and values must not hold a line feed, a TAB, \"%$%\" or \"!%#%!\"");
        return false;
    }
    // A null value keeps the key without a value; removeKey is what takes an entry out. A refused
    // entry has returned by now, leaving the map and the changed flag as they were.
    auto& slot = prefMap_[std::move(lower)];
    if (value)
        slot = std::string(*value);
    else
        slot.reset();
    stateHasChanged_ = true;
    return true;
}

bool PersistentStorage::setInt(std::string_view key, int value) {
    return setString(key, std::to_string(value));
}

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
    // The sum is unsigned and then reinterpreted as signed, as in the save text; null counts 0,
    // like an empty text.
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

// Separators do not count towards the sum. One entry "a" with value "1" has the sum 97 + 49 = 146
// and gives "146%$%a!%#%!1%$%".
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
    // Sums above 2147483647 come out negative, 4294967295 as -1 for instance; the readers apply
    // the same cast before they compare.
    std::string text = std::to_string(static_cast<std::int32_t>(sum));
    text.append(lineBreak).append(entries);
    return text;
}

namespace {

// Writes the code units of a UTF-8 text, adding them to sum; returns the end. Every
// byte gives at most one unit.
char16_t* putUnits(char16_t* out, std::string_view utf8, std::uint32_t& sum) {
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    std::uint32_t s = sum;
    while (i < n) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            *out++ = b;
            s += b;
            ++i;
            continue;
        }
        const std::int32_t cp = Utf16Text::decodeAt(utf8, i, false);
        // A malformed sequence is written as one U+FFFD and counted as such, so the checksum
        // matches the units that a later load will see.
        if (cp < 0) {
            *out++ = 0xFFFD;
            s += 0xFFFD;
        } else if (cp >= 0x10000) {
            // Splits a code point above U+FFFF into a surrogate pair: U+1F600 leaves 0xF600, which
            // gives 0xD83D and 0xDE00. Both halves enter the sum.
            const auto v = static_cast<std::uint32_t>(cp) - 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (v >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            s += 0xD800 + (v >> 10) + 0xDC00 + (v & 0x3FF);
        } else {
            *out++ = static_cast<char16_t>(cp);
            s += static_cast<std::uint32_t>(cp);
        }
    }
    sum = s;
    return out;
}

// Takes no sum, because it writes the separators, which the checksum leaves out.
char16_t* putAscii(char16_t* out, std::string_view ascii) {
    for (char c : ascii) *out++ = static_cast<char16_t>(c);
    return out;
}

// Scrambles code units into their file form: each unit plus the next key unit, written
// as UTF-8 (surrogates in their own three-byte form). Returns the end of the output.
char* scrambleInto(char* out, std::u16string_view units, std::u16string_view key,
                   std::size_t& keyPosition) {
    const char16_t* keyUnits = key.data();
    const std::size_t keySize = key.size();
    std::size_t k = keyPosition;
    for (char16_t u : units) {
        // The cast wraps the sum at 16 bits. The result can fall in the surrogate range, so it is
        // encoded as a single unit and not joined with its neighbour.
        const std::uint32_t s = static_cast<char16_t>(u + keyUnits[k]);
        k = k + 1 == keySize ? 0 : k + 1;
        if (s < 0x80) {
            *out++ = static_cast<char>(s);
        } else if (s < 0x800) {
            // Two-byte form: 164 (0xA4) gives 0xC2 and 0xA4.
            out[0] = static_cast<char>(0xC0 | (s >> 6));
            out[1] = static_cast<char>(0x80 | (s & 0x3F));
            out += 2;
        } else {
            out[0] = static_cast<char>(0xE0 | (s >> 12));
            out[1] = static_cast<char>(0x80 | ((s >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (s & 0x3F));
            out += 3;
        }
    }
    // Handed back so that the next call goes on in the key where this one stopped; the checksum
    // line and the entries form one scrambled sequence.
    keyPosition = k;
    return out;
}

}  // namespace

const std::string& PersistentStorage::scrambledSaveText() {
    // One walk over the map: the entries as code units, and their checksum.
    std::u16string& units = unitBuilder_;
    // The buffer keeps its size between saves; used counts the units that belong to this one.
    std::size_t used = 0;
    std::uint32_t sum = 0;
    for (const auto& [key, value] : prefMap_) {
        // An upper bound, since a UTF-8 byte yields at most one unit. It lets putUnits and
        // putAscii write without checking for space.
        const std::size_t most =
            key.size() + (value ? value->size() : 0) + tab.size() + lineBreak.size();
        // Growing at least twofold keeps the number of reallocations small. Resizing can move the
        // buffer, so the write pointer is taken afresh after it.
        if (used + most > units.size())
            units.resize(std::max(units.size() * 2, used + most + 4096));
        char16_t* p = units.data() + used;
        p = putUnits(p, key, sum);
        p = putAscii(p, tab);
        if (value) p = putUnits(p, *value, sum);
        p = putAscii(p, lineBreak);
        used = static_cast<std::size_t>(p - units.data());
    }
    // Built after the walk because the sum is known only then, which is why it is scrambled from a
    // buffer of its own.
    std::u16string head;
    for (char c : std::to_string(static_cast<std::int32_t>(sum)))
        head.push_back(static_cast<char16_t>(c));
    for (char c : lineBreak) head.push_back(static_cast<char16_t>(c));

    // Then the scrambled text in one sequential pass; no unit takes more than three bytes.
    stringBuilder_.resize((head.size() + used) * 3);
    std::size_t k = kStartPosition % version2Sig_.size();
    char* out = scrambleInto(stringBuilder_.data(), head, version2Sig_, k);
    out = scrambleInto(out, std::u16string_view(units.data(), used), version2Sig_, k);
    // Cut to the bytes really written. The caller gets a reference to this member, so its content
    // holds until the next call.
    stringBuilder_.resize(static_cast<std::size_t>(out - stringBuilder_.data()));
    return stringBuilder_;
}

void PersistentStorage::save() {
    // A call during a running save is dropped. A change made meanwhile sets stateHasChanged_
    // again, so it remains marked for a later save.
    if (currentlySaving_) return;
    if (!saveLocation_) {
        ZDebug::LogError("[PersistentStorage] save - this store has no save location");
        return;
    }
    // Set before SaveData, so a callback that runs within that call can clear it. It also keeps a
    // second save from rewriting the text buffer while the first is under way.
    currentlySaving_ = true;
    const std::string& text = scrambledSaveText();
    // Cleared before the hand-over; a write that fails marks the state changed again.
    stateHasChanged_ = false;
    // The callback captures this, so the store must live until the save has ended.
    saveLocation_->SaveData(text, [this](bool saved) {
        currentlySaving_ = false;
        if (!saved) stateHasChanged_ = true;
    });
}

bool PersistentStorage::saveToFile(const std::string& path) {
    // The dump has plain line feeds and TABs but the same checksum line, so storageFromString can
    // read it back. canStore has made sure that the replacements hit nothing inside keys or values
    // set through setString.
    std::string text = storeAsString();
    replaceAll<char>(text, lineBreak, '\n');
    replaceAll<char>(text, tab, '\t');
    // A dump is not a save: stateHasChanged stays as it is, so the autosave still writes.
    return SystemHelper::saveStringToFile(text, path);
}

// --- loading

bool PersistentStorage::fillPrefMapAndVerify(std::string_view fileBytes) {
    // Read the code units back and unscramble them in one pass.
    std::u16string& text = unitBuilder_;
    // One unit per byte is enough room: a one-byte sequence gives one unit and a four-byte
    // sequence gives two.
    text.resize(fileBytes.size());
    char16_t* p = text.data();
    {
        const std::u16string_view key = version2Sig_;
        // Must mirror scrambledSaveText: same key, same start, and one key position for each unit.
        std::size_t k = kStartPosition % key.size();
        auto put = [&](std::uint32_t u) {
            *p++ = static_cast<char16_t>(u - key[k]);
            if (++k == key.size()) k = 0;
        };
        std::size_t i = 0;
        while (i < fileBytes.size()) {
            const auto b = static_cast<unsigned char>(fileBytes[i]);
            if (b < 0x80) {
                put(b);
                ++i;
                continue;
            }
            // Most scrambled units take two bytes: read those here.
            if ((b & 0xE0) == 0xC0 && i + 1 < fileBytes.size()) {
                const auto b1 = static_cast<unsigned char>(fileBytes[i + 1]);
                const std::uint32_t two = ((b & 0x1Fu) << 6) | (b1 & 0x3Fu);
                // A value below 0x80 in two bytes is not valid UTF-8, so such a pair is left to
                // decodeAt.
                if ((b1 & 0xC0) == 0x80 && two >= 0x80) {
                    put(two);
                    i += 2;
                    continue;
                }
            }
            // Scrambled units may be lone surrogates, which scrambleInto writes as three bytes
            // each. They have to come back unchanged here, or the checksum fails.
            const std::int32_t cp = Utf16Text::decodeAt(fileBytes, i, true);
            if (cp < 0) {
                put(0xFFFD);
            } else if (cp >= 0x10000) {
                const auto v = static_cast<std::uint32_t>(cp) - 0x10000;
                // A four-byte sequence stands for two units and so uses up two key positions.
                put(0xD800 + (v >> 10));
                put(0xDC00 + (v & 0x3FF));
            } else {
                put(static_cast<std::uint32_t>(cp));
            }
        }
    }
    text.resize(static_cast<std::size_t>(p - text.data()));

    // One pass over the units. A line ends at "%$%" or a line feed, a part at "!%#%!" or a
    // TAB, scanning from the left; the two separators can never overlap, so this reads
    // exactly what replacing the one and then the other and splitting would read.
    const char16_t* u = text.data();
    const std::size_t n = text.size();
    auto lineBreakAt = [&](std::size_t i) -> std::size_t {
        if (u[i] == u'\n') return 1;
        return (u[i] == u'%' && i + 2 < n && u[i + 1] == u'$' && u[i + 2] == u'%') ? 3 : 0;
    };
    auto tabAt = [&](std::size_t i) -> std::size_t {
        if (u[i] == u'\t') return 1;
        return (u[i] == u'!' && i + 4 < n && u[i + 1] == u'%' && u[i + 2] == u'#' &&
                u[i + 3] == u'%' && u[i + 4] == u'!')
                   ? 5
                   : 0;
    };
    // Finds the end of the checksum line. more records that a line break was found there: a text
    // that consists of a number alone counts as unreadable.
    std::size_t i = 0;
    bool more = false;
    while (i < n) {
        if (lineBreakAt(i) != 0) {
            more = true;
            break;
        }
        ++i;
    }
    const std::string checksumLine = Utf16Text::toUtf8(std::u16string_view(u, i));
    if (more) i += lineBreakAt(i);
    // A text without a readable checksum line is no save text, not an empty state.
    std::int32_t stored = 0;
    const bool readable = more && LenientNumber::tryParseInt32(checksumLine, stored);

    // Offsets in code units into the unscrambled text, each end being one past the last unit. They
    // hold as long as unitBuilder_ is left alone, which is until the map has been filled.
    struct Span {
        std::size_t keyStart, keyEnd, valueStart, valueEnd;
    };
    std::vector<Span> entries;
    // A guess of one entry per 16 units; a wrong guess costs a reallocation or some memory, not
    // correctness.
    entries.reserve(n / 16 + 1);
    while (more) {
        more = false;
        // Starts as an empty span at the line's start. part counts the TABs met in the line.
        Span span{i, i, i, i};
        int part = 0;
        std::size_t lineEnd = n;
        while (i < n) {
            // Only a line feed, a TAB, '!' or '%' can begin a separator.
            const char16_t c = u[i];
            // None of the four characters lies above '%', so letters and digits leave at the first
            // comparison.
            if (c > u'%' || (c != u'\n' && c != u'\t' && c != u'!' && c != u'%')) {
                ++i;
                continue;
            }
            if (const std::size_t len = lineBreakAt(i)) {
                lineEnd = i;
                i += len;
                more = true;
                break;
            }
            if (const std::size_t len = tabAt(i)) {
                // The first TAB ends the key and the second ends the value; what follows is
                // ignored. A line "a", TAB, "1", TAB, "x" gives key "a" and value "1".
                if (part == 0) {
                    span.keyEnd = i;
                    span.valueStart = span.valueEnd = i + len;
                } else if (part == 1) {
                    span.valueEnd = i;
                }
                ++part;
                i += len;
                continue;
            }
            ++i;
        }
        // This also drops the empty line after the last line break.
        if (part == 0) continue;  // no TAB: not an entry
        // With a single TAB the value runs to the line's end.
        if (part == 1) span.valueEnd = lineEnd;
        entries.push_back(span);
    }

    std::uint32_t sum = 0;
    prefMap_.reserve(prefMap_.size() + entries.size());
    for (const Span& e : entries) {
        const std::u16string_view key(u + e.keyStart, e.keyEnd - e.keyStart);
        const std::u16string_view value(u + e.valueStart, e.valueEnd - e.valueStart);
        sum += unitSum16(key) + unitSum16(value);
        // If a key occurs twice the later value wins, yet both occurrences count towards the sum.
        prefMap_.insert_or_assign(Utf16Text::toUtf8(key), Utf16Text::toUtf8(value));
    }
    if (readable && stored == static_cast<std::int32_t>(sum)) return true;
    ZDebug::LogError(
        "[PersistentStorage] fillPrefMapAndVerify - Checksum comparison failed so am clearing "
        "content");
    // Clears the whole map, including entries it held before this load.
    prefMap_.clear();
    return false;
}

bool PersistentStorage::loadFromRaw(std::string_view text) {
    std::string_view rest = text;
    // Cuts off the part before the next separator and moves r past it. Without a separator it
    // returns the remainder and sets found to false, which ends the loop below.
    auto next = [](std::string_view& r, char sep, bool& found) {
        const auto at = r.find(sep);
        found = at != std::string_view::npos;
        std::string_view part = r.substr(0, found ? at : r.size());
        r.remove_prefix(found ? at + 1 : r.size());
        return part;
    };
    bool more = false;
    std::int32_t stored = 0;
    // next() sets more, so it must stand to the left of the && that tests it.
    const bool readable = LenientNumber::tryParseInt32(next(rest, '\n', more), stored) && more;
    std::uint32_t sum = 0;
    while (more) {
        std::string_view line = next(rest, '\n', more);
        bool hasTab = false;
        std::string_view key = next(line, '\t', hasTab);
        // A line without a TAB is no entry and adds nothing to the sum, just as in
        // fillPrefMapAndVerify.
        if (!hasTab) continue;
        bool ignored = false;
        std::string_view value = next(line, '\t', ignored);
        sum += Utf16Text::unitSum(key) + Utf16Text::unitSum(value);
        prefMap_[std::string(key)] = std::string(value);
    }
    if (readable && stored == static_cast<std::int32_t>(sum)) return true;
    ZDebug::LogError(
        "[PersistentStorage] loadFromRaw - Checksum comparison failed so am clearing content");
    prefMap_.clear();
    return false;
}

void PersistentStorage::loadFromDisk(LoadCompletion completion) {
    // Stored first, because finishLoad may run within this call: with no save location or no
    // files, the completion gets false before loadFromDisk returns.
    loadCompleteCallback_ = std::move(completion);
    const int count = saveLocation_ ? saveLocation_->GetSaveFileCount() : 0;
    if (count == 0) {
        finishLoad(false);
        return;
    }
    // One try per file: with three files, at most three are read before the load is given up.
    loadAttemptsLeft_ = count;
    saveLocation_->LoadData([this](std::optional<std::string> text) { onLoaded(std::move(text)); });
}

void PersistentStorage::onLoaded(std::optional<std::string> text) {
    // Null and empty texts count as bad files without being parsed; a text whose checksum fails
    // has already left the map empty for the next try.
    if (text && !text->empty() && fillPrefMapAndVerify(*text)) {
        finishLoad(true);
        return;
    }
    saveLocation_->DeleteLastUpdatedFile();
    // Every try deletes or skips one file; the count bounds the tries besides.
    if (--loadAttemptsLeft_ > 0 && saveLocation_->GetSaveFileCount() > 0) {
        saveLocation_->LoadData(
            [this](std::optional<std::string> next) { onLoaded(std::move(next)); });
        return;
    }
    finishLoad(false);
}

void PersistentStorage::finishLoad(bool verified) {
    // Reported to the save location and recorded before the completion runs, so the completion can
    // already look at the bad files.
    lastLoadBadFiles_ =
        saveLocation_ ? saveLocation_->LoadFinished(verified) : std::vector<std::string>();
    // Moved to a local and cleared first, so a completion that starts another load does not have
    // its new callback wiped out afterwards.
    auto completion = std::move(loadCompleteCallback_);
    loadCompleteCallback_ = nullptr;
    if (completion) completion(verified);
}
