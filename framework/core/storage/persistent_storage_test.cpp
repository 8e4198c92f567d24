/*
 * Exercises the key-value save store end to end with GoogleTest, from its text format and checksum
 * up to rotating files in a data folder. The text tests build stores from strings; the disk tests
 * first create a StorageTestFolder, then save, plant or damage files in it, and load them back
 * through a new store. File ages are set by hand where the load order matters, because the loader
 * picks the newest file that verifies. Tests that list the folder after saving first wait for the
 * disk writer, which may still hold spare files. Expected sums, bytes and file indexes are written
 * out or computed here, so a change to the saved form shows up as a failure.
 */
#include "framework/core/storage/persistent_storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "engine/core/console.h"
#include "engine/core/disk_sync.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/storage/save_location_persistent_data.h"
#include "framework/core/storage/storage_test_folder.h"
#include "framework/core/storage/utf16_text.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the scrambled bytes exact. The empty braces make the end-of-stream iterator,
// and a file that cannot be opened reads as an empty string, so a missing file shows up as a
// content mismatch.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream closes on return, so the bytes are written out
// before a caller sets the file's age; doing it the other way round would give the file a fresh
// time again.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Copies the entries into an ordered map, so comparisons do not depend on the store's hash order.
// A key held without a text becomes "<null>", which keeps it apart from a key with an empty text.
std::map<std::string, std::string> contents(const PersistentStorage& store) {
    std::map<std::string, std::string> out;
    for (const auto& k : store.allKeys()) out[k] = store.stringForKey(k).value_or("<null>");
    return out;
}

// Loads a fresh store from the data folder; -1 when the completion never ran.
int loadFresh(std::unique_ptr<PersistentStorage>& store) {
    // Any store the caller passed in is destroyed here, once the new one exists. The new one has
    // its own rotation state, as after a restart of the program.
    store = PersistentStorage::storageFromSaveFile();
    int answer = -1;
    int calls = 0;
    // The completion writes to locals of this function, so this helper works only while
    // loadFromDisk runs it before returning. A completion kept for later would write to variables
    // that are gone.
    store->loadFromDisk([&](bool ok) {
        answer = ok ? 1 : 0;
        ++calls;
    });
    // Each load through this helper also checks that the completion does not run twice, for
    // instance once per bad file.
    EXPECT_LE(calls, 1);
    return answer;
}

// Directory iteration has no defined order, hence the sort before callers compare lists.
// Subfolders are listed by name as well, which is how the folder of damaged files appears in the
// results.
std::vector<std::string> fileNames(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(PersistentStorage, SaveTextHasTheChecksumFirstAndOneEntryPerSeparator) {
    auto empty = PersistentStorage::storageFromString("");
    EXPECT_EQ(empty->storeAsString(), "0%$%");

    auto store = PersistentStorage::storageFromString("");
    store->setString("A", "1");
    EXPECT_EQ(store->storeAsString(), "146%$%a!%#%!1%$%");  // 'a' 97 + '1' 49
}

// The sum runs over UTF-16 units, not UTF-8 bytes or code points: the two-byte e-acute counts 0xE9
// once, while the emoji counts both halves of its surrogate pair, 55357 + 56832 = 112189.
TEST(PersistentStorage, ChecksumSumsUtf16CodeUnitsAndWraps) {
    struct Case {
        std::optional<std::string> text;
        std::int32_t sum;
    } cases[] = {
        {std::nullopt, 0},        {"", 0},
        {"abc", 97 + 98 + 99},    {"\xC3\xA9", 0xE9},
        {"\xE2\x82\xAC", 0x20AC}, {"\xF0\x9F\x98\x80", 0xD83D + 0xDE00},
    };
    for (const auto& c : cases) EXPECT_EQ(PersistentStorage::checksumForString(c.text), c.sum);

    // 40000 units of U+FFEE overflow 32 bits and wrap to a negative number.
    std::string big;
    for (int i = 0; i < 40000; ++i) big += "\xEF\xBF\xAE";
    // 40000 * 65518 is 2620720000, above the signed maximum of 2147483647, so as a signed value it
    // reads 2620720000 - 4294967296 = -1674247296. The product is formed unsigned because signed
    // overflow is undefined in C++.
    const auto expected = static_cast<std::int32_t>(static_cast<std::uint32_t>(40000u * 0xFFEEu));
    EXPECT_EQ(PersistentStorage::checksumForString(big), expected);
    EXPECT_LT(expected, 0);

    auto store = PersistentStorage::storageFromString("");
    store->setString("k", big);
    // The key adds its own 107, so the text starts with -1674247189. The addition is unsigned for
    // the same reason as above.
    const auto expectedText =
        std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(expected) + 'k'));
    EXPECT_TRUE(store->storeAsString().starts_with(expectedText + "%$%"));
    // Reading back proves that the parser accepts a checksum with a minus sign.
    auto back = PersistentStorage::storageFromString(store->storeAsString());
    EXPECT_EQ(back->stringForKey("k"), big);
}

