#pragma once

#include <string_view>

// The collectible event of the analytics catalogue, sent through its facade with the
// catalogue's event name and keys.
namespace CollectionAnalytics {
void collectibleUnlocked(std::string_view collectibleIndex, std::string_view currentWalletAmount);
}
