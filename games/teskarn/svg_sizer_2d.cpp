/*
 * Measures the image unrotated at scale 1 and derives the new scale from that, so repeated calls
 * do not compound and the rotation survives.
 */
#include "games/teskarn/svg_sizer_2d.h"

#include "engine/core/game_object.h"
#include "framework/core/log/zdebug.h"

namespace Teskarn {

void SVGSizer2D::resize() {
    if (!myTransform) myTransform = transform();
    if (!theSVG) theSVG = gameObject()->getComponent<engine::VectorRenderer>();
    engine::VectorRenderer* svg = theSVG.get();
    engine::Transform* t = myTransform.get();
    if (svg == nullptr || t == nullptr) return;
    const engine::Vector3 rotation = t->localEulerAngles();
    t->setLocalEulerAngles(engine::Vector3());
    t->setLocalScale(engine::Vector3(1.0f, 1.0f, 1.0f));
    const engine::Vector3 size = svg->bounds().extents * 2.0f;
    // Negated comparisons also catch NaN, and zero never reaches the divisions below.
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) {
        // An image without area (or none loaded) has no scale that fits it.
        ZDebug::LogWarning("[SVGSizer2D] The image on '" + gameObject()->name() +
                           "' has no size; its scale stays 1.");
        t->setLocalEulerAngles(rotation);
        return;
    }
    const float sx = width / size.x;
    const float sy = height / size.y;
    if (preserveAspect) {
        // The image's longer side picks the factor for all axes: 4 by 1.2 with a width of 2 gives
        // 2 / 4 = 0.5. A square image goes by the height.
        const float s = size.x > size.y ? sx : sy;
        t->setLocalScale(engine::Vector3(s, s, s));
    } else {
        t->setLocalScale(engine::Vector3(sx, sy, 1.0f));
    }
    t->setLocalEulerAngles(rotation);
}

}  // namespace Teskarn
