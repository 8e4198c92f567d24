/*
 * Holds one process-wide screen size and density, starting at the defaults, which the setters
 * change only after checking their input.
 */
#include "engine/render/screen.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/console.h"

namespace engine {

namespace {
int gWidth = Screen::kDefaultWidth;
int gHeight = Screen::kDefaultHeight;
float gDpi = Screen::kDefaultDpi;
}  // namespace

int Screen::width() {
    return gWidth;
}
int Screen::height() {
    return gHeight;
}
float Screen::dpi() {
    return gDpi;
}

// Checks both sides before storing either, so 0 x 500 leaves the old size whole.
void Screen::setSize(int width, int height) {
    if (width < 1 || height < 1) {
        Console::warning(
            fmt::format("[Screen] Refused screen size {} x {}: both sides must be "
                        "at least one pixel",
                        width, height));
        return;
    }
    gWidth = width;
    gHeight = height;
}

void Screen::setDpi(float dpi) {
    // The finite test is needed for NaN, which would pass the comparison with zero.
    if (!std::isfinite(dpi) || dpi < 0.0f) {
        Console::warning(fmt::format("[Screen] Refused screen density {}", dpi));
        return;
    }
    gDpi = dpi;
}

void Screen::reset() {
    gWidth = kDefaultWidth;
    gHeight = kDefaultHeight;
    gDpi = kDefaultDpi;
}

}  // namespace engine
