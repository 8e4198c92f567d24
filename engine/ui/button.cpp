#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

bool Button::isInteractable() const {
    return interactable_ && gameObject() != nullptr &&
           CanvasGroup::effectiveInteractable(*gameObject());
}

void Button::onPointerClick(PointerEventData&) {
    if (isInteractable()) onClick_.invoke();
}

}  // namespace engine
