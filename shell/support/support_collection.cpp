/*
 * A collectible's id is its index in CollectionController's list, so reordering that list changes
 * what an id unlocks.
 */
#include "shell/support/support_collection.h"

#include <cstddef>

#include "shell/collection/collection_controller.h"

namespace SupportCollection {

// Ids are positions in the collection's list.
int collectibleCount() {
    return static_cast<int>(CollectionController::collectibles.size());
}

// Out-of-range ids and empty slots are ignored silently; with 5 collectibles, ids 0 to 4 pass.
void unlockCollectible(int id) {
    if (id < 0 || id >= collectibleCount()) return;
    if (Collectible* item = CollectionController::collectibles[static_cast<std::size_t>(id)].get())
        item->UnlockItem();
}

}  // namespace SupportCollection
