#pragma once

#include <string>
#include <string_view>

namespace engine {

// The player's key/value preference store: ints, floats and texts by key, kept in one
// file, "preferences.json" in the data folder. Loaded on first use; written whole by
// save() when something changed (through a temporary file, synced, then renamed into
// place). Each key remembers the type it was last set with: reading it as another type
// answers the caller's default. A damaged file reads as empty, with a warning; it is kept
// as "preferences.json.damaged" when the next save replaces it.
class Preferences {
  public:
    static int getInt(std::string_view key, int defaultValue = 0);
    static void setInt(std::string_view key, int value);
    static float getFloat(std::string_view key, float defaultValue = 0.0f);
    static void setFloat(std::string_view key, float value);
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    static void setString(std::string_view key, std::string_view value);

    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);
    static void deleteAll();

    // Writes the file when something changed since the last load or save. False when the
    // write failed (logged; the store stays marked as changed).
    static bool save();

    // Forgets the in-memory store without saving; the next use loads the file again,
    // from the data folder current at that time.
    static void reload();

    // Path of the preference file in the current data folder.
    static std::string filePath();
};

}  // namespace engine
