#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/util/string_extensions.h"

// A list whose items can also be found by a text key, compared in lower case (ASCII).
// The list keeps the order of adding; the map keeps one item per key.
template <class T>
class MappedList {
  public:
    MappedList() = default;

    // Stores the item under the lower-cased key and appends it; an item already stored
    // under that key is first removed from the list (its first occurrence).
    void Add(const T& item, std::string_view key) {
        std::string lowered = lower(key);
        const auto found = dataMap.find(lowered);
        if (found != dataMap.end()) {
            const auto it = std::find(dataList.begin(), dataList.end(), found->second);
            if (it != dataList.end()) dataList.erase(it);
            found->second = item;
        } else {
            keyOrder.push_back(lowered);
            dataMap.emplace(std::move(lowered), item);
        }
        dataList.push_back(item);
    }

    // The listed item at the index; writing replaces it in the list only, not in the map.
    // Unchecked, like a plain list.
    const T& operator[](int index) const { return dataList[static_cast<std::size_t>(index)]; }
    T& operator[](int index) { return dataList[static_cast<std::size_t>(index)]; }

    int Count() const { return static_cast<int>(dataList.size()); }
    void Clear() {
        dataList.clear();
        dataMap.clear();
        keyOrder.clear();
    }
    bool Contains(const T& item) const {
        return std::find(dataList.begin(), dataList.end(), item) != dataList.end();
    }
    // The last listed item; the default T{} for an empty list.
    T lastItem() const { return dataList.empty() ? T{} : dataList.back(); }
    // The item under the lower-cased key, or the default T{}.
    T itemWithKey(std::string_view key) const {
        const auto found = dataMap.find(lower(key));
        return found == dataMap.end() ? T{} : found->second;
    }
    // New lists of the mapped items and of the keys, in the order the keys were first added.
    std::vector<T> mappedValues() const {
        std::vector<T> values;
        values.reserve(keyOrder.size());
        for (const std::string& k : keyOrder) values.push_back(dataMap.at(k));
        return values;
    }
    std::vector<std::string> keys() const { return keyOrder; }

    auto begin() const { return dataList.begin(); }
    auto end() const { return dataList.end(); }

  private:
    static std::string lower(std::string_view key) {
        return StringExtensions::ToLowerInvariant(key);
    }

    std::vector<T> dataList;
    std::unordered_map<std::string, T> dataMap;
    std::vector<std::string> keyOrder;
};
