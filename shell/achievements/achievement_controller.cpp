/*
 * Tracks achievements from their definition lines to the collected reward. Each defineAchievement
 * command adds a definition; once boot completes, the controller copies a handler template for
 * each definition, restores its saved state and starts the chains at their first links. A handler
 * turns its counter into a percentage, reports it to the platform and a listener, and saves it; on
 * completion it goes through the controller, which posts a notification. Collecting starts the
 * next link of the chain. Handler and controller share the definition object, which also holds the
 * current progress.
 */
#include "shell/achievements/achievement_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "framework/core/commands/command.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/time/application_pause_controller.h"
#include "framework/presentation/localization/localization_controller.h"
#include "shell/leaderboards/leaderboard_controller.h"

namespace {

// Used on both sides of id and behaviour key comparisons, so these match whatever their letter
// case. The lambda takes an unsigned char because std::tolower is undefined for negative values
// other than EOF.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string field(const Command& command, int index) {
    // An argument the line does not have becomes an empty string.
    return std::string(command[index].value_or(""));
}

std::string localized(std::string_view key) {
    return LocalizationController::stringForKey(key).value_or("");
}

std::string withThousands(long long value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the number of digits left is a multiple of three: 1234567 has 7
        // digits, so commas come before indexes 1 and 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// The search resumes after the inserted text, so a replacement that contains the token is not
// replaced again. The token must not be empty: an empty one is found at every position and the
// loop would not end.
void replaceAll(std::string& text, std::string_view token, std::string_view with) {
    for (std::size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + with.size())) {
        text.replace(at, token.size(), with);
    }
}

}  // namespace

// ---- AchievementHandler -------------------------------------------------------------------

std::string AchievementHandler::achievementID() const {
    return info ? lower(info->achievementID) : std::string();
}

void AchievementHandler::loadWithDefinition(std::shared_ptr<AchievementDefinition> definition) {
    // The definition is shared, not copied, so progress written through info is also seen by the
    // controller's list and map.
    info = std::move(definition);
    load();
}

// Reads the values in the order save pushes them: flags, progress, last reported progress,
// counter, then whatever loadState reads. A new achievement gets zeros from the defaults.
void AchievementHandler::load() {
    if (!info) return;
    stateList = std::make_shared<GameStateList>(info->achievementID);
    stateFlags = GameStateFlags(stateList->nextInt(0));
    const float savedProgress = stateList->nextFloat(0.0f);
    // Saved progress can only raise the value already in the definition, never lower it.
    if (savedProgress > info->progress) info->progress = savedProgress;
    lastReportedProgress = stateList->nextFloat(0.0f);
    basicCounter = stateList->nextInt(0);
    isCompleted = stateFlags[0];
    isCollected = stateFlags[1];
    isStarted = stateFlags[2];
    loadState();
}

void AchievementHandler::save() {
    // An achievement without progress writes nothing, so its flags and counter are not stored
    // until progress leaves zero.
    if (!info || !stateList || info->progress == 0.0f) return;
    stateList->reset();
    GameStateFlags flags(0);
    flags[0] = isCompleted;
    flags[1] = isCollected;
    flags[2] = isStarted;
    stateFlags = flags;
    // The order of these pushes is the save format. Moving or inserting one shifts the later
    // values when existing saves are read, and load has to change with it.
    stateList->pushState(stateFlags.intValue());
    stateList->pushState(info->progress);
    stateList->pushState(lastReportedProgress);
    stateList->pushState(basicCounter);
    saveState();
    stateList->save();
}

void AchievementHandler::recycleAchievement() {
    if (stateList) stateList->removeFromState();
    // Has to be zeroed before load, which keeps the larger of the saved and the present progress
    // and would otherwise leave the old one standing.
    if (info) info->progress = 0.0f;
    load();
}

// The counter goes on counting after completion, but progress is then no longer worked out or
// reported.
void AchievementHandler::incrementCounter(int increment) {
    basicCounter += increment;
    if (!isCompleted) {
        calculateProgress();
        reportProgress();
    }
}

void AchievementHandler::decrementCounter(int decrement) {
    // Progress is left as it was, so the percentage does not drop here together with the counter.
    basicCounter -= decrement;
    save();
}

