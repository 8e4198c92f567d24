/*
 * Answers questions about the machine (names, heap, touch, joysticks, insets) from one
 * process-wide Overrides record backed by platform lookups. Most getters look at the record first
 * and ask the system only where no answer was set, so a setter takes effect at the next call.
 * reset() swaps in an empty record, which brings the platform's answers back. The record has no
 * lock, so setters and getters must not run at the same time on different threads.
 */
#include "engine/platform/system_info.h"

#include <SDL.h>
#include <limits.h>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ARCADE_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The call stands in its own #if because a compiler without __has_feature could not parse it on
// the #elif line.
#define ARCADE_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifdef ARCADE_SANITIZER_ALLOCATOR
#include <sanitizer/allocator_interface.h>
#endif

#include <cmath>
#include <fstream>
#include <optional>
#include <string_view>

#include "engine/core/console.h"

namespace engine {

namespace {

// An empty optional means "ask the platform"; a set one wins even when it holds "", false, 0 or an
// empty list. The insets have no platform source, so plain zeros serve as their default.
struct Overrides {
    std::optional<std::string> graphics;
    std::optional<std::string> model;
    std::optional<bool> touch;
    std::optional<std::vector<std::string>> joysticks;
    std::optional<std::string> hostName;
    std::optional<std::int64_t> heap;
    SafeAreaInsets insets;
};

Overrides& overrides() {
    static Overrides value;
    return value;
}

// Only the first line counts. Trailing spaces and carriage returns are cut, and a line with
// nothing left falls through to "PC".
std::string readProductName() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string line;
    if (in && std::getline(in, line)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) return line;
    }
    return "PC";
}

std::string withoutLocal(std::string name) {
    static constexpr std::string_view kLocal = ".local";
    // The search resumes where the last piece was cut: "a.local.b.local" loses the piece at 1,
    // giving "a.b.local", then the one at 3, giving "a.b".
    for (std::size_t at = name.find(kLocal); at != std::string::npos; at = name.find(kLocal, at))
        name.erase(at, kLocal.size());
    return name;
}

std::string readHostName() {
    // The buffer starts zeroed and gethostname gets one byte less than its size, so the text stays
    // terminated even if the name is cut short.
    char buffer[HOST_NAME_MAX + 1] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) {
        Console::warning("[SystemInfo] The system does not tell the machine's name");
        return "";
    }
    return buffer;
}

}  // namespace

std::string SystemInfo::machineName() {
    // The stripping happens on reading, so a name that was set is stored as given.
    return withoutLocal(overrides().hostName ? *overrides().hostName : readHostName());
}

std::int64_t SystemInfo::heapInUse() {
    if (overrides().heap) return *overrides().heap;
#ifdef ARCADE_SANITIZER_ALLOCATOR
    // The sanitizer's allocator serves every block; glibc's arenas then stay empty.
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    // mallinfo2 counts in size_t; the int fields of the older mallinfo wrap on large heaps.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
}

std::string SystemInfo::graphicsDeviceName() {
    if (overrides().graphics) return *overrides().graphics;
    return "null";
}

std::string SystemInfo::deviceModel() {
    if (overrides().model) return *overrides().model;
    // Read once, at the first call without an override, and kept for the life of the process;
    // reset() does not read it again.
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
        // A device without a name still gets an entry, so position i in the list stays SDL's
        // device index i. Building a string from null would be undefined.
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

void SystemInfo::setMachineName(std::string hostName) {
    overrides().hostName = std::move(hostName);
}
void SystemInfo::setHeapInUse(std::int64_t bytes) {
    overrides().heap = bytes;
}

bool SystemInfo::setSafeAreaInsets(SafeAreaInsets insets) {
    // All four values are checked before the store, so one bad edge leaves the old insets whole.
    // NaN needs the isfinite test because it is not below 0.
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