TEST(PersistentStorage, ScramblingAddsKeyUnitsFromAFixedPositionModulo65536) {
    // Key "abc": the start position 71 falls on 'c' (71 mod 3 = 2), then wraps to 'a'.
    const std::u16string key = u"abc";
    // Worked through, the key units used are c, a, b, c: 65 + 99 = 164, then 162, 163 and 164
    // again. The key index moves on by one per text unit and returns to the start of the key after
    // its last unit.
    EXPECT_EQ(PersistentStorage::obfuscate(u"AAAA", key),
              (std::u16string{char16_t(u'A' + u'c'), char16_t(u'A' + u'a'), char16_t(u'A' + u'b'),
                              char16_t(u'A' + u'c')}));
    // 0xFFFF + 0x63 is 0x10062, which modulo 65536 leaves 0x62, one below 'c'.
    EXPECT_EQ(PersistentStorage::obfuscate(std::u16string(1, char16_t(0xFFFF)), key),
              std::u16string(1, char16_t(u'c' - 1)));
    // Samples every seventh unit value, 9363 in all, with surrogates and control characters among
    // them. That is far longer than the 258-unit key, so the round trip also covers many wraps of
    // the key.
    std::u16string all;
    for (std::uint32_t u = 0; u <= 0xFFFF; u += 7) all.push_back(static_cast<char16_t>(u));
    auto store = PersistentStorage::storageFromString("");
    EXPECT_EQ(store->scrambleKey().size(), 258u);
    EXPECT_TRUE(std::none_of(store->scrambleKey().begin(), store->scrambleKey().end(),
                             [](char16_t c) { return c >= u'A' && c <= u'Z'; }));
    EXPECT_EQ(PersistentStorage::unobfuscate(
                  PersistentStorage::obfuscate(all, store->scrambleKey()), store->scrambleKey()),
              all);
    EXPECT_EQ(PersistentStorage::obfuscate(u"xyz", u""), u"xyz");
}

