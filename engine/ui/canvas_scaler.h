#pragma once

#include "engine/core/behaviour.h"
#include "engine/math/vector2.h"

namespace engine {

// Sets the scale factor of the screen-space root canvas on its object.
//   ConstantPixelSize    one canvas unit is `scaleFactor` pixels whatever the screen;
//   ScaleWithScreenSize  the layout is made for `referenceResolution`; the factor blends,
//                        on a logarithmic scale, the width ratio (match 0) and the height
//                        ratio (match 1) of the screen to the reference:
//                        2 ^ lerp(log2(w / refW), log2(h / refH), match);
//                        with the screen match mode Expand, the smaller of the two ratios,
//                        so the whole reference layout stays on a screen of any shape.
class CanvasScaler : public Behaviour {
    ENGINE_COMPONENT(engine, CanvasScaler)

  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

    ScaleMode uiScaleMode() const { return mode_; }
    void setUiScaleMode(ScaleMode mode);
    // Must be finite and above 0; other values are refused with a warning.
    float scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float factor);
    // Both sides must be finite and above 0; other sizes are refused with a warning.
    Vector2 referenceResolution() const { return referenceResolution_; }
    void setReferenceResolution(const Vector2& resolution);
    // 0 matches the width, 1 the height; values outside are clamped, with a warning.
    float matchWidthOrHeight() const { return match_; }
    void setMatchWidthOrHeight(float match);
    ScreenMatchMode screenMatchMode() const { return screenMatch_; }
    void setScreenMatchMode(ScreenMatchMode mode);

    // The canvas scale factor for a screen of this size in pixels.
    float scaleFactorFor(float screenWidth, float screenHeight) const;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    void refreshCanvas();

    ScaleMode mode_ = ScaleMode::ConstantPixelSize;
    float scaleFactor_ = 1.0f;
    Vector2 referenceResolution_{1080.0f, 1920.0f};
    float match_ = 0.0f;
    ScreenMatchMode screenMatch_ = ScreenMatchMode::MatchWidthOrHeight;
};

}  // namespace engine
