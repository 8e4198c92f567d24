#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The keys and values of a remote-settings file, read from a JSON object: texts as they
// stand, numbers and booleans as their JSON text; other values (null, objects, lists) are
// skipped. A key keeps the place of its first member and takes the value of its last; a
// key whose last member was skipped is absent.
//
// Built for large files: the file's bytes are decoded in place as they are read, chunk by
// chunk (a decoded text is never longer than its JSON form), so every key and value lives
// in the one block that holds the file; members are a flat array in file order and keys are found
// through an open- addressing table of four-byte slots sized once. Reading allocates a fixed
// handful of blocks whatever the number of keys, and freeing them is as cheap.
class RemoteSettingsValues {
  public:
    // Keys whose values were skipped: the first few by name, and how many in all.
    struct Skipped {
        static constexpr std::size_t kNamed = 10;
        std::vector<std::string> named;
        std::size_t count = 0;
    };

    RemoteSettingsValues() = default;
    // A moved-from set is empty.
    RemoteSettingsValues(RemoteSettingsValues&& other) noexcept;
    RemoteSettingsValues& operator=(RemoteSettingsValues&& other) noexcept;

    // Fills `into` with at most `most` bytes of the text; fewer at its end, zero past it.
    using Source = std::function<std::size_t(char* into, std::size_t most)>;

    // Reads a JSON text of at most `size` bytes (less if the source ends early) in chunks
    // from `source`. None when the text is not a well-formed JSON object (the whole text
    // is checked, nested values too); `skipped` then tells nothing.
    static std::optional<RemoteSettingsValues> read(std::size_t size, const Source& source,
                                                    Skipped& skipped);

    std::size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    // The value of a key (keys compare exactly); none when absent.
    std::optional<std::string_view> find(std::string_view key) const;
    // The keys in file order.
    std::vector<std::string> keys() const;

    // The same keys in the same order with the same values.
    bool operator==(const RemoteSettingsValues& other) const;

  private:
    struct Member {
        std::uint32_t keyOffset;
        std::uint32_t keyLength;
        std::uint32_t valueOffset;  // or kSkipped / kMerged
        std::uint32_t valueLength;
    };
    // The value of a member that was skipped, and a later member of a key already seen,
    // whose value went to the key's first member.
    static constexpr std::uint32_t kSkipped = 0xFFFFFFFFu;
    static constexpr std::uint32_t kMerged = 0xFFFFFFFEu;
    static bool live(const Member& m) { return m.valueOffset < kMerged; }
    static std::uint64_t hashOf(std::string_view key);
    // A slot holds a member's index + 1 in its low `indexBits_` bits (zero: an empty slot)
    // and, above them, the top bits of the key's hash as a tag; the low bits of the hash
    // place it in the table.
    std::uint32_t slotFor(std::uint64_t hash, std::size_t member) const {
        return static_cast<std::uint32_t>(tagOf(hash) << indexBits_) |
               static_cast<std::uint32_t>(member + 1);
    }
    std::uint32_t tagOf(std::uint64_t hash) const {
        return static_cast<std::uint32_t>(hash >> 32) >> indexBits_;
    }

    class Parser;

    std::string_view keyOf(const Member& m) const {
        return {text_.get() + m.keyOffset, m.keyLength};
    }
    std::string_view valueOf(const Member& m) const {
        return {text_.get() + m.valueOffset, m.valueLength};
    }
    // Resolves duplicate keys and fills the table.
    void index();

    std::unique_ptr<char[]> text_;      // decoded keys and values
    std::vector<Member> members_;       // every member in file order
    std::vector<std::uint32_t> slots_;  // a power of two in size, at most half full; empty
                                        // when there are no members
    unsigned indexBits_ = 0;
    std::size_t live_ = 0;
};

}  // namespace engine
