#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace engine {
class RectTransform;
}

// On a user-interface rectangle under the safe root that keeps its full size: undoes the
// uniform shrink that the screen-safe controller applies to the whole interface (the
// inverse scale, 0.01 over). Acts once, when it starts; later changes of the safe scale do
// not reach it.
class AdjustForScreenSafe : public engine::Behaviour {
    ENGINE_COMPONENT(, AdjustForScreenSafe)

  public:
    engine::Ref<engine::RectTransform> myRect;
    float screenPercentage = 0.0f;
    float scale = 1.0f;

    // Moves the rectangle's lower-left corner by (left, bottom) and its upper-right corner
    // by (-right, -top).
    static void SetRect(engine::RectTransform* theRect, float left, float top, float right,
                        float bottom);
    // Insets (or, with invert, outsets) the rectangle by the device's safe-area insets,
    // corrected for its own scale and the menu's vertical scale factor. A zero inset leaves
    // its edge where it is.
    static void SetiPhoneXSafeArea(engine::RectTransform* theRect, bool invert);

  protected:
    void start() override;
};
