#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One weighted entry of a loot table.
struct LootEntry {
    std::string lootKey;
    std::int32_t lootPoints = 0;
    // The last computed probability: points over the table's total, or over the bag's
    // total after a bag draw.
    float chance = 0.0f;

    // A total of 0 (a table of zero weights built from code) gives the chance 0.
    void calculateChanceWithTotal(int totalPoints) {
        chance = totalPoints == 0
                     ? 0.0f
                     : static_cast<float>(lootPoints) / static_cast<float>(totalPoints);
    }
};

// A weighted random table of text keys, drawn with the engine's shared random generator.
// An independent draw avoids repeating the previous result once; a bag draw hands every
// entry out once before the bag refills (drawing without replacement). Duplicate keys count
// as separate entries. Main thread only.
class LootDropTable {
  public:
    void addEntry(std::string_view itemKey, int points);
    void addEntry(const LootEntry& theEntry);
    // Sets the points of the first entry whose key matches ignoring letter case, or adds a
    // new entry when none does.
    void updateEntry(std::string_view key, int newPoints);
    // Points of the first entry whose key matches ignoring letter case; 0 when none does.
    int weightForEntry(std::string_view key) const;
    // The keys in insertion order.
    const std::vector<std::string>& allEntries();

    // Independent draw: the empty text for a table without entries.
    std::string dropLoot(bool repickIfSameAsLast);
    // Bag draw: the empty text for a table without entries.
    std::string dropLootFromBag();
    void resetBag();
    bool bagIsEmpty() const { return bagEntries_.empty(); }
    // Removes from the bag every entry whose key is listed (exact comparison).
    void removeEntriesFromBag(const std::vector<std::string>& entriesToRemove);
    // The keys still in the bag, in bag order.
    std::vector<std::string> remainingBagEntries() const;
    // No entry, or no entry with a chance above 0.
    bool tableIsEmpty();

    int totalPoints() const { return totalPoints_; }
    const std::vector<LootEntry>& entries() const { return entries_; }
    const std::string& lastPick() const { return lastPick_; }
    bool tableIsDirty() const { return tableIsDirty_; }

  private:
    void recalculatePercentages();
    const std::string& pick();

    int totalPoints_ = 0;
    std::vector<LootEntry> entries_;
    bool tableIsDirty_ = true;
    // Indices into entries_ of the entries not drawn yet: the bag shares the table's
    // entry records, so a bag draw overwrites their chances.
    std::vector<std::size_t> bagEntries_;
    std::vector<std::string> lootList_;
    std::string lastPick_;
};
