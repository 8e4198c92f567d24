#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/random.h"

// Operations on any list. "The default" is T{}: none for references and pointers, 0 for
// numbers, the empty text. Random choices come from the engine's shared generator.
class ListExtensions {
  public:
    template <class T>
    static T First(const std::vector<T>& source) {
        return source.empty() ? T{} : source.front();
    }

    template <class T>
    static T Last(const std::vector<T>& source) {
        return source.empty() ? T{} : source.back();
    }

    // An item at a random index; the list is unchanged.
    template <class T>
    static T PickRandom(const std::vector<T>& source) {
        if (source.empty()) return T{};
        return source[randomIndex(source.size())];
    }

    // Removes and answers the item at the index; the default, list unchanged, for an
    // index outside the list (negative indexes included).
    template <class T>
    static T Pop(std::vector<T>& source, int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= source.size()) return T{};
        T item = std::move(source[static_cast<std::size_t>(index)]);
        source.erase(source.begin() + index);
        return item;
    }

    template <class T>
    static T PopFirst(std::vector<T>& source) {
        return Pop(source, 0);
    }

    template <class T>
    static T PopLast(std::vector<T>& source) {
        if (source.empty()) return T{};
        T item = std::move(source.back());
        source.pop_back();
        return item;
    }

    template <class T>
    static T PopRandom(std::vector<T>& source) {
        if (source.empty()) return T{};
        return Pop(source, static_cast<int>(randomIndex(source.size())));
    }

    // In place: n = count; while n > 1, pick k in [0, n), decrease n, swap items k and n.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        for (std::size_t n = list.size(); n > 1;) {
            const std::size_t k = randomIndex(n);
            --n;
            std::swap(list[k], list[n]);
        }
    }

    // Swaps two items when both indexes lie in the list and differ; otherwise nothing.
    template <class T>
    static void SwitchPlaces(std::vector<T>& list, int indexOne, int indexTwo) {
        const auto count = static_cast<long long>(list.size());
        if (indexOne == indexTwo || indexOne < 0 || indexTwo < 0 || indexOne >= count ||
            indexTwo >= count) {
            return;
        }
        std::swap(list[static_cast<std::size_t>(indexOne)],
                  list[static_cast<std::size_t>(indexTwo)]);
    }

    // Appends the items of `collection` from `startIndex` on, at most `length` of them;
    // a negative length means all of them.
    template <class T>
    static void AddSubRange(std::vector<T>& source, const std::vector<T>& collection,
                            int startIndex, int length = -1) {
        if (startIndex < 0) startIndex = 0;
        const auto start = static_cast<std::size_t>(startIndex);
        if (start >= collection.size() || length == 0) return;
        std::size_t count = collection.size() - start;
        if (length > 0 && static_cast<std::size_t>(length) < count)
            count = static_cast<std::size_t>(length);
        // Copy first: `collection` may be `source` itself.
        std::vector<T> items(collection.begin() + start, collection.begin() + start + count);
        source.insert(source.end(), std::make_move_iterator(items.begin()),
                      std::make_move_iterator(items.end()));
    }

    template <class T>
    static std::vector<T> Clone(const std::vector<T>& source) {
        return source;
    }

  private:
    // Uniform index in [0, count).
    static std::size_t randomIndex(std::size_t count) {
        return static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(count)));
    }
};
