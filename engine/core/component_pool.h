#pragma once

// Internal: the memory of components. Components are allocated from slabs by size class,
// so that the components made one after another (a level's enemies, a pool's shots) stand
// side by side in memory, in the order the per-frame lists walk them. A freed block goes
// back to its class's free list and is reused; slabs are kept for the process. Under the
// address sanitizer every component is a heap allocation of its own, so that a use after
// free is still caught.

#include <cstddef>

namespace engine::detail {

void* allocateComponent(std::size_t size);
void freeComponent(void* memory, std::size_t size);
// False under the address sanitizer, where each component is a heap allocation.
bool componentPoolEnabled();

}  // namespace engine::detail
