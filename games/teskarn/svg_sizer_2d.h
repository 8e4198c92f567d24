#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/render/vector_renderer.h"

namespace Teskarn {

// Fits the vector image on its object into `width` by `height` world units, keeping its
// proportions unless told otherwise.
class SVGSizer2D : public engine::Behaviour {
    ENGINE_COMPONENT(, SVGSizer2D)

  public:
    engine::Ref<engine::VectorRenderer> theSVG;
    float width = 1.0f;
    float height = 1.0f;
    bool preserveAspect = true;
    engine::Ref<engine::Transform> myTransform;

    void resize();
};

}  // namespace Teskarn
