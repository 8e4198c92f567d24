/*
 * Passes the application's pause, resume and quit events on to the clocks, the registered
 * listeners and the state save. The public entry points and event handlers end in prepareToGoAway
 * or refreshFromAway, and both do nothing while appDidBoot is false. Each works on a fresh list
 * from liveItems, which leaves out engine objects destroyed since they registered.
 */
#include "framework/core/time/application_pause_controller.h"

#include <algorithm>

#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/time/time_controller.h"

void ApplicationPauseController::registerForPauses(IPauseable* item) {
    ApplicationPauseController* controller = instance();
    if (controller == nullptr || item == nullptr) return;
    // An item that is no engine object gets an empty handle. Its end cannot be noticed later, so
    // it must deregister before it is destroyed.
    const auto* object = dynamic_cast<const engine::Object*>(item);
    controller->thingsToPause.push_back(
        {item, object != nullptr ? object->handle() : engine::ObjectHandle{}});
}

void ApplicationPauseController::deregisterForPauses(IPauseable* item) {
    ApplicationPauseController* controller = instance();
    if (controller == nullptr) return;
    auto& list = controller->thingsToPause;
    // Compares addresses only and never looks into the item, so one already being destroyed can be
    // passed.
    auto it = std::find_if(list.begin(), list.end(),
                           [item](const Registration& r) { return r.item == item; });
    if (it != list.end()) list.erase(it);
}

std::vector<IPauseable*> ApplicationPauseController::liveItems() const {
    std::vector<IPauseable*> items;
    for (const Registration& r : thingsToPause) {
        // An empty handle means the item cannot be checked, so it is kept.
        if (!r.handle.isNone() && engine::Object::resolve(r.handle) == nullptr) continue;
        items.push_back(r.item);
    }
    return items;
}

void ApplicationPauseController::appDidCompleteBooting() {
    // Set first, or refreshFromAway would return at once.
    appDidBoot = true;
    refreshFromAway();
}

void ApplicationPauseController::onApplicationPause(bool paused) {
    if (paused) {
        prepareToGoAway();
    } else {
        refreshFromAway();
    }
}

void ApplicationPauseController::onApplicationQuit() {
    // No earlier pause is remembered: quitting from the background tells the listeners and saves
    // again.
    prepareToGoAway();
}

void ApplicationPauseController::prepareToGoAway() {
    if (!appDidBoot) return;
    ZDebug::LogLtBlue("[ApplicationPauseController] Application is entering background");
    // The clocks first: their stamps are taken before any listener runs.
    if (TimeController* time = TimeController::instance()) time->prepareForPause();
    for (IPauseable* item : liveItems()) item->prepareForPause();
    // Last, so that what the clocks and the items stored on the way out is in the save.
    if (GameStateController* state = GameStateController::instance()) state->saveState(true);
}

void ApplicationPauseController::refreshFromAway() {
    if (!appDidBoot) return;
    ZDebug::LogLtBlue("[ApplicationPauseController] Application is resuming focus");
    // The clocks first, so that listeners see the time away already accounted for.
    if (TimeController* time = TimeController::instance()) time->appDidReturnFromPause();
    for (IPauseable* item : liveItems()) item->appDidReturnFromPause();
}