TEST(PersistentStorage, SaveFileIsTheScrambledSaveTextAndReadsBackWithNonAsciiText) {
    // The folder has to exist before the store is made, because storageFromSaveFile binds the
    // store to the data folder.
    StorageTestFolder folder("roundtrip");
    auto store = PersistentStorage::storageFromSaveFile();
    // Some literals are split because a hex escape takes every hex digit that follows: with "\x9F"
    // directly before an e, the compiler would read one longer escape.
    const std::pair<const char*, const char*> entries[] = {
        {"Schl\xC3\xBCssel",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", "\xE2\x82\xAC 12"},
        {"emoji", "\xF0\x9F\x98\x80\xF0\x9F\x8E\xAE"},
        // Hangul syllables near U+D7A0: adding a key letter lands them in the surrogate
        // range, so the scrambled file holds unpaired surrogates.
        {"hangul", "\xED\x9E\xA0\xED\x9E\xA8\xED\x9E\xB0\xED\x9F\x80\xED\x9F\xBB"},
        {"Empty", ""},
        {"percent", "50% & 100%!"},
    };
    for (auto [k, v] : entries) ASSERT_TRUE(store->setString(k, v)) << k;
    store->save();
    EXPECT_FALSE(store->stateHasChanged());

    const std::string file = folder.file("core.dmp.2.1");
    ASSERT_TRUE(fs::exists(file));
    const std::string bytes = readBytes(file);
    EXPECT_EQ(bytes.find("emoji"), std::string::npos);  // nothing readable in the file
    // Adding key units can leave half a surrogate pair on its own, for example U+D7A0 + 0x61 =
    // 0xD801. Strict UTF-8 has no form for that, so the file uses the generalized form, and
    // reading it with a strict decoder would lose those units.
    const std::u16string units = Utf16Text::fromGeneralizedUtf8(bytes);
    EXPECT_TRUE(std::any_of(units.begin(), units.end(),
                            [](char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }));
    EXPECT_EQ(Utf16Text::toUtf8(PersistentStorage::unobfuscate(units, store->scrambleKey())),
              store->storeAsString());

    std::unique_ptr<PersistentStorage> loaded;
    ASSERT_EQ(loadFresh(loaded), 1);
    EXPECT_EQ(contents(*loaded), contents(*store));
    // Lookups lower-case their key just as setString does, so the ASCII capitals here still find
    // the entry saved from "Schlüssel".
    EXPECT_EQ(loaded->stringForKey("SCHL\xC3\xBCSSEL"),
              "Gr\xC3\xB6\xC3\x9F"
              "e");
    EXPECT_FALSE(loaded->stateHasChanged());
}

// The file form must read back in every later build: the scrambling key and its start
// position are pinned by these bytes (made independently of this code).
TEST(PersistentStorage, FileBytesOfAKnownStateStayTheSame) {
    auto store = PersistentStorage::storageFromString("");
    // The checksum expected below is 540 for the letters of "coins", 8364 for the euro sign and 49
    // + 50 + 53 = 152 for the digits, together 9056.
    store->setString("coins",
                     "\xE2\x82\xAC"
                     "125");
    EXPECT_EQ(store->storeAsString(),
              "9056%$%coins!%#%!\xE2\x82\xAC"
              "125%$%");
    const std::string expected =
        "\xC2"
        "\xAB"
        "\xC2"
        "\x94"
        "\x65"
        "\x69"
        "\xC2"
        "\x96"
        "\x56"
        "\xC2"
        "\x9E"
        "\xC3"
        "\x85"
        "\xC3"
        "\xA5"
        "\xC2"
        "\x99"
        "\xC2"
        "\xA7"
        "\xC2"
        "\xAA"
        "\xC2"
        "\x94"
        "\xC2"
        "\x8D"
        "\xC2"
        "\x9D"
        "\xC2"
        "\x9D"
        "\xC2"
        "\x88"
        "\xE2"
        "\x84"
        "\x9D"
        "\xC2"
        "\x92"
        "\x68"
        "\xC2"
        "\xA9"
        "\xC2"
        "\x88"
        "\xC2"
        "\x9A"
        "\xC2"
        "\x9E";
    EXPECT_EQ(store->scrambledSaveText(), expected);
    // The reading store starts out empty, so the value checked afterwards can have come only from
    // the pinned bytes.
    auto back = PersistentStorage::storageFromString("0%$%");
    ASSERT_TRUE(back->fillPrefMapAndVerify(expected));
    EXPECT_EQ(back->stringForKey("coins"),
              "\xE2\x82\xAC"
              "125");
}

TEST(PersistentStorage, TypedAccessorsAndKeyCase) {
    auto store = PersistentStorage::storageFromString("");
    store->setString("MixedCase", "x");
    EXPECT_EQ(store->stringForKey("MIXEDCASE"), "x");
    // The lower-cased form is the one kept; the spelling used by the caller is not recoverable.
    EXPECT_EQ(store->allKeys(), std::vector<std::string>{"mixedcase"});

    store->setInt("lives", -3);
    store->setString("word", "abc");
    store->setFloat("half", 0.5f);
    // Floats are written with seven significant digits, so a third becomes 0.3333333. A large
    // value changes to exponent form: 12345678 is rounded to 1.234568E+07, which stands for
    // 12345680, so such values do not survive a save exactly.
    store->setFloat("third", 1.0f / 3.0f);
    store->setFloat("big", 12345678.0f);
    EXPECT_EQ(store->stringForKey("lives"), "-3");
    EXPECT_EQ(store->intForKey("lives", 7), -3);
    EXPECT_EQ(store->intForKey("word", 7), 0);     // present but unreadable
    EXPECT_EQ(store->intForKey("missing", 7), 7);  // missing
    EXPECT_EQ(store->stringForKey("half"), "0.5");
    EXPECT_EQ(store->stringForKey("third"), "0.3333333");
    EXPECT_EQ(store->stringForKey("big"), "1.234568E+07");
    EXPECT_FLOAT_EQ(store->floatForKey("half", 9), 0.5f);
    EXPECT_FLOAT_EQ(store->floatForKey("word", 9), 0.0f);
    EXPECT_FLOAT_EQ(store->floatForKey("missing", 9), 9.0f);
    EXPECT_EQ(store->stringForKey("missing", "dflt"), "dflt");
}

// A key without a text still has an entry: allKeys lists it and the save text writes it, but
// hasKey and the default-value lookup treat it as missing. The save text has no mark for this
// state, so it comes back as an empty text, which does count as present. The checksum is the same
// either way, 107 for 'k' plus 0.
TEST(PersistentStorage, NullValueCountsAsMissingUntilReloadedAsEmptyText) {
    auto store = PersistentStorage::storageFromString("");
    store->setString("k", std::nullopt);
    EXPECT_EQ(store->stringForKey("k"), std::nullopt);
    EXPECT_EQ(store->stringForKey("k", "d"), "d");
    EXPECT_FALSE(store->hasKey("k"));
    EXPECT_EQ(store->allKeys().size(), 1u);
    EXPECT_EQ(store->storeAsString(), "107%$%k!%#%!%$%");
    auto back = PersistentStorage::storageFromString(store->storeAsString());
    EXPECT_EQ(back->stringForKey("k"), "");
    EXPECT_TRUE(back->hasKey("k"));
}

TEST(PersistentStorage, ChangesRemovalsAndDeleteAllMarkTheStateChanged) {
    StorageTestFolder folder("changed");
    auto store = PersistentStorage::storageFromSaveFile();
    EXPECT_FALSE(store->stateHasChanged());
    store->setString("a", "1");
    store->setString("b", "2");
    EXPECT_TRUE(store->stateHasChanged());
    store->save();
    EXPECT_FALSE(store->stateHasChanged());
    // Removing a key that is not there must leave the flag alone, or it would cause a needless
    // autosave.
    store->removeKey("missing");
    EXPECT_FALSE(store->stateHasChanged());
    // The upper-case A removes the entry stored under "a", so removal folds case as the lookups
    // do.
    store->removeKey("A");
    EXPECT_TRUE(store->stateHasChanged());
    store->save();
    std::unique_ptr<PersistentStorage> loaded;
    ASSERT_EQ(loadFresh(loaded), 1);
    EXPECT_EQ(contents(*loaded), (std::map<std::string, std::string>{{"b", "2"}}));

    loaded->deleteAll();
    EXPECT_TRUE(loaded->stateHasChanged());
    // This store is a new run and writes index 1, over the first of the two earlier files. The
    // next load must pick it over index 2 by its age, and an empty but verified state counts as a
    // successful load.
    loaded->save();
    std::unique_ptr<PersistentStorage> again;
    ASSERT_EQ(loadFresh(again), 1);
    EXPECT_TRUE(again->allKeys().empty());
}

TEST(PersistentStorage, RefusesTextsThatWouldNotReadBackAndKeepsTheOldValue) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    auto store = PersistentStorage::storageFromString("");
    store->setString("k", "old");
    // Clears the mark left by storing "old", so that the check after the loop can tell whether a
    // refused call touched the flag.
    store->setStateHasChanged(false);
    struct Case {
        const char* key;
        const char* value;
    } refused[] = {
        {"k", "line\nfeed"}, {"k", "a\ttab"}, {"k", "a%$%b"},   {"k", "a!%#%!b"}, {"k", "ends%$"},
        {"line\nkey", "v"},  {"t\tkey", "v"}, {"key!%#%", "v"}, {"%$%", "v"},     {"k!%#%!", "v"},
    };
    // The less obvious refusals come from text joining up with its separator. "ends%$" followed by
    // "%$%" gives "ends%$%$%", where a separator is found two characters early and the value reads
    // as "ends". "key!%#%" followed by "!%#%!" likewise ends the key at "key".
    for (const auto& c : refused) {
        EXPECT_FALSE(store->setString(c.key, c.value)) << c.key << " / " << c.value;
    }
    EXPECT_EQ(contents(*store), (std::map<std::string, std::string>{{"k", "old"}}));
    EXPECT_FALSE(store->stateHasChanged());
    EXPECT_TRUE(
        capture.contains(engine::LogType::Error, "[PersistentStorage] setString - refused"));
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}

