#pragma once

#include "engine/core/behaviour.h"
#include "engine/ui/event_system.h"

namespace Tovin {

// The play area's touch receiver of the shooters: a full-screen element under the
// head-up display's buttons. A press on it posts "touchDown" and its release "touchUp",
// each with the pointer event (an engine::PointerEventData) as payload; presses a button
// above it takes never reach it.
class GameplayTouchCollector : public engine::Behaviour,
                               public engine::IPointerDownHandler,
                               public engine::IPointerUpHandler {
    ENGINE_COMPONENT(Tovin, GameplayTouchCollector)

  public:
    void onPointerDown(engine::PointerEventData& data) override;
    void onPointerUp(engine::PointerEventData& data) override;
};

}  // namespace Tovin
