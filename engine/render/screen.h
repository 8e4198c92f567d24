#pragma once

namespace engine {

// The size of the output in pixels and its density. Pixels have their origin at the
// bottom-left corner, x to the right and y up. Headless runs and tests set the size
// themselves; a window backend sets it from the window. The default is a portrait
// phone, 1080 x 1920 at 420 dots per inch.
class Screen {
  public:
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;
    static constexpr float kDefaultDpi = 420.0f;

    static int width();
    static int height();
    // Dots per inch; 0 when the platform does not know it.
    static float dpi();

    // Both sides must be at least one pixel; other sizes are refused with a warning.
    static void setSize(int width, int height);
    // A finite value of 0 or more; others are refused with a warning.
    static void setDpi(float dpi);
    // Back to the default phone screen.
    static void reset();
};

}  // namespace engine
