#include "engine/platform/system_info.h"

#include <SDL.h>

#include <cmath>
#include <fstream>
#include <optional>

#include "engine/core/console.h"

namespace engine {

namespace {

struct Overrides {
    std::optional<std::string> graphics;
    std::optional<std::string> model;
    std::optional<bool> touch;
    std::optional<std::vector<std::string>> joysticks;
    SafeAreaInsets insets;
};

Overrides& overrides() {
    static Overrides value;
    return value;
}

std::string readProductName() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string line;
    if (in && std::getline(in, line)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) return line;
    }
    return "PC";
}

}  // namespace

std::string SystemInfo::graphicsDeviceName() {
    if (overrides().graphics) return *overrides().graphics;
    return "null";
}

std::string SystemInfo::deviceModel() {
    if (overrides().model) return *overrides().model;
    static const std::string model = readProductName();
    return model;
}

bool SystemInfo::touchSupported() {
    return overrides().touch.value_or(false);
}

bool SystemInfo::stylusTouchSupported() {
    return false;
}

std::vector<std::string> SystemInfo::joystickNames() {
    if (overrides().joysticks) return *overrides().joysticks;
    std::vector<std::string> names;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return names;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const char* name = SDL_JoystickNameForIndex(i);
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

SafeAreaInsets SystemInfo::safeAreaInsets() {
    return overrides().insets;
}

void SystemInfo::setGraphicsDeviceName(std::string name) {
    overrides().graphics = std::move(name);
}
void SystemInfo::setDeviceModel(std::string model) {
    overrides().model = std::move(model);
}
void SystemInfo::setTouchSupported(bool touch) {
    overrides().touch = touch;
}
void SystemInfo::setJoystickNames(std::vector<std::string> names) {
    overrides().joysticks = std::move(names);
}

bool SystemInfo::setSafeAreaInsets(SafeAreaInsets insets) {
    for (float v : {insets.left, insets.top, insets.right, insets.bottom}) {
        if (!std::isfinite(v) || v < 0.0f) {
            Console::warning("[SystemInfo] Safe-area insets must be 0 or more; kept as they were");
            return false;
        }
    }
    overrides().insets = insets;
    return true;
}

void SystemInfo::reset() {
    overrides() = Overrides{};
}

}  // namespace engine
