#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/config/command_text.h"

// The environment store's cache of parsed scalars: an open-addressing table keyed by
// lower-cased key, looked up with the key as the caller passes it (hash and comparison
// fold ASCII letter case, so a read makes no copy). clear() is constant time: it starts a
// new generation, and slots of older generations count as empty.
template <class T>
class ScalarCache {
  public:
    // The cached value of key, or nullptr.
    const T* find(std::string_view key) const {
        if (count_ == 0) return nullptr;
        const std::size_t hash = CommandText::foldedHash(key);
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.generation != generation_) return nullptr;
            if (slot.hash == hash && CommandText::matchesLowered(key, slot.key)) return &slot.value;
        }
    }

    // Stores value under the lower-cased key (which is not in the cache yet).
    void insert(std::string_view lowerKey, T value) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        const std::size_t hash = CommandText::foldedHash(lowerKey);
        place(hash, lowerKey, std::move(value));
        ++count_;
    }

    void clear() {
        if (count_ == 0) return;
        count_ = 0;
        if (++generation_ == 0) {  // wrapped: mark every slot empty for real
            for (Slot& slot : slots_) slot.generation = 0;
            generation_ = 1;
        }
    }

    std::size_t size() const { return count_; }

  private:
    struct Slot {
        std::uint32_t generation = 0;
        std::size_t hash = 0;
        std::string key;
        T value{};
    };

    void place(std::size_t hash, std::string_view key, T value) {
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.generation != generation_) {
                slot.generation = generation_;
                slot.hash = hash;
                slot.key.assign(key);
                slot.value = std::move(value);
                return;
            }
        }
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        const std::uint32_t oldGeneration = generation_;
        slots_ = std::vector<Slot>(old.empty() ? 16 : old.size() * 2);
        mask_ = slots_.size() - 1;
        generation_ = 1;
        for (Slot& slot : old) {
            if (slot.generation == oldGeneration) place(slot.hash, slot.key, std::move(slot.value));
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
    std::uint32_t generation_ = 1;
};
