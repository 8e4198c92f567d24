/*
 * Takes one support code from the call to its reported status. The code passes local checks, goes
 * out as a JSON POST with the saved state, and a polling routine waits for the reply, which is
 * parsed, checked and only then applied. The paths of a redemption meet in report(), which takes
 * the wait panel down, clears the busy flag and calls the completion. That flag is held from the
 * entry call to that point, through delays and the single retry as well, so the shared members
 * belong to one code at a time. The list of used codes must be loaded before it is searched or
 * written.
 */
#include "shell/support/code_redeem_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/console.h"
#include "engine/core/preferences.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/core/util/generics_json_parser.h"
#include "framework/core/util/math_extensions.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/panels/please_wait_panel.h"
#include "shell/support/support_collection.h"

namespace {

constexpr const char* kTag = "[CodeRedeemController] ";

// An aborted transfer is counted with network and HTTP errors, so a request cut off part-way never
// reaches the reply parser.
bool failedRequest(const engine::WebRequest& request) {
    return request.isNetworkError() || request.isHttpError() ||
           request.result() == engine::WebRequest::Result::Aborted;
}

// A member of an object, or none.
const JsonValue* member(const JsonValue& value, std::string_view name) {
    const JsonObject* object = value.asObject();
    return object != nullptr ? object->find(name) : nullptr;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal with three iterators reads b for the whole
    // length of a. The casts matter since std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A whole number of at most nine decimal digits, no sign: an index into the collection.
std::optional<int> decimalIndex(std::string_view text) {
    // Nine digits give at most 999999999, which is below INT_MAX, so the multiplication in the
    // loop cannot overflow. Leading zeros are accepted: "007" gives 7.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        // A sign or a hexadecimal prefix ends here: "-1" fails at the minus and "0x1" at the x.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// The copy starts idle, with no request, completion or loaded list. Were the busy flag copied
// without the routine that ends in report(), the copy would refuse its calls with nothing to clear
// the flag.
CodeRedeemController::CodeRedeemController(const CodeRedeemController& other)
    : engine::Behaviour(other),
      customerSupportURL(other.customerSupportURL),
      requestTimeout(other.requestTimeout) {}

bool CodeRedeemController::isWellFormedCode(std::string_view code) {
    if (code.size() != 36) return false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // 32 digits and 4 dashes make the 36 characters. The dashes follow the groups: 8, then 8 +
        // 1 + 4 = 13, then 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? code[i] != '-' : !std::isxdigit(static_cast<unsigned char>(code[i])))
            return false;
    }
    return true;
}

void CodeRedeemController::redeemCustomerSupportCode(const std::string& theCode,
                                                     Completion complete) {
    // The refused call gets its answer through its own completion; completionAction still belongs
    // to the running redemption and must not be touched here.
    if (redeeming_) {
        ZDebug::LogError(std::string(kTag) +
                         "A redemption is already under way; this one is refused.");
        if (complete) complete(SupportCodeStatus::failed);
        return;
    }
    bootstrap();
    // Set before the attempt starts, because tryRedeemCode may report at once, for instance on an
    // empty code. Set afterwards, the flag would stay true with nothing left to clear it.
    redeeming_ = true;
    // Reset here and not in tryRedeemCode, which the retry also calls; otherwise each retry would
    // earn another one.
    firstTry = true;
    completionAction = std::move(complete);
    lastCode = theCode;
    tryRedeemCode(theCode);
}

void CodeRedeemController::bootstrap() {
    if (didBoot) return;
    didBoot = true;
    stateList.emplace(kStateKey);
    codesAlreadyRedeemed.clear();
    // Reads in the order saveState writes: the count first, then that many codes. An entry that
    // reads as empty is dropped, so the list in memory can be shorter than the stored count.
    const int count = stateList->nextInt(0);
    for (int i = 0; i < count; ++i) {
        std::string code = stateList->nextString("");
        if (!code.empty()) codesAlreadyRedeemed.push_back(std::move(code));
    }
}

void CodeRedeemController::saveState() {
    // Loads the list first, so that a save before the first redemption does not replace the stored
    // codes with an empty list.
    bootstrap();
    stateList->reset();
    stateList->pushState(static_cast<int>(codesAlreadyRedeemed.size()));
    for (const std::string& code : codesAlreadyRedeemed) stateList->pushState(code);
    stateList->save();
}

void CodeRedeemController::addCurrentCodeToRedeemedList() {
    // The search keeps a code from entering the list twice. The list is written to the state in
    // either case.
    if (codeWhatWeAreCurrentlyRedeeming && !hasAlreadyRedeemed(*codeWhatWeAreCurrentlyRedeeming))
        codesAlreadyRedeemed.push_back(*codeWhatWeAreCurrentlyRedeeming);
    saveState();
    codeWhatWeAreCurrentlyRedeeming.reset();
}

bool CodeRedeemController::hasAlreadyRedeemed(std::string_view theCode) const {
    return std::find(codesAlreadyRedeemed.begin(), codesAlreadyRedeemed.end(), theCode) !=
           codesAlreadyRedeemed.end();
}

std::string CodeRedeemController::requestBody(const std::string& theCode,
                                              std::size_t& stateBytes) const {
    std::string gameState;
    if (GameStateController* state = engine::findObjectOfType<GameStateController>())
        gameState = state->base64State();
    std::string gameID;
    if (GameSpecificStorage* storage = engine::findObjectOfType<GameSpecificStorage>())
        gameID = storage->gameSupportID;
    // The length is taken before the string is moved into the body below; the caller logs this
    // number in place of the state.
    stateBytes = gameState.size();
    nlohmann::ordered_json body;
    body["supportid"] = theCode;
    body["gamestate"] = std::move(gameState);
    body["gameid"] = std::move(gameID);
    // The dump is compact. With the replace handler, invalid UTF-8 becomes the replacement
    // character, where the default handler would throw. The ordered type keeps the members in the
    // order they were added.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void CodeRedeemController::tryRedeemCode(const std::string& theCode) {
    // Noted before the checks, since addCurrentCodeToRedeemedList takes the code from here once a
    // reply arrives. The early exits end in report(), which clears it again.
    codeWhatWeAreCurrentlyRedeeming = theCode;
    if (theCode.empty()) {
        report(SupportCodeStatus::noCode);
        return;
    }
    // Codes are stored in a comma-joined list and sent as they are: only a GUID passes.
    if (!isWellFormedCode(theCode)) {
        ZDebug::LogError(fmt::format("{}The code is not a GUID ({} characters); not sent.", kTag,
                                     theCode.size()));
        report(SupportCodeStatus::noCode);
        return;
    }
    // Answered from the list without a request or a wait panel. The redemption counts as under way
    // during the two seconds, so another call in that time is refused.
    if (hasAlreadyRedeemed(theCode)) {
        ZDebug::LogPink(std::string(kTag) + "Code Already Redeemed, client side check.");
        reportAfter(2.0f, SupportCodeStatus::alreadyClaimed);
        return;
    }

    std::string url = customerSupportURL;
    if (std::optional<std::string> configured = EnvironmentController::stringForKey(kURLKey);
        configured && !configured->empty())
        url = *configured;
    std::size_t stateBytes = 0;
    std::string body = requestBody(theCode, stateBytes);
    // The saved state travels in the body but never into the log.
    ZDebug::Log(fmt::format("{}Sending request to: {} (code {}, saved state of {} characters)",
                            kTag, url, theCode, stateBytes));
    engine::WebRequest request = engine::WebRequest::post(url, std::move(body), "application/json");
    // Counted as decoded by the transfer itself, which ends at once past the limit.
    request.setMaxBodyBytes(kMaxReplyBytes);
    request.setTimeout(requestTimeout);
    // The panel is still up when the retry comes through here. The flag keeps the show to one per
    // redemption, matching the single hide in report().
    if (!waitPanelShown_) {
        waitPanelShown_ = true;
        PleaseWaitPanel::show();
    }
    if (polling_.isRunning()) stopRoutine(polling_);
    polling_ = startRoutine(waitForResponse(std::move(request)));
    // With no routine running, nothing would ever look at the request. Reporting the failure here
    // frees the client for the next call.
    if (polling_.isNone()) handleServerError(request_, "the client is not active");
}

engine::Routine CodeRedeemController::waitForResponse(engine::WebRequest request) {
    // Kept in the member so that onDestroy can abort the transfer while this routine is suspended.
    request_ = request;
    request.send();
    engine::Console::info(std::string(kTag) + "Sending request...");
    // The transfer ends itself at its real-time limit or past the reply limit.
    while (!request.isDone()) co_await engine::waitSeconds(kPollInterval);
    // Asked before the general failure test, so that a reply cut off at the limit is logged with
    // its own reason.
    if (request.bodyTooLarge()) {
        handleServerError(request, "the reply is too long");
    } else if (failedRequest(request)) {
        handleServerError(request, request.error());
    } else {
        handleServerResponse(request);
    }
}

// Transport failures and HTTP error statuses end the redemption without a retry, whatever the body
// says; the single retry is for a reply that arrives normally and carries "errorMessage".
void CodeRedeemController::handleServerError(const engine::WebRequest&, const std::string& why) {
    engine::Console::error(std::string(kTag) + "[REDEEM]: Got error from the server: " + why);
    report(SupportCodeStatus::failed);
}

void CodeRedeemController::handleServerResponse(const engine::WebRequest& request) {
    const std::string text = request.text();
    // Checks the text as read against the same limit: 65536 bytes pass, 65537 are refused.
    if (text.size() > kMaxReplyBytes) {
        ZDebug::LogError(fmt::format("{}Refused a reply of {} bytes.", kTag, text.size()));
        report(SupportCodeStatus::failed);
        return;
    }
    // The reply may carry the player's grants and whatever else the server sends back: the
    // log gets its length, not its text.
    ZDebug::Log(fmt::format("{}Got respons from the server: {} characters", kTag, text.size()));
    const JsonValue answer = GenericsJSONParser::JsonDecode(text);
    if (!answer.isObject()) {
        ZDebug::LogError(std::string(kTag) + "The reply is not a JSON object.");
        report(SupportCodeStatus::failed);
        return;
    }
    // A "message" that is missing or not a string leaves messageText null and skips the three
    // comparisons, so only "errorMessage" can still matter. A known message wins over an
    // "errorMessage" beside it.
    const JsonValue* message = member(answer, "message");
    const std::string* messageText = message != nullptr ? message->asString() : nullptr;
    if (messageText != nullptr && equalsIgnoringCase(*messageText, "success")) {
        // The grants are read in full before anything changes. On a bad one the code is not
        // recorded, so the player can enter it again.
        std::optional<Grants> grants = readGrants(member(answer, "data"));
        if (!grants) {
            report(SupportCodeStatus::failed);
            return;
        }
        applySuccess(*grants);
        return;
    }
    if (messageText != nullptr && equalsIgnoringCase(*messageText, "claimed")) {
        // The server already counts this code as used, so it is stored here too and the next
        // attempt is answered on the device. The wait panel stays up until the delayed report.
        addCurrentCodeToRedeemedList();
        GameStateController::save();
        reportAfter(2.0f, SupportCodeStatus::alreadyClaimed);
        return;
    }
    if (messageText != nullptr && equalsIgnoringCase(*messageText, "not found")) {
        report(SupportCodeStatus::noCode);
        return;
    }
    if (member(answer, "errorMessage") != nullptr && firstTry) {
        // Cleared before the retry is scheduled, so a second "errorMessage" falls through to the
        // failure below. There is no report in between: the completion, the busy flag and the
        // panel carry over to the second attempt.
        firstTry = false;
        ZDebug::Log(std::string(kTag) + "The server failed; trying once more.");
        AnimationHelper::playAfterDelay(this, 1.0f, [this] { tryRedeemCode(lastCode); });
        return;
    }
    ZDebug::LogError(std::string(kTag) + "The reply has no usable message.");
    report(SupportCodeStatus::failed);
}

std::optional<CodeRedeemController::Grants> CodeRedeemController::readGrants(
    const JsonValue* data) const {
    if (data == nullptr || !data->isObject()) {
        ZDebug::LogError(std::string(kTag) + "A success without a data object; nothing granted.");
        return std::nullopt;
    }
    Grants grants;
    // "items" may be absent, as in a reply that grants coins alone. If present it must be a list
    // of lists, such as [["collectible","2"],["collectible","1"]], which yields 2 and 1 in that
    // order.
    if (const JsonValue* items = member(*data, "items")) {
        const JsonList* list = items->asList();
        if (list == nullptr) {
            ZDebug::LogError(std::string(kTag) + "The items are not a list; nothing granted.");
            return std::nullopt;
        }
        for (const JsonValue& item : *list) {
            const JsonList* pair = item.asList();
            if (pair == nullptr) {
                ZDebug::LogError(std::string(kTag) + "An item is not a list; nothing granted.");
                return std::nullopt;
            }
            const std::string* type = pair->empty() ? nullptr : (*pair)[0].asString();
            // The kind is compared exactly, unlike the message: "Collectible" counts as unknown.
            // So does an empty item, whose type stays null.
            if (type == nullptr || *type != "collectible") {
                // A server newer than the game may grant kinds it does not know: that item
                // is left out, the others and the coins still apply.
                ZDebug::LogError(std::string(kTag) + "Unknown redeem type.");
                continue;
            }
            // A collectible without an index is passed over silently, whereas an index that is
            // present but invalid voids the whole reply.
            if (pair->size() < 2) continue;
            std::optional<int> id = readCollectible(&(*pair)[1]);
            if (!id) return std::nullopt;
            grants.collectibles.push_back(*id);
        }
    }
    grants.coins = readCurrency(member(*data, "currency"));
    return grants;
}

std::optional<int> CodeRedeemController::readCollectible(const JsonValue* value) const {
    const std::string* text = value != nullptr ? value->asString() : nullptr;
    std::optional<int> id = text != nullptr ? decimalIndex(*text) : std::nullopt;
    const int count = SupportCollection::collectibleCount();
    // Valid indexes run from 0 to count - 1: with three collectibles "2" passes and "3" does not.
    // The index has to arrive as a string.
    if (!id || *id >= count) {
        ZDebug::LogError(
            fmt::format("{}The collectible \"{}\" is not one of the {} collectibles; "
                        "nothing granted.",
                        kTag, text != nullptr ? text->substr(0, 16) : std::string(), count));
        return std::nullopt;
    }
    return id;
}

// Accepts a number or a numeric string and drops the fraction: "250" gives 250 and 7.9 gives 7.
// Missing, negative or unreadable amounts count as 0 and do not void the other grants.
int CodeRedeemController::readCurrency(const JsonValue* value) {
    if (value == nullptr) return 0;
    double amount = 0;
    if (value->isNumber()) {
        amount = value->asNumber();
    } else if (const std::string* text = value->asString()) {
        amount = MathExtensions::parseDouble(*text, 0.0);
    }
    if (!std::isfinite(amount) || amount <= 0) return 0;
    // The comparison comes before the cast because converting a double outside the range of int is
    // undefined. An amount of 1e12 therefore becomes INT_MAX.
    return amount >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(amount);
}

void CodeRedeemController::applySuccess(const Grants& grants) {
    // The code is written first, so that no later failure can leave a grant whose code
    // could be redeemed again; the save below carries both.
    addCurrentCodeToRedeemedList();
    // The ids were range-checked by readCollectible. They are unlocked in reply order, before the
    // coins are added.
    for (int id : grants.collectibles) SupportCollection::unlockCollectible(id);
    if (grants.coins > 0) {
        if (GameSpecificStorage* storage = engine::findObjectOfType<GameSpecificStorage>()) {
            // The coin total saturates instead of wrapping.
            const int room = INT_MAX - std::max(storage->CoinCount(), 0);
            // With a total of INT_MAX - 10 the room is 10, so a larger grant adds just 10. A
            // negative total is taken as 0 for the room, which keeps the subtraction itself from
            // overflowing.
            storage->UpdateCoinCount(std::min(grants.coins, room));
        } else {
            ZDebug::LogError(std::string(kTag) + "No game storage in the scenes; no coins added.");
        }
    }
    // The used code lives in the game state and the coin total in the preferences, so both stores
    // are saved, and before the completion hears of the success.
    GameStateController::save();
    engine::Preferences::save();
    report(SupportCodeStatus::success);
}

// Until the delayed report runs, the redemption is still under way and its completion is held
// back.
void CodeRedeemController::reportAfter(float seconds, SupportCodeStatus status) {
    // A client that cannot wait (its object inactive) reports at once.
    if (AnimationHelper::playAfterDelay(this, seconds, [this, status] { report(status); })
            .isNone() &&
        seconds > 0.001f)
        report(status);
}

void CodeRedeemController::report(SupportCodeStatus status) {
    if (waitPanelShown_) {
        waitPanelShown_ = false;
        PleaseWaitPanel::hide();
    }
    redeeming_ = false;
    codeWhatWeAreCurrentlyRedeeming.reset();
    // The completion is moved out and the member emptied before the call, after the other state is
    // cleared. The callback can therefore start a new redemption at once without its completion
    // being overwritten, and a further report() finds nothing to call.
    Completion completion = std::move(completionAction);
    completionAction = nullptr;
    if (completion) completion(status);
}

void CodeRedeemController::onDestroy() {
    // The handle is empty until a first request has gone out, hence the valid() test. Nothing is
    // reported from here, so a pending completion is not called.
    if (request_.valid() && !request_.isDone()) request_.abort();
}
