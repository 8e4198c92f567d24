/*
 * Keeps registrations by notification name and delivers posts to them synchronously. Every
 * operation on a name goes through one lower-casing lookup, and entries of destroyed owners are
 * dropped along the way. A post walks raw pointers copied from the list, so while depth_ is above
 * zero, records taken out of a list move to retired_ and are freed when the outermost delivery
 * ends. Adding, checking, removing and posting do nothing unless the application is playing.
 */
#include "framework/core/events/notification_server.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/application.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/string_extensions.h"

namespace {

std::string ownerName(const engine::GameObject* owner) {
    return owner != nullptr ? owner->name() : std::string("Null");
}

}  // namespace

Notification::Notification(engine::GameObject* owner, Action action, SimpleAction simpleAction)
    : owner_(owner != nullptr ? owner->handle() : engine::ObjectHandle{}),
      theAction(std::move(action)),
      theSimpleAction(std::move(simpleAction)) {}

engine::GameObject* Notification::theObject() const {
    return static_cast<engine::GameObject*>(engine::Object::resolve(owner_));
}

// A null obj matches nothing, even a record created without an owner, and equal handles count only
// while the owner still resolves.
bool Notification::ownedBy(const engine::GameObject* obj) const {
    return obj != nullptr && !owner_.isNone() && obj->handle() == owner_ && ownerIsAlive();
}

// The result tells whether the owner was alive on entry, not whether both callbacks ran. If the
// payload callback destroys the owner, this still returns true, and the record may stay listed
// until a later purge of its name.
bool Notification::send(const engine::Value& notificationObject) const {
    if (!ownerIsAlive()) return false;
    if (theAction) {
        theAction(notificationObject);
        // The payload callback may have destroyed the owner.
        if (!theSimpleAction || !ownerIsAlive()) return true;
    }
    if (theSimpleAction) theSimpleAction();
    return true;
}

NotificationServer::NotificationServer() {
    notifications_.reserve(53);
}

NotificationServer& NotificationServer::instance() {
    static NotificationServer server;
    return server;
}

// Names of up to 128 bytes are lowered on the stack; a 129-byte name needs the heap string. Both
// buffers are declared outside the branches because key views one of them during the lookup.
NotificationServer::List* NotificationServer::find(std::string_view name) {
    char buffer[128];
    std::string heap;
    std::string_view key;
    if (name.size() <= sizeof buffer) {
        StringExtensions::LowerInvariantInto(name, buffer);
        key = std::string_view(buffer, name.size());
    } else {
        heap = StringExtensions::ToLowerInvariant(name);
        key = heap;
    }
    auto it = notifications_.find(key);
    return it == notifications_.end() ? nullptr : &it->second;
}

void NotificationServer::retire(List& list, std::size_t index) {
    // The move must come before the erase, which would otherwise destroy a record that a snapshot
    // points to or whose callback is running. Outside a delivery the erase frees it at once.
    if (depth_ > 0) retired_.push_back(std::move(list[index]));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

void NotificationServer::purgeDead(List& list) {
    // Runs backwards so that an erase shifts only entries already checked.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (!list[i]->ownerIsAlive()) retire(list, i);
    }
}

void NotificationServer::addObserver(engine::GameObject* owner,
                                     std::string_view notificationMessage,
                                     Action notificationAction,
                                     SimpleAction simpleNotificationAction) {
    if (!engine::Application::isPlaying()) return;
    if (owner == nullptr || owner->isDestroyed()) {
        // A registration without a live owner could never be delivered nor removed.
        ZDebug::LogError("[NotificationServer] Notification has no owner: " +
                         std::string(notificationMessage));
        return;
    }
    // An owner can hold one registration per name, whatever callbacks it passes. The check also
    // purges dead entries, so the list found next may be empty.
    if (observerExists(owner, notificationMessage)) {
        ZDebug::LogError("[NotificationServer] Notification already exists: " + owner->name() +
                         " " + std::string(notificationMessage));
        return;
    }
    auto record = std::make_unique<Notification>(owner, std::move(notificationAction),
                                                 std::move(simpleNotificationAction));
    if (List* list = find(notificationMessage)) {
        list->push_back(std::move(record));
        return;
    }
    List list;
    list.reserve(16);
    list.push_back(std::move(record));
    // Reached only when the name has no list yet. The key must be lower-cased because find()
    // searches with lower-cased text.
    notifications_.emplace(StringExtensions::ToLowerInvariant(notificationMessage),
                           std::move(list));
}

