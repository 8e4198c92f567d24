#pragma once

#include <cstdint>
#include <optional>
#include <string>

// 32 flags in one integer, saved under a state key (or not saved at all); flag k is bit k,
// so flag 31 makes the saved integer negative.
class GameStateFlags {
  public:
    static constexpr int maskCount = 32;

    // A set with the given flags, not saved anywhere.
    explicit GameStateFlags(int rawValue);
    // A set saved under the key, starting from the state's integer there.
    explicit GameStateFlags(std::string key);

    int intValue() const { return flagInt_; }
    // False for an index outside 0 to 31.
    bool operator[](int index) const { return flagIsSet(index); }
    bool flagIsSet(int indexNumber) const;

    class FlagReference {
      public:
        operator bool() const { return flags_.flagIsSet(index_); }
        FlagReference& operator=(bool value) {
            flags_.setFlag(index_, value);
            return *this;
        }

      private:
        friend class GameStateFlags;
        FlagReference(GameStateFlags& flags, int index) : flags_(flags), index_(index) {}
        GameStateFlags& flags_;
        int index_;
    };
    FlagReference operator[](int index) { return FlagReference(*this, index); }

    // Sets or clears one flag, then saves.
    void setFlag(int indexNumber, bool stateValue);
    // Replaces all 32 flags, then saves.
    void clear(int value);
    void save();
    void removeFromState();
    const std::optional<std::string>& stateKey() const { return stateKey_; }

    // Mask k = 1 shifted left by k.
    static std::int32_t mask(int index);

  private:
    std::optional<std::string> stateKey_;
    std::int32_t flagInt_ = 0;
};
