/*
 * Implements the weighted table of text keys on one list of entries and a running point total.
 * Adding or updating an entry recomputes the chances at once, while a bag draw replaces them with
 * bag shares and marks the table dirty for a later recalculation. The bag stores positions in the
 * entry list, which stay valid because entries are only appended or changed in place.
 */
#include "framework/core/loot/loot_drop_table.h"

#include <algorithm>

#include "engine/core/ascii.h"
#include "engine/core/random.h"

void LootDropTable::addEntry(std::string_view itemKey, int points) {
    addEntry(LootEntry{std::string(itemKey), points, 0.0f});
}

void LootDropTable::addEntry(const LootEntry& theEntry) {
    entries_.push_back(theEntry);
    totalPoints_ += theEntry.lootPoints;
    recalculatePercentages();
}

void LootDropTable::updateEntry(std::string_view key, int newPoints) {
    for (LootEntry& entry : entries_) {
        if (!engine::ascii::equalsIgnoreCase(entry.lootKey, key)) continue;
        // Adjust the total before the old points are overwritten, as only the difference is
        // applied: raising 2 to 5 in a total of 2 gives 5. Later duplicates of the key keep their
        // points.
        totalPoints_ += newPoints - entry.lootPoints;
        entry.lootPoints = newPoints;
        recalculatePercentages();
        return;
    }
    addEntry(key, newPoints);
}

int LootDropTable::weightForEntry(std::string_view key) const {
    for (const LootEntry& entry : entries_) {
        if (engine::ascii::equalsIgnoreCase(entry.lootKey, key)) return entry.lootPoints;
    }
    return 0;
}

const std::vector<std::string>& LootDropTable::allEntries() {
    if (tableIsDirty_) recalculatePercentages();
    return lootList_;
}

void LootDropTable::recalculatePercentages() {
    lootList_.clear();
    for (LootEntry& entry : entries_) {
        entry.calculateChanceWithTotal(totalPoints_);
        lootList_.push_back(entry.lootKey);
    }
    tableIsDirty_ = false;
}

const std::string& LootDropTable::pick() {
    const float r = engine::Random::value();
    float sum = 0.0f;
    for (const LootEntry& entry : entries_) {
        sum += entry.chance;
        if (r <= sum) return entry.lootKey;
    }
    return entries_.back().lootKey;
}

std::string LootDropTable::dropLoot(bool repickIfSameAsLast) {
    if (entries_.empty()) return {};
    if (tableIsDirty_) recalculatePercentages();
    std::string result = pick();
    // With two equal weights the redraw lowers the odds of a repeat from 1/2 to 1/2 * 1/2 = 1/4.
    // Bag draws neither read nor set the last pick.
    if (repickIfSameAsLast && result == lastPick_) result = pick();
    lastPick_ = result;
    return result;
}

std::string LootDropTable::dropLootFromBag() {
    if (entries_.empty()) return {};
    if (bagEntries_.empty()) resetBag();
    if (bagEntries_.size() == 1) {
        std::string key = entries_[bagEntries_.front()].lootKey;
        bagEntries_.clear();
        return key;
    }
    tableIsDirty_ = true;
    int bagTotal = 0;
    for (std::size_t index : bagEntries_) bagTotal += entries_[index].lootPoints;
    for (std::size_t index : bagEntries_) entries_[index].calculateChanceWithTotal(bagTotal);
    const float r = engine::Random::value();
    float sum = 0.0f;
    // The default is the last bag entry, used when no running sum exceeds r, as with a bag of zero
    // weights.
    std::size_t chosen = bagEntries_.size() - 1;
    for (std::size_t i = 0; i < bagEntries_.size(); ++i) {
        sum += entries_[bagEntries_[i]].chance;
        if (r < sum) {
            chosen = i;
            break;
        }
    }
    std::string key = entries_[bagEntries_[chosen]].lootKey;
    bagEntries_.erase(bagEntries_.begin() + static_cast<std::ptrdiff_t>(chosen));
    return key;
}

// Refills with every entry, including those taken out by removeEntriesFromBag. An entry added
// while a bag is partly drawn joins only at the next refill.
void LootDropTable::resetBag() {
    bagEntries_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) bagEntries_.push_back(i);
}

void LootDropTable::removeEntriesFromBag(const std::vector<std::string>& entriesToRemove) {
    std::erase_if(bagEntries_, [&](std::size_t index) {
        return std::find(entriesToRemove.begin(), entriesToRemove.end(), entries_[index].lootKey) !=
               entriesToRemove.end();
    });
}

std::vector<std::string> LootDropTable::remainingBagEntries() const {
    std::vector<std::string> keys;
    keys.reserve(bagEntries_.size());
    for (std::size_t index : bagEntries_) keys.push_back(entries_[index].lootKey);
    return keys;
}

bool LootDropTable::tableIsEmpty() {
    if (entries_.empty()) return true;
    // Bag shares must not decide the answer, so the table's own chances are restored first.
    if (tableIsDirty_) recalculatePercentages();
    return std::none_of(entries_.begin(), entries_.end(),
                        [](const LootEntry& entry) { return entry.chance > 0.0f; });
}