// Every key and value over a small alphabet of separator characters: what canStore
// accepts reads back exactly next to other entries in either order, and what it refuses
// really would not.
TEST(PersistentStorage, CanStoreAcceptsExactlyTheEntriesThatReadBack) {
    // The letters are those the two separators are made of, plus one ordinary character. All texts
    // of up to three characters give 1 + 5 + 25 + 125 = 156 texts, and so 24336 key and value
    // pairs.
    const std::string alphabet = "%$!#a";
    std::vector<std::string> texts{""};
    for (std::size_t len = 1; len <= 3; ++len) {
        // The size is taken before the list grows, so each pass extends just the texts that were
        // there when it began, and of those the ones exactly one character shorter.
        const std::size_t start = texts.size();
        for (std::size_t i = 0; i < start; ++i)
            if (texts[i].size() == len - 1)
                for (char c : alphabet) texts.push_back(texts[i] + c);
    }
    // Builds the save text by hand, since setString would refuse the very pairs that need
    // checking, and gives it the checksum of the intended entries.
    auto readsBack = [](const std::string& key, const std::string& value) {
        const std::uint32_t sum = Utf16Text::unitSum(key) + Utf16Text::unitSum(value) + 'z' + 'z';
        const std::string entry = key + "!%#%!" + value + "%$%";
        const std::string other = "z!%#%!z%$%";
        // Both orders matter. For key "a" and value "%$" the sum is 97 + 73 + 244 = 414. Placed
        // first, the leftover "$%" joins the next key as "$%z", and the sum still comes to 414, so
        // comparing the contents is what catches it. Placed last, "$%" is a line without a TAB and
        // is skipped, the sum is 341, and the store is cleared.
        for (const std::string& body : {entry + other, other + entry}) {
            auto store = PersistentStorage::storageFromString(
                std::to_string(static_cast<std::int32_t>(sum)) + "%$%" + body);
            if (contents(*store) != std::map<std::string, std::string>{{key, value}, {"z", "z"}})
                return false;
        }
        return true;
    };
    int accepted = 0;
    for (const auto& key : texts) {
        if (key == "z") continue;
        for (const auto& value : texts) {
            const bool ok = PersistentStorage::canStore(key, value);
            ASSERT_EQ(ok, readsBack(key, value)) << "key '" << key << "' value '" << value << "'";
            accepted += ok;
        }
    }
    // Keeps the loop from passing with little proved: a canStore and a reader that both turned
    // down nearly everything would agree on each pair.
    EXPECT_GT(accepted, 1000);
}

TEST(PersistentStorage, RotatesFiveFilesStartingAtIndexOne) {
    StorageTestFolder folder("rotate");
    auto store = PersistentStorage::storageFromSaveFile();
    // Save number i, counted from 0, goes to index (i + 1) mod 5, so the sixth save is the first
    // to write over an older file.
    const int expectedIndex[] = {1, 2, 3, 4, 0, 1, 2};
    for (int i = 0; i < 7; ++i) {
        store->setInt("generation", i);
        store->save();
        const std::string file = folder.file("core.dmp.2." + std::to_string(expectedIndex[i]));
        ASSERT_TRUE(fs::exists(file)) << i;
        // The file is parsed directly instead of through loadFromDisk, so the check depends on
        // which index was written and not on which file the loader would choose.
        auto parsed = PersistentStorage::storageFromString("");
        ASSERT_TRUE(parsed->fillPrefMapAndVerify(readBytes(file)));
        EXPECT_EQ(parsed->intForKey("generation", -1), i);
    }
    // Once the writer thread is through (as on the way out), the files the saves swapped
    // out and the spare files are gone.
    engine::DiskSync::waitForAll();
    EXPECT_EQ(fileNames(folder.path()),
              (std::vector<std::string>{"core.dmp.2.0", "core.dmp.2.1", "core.dmp.2.2",
                                        "core.dmp.2.3", "core.dmp.2.4"}));
    // A new run writes index 1 first, whichever file is newest.
    auto next = PersistentStorage::storageFromSaveFile();
    // The seventh save above ended at index 2, so a store that carried the rotation on from the
    // files would write index 3 here.
    next->setInt("generation", 99);
    next->save();
    auto parsed = PersistentStorage::storageFromString("");
    ASSERT_TRUE(parsed->fillPrefMapAndVerify(readBytes(folder.file("core.dmp.2.1"))));
    EXPECT_EQ(parsed->intForKey("generation", -1), 99);
}

TEST(PersistentStorage, FirstRunAndEmptyStore) {
    StorageTestFolder folder("first");
    std::unique_ptr<PersistentStorage> store;
    // With no files to try, the completion still runs and reports false; a completion that did not
    // run would give -1.
    EXPECT_EQ(loadFresh(store), 0);
    store->save();  // an empty store still writes its checksum line
    std::unique_ptr<PersistentStorage> loaded;
    EXPECT_EQ(loadFresh(loaded), 1);
    EXPECT_TRUE(loaded->allKeys().empty());
}

