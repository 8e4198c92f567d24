/*
 * Keeps named loot tables for the whole process and forwards draws, bag operations and listings to
 * them. Two configuration commands check their argument count and hand the values to the
 * controller, which validates them and creates a table on its first accepted entry. Plain tables
 * are found by name alone; chunked ones by name and then by a number that selects a threshold.
 * Names are lower-cased on both storing and lookup, so their letter case doesn't matter.
 */
#include "framework/core/loot/loot_drop_table_controller.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/ascii.h"
#include "framework/core/commands/command.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/log/zdebug.h"

namespace {

constexpr std::string_view kNone = "none";

void lootEntryCommand(Command& command) {
    // The count includes the command's own name at index 0, so three arguments make 4. Surplus
    // arguments are ignored.
    if (command.argCount() < 4) {
        command.setError("syntax error. lootEntry <tableName> <lootKey> <chancePoints>");
        ZDebug::LogWarning(command.error());
        return;
    }
    LootDropTableController::instance().addLootEntry(*command[1], *command[2],
                                                     command.intForArg(3));
}

void chunkedLootEntryCommand(Command& command) {
    if (command.argCount() < 5) {
        command.setError(
            "syntax error. chunkedLootEntry <tableName> <chunk> <lootKey> <chancePoints>");
        ZDebug::LogWarning(command.error());
        return;
    }
    LootDropTableController::instance().addChunkedLootEntry(*command[1], command.intForArg(2),
                                                            *command[3], command.intForArg(4));
}

}  // namespace

LootDropTable& LootDropTableChunkHolder::tableForThreshold(int chunkValue) {
    // The table is created on the first use of a threshold. Recording the number only then keeps
    // the list free of duplicates, and map nodes don't move, so earlier references survive later
    // additions.
    auto [it, added] = chunkMap_.try_emplace(chunkValue);
    if (added) {
        chunkValues_.push_back(chunkValue);
        dirty_ = true;
    }
    return it->second;
}

LootDropTable* LootDropTableChunkHolder::tableForValue(int theValue) {
    // Sorting waits until a lookup, so thresholds can be added in any order; the binary search
    // below depends on it.
    if (dirty_) {
        std::sort(chunkValues_.begin(), chunkValues_.end());
        dirty_ = false;
    }
    if (chunkValues_.empty()) return nullptr;
    // With thresholds 10 and 20, the value 10 finds 10, 11 finds 20, and 25 runs off the end and
    // takes the largest, 20.
    auto threshold = std::lower_bound(chunkValues_.begin(), chunkValues_.end(), theValue);
    const int chosen = threshold == chunkValues_.end() ? chunkValues_.back() : *threshold;
    // The lookup can't miss, because each listed number was added together with its map entry.
    return &chunkMap_.at(chosen);
}

LootDropTableController& LootDropTableController::instance() {
    static LootDropTableController shared;
    return shared;
}

void LootDropTableController::registerConfigsMethods() {
    // Clearing first means that running the configuration again doesn't add its entries on top of
    // the old ones.
    instance().clear();
    CommandDispatch& dispatcher = CommandDispatch::dispatcher();
    dispatcher.registerFunction("lootEntry", lootEntryCommand);
    dispatcher.registerFunction("chunkedLootEntry", chunkedLootEntryCommand);
}

// Pointers obtained earlier from the table lookups dangle after this.
void LootDropTableController::clear() {
    allTables_.clear();
    chunkedTables_.clear();
}

void LootDropTableController::addLootEntry(std::string_view tableName, std::string_view lootKey,
                                           int points) {
    if (tableName.empty()) {
        ZDebug::LogError("the tableName is NULL");
        return;
    }
    if (lootKey.empty()) {
        ZDebug::LogError("the lootKey is NULL");
        return;
    }
    // A missing number is only logged here; the check for points of 0 or less below decides
    // whether the entry is dropped.
    if (points == Command::kMissingInt) ZDebug::LogError("the points are in error");
    if (points <= 0) {
        ZDebug::LogPurple(fmt::format("Low Loot Entry: {} : {} : {}", tableName, lootKey, points));
        return;
    }
    // Reached only by accepted entries, so a rejected one never leaves an empty table behind. The
    // name is lower-cased but the key is stored as given.
    allTables_[engine::ascii::toLower(tableName)].addEntry(lootKey, points);
}

void LootDropTableController::addChunkedLootEntry(std::string_view tableName, int chunkValue,
                                                  std::string_view lootKey, int weight) {
    if (tableName.empty()) {
        ZDebug::LogError("the tableName is NULL");
        return;
    }
    if (chunkValue == Command::kMissingInt) ZDebug::LogError("the chunkValue is in error");
    if (lootKey.empty()) {
        ZDebug::LogError("the lootKey is NULL");
        return;
    }
    if (weight == Command::kMissingInt) ZDebug::LogError("the points is in error");
    if (weight <= 0) {
        ZDebug::LogPurple(fmt::format("Low Loot Entry: {} : {} : {} : {}", tableName, lootKey,
                                      chunkValue, weight));
        return;
    }
    // One accepted entry creates whatever is absent: the named holder, the threshold's table, or
    // both.
    chunkedTables_[engine::ascii::toLower(tableName)]
        .tableForThreshold(chunkValue)
        .addEntry(lootKey, weight);
}

