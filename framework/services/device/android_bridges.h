#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The doors into the Android platform. On Android each operation goes through the
// platform bridge to the current activity; this build runs on the desktop, where no
// activity exists: every operation takes its desktop path (below) and none raises.
class AndroidShare {
  public:
    // What a share asked the platform for: the chooser's header and the send intent.
    struct ShareIntent {
        std::string header;
        std::string text;    // the text, a space and the link
        std::string type;    // "image/png" with an existing file, else "text/plain"
        std::string stream;  // the file shared, empty for plain text
    };

    // Opens the share sheet with the text and link, and the image file when it exists.
    // On the desktop the intent is recorded by the local share sheet, which answers as
    // it is set to: success posts "NativeShareDidComplete", failure logs the error line.
    static void showNativeShare(const std::string& shareHeader, const std::string& textToShare,
                                const std::string& linkToShare, const std::string& filename);

    // The desktop's local share sheet (it reaches no other application).
    struct LocalShareSheet {
        std::vector<ShareIntent> intents;
        // The failure the next shares meet; none: they succeed.
        std::optional<std::string> failWith;
        // Called with each recorded intent (the shell shows it in a panel).
        std::function<void(const ShareIntent&)> onShare;
    };
    static LocalShareSheet& localShareSheet();
    static void resetLocalShareSheet();
};

class AndroidUtils {
  public:
    static bool CanRotate();
    static bool HasReadPermission();
    static bool HasWritePermission();
    static bool HasCameraPermission();
    static void RequestReadPermission();
    static void RequestWritePermission();
    static void RequestCameraPermission();
    static void StartAndroidSettings();
    static std::string GetInternalDataPath();
    static int GetRunningSDK();
};
