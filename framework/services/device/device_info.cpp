/*
 * Works out which store or platform the game runs on and how much graphics quality the device can
 * bear. The constructor does this once, from system information and configuration, and
 * sharedDeviceInfo keeps the result for the static queries that need it. Other queries ask the
 * engine afresh on each call. The quality comes from the name of the graphics chip, with the
 * weak-device list as a fallback.
 */
#include "framework/services/device/device_info.h"

#include <array>
#include <charconv>
#include <string>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/platform/system_info.h"
#include "engine/render/screen.h"
#include "framework/core/config/command_text.h"
#include "framework/core/config/environment_controller.h"

namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The decimal digits of the whole name, in order, read as one integer (0 when there are
// none or they do not fit).
long digitsOf(std::string_view name) {
    // Digits from separate groups are joined: "mali-g71mp8" gives 718, not 71. Thresholds compared
    // with this value have to allow for that.
    std::string digits;
    for (char c : name) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    long value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An empty string and a number too large for long both set an error code, and both end as 0.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return 0;
    return value;
}

}  // namespace

DeviceInfo::DeviceInfo() {
    debugQualityLevelOverride = QualityLevel::High;
    // Set before the quality, which takes it as an argument.
    isWeakDevice = isOnWeakDeviceList(engine::SystemInfo::deviceModel());
    quality = qualityForGraphicsDevice(engine::SystemInfo::graphicsDeviceName(), isWeakDevice);

    const std::string market =
        EnvironmentController::stringForKey("marketplaceforlinking").value_or("");
    const engine::RuntimePlatform platform = engine::Application::platform();
    // In the editor the configured market alone sets the flags, so any store can be imitated
    // there, and the quality just computed is replaced by the override, High.
    if (engine::Application::isEditor()) {
        isIOS = market == "ios";
        isGooglePlay = market == "google";
        isAmazon = market == "amazon";
        isAppleTV = market == "tvos";
        quality = debugQualityLevelOverride;
    } else if (platform == engine::RuntimePlatform::IPhonePlayer) {
        // The order decides: an iOS player ignores the market, and a "google" market wins on any
        // other platform, before Android or tvOS is looked at. Amazon needs both the Android
        // platform and its market.
        isIOS = true;
    } else if (market == "google") {
        isGooglePlay = true;
    } else {
        isAmazon = platform == engine::RuntimePlatform::Android && market == "amazon";
        isAppleTV = platform == engine::RuntimePlatform::tvOS;
    }
}

DeviceInfo& DeviceInfo::sharedDeviceInfo() {
    // Built on the first call and kept, so a later change of configuration does not alter the
    // flags or the quality.
    static DeviceInfo shared;
    return shared;
}

bool DeviceInfo::isOnWeakDeviceList(std::string_view deviceModel) {
    static constexpr std::array<std::string_view, 3> kWeakDevices = {"Amazon AFTM", "Amazon KFOT",
                                                                     "Amazon Kindle Fire"};
    for (std::string_view weak : kWeakDevices) {
        // The whole model name must match, unlike isFireTV, which accepts any model containing
        // "Amazon AFT".
        if (deviceModel == weak) return true;
    }
    return false;
}

float DeviceInfo::SafeScreenInsetLeft() {
    return engine::SystemInfo::safeAreaInsets().left;
}
float DeviceInfo::SafeScreenInsetTop() {
    return engine::SystemInfo::safeAreaInsets().top;
}
float DeviceInfo::SafeScreenInsetRight() {
    return engine::SystemInfo::safeAreaInsets().right;
}
float DeviceInfo::SafeScreenInsetBottom() {
    return engine::SystemInfo::safeAreaInsets().bottom;
}
float DeviceInfo::SafeScreenWidth() {
    return static_cast<float>(engine::Screen::width());
}
float DeviceInfo::SafeScreenHeight() {
    return static_cast<float>(engine::Screen::height());
}

