/*
 * Hands out component memory from 64 KiB slabs, with one free list and one bump range per block
 * size. A request first takes the block freed last in its class, then the next unused piece of the
 * newest slab, and only then a new slab. Sizes of zero or above kLargest, and builds with the pool
 * switched off, go to the global heap. Allocation and release must make that choice alike, since
 * blocks carry no header saying where they came from.
 */
#include "engine/core/component_pool.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ARCADE_COMPONENT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARCADE_COMPONENT_POOL 0
#endif
#endif
#ifndef ARCADE_COMPONENT_POOL
#define ARCADE_COMPONENT_POOL 1
#endif

namespace engine::detail {

namespace {

constexpr std::size_t kGranule = 16;    // block sizes are multiples of this
constexpr std::size_t kLargest = 2048;  // larger components are heap allocations
constexpr std::size_t kSlabBytes = 64 * 1024;

// The link is stored in the freed block itself, overwriting its first bytes; even the smallest
// block, 16 bytes, has room for it.
struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* bump = nullptr;  // the unused rest of the newest slab
    char* end = nullptr;
};

class Pool {
  public:
    void* allocate(std::size_t size) {
        const std::size_t index = classOf(size);
        const std::size_t block = (index + 1) * kGranule;
        std::lock_guard lock(mutex_);
        SizeClass& c = classes_[index];
        if (c.free != nullptr) {
            FreeBlock* b = c.free;
            c.free = b->next;
            return b;
        }
        // A rest too small for one block is left unused. With 704-byte blocks a slab holds 93 and
        // leaves 64 bytes.
        if (c.bump == nullptr || static_cast<std::size_t>(c.end - c.bump) < block) {
            char* slab = static_cast<char*>(::operator new(kSlabBytes));
            slabs_.push_back(slab);
            c.bump = slab;
            c.end = slab + kSlabBytes;
        }
        void* out = c.bump;
        c.bump += block;
        return out;
    }

    void release(void* memory, std::size_t size) {
        const std::size_t index = classOf(size);
        std::lock_guard lock(mutex_);
        auto* b = static_cast<FreeBlock*>(memory);
        b->next = classes_[index].free;
        classes_[index].free = b;
    }

  private:
    // Rounds up to whole granules, counted from zero: 700 bytes give index 43, a 704-byte block,
    // and 2048 gives 127, the last class. Size 0 would wrap around, so callers keep it out.
    static std::size_t classOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

    std::mutex mutex_;
    std::array<SizeClass, kLargest / kGranule> classes_{};
    std::vector<char*> slabs_;  // kept for the process
};

Pool& pool() {
    // Never destroyed: components may be freed while the process ends.
    static Pool* p = new Pool;
    return *p;
}

}  // namespace

void* allocateComponent(std::size_t size) {
    if (!ARCADE_COMPONENT_POOL || size == 0 || size > kLargest) return ::operator new(size);
    return pool().allocate(size);
}

bool componentPoolEnabled() {
    return ARCADE_COMPONENT_POOL != 0;
}

void freeComponent(void* memory, std::size_t size) {
    if (memory == nullptr) return;
    if (!ARCADE_COMPONENT_POOL || size == 0 || size > kLargest) {
        ::operator delete(memory);
        return;
    }
    pool().release(memory, size);
}

}  // namespace engine::detail
