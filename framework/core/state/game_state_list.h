#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"
#include "framework/core/state/state_text.h"

// A list of texts kept under one state key, joined by commas, read back in order through
// a cursor. Items cannot hold a comma: a pushed text's commas are dropped (with an error
// line), so the items after it keep their places.
class GameStateList {
  public:
    static constexpr const char* separatorString = ",";
    static constexpr char separatorChar = ',';

    // Loads from the state text under the key.
    explicit GameStateList(std::string key);
    // Loads from the given text instead; save() still writes under the key.
    GameStateList(std::string key, std::string_view rawSave);

    void load();
    void load(std::string_view rawFile);
    void save();
    int stateCount() const { return static_cast<int>(gameState_.size()); }
    // Empties the list and rewinds the cursor; the state is not touched.
    void reset();
    void removeFromState();

    template <class T>
    void pushState(const T& stateObject) {
        pushText(StateText::of(stateObject));
    }

    // Each reader moves the cursor on by one; past the end it answers the default.
    std::string nextString(std::string_view defaultValue);
    int nextInt(int defaultValue);
    float nextFloat(float defaultValue);
    double nextDouble(double defaultValue);
    bool nextBool(bool defaultValue);
    engine::DateTime nextDate(const engine::DateTime& defaultValue);

    const std::vector<std::string>& items() const { return gameState_; }
    const std::string& stateKey() const { return stateKey_; }

  private:
    void pushText(std::string text);
    const std::string* next();

    std::string stateKey_;
    std::vector<std::string> gameState_;
    int readIndex_ = 0;
};
