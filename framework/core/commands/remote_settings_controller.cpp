/*
 * Runs commands delivered as remote settings: the values of keys beginning with "rc_" are split
 * into lines and passed to the dispatcher in one call. Updates arrive from the service's listener,
 * with update() polling the service, or from a bus notification. They are acted on only after the
 * boot chain has completed, and that completion starts a pass of its own. A pass rebuilds the key
 * list from the service and sorts it before running anything.
 */
#include "framework/core/commands/remote_settings_controller.h"

#include <algorithm>

#include "framework/core/commands/command_dispatch.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/string_extensions.h"

namespace {

// Primary weight of a byte: blanks and controls, punctuation and symbols, digits,
// letters (case folded), then everything else by value.
int primaryWeight(unsigned char c) {
    // The position in this string is the weight, so changing the order of its characters changes
    // the order in which commands run.
    static constexpr std::string_view kSymbols = "_-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";
    // The classes start at 0, 0x100, 0x200, 0x300 and 0x400, far enough apart not to overlap. Thus
    // "rc_1" sorts before "rc_a", and 'a' weighs the same as 'A'.
    if (c <= ' ' || c == 0x7F) return c;
    if (const std::size_t at = kSymbols.find(static_cast<char>(c)); at != std::string_view::npos) {
        return 0x100 + static_cast<int>(at);
    }
    if (c >= '0' && c <= '9') return 0x200 + (c - '0');
    if (c >= 'a' && c <= 'z') return 0x300 + (c - 'a');
    if (c >= 'A' && c <= 'Z') return 0x300 + (c - 'A');
    return 0x400 + c;
}

}  // namespace

// The service, listener number and processing flag are not copied. The listener's callback refers
// to the original object, and a copied number would let the copy's onDestroy() remove it.
RemoteSettingsController::RemoteSettingsController(const RemoteSettingsController& other)
    : BootableBehaviour(other),
      remoteCommandKeys(other.remoteCommandKeys),
      bootChainCompleted(other.bootChainCompleted) {}

bool RemoteSettingsController::remoteKeyLess(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int wa = primaryWeight(static_cast<unsigned char>(a[i]));
        const int wb = primaryWeight(static_cast<unsigned char>(b[i]));
        // Characters decide one by one and digits are not read as numbers, so "rc_10" comes before
        // "rc_2".
        if (wa != wb) return wa < wb;
    }
    // With an equal beginning the shorter key comes first, before letter case is considered:
    // "rc_A" precedes "rc_ab".
    if (a.size() != b.size()) return a.size() < b.size();
    // Equal but for letter case: the first difference decides, lower case first.
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] > b[i];
    }
    return false;
}

std::vector<std::string> RemoteSettingsController::breakdownCommand(
    const std::optional<std::string>& commandRaw) {
    std::vector<std::string> lines;
    // A missing value gives no lines, but an empty one gives a single empty line. "a[br][br]b"
    // gives "a", "" and "b".
    if (!commandRaw) return lines;
    static constexpr std::string_view kMarker = "[br]";
    const std::string_view raw = *commandRaw;
    std::size_t from = 0;
    for (std::size_t at = raw.find(kMarker); at != std::string_view::npos;
         at = raw.find(kMarker, from)) {
        lines.emplace_back(raw.substr(from, at - from));
        from = at + kMarker.size();
    }
    lines.emplace_back(raw.substr(from));
    return lines;
}

void RemoteSettingsController::bootstrap(Completion completion) {
    service_ = engine::RemoteSettings::current();
    ZDebug::LogFern("[REMOTE SETTINGS] booting up");
    // Cleared so that updates arriving during boot are held back until the completion
    // notification.
    bootChainCompleted = false;
    ZDebug::Log("[REMOTE SETTINGS] booting up: keycount:" + std::to_string(service_->keyCount()));

    // 0 means not registered, so a repeated bootstrap() does not add a second listener.
    if (listener_ == 0) listener_ = service_->addUpdateListener([this] { handleRemoteUpdate(); });
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "BootstrapDidCompleteNotification",
                    [this] { bootChainDidComplete(); });
    bus.addObserver(gameObject(), "ProcessRemoteSettings", [this] { handleRemoteUpdate(); });

    // Called within bootstrap() itself, so boot does not wait for remote values to arrive.
    if (completion) completion();
}

void RemoteSettingsController::update() {
    // There is no service until bootstrap() has run.
    if (service_) service_->poll();
}

void RemoteSettingsController::onDestroy() {
    // The callback holds this object's address, so it must be withdrawn before the object is gone.
    // The number is then zeroed, and a second call skips the removal.
    if (service_ && listener_ != 0) service_->removeUpdateListener(listener_);
    listener_ = 0;
    NotificationServer& bus = NotificationServer::instance();
    bus.removeObserver(gameObject(), "BootstrapDidCompleteNotification");
    bus.removeObserver(gameObject(), "ProcessRemoteSettings");
}

void RemoteSettingsController::bootChainDidComplete() {
    // The pass started here picks up settings whose updates came too early and were merely logged.
    bootChainCompleted = true;
    processRemoteCommands();
}

void RemoteSettingsController::handleRemoteUpdate() {
    ZDebug::Log("[REMOTE SETTINGS] handleRemoteUpdate");
    if (bootChainCompleted) processRemoteCommands();
}

void RemoteSettingsController::processRemoteCommands() {
    if (!service_) return;
    // A command run by this pass can ask for another one before execute() returns. A nested pass
    // would clear the key list and run the commands again from inside themselves.
    if (processing_) {
        ZDebug::LogWarning("[REMOTE SETTINGS] a pass was asked for while one runs; skipped");
        return;
    }
    processing_ = true;
    // The destructor resets the flag on every way out, including the early return and an
    // exception. Otherwise one failed pass would block all later ones.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{processing_};
    // Emptied first, so keys that have left the service are not run again.
    remoteCommandKeys.clear();
    const std::vector<std::string> keys = service_->getKeys();
    ZDebug::Log("[REMOTE SETTINGS] processRemoteCommands. keycount:" + std::to_string(keys.size()));
    for (const std::string& key : keys) handleKey(key);
    if (remoteCommandKeys.empty()) return;

    // Makes the order of execution depend on the key names and not on the order in which the
    // service lists them.
    std::stable_sort(
        remoteCommandKeys.begin(), remoteCommandKeys.end(),
        [](const std::string& a, const std::string& b) { return remoteKeyLess(a, b); });
    std::vector<std::string> lines;
    for (const std::string& key : remoteCommandKeys) {
        for (std::string& line : breakdownCommand(service_->getString(key))) {
            // Empty lines are left out of the log but still passed on to the dispatcher.
            if (!line.empty())
                ZDebug::Log("[REMOTE SETTINGS] running remote command from " + key + ": " + line);
            lines.push_back(std::move(line));
        }
    }
    CommandDispatch::execute(lines);
}

void RemoteSettingsController::handleKey(const std::string& key) {
    // Other keys are logged and otherwise ignored, so a setting without this prefix cannot add a
    // command.
    if (StringExtensions::StartsWithFast(key, "rc_")) {
        remoteCommandKeys.push_back(key);
    } else {
        ZDebug::Log("REMOTE SETTINGS] unhandled remote key: " + key);
    }
}
