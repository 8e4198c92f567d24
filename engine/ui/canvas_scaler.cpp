/*
 * Holds the settings a canvas scale is computed from and refreshes the running canvases on its
 * object when a setting is stored or the component is enabled or disabled. Setters store the value
 * before refreshing, so a refresh finds the new one. scaleFactorFor changes nothing and can be
 * asked about any screen size.
 */
#include "engine/ui/canvas_scaler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/ui/canvas.h"

namespace engine {

void CanvasScaler::setUiScaleMode(ScaleMode mode) {
    mode_ = mode;
    refreshCanvas();
}

void CanvasScaler::setScaleFactor(float factor) {
    // A refused value keeps the old factor and causes no refresh. The finite test also catches
    // not-a-number, which the comparison with 0 would let through.
    if (!std::isfinite(factor) || factor <= 0.0f) {
        Console::warning(fmt::format("[CanvasScaler] {}: refused scale factor {}", name(), factor),
                         this);
        return;
    }
    scaleFactor_ = factor;
    refreshCanvas();
}

void CanvasScaler::setReferenceResolution(const Vector2& resolution) {
    // Both sides are divisors in scaleFactorFor, so a zero must not get in.
    if (!std::isfinite(resolution.x) || !std::isfinite(resolution.y) || resolution.x <= 0.0f ||
        resolution.y <= 0.0f) {
        Console::warning(fmt::format("[CanvasScaler] {}: refused reference resolution {} x {}",
                                     name(), resolution.x, resolution.y),
                         this);
        return;
    }
    referenceResolution_ = resolution;
    refreshCanvas();
}

void CanvasScaler::setMatchWidthOrHeight(float match) {
    // Not-a-number becomes 0 and still warns, because it compares unequal to everything.
    float clamped = std::isnan(match) ? 0.0f : Mathf::clamp01(match);
    if (clamped != match) {
        Console::warning(
            fmt::format("[CanvasScaler] {}: match {} clamped to {}", name(), match, clamped), this);
    }
    match_ = clamped;
    refreshCanvas();
}

void CanvasScaler::setScreenMatchMode(ScreenMatchMode mode) {
    screenMatch_ = mode;
    refreshCanvas();
}

float CanvasScaler::scaleFactorFor(float screenWidth, float screenHeight) const {
    if (mode_ == ScaleMode::ConstantPixelSize) return scaleFactor_;
    if (screenMatch_ == ScreenMatchMode::Expand) {
        // With reference 1080 x 1920, a 2160 x 1920 screen gives min(2, 1) = 1.
        return std::min(screenWidth / referenceResolution_.x,
                        screenHeight / referenceResolution_.y);
    }
    // Blending logarithms lets doubling and halving cancel: ratios 2 and 0.5 at match 0.5 give 1,
    // where a plain average gives 1.25.
    float logWidth = std::log2(screenWidth / referenceResolution_.x);
    float logHeight = std::log2(screenHeight / referenceResolution_.y);
    return std::exp2(Mathf::lerpUnclamped(logWidth, logHeight, match_));
}

void CanvasScaler::refreshCanvas() {
    for (Canvas* canvas : getComponents<Canvas>()) {
        if (canvas->isRunning()) canvas->refresh();
    }
}

void CanvasScaler::onEnable() {
    refreshCanvas();
}
void CanvasScaler::onDisable() {
    refreshCanvas();
}

}  // namespace engine
