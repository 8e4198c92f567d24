/*
 * Draws shared objects at random in proportion to their points, either independently or from a bag
 * that is drawn down without replacement and refilled once empty. Adding an entry updates the
 * total and recomputes the stored chances, which an independent draw then walks as a running sum.
 * The bag holds indices into the same entry records, so a bag draw may overwrite those chances
 * with shares of the bag; a dirty flag makes the next independent draw or listing recompute them
 * first.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/random.h"

// One weighted entry of a GenericLootDropTable: a shared object and its points.
template <class T>
struct GenericLootEntry {
    std::shared_ptr<T> lootObject;
    std::int32_t lootPoints = 0;
    // Share from the last calculation, relative to whichever total was passed in: the table's or
    // the bag's.
    float chance = 0.0f;

    void calculateChanceWithTotal(int totalPoints) {
        chance = totalPoints == 0
                     ? 0.0f
                     : static_cast<float>(lootPoints) / static_cast<float>(totalPoints);
    }
};

// The loot table for results of any type, kept by its owner (no registry, no commands).
// Results are shared objects: the repeat check of dropLoot compares identity (the very
// same object), removeEntriesFromBag compares the objects' own equality. A draw from a
// table without entries gives none (a null pointer). Main thread only.
template <class T>
class GenericLootDropTable {
  public:
    using Object = std::shared_ptr<T>;

    void addEntry(Object item, int points) {
        addEntry(GenericLootEntry<T>{std::move(item), points, 0.0f});
    }
    void addEntry(GenericLootEntry<T> theEntry) {
        totalPoints_ += theEntry.lootPoints;
        entries_.push_back(std::move(theEntry));
        recalculatePercentages();
    }
    const std::vector<Object>& allEntries() {
        if (tableIsDirty_) recalculatePercentages();
        return lootList_;
    }

    Object dropLoot(bool repickIfSameAsLast) {
        if (entries_.empty()) return nullptr;
        if (tableIsDirty_) recalculatePercentages();
        Object result = pick();
        // The second draw is final even when it gives the same object again, so a table with one
        // entry still answers.
        if (repickIfSameAsLast && result == lastPick_) result = pick();
        lastPick_ = result;
        return result;
    }

    Object dropLootFromBag() {
        if (entries_.empty()) return nullptr;
        if (bagEntries_.empty()) resetBag();
        // The last entry needs no random number and leaves the chances alone; emptying the bag
        // makes the next call refill it.
        if (bagEntries_.size() == 1) {
            Object only = entries_[bagEntries_.front()].lootObject;
            bagEntries_.clear();
            return only;
        }
        // From here the chances are shares of the bag, not of the table. With points 1, 3 and 4
        // they become 0.125, 0.375 and 0.5, so r = 0.3 picks the second entry; the next draw then
        // shares 1 and 4 out of 5.
        tableIsDirty_ = true;
        int bagTotal = 0;
        for (std::size_t index : bagEntries_) bagTotal += entries_[index].lootPoints;
        for (std::size_t index : bagEntries_) entries_[index].calculateChanceWithTotal(bagTotal);
        const float r = engine::Random::value();
        float sum = 0.0f;
        std::size_t chosen = bagEntries_.size() - 1;
        for (std::size_t i = 0; i < bagEntries_.size(); ++i) {
            sum += entries_[bagEntries_[i]].chance;
            if (r < sum) {
                chosen = i;
                break;
            }
        }
        Object result = entries_[bagEntries_[chosen]].lootObject;
        bagEntries_.erase(bagEntries_.begin() + static_cast<std::ptrdiff_t>(chosen));
        return result;
    }

    void resetBag() {
        bagEntries_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i) bagEntries_.push_back(i);
    }
    bool bagIsEmpty() const { return bagEntries_.empty(); }

    // Removes from the bag every entry whose object equals a listed one (T's operator==).
    void removeEntriesFromBag(const std::vector<T>& entriesToRemove) {
        // Entries holding a null pointer are never dereferenced and stay in the bag.
        std::erase_if(bagEntries_, [&](std::size_t index) {
            const Object& object = entries_[index].lootObject;
            return object && std::find(entriesToRemove.begin(), entriesToRemove.end(), *object) !=
                                 entriesToRemove.end();
        });
    }
    std::vector<Object> remainingBagEntries() const {
        std::vector<Object> objects;
        for (std::size_t index : bagEntries_) objects.push_back(entries_[index].lootObject);
        return objects;
    }
    bool tableIsEmpty() const { return entries_.empty(); }

    // The bag must go together with the entries, since its indices would otherwise point past the
    // end. The last pick is kept.
    void clear() {
        entries_.clear();
        bagEntries_.clear();
        totalPoints_ = 0;
        tableIsDirty_ = true;
    }

    int totalPoints() const { return totalPoints_; }
    const std::vector<GenericLootEntry<T>>& entries() const { return entries_; }

  private:
    void recalculatePercentages() {
        lootList_.clear();
        for (GenericLootEntry<T>& entry : entries_) {
            entry.calculateChanceWithTotal(totalPoints_);
            lootList_.push_back(entry.lootObject);
        }
        tableIsDirty_ = false;
    }
    // Needs at least one entry, which dropLoot checks first. The fallback to the last entry covers
    // a running sum that rounding leaves below r, and a table whose chances are all 0.
    const Object& pick() const {
        const float r = engine::Random::value();
        float sum = 0.0f;
        for (const GenericLootEntry<T>& entry : entries_) {
            sum += entry.chance;
            if (r <= sum) return entry.lootObject;
        }
        return entries_.back().lootObject;
    }

    int totalPoints_ = 0;
    std::vector<GenericLootEntry<T>> entries_;
    bool tableIsDirty_ = true;
    std::vector<std::size_t> bagEntries_;
    std::vector<Object> lootList_;
    Object lastPick_;
};
