#pragma once

#include <string>
#include <string_view>

// Quality tier of the device, from its graphics chip.
enum class QualityLevel { Low = 0, Medium = 1, High = 2 };

// The device and platform record, made once on first use, with class-level queries that
// read the platform directly. This desktop player is no television and no store build.
class DeviceInfo {
  public:
    // Makes a record from what the platform reports now (the shared one is made once).
    DeviceInfo();

    QualityLevel quality = QualityLevel::High;
    // The tier used instead inside the editor.
    QualityLevel debugQualityLevelOverride = QualityLevel::High;
    bool isIOS = false;
    bool isGooglePlay = false;
    bool isAmazon = false;
    bool isAppleTV = false;
    bool isWeakDevice = false;

    static DeviceInfo& sharedDeviceInfo();
    // The tier of the shared record; fixed for the run.
    static QualityLevel deviceQuality() { return sharedDeviceInfo().quality; }

    // No notch the platform knows of; the insets are the platform's safe-area insets
    // (0 on the desktop unless the run simulates a notch with --safe-area).
    static bool isIPhoneX() { return false; }
    static float SafeScreenInsetLeft();
    static float SafeScreenInsetTop();
    static float SafeScreenInsetRight();
    static float SafeScreenInsetBottom();
    // The screen's size in pixels.
    static float SafeScreenWidth();
    static float SafeScreenHeight();

    // Written by each isNarrowPhone call.
    static inline float screenHeight = 0.0f;
    static inline float screenWidth = 0.0f;
    static inline float aspectRatio = 0.0f;
    // Height / width below 0.5 or above 2.1 (compared at double precision).
    static bool isNarrowPhone();

    static bool isTVDevice();
    static bool isTouchDevice();
    static bool isEditor();
    static bool gamepadIsPresent();
    static bool isLowQualityAndroid();

    // The device model contains "Amazon AFT".
    static bool isFireTV();
    // Without an Android activity to ask, the model test: "Android TV" in it, or exactly
    // "Google ADT-1".
    static bool isAndroidTV();

    // The tier of a graphics device name ("[GRAPHICS] chipset found: " is written to the
    // console); names the table does not grade take High, or Low on a weak device.
    static QualityLevel qualityForGraphicsDevice(std::string_view graphicsDeviceName,
                                                 bool weakDevice);
    // Models known to be too slow for the full effects (exact comparison).
    static bool isOnWeakDeviceList(std::string_view deviceModel);
};
