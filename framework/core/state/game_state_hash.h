#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "framework/core/state/state_text.h"

// A text map kept under one state key as key 1, value 1, key 2, value 2 ... joined by
// commas. Its keys compare exactly (letter case counts). Keys and values cannot hold a
// comma: their commas are dropped when stored (with an error line).
class GameStateHash {
  public:
    static constexpr const char* separator = ",";

    explicit GameStateHash(std::string key);

    void load();
    void save();
    int stateCount() const { return static_cast<int>(gameState_.size()); }
    void reset() { gameState_.clear(); }
    void removeFromState();

    std::string stringForKey(std::string_view key, std::string_view defaultValue) const;
    // A missing key or a value that does not read gives the default.
    int intForKey(std::string_view key, int defaultValue) const;
    float floatForKey(std::string_view key, float defaultValue) const;
    double doubleForKey(std::string_view key, double defaultValue) const;
    bool boolForKey(std::string_view key, bool defaultValue) const;

    // Stored in memory; written by save().
    template <class T>
    void setValueForKey(std::string_view key, const T& valueObject) {
        store(std::string(key), StateText::of(valueObject));
    }
    void removeKey(std::string_view key);

  private:
    void store(std::string key, std::string value);
    const std::string* find(std::string_view key) const;

    std::string stateKey_;
    std::map<std::string, std::string, std::less<>> gameState_;
};
