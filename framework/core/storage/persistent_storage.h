#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/storage/save_location.h"

// The player's saved state: lower-cased text keys to texts, kept in memory and saved as
// a checksummed text scrambled over its 16-bit code units.
//
// Save text: the checksum as decimal text, "%$%", then per entry the key, "!%#%!", the
// value and "%$%". The checksum is the sum of the code units of every key and value, as a
// wrapping 32-bit signed integer. Keys and values that would not read back from that text
// (a line feed, a TAB, or a separator formed by the text and its neighbours) are refused
// with an error line, and the old value stays.
class PersistentStorage {
  public:
    using LoadCompletion = std::function<void(bool verified)>;

    static constexpr std::string_view lineBreak = "%$%";
    static constexpr std::string_view tab = "!%#%!";

    // A store bound to the data-folder save location, already initialised.
    static std::unique_ptr<PersistentStorage> storageFromSaveFile();
    // A store without a save location, filled from an unscrambled save text.
    static std::unique_ptr<PersistentStorage> storageFromString(std::string_view raw);

    PersistentStorage(const PersistentStorage&) = delete;
    PersistentStorage& operator=(const PersistentStorage&) = delete;
    ~PersistentStorage();

    // Loads the newest save file that verifies, trying each file at most once; bad files
    // are deleted on the way. The completion receives whether a verified state loaded.
    void loadFromDisk(LoadCompletion completion);
    // Reads a save text whose separators are already line feeds and TABs.
    bool loadFromRaw(std::string_view text);
    // What became of the bad files the last load met (one description each, naming the
    // file); empty when every file it tried verified.
    const std::vector<std::string>& lastLoadBadFiles() const { return lastLoadBadFiles_; }

    // Writes the state now. A save that could not be written leaves stateHasChanged set,
    // so the next autosave check tries again.
    void save();
    // Writes the readable dump (line feeds and TABs, unscrambled) to path.
    bool saveToFile(const std::string& path);
    // The unscrambled save text.
    std::string storeAsString() const;

    // The value, or none when the key is missing or holds no text.
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::string stringForKey(std::string_view key, std::string_view defaultValue) const;
    // Missing key: the default; a present value that does not read as a number: 0.
    int intForKey(std::string_view key, int defaultValue) const;
    float floatForKey(std::string_view key, float defaultValue) const;

    // Stores the value (none keeps the key without a text, written as an empty text).
    // False when the key or value cannot be stored.
    bool setString(std::string_view key, std::optional<std::string_view> value);
    bool setInt(std::string_view key, int value);
    bool setFloat(std::string_view key, float value);
    void removeKey(std::string_view key);
    void deleteAll();
    std::vector<std::string> allKeys() const;
    bool hasKey(std::string_view key) const;

    void saveLocationInitialise();
    void saveLocationTerminate();
    void saveLocationTick();

    // The checksum contribution of one text (none counts 0).
    static std::int32_t checksumForString(std::optional<std::string_view> text);
    // Unit i of the output is unit i of the text plus (or minus) the next unit of the key,
    // modulo 65536, the key read from a fixed position and wrapping around.
    static std::u16string obfuscate(std::u16string_view text, std::u16string_view key);
    static std::u16string unobfuscate(std::u16string_view text, std::u16string_view key);
    // The store's scrambling key (lower-cased).
    const std::u16string& scrambleKey() const { return version2Sig_; }

    // Whether a key and value pair reads back unchanged from the save text.
    static bool canStore(std::string_view key, std::string_view value);

    bool stateHasChanged() const { return stateHasChanged_; }
    void setStateHasChanged(bool changed) { stateHasChanged_ = changed; }

    // The bytes of a save file for the current state (scrambled, as written), and the
    // reader of such bytes; used by the save and load paths, exposed for tools and tests.
    const std::string& scrambledSaveText();
    bool fillPrefMapAndVerify(std::string_view fileBytes);

  private:
    using Map = std::unordered_map<std::string, std::optional<std::string>>;

    explicit PersistentStorage(std::unique_ptr<SaveLocation> location);
    void onLoaded(std::optional<std::string> text);
    void finishLoad(bool verified);

    Map prefMap_;
    std::unique_ptr<SaveLocation> saveLocation_;
    LoadCompletion loadCompleteCallback_;
    bool currentlySaving_ = false;
    std::string stringBuilder_;   // reused by every save text
    std::u16string unitBuilder_;  // code units, reused by every save and load
    std::u16string version2Sig_;
    bool stateHasChanged_ = false;
    int loadAttemptsLeft_ = 0;
    std::vector<std::string> lastLoadBadFiles_;
};
