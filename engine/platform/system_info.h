#pragma once

#include <string>
#include <vector>

namespace engine {

// Pixels of the screen's edges that a notch, rounded corners or system bars cover.
struct SafeAreaInsets {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    friend bool operator==(const SafeAreaInsets&, const SafeAreaInsets&) = default;
};

// What the platform tells about the machine. Desktop answers: the graphics device is the
// window renderer's GL_RENDERER string, reported by the window backend when it starts
// ("null" while no window renderer runs); the device model is the machine's product name
// from the firmware tables ("PC" when it cannot be read); no touch screen and no stylus;
// the joysticks SDL has opened; the safe-area insets are 0 unless a run sets them (the
// application's --safe-area flag simulates a notch). Tests set their own answers;
// reset() goes back to the platform's.
class SystemInfo {
  public:
    static std::string graphicsDeviceName();
    static std::string deviceModel();
    static bool touchSupported();
    static bool stylusTouchSupported();
    static std::vector<std::string> joystickNames();
    static SafeAreaInsets safeAreaInsets();

    static void setGraphicsDeviceName(std::string name);
    static void setDeviceModel(std::string model);
    static void setTouchSupported(bool touch);
    static void setJoystickNames(std::vector<std::string> names);
    // Negative or non-finite insets are refused with a warning.
    static bool setSafeAreaInsets(SafeAreaInsets insets);
    static void reset();
};

}  // namespace engine
