#pragma once

#include <cstdint>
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
// application's --safe-area flag simulates a notch); the machine's name is the host
// name with every ".local" taken out; the heap in use is what the allocator has handed
// out and not yet taken back. Tests set their own answers; reset() goes back to the
// platform's.
class SystemInfo {
  public:
    static std::string graphicsDeviceName();
    static std::string deviceModel();
    static bool touchSupported();
    static bool stylusTouchSupported();
    static std::vector<std::string> joystickNames();
    static SafeAreaInsets safeAreaInsets();
    // The host name (gethostname) with every ".local" removed; "" with a warning when the
    // system does not tell it.
    static std::string machineName();
    // Bytes of the heap in use now: small blocks in the allocator's arenas and the large
    // blocks it maps on their own (mallinfo2), or the sanitizer allocator's count.
    static std::int64_t heapInUse();

    static void setGraphicsDeviceName(std::string name);
    static void setDeviceModel(std::string model);
    static void setTouchSupported(bool touch);
    static void setJoystickNames(std::vector<std::string> names);
    // Stands in for the host name: ".local" is taken out of it as out of the real one.
    static void setMachineName(std::string hostName);
    static void setHeapInUse(std::int64_t bytes);
    // Negative or non-finite insets are refused with a warning.
    static bool setSafeAreaInsets(SafeAreaInsets insets);
    static void reset();
};

}  // namespace engine
