#include "engine/core/object.h"

#include <memory>
#include <vector>

namespace engine {

namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;
};

// Process-wide object table. Slot 0 is never used, so a zero handle is none. The slots
// stand in blocks that never move: a table that grows adds a block instead of copying
// every slot to a larger array, which at thousands of objects made one frame of a game
// that creates its next object several times longer than the others.
struct ObjectTable {
    static constexpr std::uint32_t kBlockBits = 12;
    static constexpr std::uint32_t kBlockSize = 1u << kBlockBits;

    ObjectTable() { blocks.push_back(std::make_unique<Slot[]>(kBlockSize)); }
    Slot& slot(std::uint32_t index) {
        return blocks[index >> kBlockBits][index & (kBlockSize - 1)];
    }
    // A new slot at the end of the table.
    std::uint32_t grow() {
        if ((size & (kBlockSize - 1)) == 0) blocks.push_back(std::make_unique<Slot[]>(kBlockSize));
        return size++;
    }

    std::vector<std::unique_ptr<Slot[]>> blocks;
    std::uint32_t size = 1;  // slot 0, never handed out, counts
    std::uint32_t freeHead = 0;
    std::size_t live = 0;
    std::int64_t nextInstanceId = 1;
};

ObjectTable& table() {
    static ObjectTable t;
    return t;
}

}  // namespace

Object::Object() {
    acquireHandle();
}

Object::Object(const Object&) {
    acquireHandle();
}

Object::~Object() {
    releaseHandle();
}

void Object::acquireHandle() {
    ObjectTable& t = table();
    std::uint32_t index = t.freeHead;
    if (index != 0) {
        t.freeHead = t.slot(index).nextFree;
    } else {
        index = t.grow();
    }
    Slot& s = t.slot(index);
    s.object = this;
    handle_ = ObjectHandle{index, s.generation};
    instanceId_ = t.nextInstanceId++;
    ++t.live;
}

void Object::releaseHandle() {
    if (handle_.isNone()) return;
    ObjectTable& t = table();
    Slot& s = t.slot(handle_.index);
    if (s.object == this && s.generation == handle_.generation) {
        s.object = nullptr;
        ++s.generation;
        if (s.generation == 0) s.generation = 1;
        s.nextFree = t.freeHead;
        t.freeHead = handle_.index;
        --t.live;
    }
    handle_ = ObjectHandle{};
}

Object* Object::resolve(ObjectHandle handle) {
    ObjectTable& t = table();
    if (handle.index == 0 || handle.index >= t.size) return nullptr;
    const Slot& s = t.slot(handle.index);
    return s.generation == handle.generation ? s.object : nullptr;
}

std::size_t Object::liveCount() {
    return table().live;
}

}  // namespace engine