void AchievementHandler::setSpecificCount(int newCount) {
    basicCounter = newCount;
    // Saved at once because a completed achievement skips the reporting below, which otherwise
    // does the saving.
    save();
    if (!isCompleted) {
        calculateProgress();
        reportProgress();
    }
}

void AchievementHandler::checkProgress() {
    if (isCompleted) return;
    calculateProgress();
    reportProgress();
}

// A counter of 3 with a goal of 12 gives 25. A goal of 0 is met by a counter of 0, so that case
// never reaches the division. Reaching the goal goes through the controller, which calls back
// achievementDidComplete and tells the observers.
void AchievementHandler::calculateProgress() {
    if (!info) return;
    const int goal = goalCount();
    if (basicCounter >= goal) {
        info->progress = 100.0f;
        AchievementController::achievementDidComplete(*this);
    } else {
        info->progress = 100.0f * static_cast<float>(basicCounter) / static_cast<float>(goal);
    }
}

void AchievementHandler::reportProgress() {
    reportProgressToPlatform();
    reportProgressToListeners();
    // Comes last so that it stores the new progress even when the platform report was skipped or
    // has not been answered yet.
    save();
}

void AchievementHandler::reportProgressToListeners() {
    if (delegateListener) delegateListener(*this);
}

// Stores other than Google Play and Steam get the achievement's own id as it was defined, without
// the lower-casing that achievementID applies.
std::string AchievementHandler::platformID() const {
    if (!info) return {};
    switch (EnvironmentController::marketplace()) {
        case EnvironmentMarketplace::GooglePlay:
            return info->gpgsID;
        case EnvironmentMarketplace::Steam:
            return info->steamID;
        default:
            return info->achievementID;
    }
}

void AchievementHandler::reportProgressToPlatform() {
    if (!info || !AchievementController::userIsAuthenticated()) return;
    if (info->progress > 100.0f) info->progress = 100.0f;
    // Nothing is sent unless progress has grown since the last accepted report. After 40 is
    // accepted the mark is 40.01, so another call at 40 stops here and one at 50 goes through.
    if (lastReportedProgress >= info->progress) return;
    if (!AchievementController::isSupportedPlatform()) {
        // Without a supported platform the progress counts as reported, so the mark moves on and
        // is saved in the same way.
        handleProgressResult(true);
        return;
    }
    // The answer may come after this handler is destroyed, so the callback keeps a handle and
    // resolves it instead of holding a pointer.
    engine::ObjectHandle self = handle();
    engine::GameServices::current()->reportAchievementProgress(
        platformID(), info->progress, [self](bool success) {
            if (auto* handler = static_cast<AchievementHandler*>(engine::Object::resolve(self))) {
                handler->handleProgressResult(success);
            }
        });
}

void AchievementHandler::handleProgressResult(bool success) {
    // A failed report leaves the mark unchanged, so the next call sends the progress again.
    if (!success || !info) return;
    // The small margin keeps the mark above the progress just reported when the two floats are
    // compared again.
    lastReportedProgress = info->progress + 0.01f;
    save();
}

std::string AchievementHandler::localizedTitle() {
    // The lower-case id doubles as the localization key; an unknown key gives an empty title.
    return localized(achievementID());
}

std::string AchievementHandler::localizedFlavor(bool includeProgress) {
    std::string text = info ? localized(info->flavorLocKey) : std::string();
    // With a goal of 1000 and a count of 250 the text shows 750 with progress and 1,000 without.
    // Widening the goal first lets the subtraction run in long long.
    const long long number =
        includeProgress ? static_cast<long long>(goalCount()) - count() : goalCount();
    replaceAll(text, "<1>", withThousands(number));
    return text;
}

std::string AchievementHandler::localizedLevel() {
    std::string text = localized("achievement_level");
    replaceAll(text, "<1>", std::to_string(info ? info->chainNumber : 0));
    return text;
}

// Called by the controller before it posts the completion, so observers already find the flag set.
// Clearing isCheckingForProgress lets a later startAchievement begin checking again.
void AchievementHandler::achievementDidComplete() {
    isCompleted = true;
    stopCheckingForProgress();
    isCheckingForProgress = false;
    save();
}

