#pragma once

// The collection as support codes reach it: the number of collectibles a code may grant
// (their ids are 0 to count - 1) and the unlock of one of them.
namespace SupportCollection {

int collectibleCount();
// Unlocks the collectible for good; the id must be below collectibleCount().
void unlockCollectible(int id);

}  // namespace SupportCollection