// Five generations in the five files, oldest at index 1; each kind of damage to each file
// in turn: the newest undamaged generation loads and the damaged file is deleted when it
// was tried.
TEST(PersistentStorage, DamagedFilesFallBackToTheNewestGoodOne) {
    StorageTestFolder folder("damage");
    std::map<int, std::string> pristine;  // index -> bytes
    std::map<int, int> generationOf;      // index -> generation
    {
        auto store = PersistentStorage::storageFromSaveFile();
        for (int g = 0; g < 5; ++g) {
            store->setInt("generation", g);
            // The payload length differs per generation, 50 to 54 characters, so a value from
            // another file would be noticed even if the generation number were right.
            store->setString("payload", std::string(50 + g, 'p'));
            store->save();
            // Generation 4, the newest, ends up at index 0, and generation 0 at index 1.
            const int index = (g + 1) % 5;
            pristine[index] = readBytes(folder.file("core.dmp.2." + std::to_string(index)));
            generationOf[index] = g;
        }
    }
    using Damage = std::string (*)(const std::string&);
    // The last entry passes its length, 10, because the text holds a zero byte and would otherwise
    // stop after two bytes. The flipped byte keeps the file's length and changes a single bit, so
    // a check of the size alone would miss it.
    const std::pair<const char*, Damage> damages[] = {
        {"truncated", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
        {"flipped byte",
         [](const std::string& b) {
             std::string d = b;
             d[d.size() / 2] = static_cast<char>(d[d.size() / 2] ^ 0x01);
             return d;
         }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"garbage", [](const std::string&) { return std::string("\xFF\xFE\x00garbage", 10); }},
    };
    for (const auto& [name, damage] : damages) {
        for (int bad = 0; bad < 5; ++bad) {
            SCOPED_TRACE(std::string(name) + " at index " + std::to_string(bad));
            // All five files are written anew for each case, because a load may move or delete the
            // damaged one. Writing gives them fresh times, so the ages are set again from the
            // generations; a higher age number means a newer file.
            for (const auto& [index, bytes] : pristine) {
                const std::string file = folder.file("core.dmp.2." + std::to_string(index));
                writeBytes(file, index == bad ? damage(bytes) : bytes);
                StorageTestFolder::setAge(file, generationOf[index]);
            }
            const int newest = generationOf[bad] == 4 ? 3 : 4;
            std::unique_ptr<PersistentStorage> loaded;
            ASSERT_EQ(loadFresh(loaded), 1);
            EXPECT_EQ(loaded->intForKey("generation", -1), newest);
            EXPECT_EQ(loaded->stringForKey("payload"), std::string(50 + newest, 'p'));
            EXPECT_EQ(loaded->allKeys().size(), 2u);
            // The load stops at the first file that verifies. Damage at index 0, which holds
            // generation 4, is met and dealt with, and generation 3 loads; damage at indexes 1 to
            // 4 is not reached, so those files stay in place.
            const bool badWasTried = generationOf[bad] == 4;
            EXPECT_EQ(fs::exists(folder.file("core.dmp.2." + std::to_string(bad))), !badWasTried);
        }
    }
}

TEST(PersistentStorage, AllFilesBadCompletesFalseWithAnEmptyState) {
    StorageTestFolder folder("allbad");
    for (int i = 0; i < 5; ++i)
        writeBytes(folder.file("core.dmp.2." + std::to_string(i)), "nonsense" + std::to_string(i));
    writeBytes(folder.file("tmpATMCSave_core.dmp.2.3"), "partial");
    writeBytes(folder.file("core.dmp.2.2.online"), "");
    std::unique_ptr<PersistentStorage> store;
    EXPECT_EQ(loadFresh(store), 0);
    EXPECT_TRUE(store->allKeys().empty());
    // Five damaged files, one partial temporary file and one empty file make seven. The list names
    // the files that were removed as well as those kept.
    EXPECT_EQ(store->lastLoadBadFiles().size(), 7u);
    // The damaged files are kept aside, not deleted; the empty one and the partial
    // temporary file held nothing and are gone.
    EXPECT_EQ(fileNames(folder.path()), std::vector<std::string>{"core.dmp.damaged"});
    std::vector<std::string> kept;
    for (const auto& name : fileNames(folder.path() / "core.dmp.damaged"))
        kept.push_back(readBytes((folder.path() / "core.dmp.damaged" / name).string()));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"nonsense0", "nonsense1", "nonsense2", "nonsense3",
                                              "nonsense4"}));
}

TEST(PersistentStorage, DamagedFilesKeptAsideAreBoundedAndTheFallbackIsReported) {
    StorageTestFolder folder("aside");
    {
        auto store = PersistentStorage::storageFromSaveFile();
        store->setString("state", "good");
        store->save();  // core.dmp.2.1
    }
    StorageTestFolder::setAge(folder.file("core.dmp.2.1"), 0);
    // Three rounds more than the limit, so that rounds 0, 1 and 2 must have been dropped by the
    // end. Each round damages the same file name, so the kept copies need names of their own, or
    // each would replace the one before.
    const int rounds = SaveLocationPersistentData::kDamagedFilesKept + 3;
    for (int round = 0; round < rounds; ++round) {
        const std::string bad = folder.file("core.dmp.2.3");
        writeBytes(bad, "damaged " + std::to_string(round));
        // Ages from 10 upwards put every damaged file ahead of the good one at 0, so each load
        // meets it first and has to fall back.
        StorageTestFolder::setAge(bad, 10 + round);
        engine::ConsoleCapture capture;
        std::unique_ptr<PersistentStorage> loaded;
        ASSERT_EQ(loadFresh(loaded), 1);
        EXPECT_EQ(loaded->stringForKey("state"), "good");
        ASSERT_EQ(loaded->lastLoadBadFiles().size(), 1u);
        EXPECT_TRUE(
            loaded->lastLoadBadFiles()[0].starts_with("core.dmp.2.3 (kept as "
                                                      "core.dmp.damaged/core.dmp.2.3."))
            << loaded->lastLoadBadFiles()[0];
        // The message is checked in two pieces because the name of the kept copy, which stands
        // between them, varies.
        EXPECT_TRUE(capture.contains(engine::LogType::Warning,
                                     "[SaveLocationPersistentData] Could not read the save file "
                                     "core.dmp.2.3 (kept as core.dmp.damaged/"));
        EXPECT_TRUE(capture.contains(engine::LogType::Warning,
                                     "; loaded the older save file core.dmp.2.1 instead"));
    }
    // Only the newest damaged files stay.
    std::vector<std::string> kept;
    for (const auto& name : fileNames(folder.path() / "core.dmp.damaged"))
        kept.push_back(readBytes((folder.path() / "core.dmp.damaged" / name).string()));
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(SaveLocationPersistentData::kDamagedFilesKept));
    for (int round = rounds - SaveLocationPersistentData::kDamagedFilesKept; round < rounds;
         ++round)
        EXPECT_NE(std::find(kept.begin(), kept.end(), "damaged " + std::to_string(round)),
                  kept.end())
            << round;
}