void NotificationServer::addObserver(engine::GameObject* owner,
                                     std::string_view notificationMessage,
                                     SimpleAction simpleNotificationAction) {
    addObserver(owner, notificationMessage, Action{}, std::move(simpleNotificationAction));
}

void NotificationServer::addObserver(engine::GameObject* owner,
                                     std::string_view notificationMessage,
                                     Action notificationAction) {
    addObserver(owner, notificationMessage, std::move(notificationAction), SimpleAction{});
}

bool NotificationServer::observerExists(const engine::GameObject* owner,
                                        std::string_view notificationMessage) {
    if (!engine::Application::isPlaying()) return false;
    List* list = find(notificationMessage);
    if (list == nullptr) return false;
    purgeDead(*list);
    return std::any_of(list->begin(), list->end(),
                       [owner](const Record& r) { return r->ownedBy(owner); });
}

void NotificationServer::removeObserver(const engine::GameObject* obj,
                                        std::string_view notificationMessage) {
    if (!engine::Application::isPlaying()) return;
    List* list = find(notificationMessage);
    if (list == nullptr) return;
    // Dead registrations go along with those of obj, so a null obj removes just the dead ones.
    for (std::size_t i = list->size(); i-- > 0;) {
        if (!(*list)[i]->ownerIsAlive() || (*list)[i]->ownedBy(obj)) retire(*list, i);
    }
}

void NotificationServer::postNotification(std::string_view notificationMessage,
                                          const engine::Value& notificationObject) {
    if (!engine::Application::isPlaying()) return;
    List* list = find(notificationMessage);
    if (list == nullptr) return;

    // Keeps retired records alive and the depth right even if a callback throws.
    struct DepthGuard {
        NotificationServer& server;
        explicit DepthGuard(NotificationServer& s) : server(s) { ++server.depth_; }
        ~DepthGuard() {
            // When a nested delivery ends, depth goes from 2 to 1 and nothing is freed, since the
            // outer snapshot may still point to retired records.
            if (--server.depth_ == 0) server.retired_.clear();
        }
    } guard(*this);

    // Depth grows by one per nested post, so one new buffer is enough: the first post uses index
    // 0, a post from its callback index 1.
    if (snapshots_.size() < depth_) snapshots_.emplace_back();
    std::vector<Notification*>& snapshot = snapshots_[depth_ - 1];
    snapshot.clear();
    // An observer added by a callback is not in this copy and is first called by a later post.
    for (const Record& r : *list) snapshot.push_back(r.get());

    // send() skips a record whose owner is gone; such records are dropped afterwards.
    bool dead = false;
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        if (!snapshot[i]->send(notificationObject)) dead = true;
    }
    if (dead) {
        // The name is looked up again because a callback may have called clearAllNotifications(),
        // which destroys the list found earlier.
        if (List* live = find(notificationMessage)) purgeDead(*live);
    }
}

void NotificationServer::postNotification(std::string_view notificationMessage) {
    // Payload callbacks still run for a post without a payload and receive this default value.
    static const engine::Value none;
    postNotification(notificationMessage, none);
}

void NotificationServer::clearAllNotifications() {
    if (depth_ > 0) {
        // Clearing from a callback does not stop the running delivery: its remaining records are
        // kept here and still called while their owners live.
        for (auto& [name, list] : notifications_) {
            for (Record& r : list) retired_.push_back(std::move(r));
        }
    }
    notifications_.clear();
}

void NotificationServer::dumpListForNotification(std::string_view notificationMessage) {
    List* list = find(notificationMessage);
    if (list == nullptr) return;
    purgeDead(*list);
    std::vector<Notification*> copy;
    copy.reserve(list->size());
    for (const Record& r : *list) copy.push_back(r.get());
    for (const Notification* n : copy) {
        ZDebug::LogPink("############### " + ownerName(n->theObject()) + " " +
                        std::string(notificationMessage));
    }
}

// Counting can change the list, since dead entries are purged first. An unknown name gives 0 and
// creates no list.
std::size_t NotificationServer::observerCount(std::string_view notificationMessage) {
    List* list = find(notificationMessage);
    if (list == nullptr) return 0;
    purgeDead(*list);
    return list->size();
}