void AchievementHandler::achievementWasCollected() {
    // Set before calculateProgress, which can itself save through the completion path.
    isCollected = true;
    calculateProgress();
    startNextAchievementInChain();
    save();
    GameStateController::save();
}

void AchievementHandler::uncollectAchievement() {
    // Only the collected flag is taken back; isCompleted stays as it is.
    isCollected = false;
    calculateProgress();
    save();
}

// Walks the chain past links that are completed and collected, and starts the first one that is
// not. With links 1 and 2 collected, link 3 starts; a link that is completed but not collected
// holds the chain there. A chain must not lead back to itself, or the walk would not end once all
// its links are collected.
void AchievementHandler::startAchievementChain() {
    if (isCompleteAndCollected()) {
        startNextAchievementInChain();
    } else {
        startAchievement();
    }
}

void AchievementHandler::startNextAchievementInChain() {
    if (!info || !info->hasChainedAchievement()) return;
    if (AchievementHandler* next = nextAchievementInChain()) next->startAchievementChain();
}

// Searches the active handlers, so the next link is found only after its handler has been created.
AchievementHandler* AchievementHandler::nextAchievementInChain() {
    AchievementController* controller = AchievementController::instance();
    return controller != nullptr && info ? controller->handlerWithID(info->nextAchievementInChain)
                                         : nullptr;
}

void AchievementHandler::startAchievement() {
    isStarted = true;
    // The flag keeps a second start from beginning the progress check twice.
    if (!isCheckingForProgress) {
        startCheckingForProgress();
        isCheckingForProgress = true;
    }
    save();
}

// ---- AchievementController ----------------------------------------------------------------

void AchievementController::defineAchievement(Command& command) {
    // Arguments 1 to 13 have fixed places and everything from 14 on goes to the behaviour as its
    // own arguments, so a new fixed field would move the start of that list.
    auto definition = std::make_shared<AchievementDefinition>();
    definition->achievementID = field(command, 1);
    definition->englishLoc = field(command, 2);
    definition->flavorLocKey = field(command, 3);
    definition->englishFlavor = field(command, 4);
    definition->iconName = field(command, 5);
    definition->behaviourKey = field(command, 6);
    definition->goalCount = command.intForArg(7);
    definition->reward = field(command, 8);
    definition->nextAchievementInChain = field(command, 9);
    definition->chainNumber = command.intForArg(10);
    definition->chainTotal = command.intForArg(11);
    definition->args = command.slicedArgList(14);
    // The platform ids keep the letter case of the line.
    command.recapitalize();
    definition->gpgsID = field(command, 12);
    definition->steamID = field(command, 13);
    command.reToLower();
    achievementsInOrder.push_back(definition);
    // A repeated id replaces the entry in the map, while the ordered list keeps both definitions.
    achievementMap[lower(definition->achievementID)] = definition;
}

void AchievementController::bootstrap() {
    // Has to be registered before definition lines are dispatched, since this command is what
    // fills the list that startAchievements walks.
    CommandDispatch::dispatcher().registerFunction(
        "defineAchievement", [this](Command& command) { defineAchievement(command); });
    loadState();
    loadedAchievements.clear();
    ApplicationPauseController::registerForPauses(this);
}

void AchievementController::onDestroy() {
    // Undoes the registration made in bootstrap, so the pause controller is not left with a
    // destroyed object.
    ApplicationPauseController::deregisterForPauses(this);
}

void AchievementController::bootstrapDidComplete() {
    bootDidComplete = true;
    LeaderboardController::applyGameServicesSettings();
    // The handlers are created before sign-in is handled, because authenticationDidComplete
    // reports the progress of the handlers that exist at that moment.
    startAchievements();
    if (!isSupportedPlatform()) return;
    if (userIsAuthenticated()) {
        authenticationDidComplete(true);
        return;
    }
    engine::ObjectHandle self = handle();
    engine::GameServices::current()->signIn([self](bool success) {
        if (auto* controller = static_cast<AchievementController*>(engine::Object::resolve(self))) {
            controller->authenticationDidComplete(success);
        }
    });
}

void AchievementController::loadState() {
    stateList = std::make_shared<GameStateList>("achCon");
    dailyQuestID = stateList->nextString("");
}

void AchievementController::saveState() {
    if (!stateList) return;
    stateList->reset();
    stateList->pushState(dailyQuestID);
    stateList->save();
}