TEST(PersistentStorage, UnreadableAndUndeletableFilesAreTriedOnceAndSkipped) {
    StorageTestFolder folder("undeletable");
    {
        auto store = PersistentStorage::storageFromSaveFile();
        store->setString("state", "good");
        store->save();  // core.dmp.2.1
    }
    StorageTestFolder::setAge(folder.file("core.dmp.2.1"), 1);
    // Newer entries with save-file names that cannot be read, and cannot be deleted.
    fs::create_directories(folder.path() / "core.dmp.2.4" / "content");
    // Ages 10 and 9 against 1 put both folders ahead of the good save, so the load has to get past
    // each of them before it reaches a readable file.
    StorageTestFolder::setAge(folder.file("core.dmp.2.4"), 10);
    fs::create_directories(folder.path() / "core.dmp.2.3.online" / "content");
    StorageTestFolder::setAge(folder.file("core.dmp.2.3.online"), 9);

    std::unique_ptr<PersistentStorage> loaded;
    ASSERT_EQ(loadFresh(loaded), 1);
    EXPECT_EQ(loaded->stringForKey("state"), "good");

    // With nothing good left, the load still ends, once, with false.
    fs::remove(folder.file("core.dmp.2.1"));
    std::unique_ptr<PersistentStorage> none;
    EXPECT_EQ(loadFresh(none), 0);
}

// A folder or a pipe in place of the newest save files is set aside like a damaged file,
// with what it holds, and the older good file loads.
TEST(PersistentStorage, AFolderOrPipeInPlaceOfASaveIsKeptAside) {
    StorageTestFolder folder("notfiles");
    {
        auto store = PersistentStorage::storageFromSaveFile();
        store->setString("state", "good");
        store->save();  // core.dmp.2.1
    }
    StorageTestFolder::setAge(folder.file("core.dmp.2.1"), 1);
    fs::create_directories(folder.path() / "core.dmp.2.4");
    writeBytes((folder.path() / "core.dmp.2.4" / "note.txt").string(), "mine");
    StorageTestFolder::setAge(folder.file("core.dmp.2.4"), 10);
    // Opening a pipe for reading normally blocks until someone opens it for writing, so a loader
    // that simply opened this entry would hang. The test therefore also covers that the load comes
    // to an end.
    ASSERT_EQ(::mkfifo(folder.file("core.dmp.2.3").c_str(), 0600), 0);
    StorageTestFolder::setAge(folder.file("core.dmp.2.3"), 9);

    std::unique_ptr<PersistentStorage> loaded;
    ASSERT_EQ(loadFresh(loaded), 1);
    EXPECT_EQ(loaded->stringForKey("state"), "good");
    ASSERT_EQ(loaded->lastLoadBadFiles().size(), 2u);
    for (const std::string& line : loaded->lastLoadBadFiles())
        EXPECT_NE(line.find("(kept as core.dmp.damaged/"), std::string::npos) << line;
    std::vector<std::string> kept = fileNames(folder.path() / "core.dmp.damaged");
    ASSERT_EQ(kept.size(), 2u);
    std::sort(kept.begin(), kept.end());
    // Kept names begin with the original file name, so after sorting the pipe from index 3 comes
    // first and the folder from index 4 second.
    EXPECT_EQ(readBytes((folder.path() / "core.dmp.damaged" / kept[1] / "note.txt").string()),
              "mine");
    EXPECT_FALSE(fs::exists(folder.path() / "core.dmp.2.4"));
}

// A huge file in place of the newest save (sparse here: no disk is used) is refused by its
// size before anything is read, kept aside whole, and the older good file loads.
TEST(PersistentStorage, AHugeFileInPlaceOfTheNewestSaveIsRefusedUnreadAndKeptAside) {
    StorageTestFolder folder("huge");
    {
        auto store = PersistentStorage::storageFromSaveFile();
        store->setString("state", "good");
        store->save();  // core.dmp.2.1
    }
    StorageTestFolder::setAge(folder.file("core.dmp.2.1"), 1);
    const std::uintmax_t size = std::uintmax_t{512} << 20;
    { std::ofstream(folder.file("core.dmp.2.2"), std::ios::binary) << "x"; }
    // Growing the file fills the added range with zeros, which most file systems store as a hole.
    // The writing stream is closed by its own block first, so no buffered output arrives after the
    // resize. 512 << 20 is 536870912 bytes.
    fs::resize_file(folder.file("core.dmp.2.2"), size);
    StorageTestFolder::setAge(folder.file("core.dmp.2.2"), 5);

    engine::ConsoleCapture capture;
    std::unique_ptr<PersistentStorage> loaded;
    ASSERT_EQ(loadFresh(loaded), 1);
    EXPECT_EQ(loaded->stringForKey("state"), "good");
    EXPECT_TRUE(capture.contains(engine::LogType::Error, "it is larger than"));
    ASSERT_EQ(loaded->lastLoadBadFiles().size(), 1u);
    const std::vector<std::string> kept = fileNames(folder.path() / "core.dmp.damaged");
    ASSERT_EQ(kept.size(), 1u);
    // An unchanged size shows that the file was moved aside as a whole and not cut short.
    EXPECT_EQ(fs::file_size(folder.path() / "core.dmp.damaged" / kept[0]), size);
}

