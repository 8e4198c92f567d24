#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/loot/loot_drop_table.h"

// A family of loot tables keyed by an integer threshold (a level, a score): the table for
// a value is the one of the first threshold at least the value, or of the largest
// threshold for a value above them all.
class LootDropTableChunkHolder {
  public:
    LootDropTable& tableForThreshold(int chunkValue);
    // None when the holder has no threshold.
    LootDropTable* tableForValue(int theValue);
    const std::vector<int>& chunkValues() const { return chunkValues_; }

  private:
    std::vector<int> chunkValues_;
    std::map<int, LootDropTable> chunkMap_;
    bool dirty_ = false;
};

// The process-wide loot tables by lower-cased name, filled by the configuration commands
// "lootEntry" and "chunkedLootEntry" or from code. Unknown names are logged and answered
// neutrally: "none" for a draw, none for a key list, true for the bag test. Main thread only.
class LootDropTableController {
  public:
    static LootDropTableController& instance();

    // Empties both maps and registers the two commands with the shared dispatcher.
    static void registerConfigsMethods();

    void addLootEntry(std::string_view tableName, std::string_view lootKey, int points);
    void addChunkedLootEntry(std::string_view tableName, int chunkValue, std::string_view lootKey,
                             int weight);
    void clearLootTable(std::string_view tableName);
    void clear();

    std::string dropLoot(std::string_view tableName);
    std::string dropLootFromBag(std::string_view tableName);
    void resetBag(std::string_view tableName);
    bool lootBagIsEmpty(std::string_view tableName);
    void removeEntriesFromLootBag(std::string_view tableName,
                                  const std::vector<std::string>& entriesToRemove);
    std::optional<std::vector<std::string>> allLootInTable(std::string_view tableName);
    std::optional<std::vector<std::string>> remainingLootInBag(std::string_view tableName);

    LootDropTable* chunkedTableWithNameAndValue(std::string_view tableName, int chunkValue);
    std::string dropChunkedLoot(std::string_view tableName, int chunkValue);
    std::string dropChunkedLootFromBag(std::string_view tableName, int chunkValue);
    void resetChunkedBag(std::string_view tableName, int chunkValue);
    std::optional<std::vector<std::string>> allLootInChunkedTable(std::string_view tableName,
                                                                  int chunkValue);

    // The named table; none when no entry was ever added to it.
    LootDropTable* table(std::string_view tableName);

  private:
    LootDropTable* tableOrLog(std::string_view tableName, std::string_view what);

    std::unordered_map<std::string, LootDropTable> allTables_;
    std::unordered_map<std::string, LootDropTableChunkHolder> chunkedTables_;
};
