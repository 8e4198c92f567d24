/*
 * Fits the menu's safe root to the usable part of the screen and lets elements under it cancel
 * that fit. UpdateDisplay works out scale and offsets from scratch and overwrites the old ones, so
 * repeated resolution notices do not add up. OffsetScreenSafe reads the root's scale and reuses
 * its inset code with the sign turned, once, when it starts.
 */
#include "framework/presentation/safearea/screen_safe_controller.h"

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/services/device/device_info.h"

engine::RectTransform* ScreenSafeController::ownRect() {
    // Looked up on first use, because UpdateDisplay and forceiPhoneX are public and may be called
    // before start.
    if (myRect.get() == nullptr) myRect = getComponent<engine::RectTransform>();
    return myRect.get();
}

void ScreenSafeController::start() {
    UpdateDisplay();
    // The callback captures this, so onDestroy has to remove it; a later notice would otherwise
    // call into a destroyed component.
    NotificationServer::instance().addObserver(gameObject(), kResolutionChanged,
                                               [this] { UpdateDisplay(); });
}

void ScreenSafeController::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), kResolutionChanged);
}

void ScreenSafeController::UpdateDisplay() {
    engine::RectTransform* rect = ownRect();
    if (rect == nullptr) return;
    scale = 1.0f;
    // The checks are not exclusive: a later match overrides an earlier one.
    if (DeviceInfo::isAndroidTV()) scale = GoogleTVShrinkPercentage;
    if (DeviceInfo::isFireTV()) scale = AmazonTVShrinkPercentage;
    if (engine::Application::platform() == engine::RuntimePlatform::tvOS)
        scale = AppleTVShrinkPercentage;
    rect->transform()->setLocalScale(engine::Vector3(scale, scale, 1.0f));
    if (editorFakeIphoneX || deviceInsetsApply()) {
        SetiPhoneXSafeArea(rect, false);
    } else {
        // Clears offsets left by an earlier update or set in the scene.
        ResetRect(rect);
    }
}

void ScreenSafeController::SetiPhoneXSafeArea(engine::RectTransform* theRect, bool invert) {
    if (editorFakeIphoneX) {
        forceiPhoneX(theRect, invert);
        return;
    }
    // The insets are screen pixels; the rectangle's offsets are units of its canvas.
    float sign = invert ? -1.0f : 1.0f;
    if (theRect != nullptr) {
        const engine::Canvas* canvas = theRect->getComponentInParent<engine::Canvas>();
        // With a canvas factor of 2, a top inset of 80 pixels becomes 40 units. Without a canvas
        // or a positive factor, pixels are used as units.
        if (canvas != nullptr && canvas->scaleFactor() > 0.0f) sign /= canvas->scaleFactor();
    }
    SetRect(theRect, std::trunc(DeviceInfo::SafeScreenInsetLeft()) * sign,
            std::trunc(DeviceInfo::SafeScreenInsetTop()) * sign,
            std::trunc(DeviceInfo::SafeScreenInsetRight()) * sign,
            std::trunc(DeviceInfo::SafeScreenInsetBottom()) * sign);
}

bool ScreenSafeController::deviceInsetsApply() {
    if (DeviceInfo::isIPhoneX()) return true;
    // A desktop player has no notch of its own, but applies the insets its display reports
    // (the --safe-area flag simulates them).
    if (engine::Application::platform() != engine::RuntimePlatform::LinuxPlayer) return false;
    return DeviceInfo::SafeScreenInsetLeft() > 0 || DeviceInfo::SafeScreenInsetTop() > 0 ||
           DeviceInfo::SafeScreenInsetRight() > 0 || DeviceInfo::SafeScreenInsetBottom() > 0;
}

void ScreenSafeController::SetRect(engine::RectTransform* theRect, float left, float top,
                                   float right, float bottom) {
    if (theRect == nullptr) return;
    // Replaces the offsets, unlike AdjustForScreenSafe::SetRect, which adds to them.
    theRect->setOffsetMin(engine::Vector2(left, bottom));
    theRect->setOffsetMax(engine::Vector2(-right, -top));
}

void ScreenSafeController::ResetRect(engine::RectTransform* theRect) {
    SetRect(theRect, 0, 0, 0, 0);
}

void ScreenSafeController::forceiPhoneX() {
    engine::RectTransform* rect = ownRect();
    if (rect == nullptr) return;
    rect->transform()->setLocalScale(engine::Vector3(1.0f, 1.0f, 1.0f));
    // The switch is static, so later updates of every controller use the fixed insets until it is
    // turned off.
    editorFakeIphoneX = true;
    forceiPhoneX(rect, false);
}

void ScreenSafeController::forceiPhoneX(engine::RectTransform* theRect, bool invert) {
    const float sign = invert ? -1.0f : 1.0f;
    // A square screen counts as portrait: 1000x1000 gets 132 at the top and nothing at the sides,
    // while 1920x1080 gets 132 at both sides.
    const bool landscape = engine::Screen::width() > engine::Screen::height();
    const float side = landscape ? 132.0f * sign : 0.0f;
    const float top = landscape ? 0.0f : 132.0f * sign;
    SetRect(theRect, side, top, side, 102.0f * sign);
}

void OffsetScreenSafe::start() {
    if (myRect.get() == nullptr) myRect = getComponent<engine::RectTransform>();
    MenuController* menu = MenuController::instance();
    ScreenSafeController* root = menu != nullptr ? menu->screenSafeController.get() : nullptr;
    if (root == nullptr) return;
    screenPercentage = root->scale;
    // Skipped at 1, where the extra 0.01 would enlarge the element for no reason.
    if (screenPercentage != 1.0f) {
        scale = 1.0f / screenPercentage + 0.01f;
        transform()->setLocalScale(engine::Vector3(scale, scale, 1.0f));
    }
    // Inverted insets push the edges outward: a bottom inset of 40 at canvas factor 1 sets the
    // lower offset to -40. A missing rectangle is ignored by SetRect.
    if (ScreenSafeController::deviceInsetsApply()) root->SetiPhoneXSafeArea(myRect.get(), true);
}
