#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/net/web_request.h"
#include "framework/core/state/game_state_list.h"
#include "framework/core/util/json_value.h"

// The outcome of one redemption of a customer-support code.
enum class SupportCodeStatus {
    unknown = 0,
    failed = 1,
    success = 2,
    alreadyClaimed = 3,
    noCode = 4
};

// The redemption client: sends a support code with the player's saved state to the support
// endpoint, applies what the answer grants (collectibles, coins), keeps the codes used on
// this device under the state key "cdredm" and reports one SupportCodeStatus per call.
//
// One redemption runs at a time: a call while one is under way is answered `failed` at
// once and the running one goes on. A reply is applied whole or not at all: every grant is
// checked first, and a reply with one bad grant grants nothing. The code enters "cdredm"
// before the grants are applied, and both reach the save file in one save.
class CodeRedeemController : public engine::Behaviour {
    ENGINE_COMPONENT(, CodeRedeemController)

  public:
    using Completion = std::function<void(SupportCodeStatus)>;

    static constexpr const char* kStateKey = "cdredm";
    // The configuration key that overrides customerSupportURL.
    static constexpr const char* kURLKey = "customerSupportURL";
    // Seconds of game time between polls of the request.
    static constexpr double kPollInterval = 0.5;
    // A reply longer than this is refused (the request is ended when it grows past it).
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;

    // Scene data: where requests go, unless the configuration names another address.
    std::string customerSupportURL = "https://support.arcade.example/redeem";
    // Real seconds allowed to a request: the limit is on the outside work, so a game clock
    // that runs fast or stands still neither cuts an answer short nor waits for ever.
    double requestTimeout = 30.0;

    std::string lastCode;
    bool firstTry = true;
    Completion completionAction;
    std::optional<GameStateList> stateList;
    std::vector<std::string> codesAlreadyRedeemed;
    bool didBoot = false;
    std::optional<std::string> codeWhatWeAreCurrentlyRedeeming;

    CodeRedeemController() = default;
    // A copy takes the scene data only.
    CodeRedeemController(const CodeRedeemController& other);

    // The entry point: complete receives exactly one status for this call (unless the
    // component is destroyed first).
    void redeemCustomerSupportCode(const std::string& theCode, Completion complete);

    // Loads the saved list of used codes, once per component.
    void bootstrap();
    // Writes the list into the saved state (the save file follows with the next save).
    void saveState();
    bool hasAlreadyRedeemed(std::string_view theCode) const;
    // One attempt for the code.
    void tryRedeemCode(const std::string& theCode);

    // Whether a redemption is under way (from the call to its report).
    bool isRedeeming() const { return redeeming_; }
    // The request of the current attempt; an empty handle when none was sent.
    const engine::WebRequest& currentRequest() const { return request_; }

    // The form of a code: a GUID, 8-4-4-4-12 hexadecimal digits.
    static bool isWellFormedCode(std::string_view code);

  protected:
    void onDestroy() override;

  private:
    struct Grants {
        std::vector<int> collectibles;
        int coins = 0;
    };

    engine::Routine waitForResponse(engine::WebRequest request);
    void handleServerResponse(const engine::WebRequest& request);
    void handleServerError(const engine::WebRequest& request, const std::string& why);
    // Checks the "data" member of a success; the grants, or none (logged) when any of
    // them cannot be granted.
    std::optional<Grants> readGrants(const JsonValue* data) const;
    std::optional<int> readCollectible(const JsonValue* value) const;
    static int readCurrency(const JsonValue* value);
    void applySuccess(const Grants& grants);
    void addCurrentCodeToRedeemedList();
    void report(SupportCodeStatus status);
    void reportAfter(float seconds, SupportCodeStatus status);
    std::string requestBody(const std::string& theCode, std::size_t& stateBytes) const;

    engine::WebRequest request_;
    engine::RoutineHandle polling_;
    bool redeeming_ = false;
    bool waitPanelShown_ = false;
};
