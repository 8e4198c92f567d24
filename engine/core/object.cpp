#include "engine/core/object.h"

#include <vector>

namespace engine {

namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;
};

// Process-wide object table. Slot 0 is never used, so a zero handle is none.
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};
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
        t.freeHead = t.slots[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    Slot& s = t.slots[index];
    s.object = this;
    handle_ = ObjectHandle{index, s.generation};
    instanceId_ = t.nextInstanceId++;
    ++t.live;
}

void Object::releaseHandle() {
    if (handle_.isNone()) return;
    ObjectTable& t = table();
    Slot& s = t.slots[handle_.index];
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
    const ObjectTable& t = table();
    if (handle.index == 0 || handle.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[handle.index];
    return s.generation == handle.generation ? s.object : nullptr;
}

std::size_t Object::liveCount() {
    return table().live;
}

}  // namespace engine