void AchievementController::startAchievements() {
    chainStartAchievements.clear();
    // All handlers are created before any chain starts, as a chain may pass its first link at once
    // and look up the handlers of later ones.
    for (const auto& definition : achievementsInOrder) loadAchievementHandlers(definition);
    // Walks a copy, so the loop stays valid even if the member list changes while chains start.
    const auto starts = chainStartAchievements;
    for (const auto& handler : starts) {
        if (handler) handler->startAchievementChain();
    }
}

AchievementHandler* AchievementController::handlerTemplateWithBehaviour(
    const std::string& behaviourKey) {
    const std::string key = lower(behaviourKey);
    for (const auto& handlerTemplate : handlerTemplates) {
        // The first template with a matching key wins.
        if (handlerTemplate && lower(handlerTemplate->behaviourKey()) == key)
            return handlerTemplate.get();
    }
    return nullptr;
}

void AchievementController::loadAchievementHandlers(
    const std::shared_ptr<AchievementDefinition>& definition) {
    AchievementHandler* handlerTemplate = handlerTemplateWithBehaviour(definition->behaviourKey);
    if (handlerTemplate == nullptr) {
        ZDebug::LogError(
            fmt::format("[AchievementController] No handler template for the behaviour key '{}'",
                        definition->behaviourKey));
        return;
    }
    engine::GameObject* copy = engine::instantiate(handlerTemplate->gameObject(), transform());
    // The copy is switched on explicitly, so the template itself may be kept inactive in the
    // scene.
    copy->setActive(true);
    auto* handler = copy->getComponent<AchievementHandler>();
    handler->loadWithDefinition(definition);
    // Only number 1 starts a chain. Achievements with another number wait until the link before
    // them is collected.
    if (definition->chainNumber == 1) chainStartAchievements.emplace_back(handler);
    activeHandlers.emplace_back(handler);
}

AchievementDefinition* AchievementController::achievementDefinitionWithID(const std::string& id) {
    auto it = achievementMap.find(lower(id));
    return it != achievementMap.end() ? it->second.get() : nullptr;
}

AchievementHandler* AchievementController::handlerWithID(const std::string& id) {
    // Lower-cased because achievementID returns the handler's id in lower case.
    const std::string key = lower(id);
    for (const auto& handler : activeHandlers) {
        if (handler && handler->achievementID() == key) return handler.get();
    }
    return nullptr;
}

bool AchievementController::hasUncollectedAchievements() const {
    return std::any_of(activeHandlers.begin(), activeHandlers.end(), [](const auto& handler) {
        return handler && handler->needsToBeCollected();
    });
}

bool AchievementController::userIsAuthenticated() {
    return engine::GameServices::current()->isSignedIn();
}

void AchievementController::authenticationDidComplete(bool success) {
    if (!success) {
        ZDebug::LogPink("[AchievementController] Failed to authenticate");
        return;
    }
    ZDebug::LogPink("[AchievementController] Authenticated. Sweet");
    // Sends what was earned before sign-in. Handlers whose progress was already accepted skip the
    // call themselves.
    for (const auto& handler : activeHandlers) {
        if (handler) handler->reportProgressToPlatform();
    }
}

void AchievementController::loadAchievementsFromSocial() {
    if (!isSupportedPlatform()) return;
    engine::ObjectHandle self = handle();
    engine::GameServices::current()->loadAchievementDescriptions([self](auto descriptions) {
        if (auto* controller = static_cast<AchievementController*>(engine::Object::resolve(self))) {
            controller->achievementDescriptionsLoadedFromPlatform(std::move(descriptions));
        }
    });
}

void AchievementController::achievementDescriptionsLoadedFromPlatform(
    std::optional<std::vector<engine::GameServicesAchievement>> descriptions) {
    // Set for a failed load too: it records that an answer came, not that it held anything.
    achievementsDidTryLoad = true;
    if (!descriptions) {
        ZDebug::LogError("[AchievementController] No achievements found");
        return;
    }
    loadedAchievements.insert(loadedAchievements.end(), descriptions->begin(), descriptions->end());
    processLoadedAchievements();
}

