#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector3.h"
#include "engine/ui/event_system.h"
#include "framework/core/util/singleton_behaviour.h"
#include "games/teskarn/playfield.h"

namespace Teskarn {

// The board's pointer input, on a see-through full-screen element: a click that was not
// dragged taps the board, a drag pans it.
class TeskarnInputHandler : public SingletonBehaviour<TeskarnInputHandler>,
                            public engine::IPointerClickHandler,
                            public engine::IBeginDragHandler,
                            public engine::IDragHandler,
                            public engine::IEndDragHandler {
    ENGINE_COMPONENT(, TeskarnInputHandler)

  public:
    bool doLookForInput = false;
    bool didDrag = false;
    engine::Ref<Playfield> dragTarget;
    // The world point of the last drag step.
    engine::Vector3 downPosition;

    // Stores the flag and makes the scene's playfield the target of clicks and drags.
    static void lookForInput(bool doLook);

    void onPointerClick(engine::PointerEventData& data) override;
    void onBeginDrag(engine::PointerEventData& data) override;
    void onDrag(engine::PointerEventData& data) override;
    void onEndDrag(engine::PointerEventData& data) override;
};

}  // namespace Teskarn
