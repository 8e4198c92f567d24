#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/value.h"

// One registration on the bus: an owner scene object and up to two callbacks.
// Immutable after creation.
class Notification {
    // A handle rather than a Ref: a registration is not scene data and must not be
    // re-pointed by a copy of the owner's tree. First, beside the payload callback that
    // a delivery reads with it.
    const engine::ObjectHandle owner_;

  public:
    using Action = std::function<void(const engine::Value&)>;
    using SimpleAction = std::function<void()>;

    Notification(engine::GameObject* owner, Action action, SimpleAction simpleAction);

    // The owner, or nullptr once it has been destroyed.
    engine::GameObject* theObject() const;
    const Action theAction;
    const SimpleAction theSimpleAction;

    // Calls the one-argument callback with the payload, then the no-argument one. A
    // callback is skipped once the owner has been destroyed, so a registration never
    // calls into an object that no longer exists. False when the owner was already gone.
    bool send(const engine::Value& notificationObject) const;

    bool ownerIsAlive() const { return engine::Object::resolve(owner_) != nullptr; }
    // Object equality: a destroyed owner equals no object.
    bool ownedBy(const engine::GameObject* obj) const;
};

// Process-wide bus of named notifications. Names compare in lower case; posting is
// synchronous, in registration order, over a copy of the name's list, so callbacks may
// add and remove observers (an observer removed during a delivery is still called by
// it, unless its owner has been destroyed). Registrations whose owner has been destroyed
// are never called and are dropped the next time their name is used. Main thread only.
class NotificationServer {
  public:
    using Action = Notification::Action;
    using SimpleAction = Notification::SimpleAction;

    static NotificationServer& instance();

    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    void addObserver(engine::GameObject* owner, std::string_view notificationMessage,
                     Action notificationAction, SimpleAction simpleNotificationAction);
    void addObserver(engine::GameObject* owner, std::string_view notificationMessage,
                     SimpleAction simpleNotificationAction);
    void addObserver(engine::GameObject* owner, std::string_view notificationMessage,
                     Action notificationAction);

    bool observerExists(const engine::GameObject* owner, std::string_view notificationMessage);
    void removeObserver(const engine::GameObject* obj, std::string_view notificationMessage);

    void postNotification(std::string_view notificationMessage,
                          const engine::Value& notificationObject);
    void postNotification(std::string_view notificationMessage);

    void clearAllNotifications();
    void dumpListForNotification(std::string_view notificationMessage);

    // Registrations under a name (lower-cased), live owners only; for tests and dumps.
    std::size_t observerCount(std::string_view notificationMessage);

  private:
    NotificationServer();

    using Record = std::unique_ptr<Notification>;
    using List = std::vector<Record>;
    // Keys are stored lower-cased; a lookup lower-cases the name into a stack buffer.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };

    // The list of a name, or nullptr.
    List* find(std::string_view name);
    // Takes a record out of its list; while a delivery runs it is kept until the
    // outermost delivery returns, since a snapshot may still point to it.
    void retire(List& list, std::size_t index);
    void purgeDead(List& list);

    std::unordered_map<std::string, List, NameHash, std::equal_to<>> notifications_;
    // One snapshot buffer per nesting depth of deliveries (a deque keeps references stable).
    std::deque<std::vector<Notification*>> snapshots_;
    std::size_t depth_ = 0;
    std::vector<Record> retired_;
};
