#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/random.h"

// A list that hands out its items in random rounds: each round of Count draws returns
// every item once. The list operations act on the items in list order; only Add and
// AddRange move the cursor (the highest index not yet drawn in the round).
template <class T>
class ShuffleBag {
  public:
    ShuffleBag() = default;

    // Draws the next item; the default T{} for an empty bag.
    T Next() {
        // Items removed in the middle of a round may leave the cursor past the end.
        if (cursor >= Count()) cursor = Count() - 1;
        if (cursor <= 0) {
            cursor = Count() - 1;
            return data.empty() ? T{} : data[0];
        }
        // The cursor position itself is not a candidate.
        const int k = engine::Random::range(0, cursor);
        std::swap(data[static_cast<std::size_t>(k)], data[static_cast<std::size_t>(cursor)]);
        return data[static_cast<std::size_t>(cursor--)];
    }

    void Add(const T& item) {
        data.push_back(item);
        cursor = Count() - 1;
    }
    template <class Range>
    void AddRange(const Range& items) {
        data.insert(data.end(), std::begin(items), std::end(items));
        cursor = Count() - 1;
    }

    int Count() const { return static_cast<int>(data.size()); }
    bool IsReadOnly() const { return false; }
    void Clear() { data.clear(); }
    bool Contains(const T& item) const {
        return std::find(data.begin(), data.end(), item) != data.end();
    }
    // Copies the items into `array` from `arrayIndex` on; false (nothing copied) when they
    // do not fit.
    bool CopyTo(std::span<T> array, int arrayIndex) const {
        if (arrayIndex < 0 || static_cast<std::size_t>(arrayIndex) + data.size() > array.size())
            return false;
        std::copy(data.begin(), data.end(), array.begin() + arrayIndex);
        return true;
    }
    // Removes the first occurrence; false when the bag does not hold the item.
    bool Remove(const T& item) {
        const auto it = std::find(data.begin(), data.end(), item);
        if (it == data.end()) return false;
        data.erase(it);
        return true;
    }
    // -1 when the bag does not hold the item.
    int IndexOf(const T& item) const {
        const auto it = std::find(data.begin(), data.end(), item);
        return it == data.end() ? -1 : static_cast<int>(it - data.begin());
    }
    // Index from 0 to Count; any other index changes nothing.
    void Insert(int index, const T& item) {
        if (index < 0 || index > Count()) return;
        data.insert(data.begin() + index, item);
    }
    // An index outside the bag changes nothing.
    void RemoveAt(int index) {
        if (index < 0 || index >= Count()) return;
        data.erase(data.begin() + index);
    }
    // Unchecked, like a plain list: the index must lie inside the bag.
    const T& operator[](int index) const { return data[static_cast<std::size_t>(index)]; }
    T& operator[](int index) { return data[static_cast<std::size_t>(index)]; }

    auto begin() const { return data.begin(); }
    auto end() const { return data.end(); }
    auto begin() { return data.begin(); }
    auto end() { return data.end(); }

  private:
    std::vector<T> data;
    int cursor = 0;
};
