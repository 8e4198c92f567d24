#pragma once

#include <string>
#include <string_view>

// Quality tier of the device, from its graphics chip.
enum class QualityLevel { Low = 0, Medium = 1, High = 2 };

// The device and platform record, made once on first use, with class-level queries that
// read the platform directly. This desktop player has no notch and no safe-area insets,
// is no television and no store build.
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

    static bool isIPhoneX() { return false; }
    static float SafeScreenInsetLeft() { return 0.0f; }
    static float SafeScreenInsetTop() { return 0.0f; }
    static float SafeScreenInsetRight() { return 0.0f; }
    static float SafeScreenInsetBottom() { return 0.0f; }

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
