#include "games/shared/gameplay_touch_collector.h"

#include "engine/core/value.h"
#include "framework/core/events/notification_server.h"

namespace Tovin {

namespace {

engine::Value payload(const engine::PointerEventData& data) {
    // The raw object pointers of the event are only valid during the call: the payload
    // keeps the pointer's id and positions.
    engine::PointerEventData copy = data;
    copy.pointerPress = nullptr;
    copy.pointerCurrentRaycast = nullptr;
    return engine::Value::of(copy);
}

}  // namespace

void GameplayTouchCollector::onPointerDown(engine::PointerEventData& data) {
    NotificationServer::instance().postNotification("touchDown", payload(data));
}

void GameplayTouchCollector::onPointerUp(engine::PointerEventData& data) {
    NotificationServer::instance().postNotification("touchUp", payload(data));
}

}  // namespace Tovin
