/*
 * Turns pointer events into taps and pans on the playfield that lookForInput stored; with no
 * target the events are ignored. didDrag links a drag to the click that follows it.
 */
#include "games/teskarn/teskarn_input_handler.h"

#include "engine/core/game_object.h"

namespace Teskarn {

void TeskarnInputHandler::lookForInput(bool doLook) {
    TeskarnInputHandler* handler = instance();
    if (handler == nullptr) return;
    handler->doLookForInput = doLook;
    handler->dragTarget = Playfield::instance();
}

void TeskarnInputHandler::onPointerClick(engine::PointerEventData& data) {
    Playfield* target = dragTarget.get();
    if (target == nullptr) return;
    // Releasing a drag also arrives as a click. The flag set in onBeginDrag keeps that click from
    // removing a block, and is then cleared for the next tap.
    if (!didDrag) target->tapOnFieldAtScreenPoint(data.position);
    didDrag = false;
}

void TeskarnInputHandler::onBeginDrag(engine::PointerEventData& data) {
    Playfield* target = dragTarget.get();
    if (target == nullptr) return;
    didDrag = true;
    downPosition = target->playfieldPointFromScreenPoint(data.position);
}

void TeskarnInputHandler::onDrag(engine::PointerEventData& data) {
    Playfield* target = dragTarget.get();
    if (target == nullptr) return;
    const engine::Vector3 now = target->playfieldPointFromScreenPoint(data.position);
    engine::Transform* board = target->transform();
    board->setPosition(board->position() + (now - downPosition));
    // Moving the anchor along makes the next step add only the new movement, not the whole drag
    // again.
    downPosition = now;
}

void TeskarnInputHandler::onEndDrag(engine::PointerEventData&) {
    if (Playfield* target = dragTarget.get()) target->dragDidEnd();
}

}  // namespace Teskarn
