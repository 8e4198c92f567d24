#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"

namespace engine::detail {

// Root canvases that draw, in drawing order: by sorting order, then in the order they
// were enabled. `out` is cleared first.
void rootCanvasesInOrder(std::vector<Canvas*>& out);

// Visits the active objects of a canvas depth-first in hierarchy order (drawing order:
// later is above), the canvas's own object first.
template <class Visit>
void walkCanvas(const Canvas& canvas, Visit&& visit) {
    struct Walker {
        Visit& visit;
        void operator()(Transform* t) {
            GameObject* object = t->gameObject();
            if (!object->activeInHierarchy()) return;
            visit(*object);
            for (Transform* child : t->children()) (*this)(child);
        }
    };
    Walker{visit}(canvas.transform());
}

}  // namespace engine::detail