bool DeviceInfo::isNarrowPhone() {
    screenHeight = static_cast<float>(engine::Screen::height());
    screenWidth = static_cast<float>(engine::Screen::width());
    // Height over width, so both orientations are covered: 2400x1080 gives 0.45 in landscape and
    // 2.22 in portrait, both narrow, while 1920x1080 gives 0.56 and is not. The measured values
    // stay in the fields.
    aspectRatio = screenHeight / screenWidth;
    return aspectRatio < 0.5f || static_cast<double>(aspectRatio) > 2.1;
}

bool DeviceInfo::isTVDevice() {
    return isFireTV() || isAndroidTV() || sharedDeviceInfo().isAppleTV;
}

bool DeviceInfo::isTouchDevice() {
    return engine::SystemInfo::touchSupported() || engine::SystemInfo::stylusTouchSupported();
}

bool DeviceInfo::isEditor() {
    return engine::Application::isEditor();
}

bool DeviceInfo::gamepadIsPresent() {
    return !engine::SystemInfo::joystickNames().empty();
}

bool DeviceInfo::isLowQualityAndroid() {
    const DeviceInfo& info = sharedDeviceInfo();
    // Needs one of the two store flags, so a low-quality device with neither of them answers
    // false.
    return (info.isAmazon || info.isGooglePlay) && info.quality == QualityLevel::Low;
}

bool DeviceInfo::isFireTV() {
    return contains(engine::SystemInfo::deviceModel(), "Amazon AFT");
}

bool DeviceInfo::isAndroidTV() {
    // The desktop player has no Android activity to ask for the user-interface mode.
    const std::string model = engine::SystemInfo::deviceModel();
    // The first test accepts the words anywhere in the model name; the second needs the exact
    // name.
    if (contains(model, "Android TV") || model == "Google ADT-1") {
        engine::Console::info("This is an AndroidTV device (FALLBACK)");
        return true;
    }
    return false;
}

// Each chip family has its own thresholds, tested in turn. A name that no branch settles reaches
// the last line, the only place where weakDevice counts.
QualityLevel DeviceInfo::qualityForGraphicsDevice(std::string_view graphicsDeviceName,
                                                  bool weakDevice) {
    std::string name = CommandText::lower(graphicsDeviceName);
    // Spaces go and case is lowered before any match, so "Mali 400" becomes "mali400" and yields
    // 400.
    std::erase(name, ' ');
    engine::Console::info("[GRAPHICS] chipset found: " + name);
    const long digits = digitsOf(name);

    if (contains(name, "adreno")) {
        // Has to stand before the range test, which would otherwise rate 320 as High. So 330 is
        // High, 225 Medium, and 130 or a name without digits Low. This branch always returns.
        if (digits == 320) return QualityLevel::Low;
        if (digits >= 300) return QualityLevel::High;
        if (digits >= 200) return QualityLevel::Medium;
        return QualityLevel::Low;
    }
    if (contains(name, "mali")) {
        // A name without digits counts as 0 and is Low. 400 is Low, 600 is Medium, and anything
        // above falls through to the last line.
        if (digits <= 400) return QualityLevel::Low;
        if (digits <= 600) return QualityLevel::Medium;
    }
    // Any "2" in the name is enough here; other tegra chips go on to the last line.
    if (contains(name, "tegra") && contains(name, "2")) return QualityLevel::Medium;
    if (contains(name, "vivente")) {
        if (digits <= 2000) return QualityLevel::Low;
        if (digits <= 7000) return QualityLevel::Medium;
    }
    if (contains(name, "powervr")) {
        // These chips are told apart by model text, not by number; a model not named here falls
        // through.
        if (contains(name, "vxd370") || contains(name, "sgx540")) return QualityLevel::Low;
        if (contains(name, "sgx544mp2") || contains(name, "sgx544mp3")) return QualityLevel::Medium;
    }
    // Unrecognised chips count as High unless the device is on the weak list.
    return weakDevice ? QualityLevel::Low : QualityLevel::High;
}