// Affects plain tables only; a chunked table of the same name stays. An unknown name does nothing.
void LootDropTableController::clearLootTable(std::string_view tableName) {
    allTables_.erase(engine::ascii::toLower(tableName));
}

// The pointer refers into the map and stays valid while other tables are added, until this table
// is erased or everything is cleared.
LootDropTable* LootDropTableController::table(std::string_view tableName) {
    auto it = allTables_.find(engine::ascii::toLower(tableName));
    return it == allTables_.end() ? nullptr : &it->second;
}

// The second argument is only the word put into the log line, telling which kind of request
// failed.
LootDropTable* LootDropTableController::tableOrLog(std::string_view tableName,
                                                   std::string_view what) {
    LootDropTable* found = table(tableName);
    if (!found) {
        ZDebug::Log(fmt::format("syntax error. no table entries for {}: {}", what, tableName));
    }
    return found;
}

std::string LootDropTableController::dropLoot(std::string_view tableName) {
    LootDropTable* found = tableOrLog(tableName, "table");
    // Named draws always use the repeat check, and the last pick belongs to the table, so all
    // callers of one name share it.
    return found ? found->dropLoot(true) : std::string(kNone);
}

std::string LootDropTableController::dropLootFromBag(std::string_view tableName) {
    LootDropTable* found = tableOrLog(tableName, "loot bag");
    return found ? found->dropLootFromBag() : std::string(kNone);
}

void LootDropTableController::resetBag(std::string_view tableName) {
    if (LootDropTable* found = tableOrLog(tableName, "bag")) found->resetBag();
}

bool LootDropTableController::lootBagIsEmpty(std::string_view tableName) {
    LootDropTable* found = tableOrLog(tableName, "loot bag");
    // A known table also answers true before its first bag draw and after its last entry was
    // handed out, since refilling waits for the next draw.
    return found ? found->bagIsEmpty() : true;
}

void LootDropTableController::removeEntriesFromLootBag(
    std::string_view tableName, const std::vector<std::string>& entriesToRemove) {
    if (LootDropTable* found = tableOrLog(tableName, "loot bag")) {
        found->removeEntriesFromBag(entriesToRemove);
    }
}

std::optional<std::vector<std::string>> LootDropTableController::allLootInTable(
    std::string_view tableName) {
    LootDropTable* found = tableOrLog(tableName, "table");
    if (!found) return std::nullopt;
    // Returns a copy, so the caller's list is unaffected by later changes to the table.
    return found->allEntries();
}

std::optional<std::vector<std::string>> LootDropTableController::remainingLootInBag(
    std::string_view tableName) {
    LootDropTable* found = tableOrLog(tableName, "table");
    if (!found) return std::nullopt;
    // An existing table with an empty bag gives an empty list, which differs from the missing
    // value for an unknown name.
    return found->remainingBagEntries();
}

// Logs its own message for an unknown name and another for a holder without thresholds, so callers
// need only test for null.
LootDropTable* LootDropTableController::chunkedTableWithNameAndValue(std::string_view tableName,
                                                                     int chunkValue) {
    auto it = chunkedTables_.find(engine::ascii::toLower(tableName));
    if (it == chunkedTables_.end()) {
        ZDebug::Log(fmt::format("syntax error. no table entries for chunked table: {}", tableName));
        return nullptr;
    }
    LootDropTable* found = it->second.tableForValue(chunkValue);
    if (!found)
        ZDebug::Log(fmt::format("syntax error. chunked table: {} has no entries.", tableName));
    return found;
}

std::string LootDropTableController::dropChunkedLoot(std::string_view tableName, int chunkValue) {
    LootDropTable* found = chunkedTableWithNameAndValue(tableName, chunkValue);
    if (!found) {
        // An unknown name thus produces two log lines, one from the lookup and this one.
        ZDebug::Log(fmt::format("There is no chunked table for {}", tableName));
        return std::string(kNone);
    }
    return found->dropLoot(true);
}

std::string LootDropTableController::dropChunkedLootFromBag(std::string_view tableName,
                                                            int chunkValue) {
    LootDropTable* found = chunkedTableWithNameAndValue(tableName, chunkValue);
    if (!found) {
        ZDebug::Log(fmt::format("There is no chunked table for {}", tableName));
        return std::string(kNone);
    }
    // The bag belongs to the threshold's table: with thresholds 10 and 20, the values 11 and 20
    // draw from the same bag.
    return found->dropLootFromBag();
}

void LootDropTableController::resetChunkedBag(std::string_view tableName, int chunkValue) {
    // Only the bag of the selected threshold is refilled; the other thresholds keep theirs.
    if (LootDropTable* found = chunkedTableWithNameAndValue(tableName, chunkValue)) {
        found->resetBag();
    }
}

std::optional<std::vector<std::string>> LootDropTableController::allLootInChunkedTable(
    std::string_view tableName, int chunkValue) {
    LootDropTable* found = chunkedTableWithNameAndValue(tableName, chunkValue);
    if (!found) return std::nullopt;
    return found->allEntries();
}
