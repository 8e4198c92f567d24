#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/remote_settings.h"
#include "framework/core/lifecycle/bootable_behaviour.h"

// Runs the command lines that remote settings carry: every remote key beginning with
// "rc_" holds lines separated by "[br]". Once boot has completed, and again on every update
// of the service and every "ProcessRemoteSettings" notification, all such keys run in key
// order through the shared dispatcher, in one call. Other keys are left to the
// environment store, which reads them as configuration values. Each remote line that runs
// is logged. A pass asked for while one runs (a remote line that posts
// "ProcessRemoteSettings") is skipped with a warning, so remote values cannot recurse.
class RemoteSettingsController : public BootableBehaviour {
    ENGINE_COMPONENT(, RemoteSettingsController)

  public:
    RemoteSettingsController() = default;
    // A copy holds the data fields, not the original's subscription.
    RemoteSettingsController(const RemoteSettingsController& other);
    RemoteSettingsController& operator=(const RemoteSettingsController&) = delete;

    // The command keys found in the last pass.
    std::vector<std::string> remoteCommandKeys;
    bool bootChainCompleted = false;

    void bootstrap(Completion completion) override;
    bool shouldCallBootstrapDidComplete() override { return false; }

    // Key order of the passes, like the platform's culture-aware text comparison: blanks,
    // then punctuation and symbols, then digits, then letters regardless of case; texts
    // equal but for case put lower case first.
    static bool remoteKeyLess(std::string_view a, std::string_view b);
    // The lines of a value, split at every "[br]" (empty pieces kept); none gives none.
    static std::vector<std::string> breakdownCommand(const std::optional<std::string>& commandRaw);

  protected:
    // Lets the service look for new values (it raises its update event from here).
    void update() override;
    void onDestroy() override;

  private:
    void handleRemoteUpdate();
    void bootChainDidComplete();
    void processRemoteCommands();
    void handleKey(const std::string& key);

    std::shared_ptr<engine::RemoteSettings> service_;
    engine::RemoteSettings::ListenerId listener_ = 0;
    bool processing_ = false;  // a pass is under way
};