void AchievementController::processLoadedAchievements() {
    ZDebug::LogYellow(fmt::format("[AchievementController] PROCESS LOADED CHEEVOS {} {}",
                                  bootDidComplete ? "True" : "False",
                                  achievementsDidTryLoad ? "True" : "False"));
    // Goes on only when boot is complete and the platform has answered; an answer that comes
    // during boot stops here.
    if (!bootDidComplete || !achievementsDidTryLoad) return;
    for (const auto& loaded : loadedAchievements) {
        // An achievement the platform knows but the definitions lack is only logged; it does not
        // keep the others from starting.
        if (achievementDefinitionWithID(loaded.id) == nullptr) {
            ZDebug::LogError(fmt::format(
                "[AchievementController] CANNOT FIND DEFINITION FOR ACHIEVEMENT: {}", loaded.id));
        }
    }
    startAchievements();
}

void AchievementController::achievementDidComplete(AchievementHandler& handler) {
    // The handler updates and saves itself first, so observers of the notification see the
    // finished state.
    handler.achievementDidComplete();
    NotificationServer::instance().postNotification("AchievementDidComplete",
                                                    engine::Value(&handler));
}

void AchievementController::achievementWasCollected(AchievementHandler& handler) {
    handler.achievementWasCollected();
}

void AchievementController::processCompletedAchievement(AchievementHandler& handler) {
    // Keeps a reward from being handed out for an achievement that is not waiting to be collected.
    // The handler is marked before the award, and the notification comes last, whether or not the
    // award string was valid.
    if (!handler.needsToBeCollected()) return;
    achievementWasCollected(handler);
    processAward(handler.reward());
    NotificationServer::instance().postNotification("AchievementWasCollected",
                                                    engine::Value(&handler));
}

bool AchievementController::processAward(const std::string& raw) {
    const std::size_t colon = raw.find(':');
    // The string must hold exactly one colon with a whole int after it, so coins:50 is valid,
    // while coins, coins:1:2 and coins: are not.
    bool valid = colon != std::string::npos && raw.find(':', colon + 1) == std::string::npos;
    if (valid) {
        const std::string_view amount = std::string_view(raw).substr(colon + 1);
        int value = 0;
        const auto [end, error] =
            std::from_chars(amount.data(), amount.data() + amount.size(), value);
        // Comparing end with the end of the text rejects trailing characters such as 5x. A number
        // too large for an int fails through the error code, and from_chars accepts neither a
        // leading plus nor spaces.
        valid = !amount.empty() && error == std::errc() && end == amount.data() + amount.size();
    }
    if (!valid) {
        ZDebug::LogError(
            fmt::format("[AchievementController] processAward() was given an award string of an "
                        "invalid format: {}",
                        raw));
    }
    return valid;
}

// ---- the booter and the button ------------------------------------------------------------

void AchievementControllerBooter::bootstrap(Completion completion) {
    AchievementController* controller = AchievementController::instance();
    // Without a controller this logs and returns, and the completion is not called.
    if (controller == nullptr) {
        ZDebug::LogError(
            "[AchievementControllerBooter] Cannot find AchievementController to boot it.");
        return;
    }
    controller_ = controller;
    needsCompletion = true;
    controller->bootstrap();
    if (completion) completion();
}

void AchievementControllerBooter::bootstrapDidComplete(Completion completion) {
    // The controller may be missing here as well; the completion is still called, so the boot
    // sequence goes on.
    if (controller_) controller_->bootstrapDidComplete();
    if (completion) completion();
}

// The look is settled each time the button is enabled; a sign-in while it is showing does not
// change it until the next time.
void AchievementNativeUIButton::onEnable() {
    const bool signedIn = AchievementController::userIsAuthenticated();
    if (TheButton) TheButton->setInteractable(signedIn);
    if (ButtonIcon) {
        ButtonIcon->setColor(signedIn ? engine::Color(1.0f, 1.0f, 1.0f, 1.0f)
                                      : engine::Color(0.5f, 0.5f, 0.5f, 0.5f));
    }
}

void AchievementNativeUIButton::OnButtonClick() {
    // Asked again at the click, because the sign-in state may have changed since the button was
    // enabled.
    if (AchievementController::userIsAuthenticated()) {
        engine::GameServices::current()->showAchievementScreen();
    } else {
        LeaderboardController::instance().retryLogin();
    }
}
