/*
 * Gives the desktop's answers to calls meant for Android. Sharing builds an intent and passes it
 * to one local sheet, which records it, reports it and posts the completion notice, or fails if
 * told to. The utility calls log an error when there is no activity and then return a fixed
 * answer, so callers need no platform check of their own.
 */
#include "framework/services/device/android_bridges.h"

#include <filesystem>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "framework/core/events/notification_server.h"

namespace {

// No activity exists outside Android; the operations take their no-activity answers.
bool haveActivity() {
    return engine::Application::platform() == engine::RuntimePlatform::Android;
}

// Only logs; the caller carries on to its own fallback answer.
void noContext(const char* operation) {
    engine::Console::error(std::string("[AndroidUtils] ") + operation +
                           " - Error: Unable to get the current context");
}

AndroidShare::LocalShareSheet& sheet() {
    // Created on first use and shared by the whole process, so intents pile up until the sheet is
    // reset.
    static AndroidShare::LocalShareSheet instance;
    return instance;
}

}  // namespace

AndroidShare::LocalShareSheet& AndroidShare::localShareSheet() {
    return sheet();
}
void AndroidShare::resetLocalShareSheet() {
    // Assigns over the same object, so references from localShareSheet stay valid. Recorded
    // intents, the set failure and the callback are all cleared.
    sheet() = LocalShareSheet{};
}

void AndroidShare::showNativeShare(const std::string& shareHeader, const std::string& textToShare,
                                   const std::string& linkToShare, const std::string& filename) {
    ShareIntent intent;
    intent.header = shareHeader;
    // The space is added even when the link is empty, which leaves the text ending in a blank.
    intent.text = textToShare + " " + linkToShare;
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as absent instead of throwing,
    // and the share goes out as plain text with an empty stream.
    if (!filename.empty() && std::filesystem::exists(filename, ec)) {
        intent.type = "image/png";
        intent.stream = filename;
    } else {
        intent.type = "text/plain";
    }
    // The desktop's share sheet: local, recorded, answering as it is set to.
    LocalShareSheet& local = sheet();
    // A failed share is not recorded, calls nobody and posts nothing. failWith stays set, so later
    // shares fail too until it is cleared.
    if (local.failWith) {
        engine::Console::error("[AndroidShare] showNativeShare - Error: " + *local.failWith);
        return;
    }
    engine::Console::info(
        "[AndroidShare] showNativeShare (local share sheet, no other application): " + intent.type +
        " \"" + intent.text + "\"");
    // Recorded first, so the callback and the notification's observers already find it in the
    // list. The callback gets the local intent, not the list's element, which could move if the
    // callback shared again.
    local.intents.push_back(intent);
    if (local.onShare) local.onShare(intent);
    NotificationServer::instance().postNotification("NativeShareDidComplete");
}

bool AndroidUtils::CanRotate() {
    if (!haveActivity()) noContext("CanRotate");
    // The answer is the same with or without an activity; only the log line differs.
    return true;
}

bool AndroidUtils::HasReadPermission() {
    if (!haveActivity()) noContext("HasReadPermission");
    // Permissions are reported as not granted, also right after a request, since the request
    // methods below change no state.
    return false;
}

bool AndroidUtils::HasWritePermission() {
    if (!haveActivity()) noContext("HasWritePermission");
    return false;
}

bool AndroidUtils::HasCameraPermission() {
    if (!haveActivity()) noContext("HasCameraPermission");
    return false;
}

// Without an activity the plug-in is called with none; the desktop has no plug-in to call.
void AndroidUtils::RequestReadPermission() {
    if (!haveActivity()) noContext("RequestReadPermission");
}

void AndroidUtils::RequestWritePermission() {
    if (!haveActivity()) noContext("RequestWritePermission");
}

void AndroidUtils::RequestCameraPermission() {
    if (!haveActivity()) noContext("RequestCameraPermission");
}

void AndroidUtils::StartAndroidSettings() {
    if (!haveActivity()) noContext("StartAndroidSettings");
}

std::string AndroidUtils::GetInternalDataPath() {
    if (!haveActivity()) noContext("GetInternalDataPath");
    return engine::Application::persistentDataPath();
}

int AndroidUtils::GetRunningSDK() {
    // The class-level SDK_INT cannot be read outside Android.
    engine::Console::error(
        "[AndroidUtils] GetRunningSDK - Error: android.os.Build$VERSION is not available");
    // Zero is below any real API level, so a check for a minimum version fails.
    return 0;
}
