#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Handle of a live object: a slot in the process-wide object table and the slot's
// generation. A handle whose generation no longer matches names a destroyed object.
struct ObjectHandle {
    std::uint32_t index = 0;  // 0 is never a live slot
    std::uint32_t generation = 0;

    bool isNone() const { return index == 0; }
    friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

// Base of game objects and components: a name for log lines, a process-unique
// instance id and a handle that Ref uses. Copying an object gives the copy a handle of
// its own.
class Object {
  public:
    Object();
    Object(const Object& other);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    // The object's name (a component answers its game object's name).
    virtual const std::string& name() const = 0;

    // Unique per object for the process; never reused.
    std::int64_t instanceId() const { return instanceId_; }
    ObjectHandle handle() const { return handle_; }
    // True once the object was destroyed (its handle no longer resolves).
    bool isDestroyed() const { return handle_.isNone() || resolve(handle_) != this; }

    // The live object of a handle, or nullptr.
    static Object* resolve(ObjectHandle handle);
    // Number of live slots; zero once every object is gone.
    static std::size_t liveCount();

  protected:
    // Retires the handle: Refs read none from here on, memory stays until freed.
    void releaseHandle();

  private:
    void acquireHandle();

    ObjectHandle handle_;
    std::int64_t instanceId_ = 0;
};

}  // namespace engine
