#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"

// On the safe root of the user interface (the menu controller's screenSafeController):
// insets that rectangle by the device's safe-area insets and scales it uniformly (on
// television platforms). Recomputes on start and on "ScreenResolutionChanged".
// Insets are screen pixels applied as offsets: lower-left (left, bottom), upper-right
// (-right, -top), so positive insets move every edge inward.
class ScreenSafeController : public engine::Behaviour {
    ENGINE_COMPONENT(, ScreenSafeController)

  public:
    static constexpr float AmazonTVShrinkPercentage = 1.0f;
    static constexpr float GoogleTVShrinkPercentage = 1.0f;
    static constexpr float AppleTVShrinkPercentage = 1.0f;
    static constexpr const char* kResolutionChanged = "ScreenResolutionChanged";

    engine::Ref<engine::RectTransform> myRect;
    float scale = 1.0f;
    // Every device behaves as a notched one with fixed insets (for trying layouts).
    static inline bool editorFakeIphoneX = false;

    void UpdateDisplay();
    // Insets the rectangle by the device's safe-area insets (screen pixels, turned into
    // units of the rectangle's canvas); inverted, it grows by them.
    void SetiPhoneXSafeArea(engine::RectTransform* theRect, bool invert);
    // Whether the device's insets are applied: on a phone known to be notched, and on a
    // desktop player whose display reports insets.
    static bool deviceInsetsApply();
    static void SetRect(engine::RectTransform* theRect, float left, float top, float right,
                        float bottom);
    static void ResetRect(engine::RectTransform* theRect);
    // Scale 1, the editor switch on, and the fixed insets on the own rectangle.
    void forceiPhoneX();
    // The fixed insets of a notched phone (132 at the side or the top, 102 at the bottom),
    // outward when inverted.
    static void forceiPhoneX(engine::RectTransform* theRect, bool invert);

  protected:
    void start() override;
    void onDestroy() override;

  private:
    engine::RectTransform* ownRect();
};

// On an element under the safe root that keeps the full-screen extent: undoes the root's
// scale (0.01 over the exact inverse) and, on a notched device, its insets. Computes once,
// when it starts.
class OffsetScreenSafe : public engine::Behaviour {
    ENGINE_COMPONENT(, OffsetScreenSafe)

  public:
    engine::Ref<engine::RectTransform> myRect;
    float screenPercentage = 1.0f;
    float scale = 1.0f;

  protected:
    void start() override;
};