TEST(PersistentStorage, FailedWriteKeepsTheStateChangedSoTheNextSaveRetries) {
    StorageTestFolder folder("failedwrite");
    // A folder with something in it cannot be replaced by a file, which makes the write to index 1
    // fail without depending on permissions.
    fs::create_directories(folder.path() / "core.dmp.2.1" / "blocker");  // the first save's target
    auto store = PersistentStorage::storageFromSaveFile();
    store->setString("coins", "10");
    store->save();
    EXPECT_TRUE(store->stateHasChanged());
    // The rotation moves on after a failed write as well. If it stayed at index 1, the blocked
    // target would make every retry fail in the same way.
    store->save();  // index 2 this time
    EXPECT_FALSE(store->stateHasChanged());
    fs::remove_all(folder.path() / "core.dmp.2.1");
    std::unique_ptr<PersistentStorage> loaded;
    ASSERT_EQ(loadFresh(loaded), 1);
    EXPECT_EQ(loaded->stringForKey("coins"), "10");
}

TEST(PersistentStorage, SaveFilesAreRecognisedByTheirExactNames) {
    // The accepted form is an optional "tmpATMCSave_", the base name, ".2.", one digit from 0 to 4
    // and an optional ".online", with nothing before or after. A looser match would let the loader
    // try, and then remove, files that are not its own.
    struct Case {
        const char* name;
        bool isSave;
    } cases[] = {
        {"core.dmp.2.0", true},
        {"core.dmp.2.4", true},
        {"core.dmp.2.3.online", true},
        {"tmpATMCSave_core.dmp.2.1", true},
        {"tmpATMCSave_core.dmp.2.1.online", true},
        {"core.dmp.2.5", false},
        {"core.dmp.2.", false},
        {"core.dmp.2.12", false},
        {"core.dmp.2.1.bak", false},
        {"core.dmp.2.1.onlinex", false},
        {"xcore.dmp.2.1", false},
        {"core.dmp", false},
        {"core.dmp.bot.2.1", false},
        {"preferences.json", false},
        {".disksync-spare.2.3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveLocationPersistentData::isSaveFileName(c.name, "core.dmp"), c.isSave)
            << c.name;
    // The same file is refused for base "core.dmp" and accepted here, so which files belong to a
    // store depends on the whole base name and not on a shared beginning.
    EXPECT_TRUE(SaveLocationPersistentData::isSaveFileName("core.dmp.bot.2.1", "core.dmp.bot"));
}

TEST(PersistentStorage, InstancesWithOtherBaseNamesNeverTouchEachOthersFiles) {
    StorageTestFolder folder("instances");
    writeBytes(folder.file("core.dmp.bot.2.1"), "another instance's file");
    writeBytes(folder.file("core.dmp.2.1.bak"), "a user's backup");
    std::unique_ptr<PersistentStorage> store;
    // Neither planted file holds valid save text, so a loader that tried them would set them
    // aside; finding them still in place shows that they were not considered at all.
    EXPECT_EQ(loadFresh(store), 0);  // nothing of its own to load
    EXPECT_TRUE(fs::exists(folder.file("core.dmp.bot.2.1")));
    EXPECT_TRUE(fs::exists(folder.file("core.dmp.2.1.bak")));
    store->setString("a", "b");
    store->save();
    EXPECT_EQ(SaveLocationPersistentData::LastUpdatedFile(folder.file("core.dmp")),
              folder.file("core.dmp.2.1"));
}

TEST(PersistentStorage, TemporaryFileOfAnInterruptedWriteTakesPartInTheLoad) {
    StorageTestFolder folder("tempfile");
    auto store = PersistentStorage::storageFromSaveFile();
    store->setString("state", "older");
    store->save();
    store->setString("state", "newest");
    // Kept as a copy, since scrambledSaveText returns a reference and the text is needed unchanged
    // until the partial file is cut from it. The "newest" state is not saved, so it exists on disk
    // only in the temporary file written below.
    const std::string full = store->scrambledSaveText();
    StorageTestFolder::setAge(folder.file("core.dmp.2.1"), 1);

    // A complete temporary file (the crash came before the rename) is the newest state;
    // the load gives it its proper name, so that no save writes over it in place.
    writeBytes(folder.file("tmpATMCSave_core.dmp.2.2"), full);
    StorageTestFolder::setAge(folder.file("tmpATMCSave_core.dmp.2.2"), 5);
    std::unique_ptr<PersistentStorage> loaded;
    ASSERT_EQ(loadFresh(loaded), 1);
    EXPECT_EQ(loaded->stringForKey("state"), "newest");
    // The folder is listed only after the writer has finished, because its spare files would
    // otherwise be in the list.
    engine::DiskSync::waitForAll();
    EXPECT_EQ(fileNames(folder.path()), (std::vector<std::string>{"core.dmp.2.1", "core.dmp.2.2"}));
    EXPECT_EQ(readBytes(folder.file("core.dmp.2.2")), full);

    // A partial one fails its checksum, is deleted, and the older file loads.
    writeBytes(folder.file("tmpATMCSave_core.dmp.2.3"), full.substr(0, full.size() - 3));
    StorageTestFolder::setAge(folder.file("tmpATMCSave_core.dmp.2.3"), 9);
    // With the renamed copy of the newest state gone, index 1 is the one good file left, so
    // reading "older" shows that the partial file was rejected.
    fs::remove(folder.file("core.dmp.2.2"));
    ASSERT_EQ(loadFresh(loaded), 1);
    EXPECT_EQ(loaded->stringForKey("state"), "older");
    EXPECT_FALSE(fs::exists(folder.file("tmpATMCSave_core.dmp.2.3")));
    EXPECT_EQ(loaded->lastLoadBadFiles(),
              std::vector<std::string>{"tmpATMCSave_core.dmp.2.3 (an interrupted write, removed)"});
}

// The writer thread's spare files are never save files: not the ones of the running
// writer, and not one a killed run left holding a complete, newer save text (a save cut off
// before its swap), which the next run's writer removes.
TEST(PersistentStorage, SpareFilesNeverCountAsSaves) {
    StorageTestFolder folder("spares");
    auto store = PersistentStorage::storageFromSaveFile();
    store->setString("state", "saved");
    store->save();
    store->setString("state", "cut off");
    const std::string cutOff = store->scrambledSaveText();
    // Lets this run's writer finish and remove its spares first, so that the file planted next is
    // the one leftover in the folder.
    engine::DiskSync::waitForAll();
    const std::string left = folder.file(std::string(engine::DiskSync::kSparePrefix) + "999999.4");
    writeBytes(left, cutOff);
    StorageTestFolder::setAge(folder.file("core.dmp.2.1"), 1);
    // The leftover is made newer than the real save and holds text that would verify, so nothing
    // but its name keeps it from being loaded.
    StorageTestFolder::setAge(left, 9);

    // A second view of the same folder, used to count the files recognised as saves while the
    // stores write.
    SaveLocationPersistentData location;
    location.Initialise();
    EXPECT_EQ(location.GetSaveFileCount(), 1);
    EXPECT_EQ(SaveLocationPersistentData::LastUpdatedFile(folder.file("core.dmp")),
              folder.file("core.dmp.2.1"));
    std::unique_ptr<PersistentStorage> loaded;
    ASSERT_EQ(loadFresh(loaded), 1);
    EXPECT_EQ(loaded->stringForKey("state"), "saved");
    EXPECT_TRUE(loaded->lastLoadBadFiles().empty());

    for (int i = 0; i < 3; ++i) {
        loaded->setInt("generation", i);
        loaded->save();
    }
    // This wait leaves the writer's spare files in place, as the non-empty list below shows,
    // whereas waitForAll further down also clears them. The save count therefore gets checked with
    // spares actually present.
    StorageTestFolder::waitForTheWriter();
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(folder.spareNames().empty());
    // The loaded store starts its rotation at index 1 again, so its three saves replace the
    // existing file and add indexes 2 and 3.
    EXPECT_EQ(location.GetSaveFileCount(), 3);
    EXPECT_EQ(SaveLocationPersistentData::LastUpdatedFile(folder.file("core.dmp")),
              folder.file("core.dmp.2.3"));
    engine::DiskSync::waitForAll();
    EXPECT_EQ(fileNames(folder.path()),
              (std::vector<std::string>{"core.dmp.2.1", "core.dmp.2.2", "core.dmp.2.3"}));
}

TEST(PersistentStorage, EachSaveIsStrictlyNewerThanEveryOtherSaveFile) {
    StorageTestFolder folder("newer");
    // A file from the future (a clock set back since): the next save still counts as newer.
    writeBytes(folder.file("core.dmp.2.4"), "future");
    fs::last_write_time(folder.file("core.dmp.2.4"),
                        fs::file_time_type::clock::now() + std::chrono::hours(24));
    auto store = PersistentStorage::storageFromSaveFile();
    // The first three saves have to be stamped later than the planted file, a day ahead of the
    // clock, and the fourth replaces it at index 4. Twenty quick saves go round the five files
    // four times and may fall within one clock step, so the current time alone would not give a
    // strict order.
    for (int i = 0; i < 20; ++i) {
        store->setInt("generation", i);
        store->save();
        EXPECT_EQ(SaveLocationPersistentData::LastUpdatedFile(folder.file("core.dmp")),
                  folder.file("core.dmp.2." + std::to_string((i + 1) % 5)))
            << i;
    }
}

TEST(PersistentStorage, DumpIsReadableAndDoesNotCountAsASave) {
    StorageTestFolder folder("dump");
    auto store = PersistentStorage::storageFromSaveFile();
    store->setString("k", "v");
    ASSERT_TRUE(store->saveToFile(folder.file("dump.txt")));
    // The dump has the structure of the save text with a line feed for "%$%" and a TAB for
    // "!%#%!"; 225 is 107 for 'k' plus 118 for 'v'.
    EXPECT_EQ(readBytes(folder.file("dump.txt")), "225\nk\tv\n");
    // Clearing the flag here would make the next autosave check skip a state that no save file
    // holds yet.
    EXPECT_TRUE(store->stateHasChanged());
}

TEST(PersistentStorage, StoreFromStringVerifiesItsChecksum) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    auto good = PersistentStorage::storageFromString("225%$%k!%#%!v%$%");
    EXPECT_EQ(good->stringForKey("k"), "v");
    // One off from the right sum of 225. The entry itself parses, but a failed comparison empties
    // the store instead of keeping what was read.
    auto bad = PersistentStorage::storageFromString("226%$%k!%#%!v%$%");
    EXPECT_TRUE(bad->allKeys().empty());
    EXPECT_TRUE(capture.contains(
        engine::LogType::Error,
        "[PersistentStorage] loadFromRaw - Checksum comparison failed so am clearing content"));
    // Extra TAB parts are ignored, lines without a TAB are skipped, a later key wins.
    auto odd = PersistentStorage::storageFromString("");
    // The sum counts both entries for k, including the one that is replaced: 107 + 118 + 107 + 119
    // = 451. The ignored third part and the line without a TAB add nothing, so a file holding such
    // parts verifies only if its checksum leaves them out.
    EXPECT_TRUE(odd->loadFromRaw("451\nk\tv\textra\nnoline\nk\tw\n"));
    EXPECT_EQ(odd->stringForKey("k"), "w");
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}
