/*
 * Lets one rectangle cancel the safe root's scale, and offers static helpers that move a
 * rectangle's edges by insets. The helpers add to the present offsets, so calling them twice moves
 * the edges twice.
 */
#include "framework/presentation/safearea/adjust_for_screen_safe.h"

#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ui/rect_transform.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/safearea/screen_safe_controller.h"
#include "framework/services/device/device_info.h"

void AdjustForScreenSafe::start() {
    myRect = getComponent<engine::RectTransform>();
    MenuController* menu = MenuController::instance();
    ScreenSafeController* safe = menu != nullptr ? menu->screenSafeController.get() : nullptr;
    if (safe == nullptr) return;  // no safe root: nothing was shrunk
    screenPercentage = safe->scale;
    // At scale 1 the element keeps its own scale, where the formula would give 1.01. The negated
    // comparison also turns away NaN, along with zero and negative values.
    if (screenPercentage == 1.0f || !(screenPercentage > 0.0f)) return;
    // A root scale of 0.8 gives 1.25 + 0.01 = 1.26.
    scale = 1.0f / screenPercentage + 0.01f;
    transform()->setLocalScale(engine::Vector3(scale, scale, 1.0f));
}

void AdjustForScreenSafe::SetRect(engine::RectTransform* theRect, float left, float top,
                                  float right, float bottom) {
    if (theRect == nullptr) return;
    theRect->setOffsetMin(theRect->offsetMin() + engine::Vector2(left, bottom));
    theRect->setOffsetMax(theRect->offsetMax() + engine::Vector2(-right, -top));
}

void AdjustForScreenSafe::SetiPhoneXSafeArea(engine::RectTransform* theRect, bool invert) {
    if (theRect == nullptr) return;
    const float s = invert ? -1.0f : 1.0f;
    MenuController* menu = MenuController::instance();
    const float f = menu != nullptr ? menu->verticalScaleFactor() : 1.0f;
    const engine::Vector3 local = theRect->transform()->localScale();
    // A zero inset (or a degenerate scale) leaves its edge alone.
    auto part = [](float inset, float divisor) {
        return inset == 0.0f || divisor == 0.0f ? 0.0f : inset / divisor;
    };
    // With a top inset of 80 and both scales at 1, the divisor is 2 and the upper edge moves down
    // by 40; inverted, it moves up by 40.
    SetRect(theRect, part(DeviceInfo::SafeScreenInsetLeft(), 2.0f * s * local.x),
            part(DeviceInfo::SafeScreenInsetTop(), 2.0f * s * f * local.y),
            part(DeviceInfo::SafeScreenInsetRight(), 2.0f * s * local.x),
            part(DeviceInfo::SafeScreenInsetBottom(), 2.0f * s * f * local.y));
}
