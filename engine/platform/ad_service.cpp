/*
 * Simulates rewarded video advertisements inside the engine, with a scripted double for tests
 * beside it. LocalAdService keeps a load timer and a state per placement; a finished load is
 * noticed only when placementState() is asked. A successful show() builds a panel of UI objects
 * and stores the callback, whose presence marks a show as running. The panel's update() or its
 * button then leads to finish(), which frees the slot, restarts the load and calls back last.
 * Service and panel point at each other, so whichever goes first has to clear the link.
 */
#include "engine/platform/ad_service.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "engine/core/ascii.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

// The switch has no default, so a compiler can warn about an enumerator without a name; the last
// return covers values cast from outside the enumeration.
std::string_view adShowResultName(AdShowResult result) {
    switch (result) {
        case AdShowResult::Failed:
            return "Failed";
        case AdShowResult::Skipped:
            return "Skipped";
        case AdShowResult::Finished:
            return "Finished";
    }
    return "Unknown";
}

// The whole name has to match: "FINISHED" converts, while "finish" or a name with a space around
// it gives nullopt.
std::optional<AdShowResult> adShowResultFromName(std::string_view name) {
    const std::string lower = ascii::toLower(name);
    if (lower == "failed") return AdShowResult::Failed;
    if (lower == "skipped") return AdShowResult::Skipped;
    if (lower == "finished") return AdShowResult::Finished;
    return std::nullopt;
}

std::string_view adPlacementStateName(AdPlacementState state) {
    switch (state) {
        case AdPlacementState::Ready:
            return "Ready";
        case AdPlacementState::NotAvailable:
            return "NotAvailable";
        case AdPlacementState::Disabled:
            return "Disabled";
        case AdPlacementState::Waiting:
            return "Waiting";
        case AdPlacementState::NoFill:
            return "NoFill";
    }
    return "Unknown";
}

// ---- the current service ----------------------------------------------------------------

namespace {
// A function-local static is built on first use, so the slot exists even when another static
// initializer asks for it.
std::shared_ptr<AdService>& installed() {
    static std::shared_ptr<AdService> service;
    return service;
}
}  // namespace

std::shared_ptr<AdService> AdService::current() {
    std::shared_ptr<AdService>& service = installed();
    // The default settings are copied here, so changing LocalAdSettings::defaults() afterwards
    // leaves this service as it is.
    if (!service) service = std::make_shared<LocalAdService>();
    return service;
}

void AdService::install(std::shared_ptr<AdService> service) {
    installed() = std::move(service);
}

LocalAdSettings& LocalAdSettings::defaults() {
    static LocalAdSettings settings;
    return settings;
}

// ---- local stand-in ---------------------------------------------------------------------

namespace {

// Layout of the stand-in's panel on a 1080 x 1920 reference screen (tuning values).
constexpr int kPanelSortingOrder = 30000;
const Color kPanelColour{0.02f, 0.02f, 0.04f, 0.96f};
const Color kSkipColour{0.85f, 0.85f, 0.88f, 1.0f};

RectTransform* fill(GameObject* object) {
    auto* rect = object->addComponent<RectTransform>();
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    return rect;
}

// With the anchors at both side edges, the width delta of -80 leaves 1000 units on a 1080-wide
// parent; y is measured from the parent's middle.
Text* textAt(GameObject* parent, std::string name, std::string text, int size, float y) {
    GameObject* object = GameObject::create(std::move(name), parent->transform());
    auto* rect = object->addComponent<RectTransform>();
    rect->setAnchorMin(Vector2(0.0f, 0.5f));
    rect->setAnchorMax(Vector2(1.0f, 0.5f));
    rect->setSizeDelta(Vector2(-80.0f, 200.0f));
    rect->setAnchoredPosition(Vector2(0.0f, y));
    auto* label = object->addComponent<Text>();
    label->setText(std::move(text));
    label->setFontSize(size);
    label->setAlignment(TextAnchor::MiddleCenter);
    label->setColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    return label;
}

// Rounds up, so 1.2 seconds left reads "2" and "0" appears only when no time is left; negative
// values are clamped to 0.
std::string countdownText(double remaining) {
    return fmt::format("Video ends in {}", static_cast<int>(std::ceil(std::max(0.0, remaining))));
}

}  // namespace

// One generator serves all placements, so repeating a run needs the same seed and the same order
// of finished loads being asked about.
LocalAdService::LocalAdService(LocalAdSettings settings)
    : settings_(settings), random_(settings.seed) {}

// Detaches a panel that outlives the service; its update(), skipPressed() and onDestroy() all test
// the pointer before using it.
LocalAdService::~LocalAdService() {
    if (auto* panel = static_cast<LocalAdPanel*>(Object::resolve(panel_)))
        panel->service_ = nullptr;
}

std::string LocalAdService::describe() const {
    return fmt::format(
        "local rewarded-video stand-in (no network; fill {:.2f}, load {}s, {}s, ends {})",
        settings_.fillRate, settings_.loadSeconds, settings_.durationSeconds,
        adShowResultName(settings_.outcome));
}

// A repeated call replaces the game identifier but leaves running loads and ready placements
// alone.
void LocalAdService::initialize(std::string_view gameId) {
    gameId_ = std::string(gameId);
    if (initialized_) return;
    initialized_ = true;
    const double now = Time::unscaledTimeAsDouble();
    for (auto& [name, entry] : placements_) {
        entry = Placement{now + settings_.loadSeconds, AdPlacementState::Waiting};
    }
}

void LocalAdService::load(std::string_view name) {
    if (initialized_) placement(name);
}

// Creating the entry is what starts its load. References into the map stay valid when other
// placements are added, so callers may keep the result while they work.
LocalAdService::Placement& LocalAdService::placement(std::string_view name) {
    auto it = placements_.find(name);
    if (it == placements_.end()) {
        it = placements_
                 .emplace(std::string(name),
                          Placement{Time::unscaledTimeAsDouble() + settings_.loadSeconds,
                                    AdPlacementState::Waiting})
                 .first;
    }
    return it->second;
}

AdPlacementState LocalAdService::placementState(std::string_view name) {
    if (!initialized_) return AdPlacementState::NotAvailable;
    Placement& entry = placement(name);
    const double now = Time::unscaledTimeAsDouble();
    // Each finished load draws once; an empty one loads again. One draw per question at
    // most, so a load time of 0 cannot spin.
    if (entry.state != AdPlacementState::Ready && now >= entry.loadDoneAt) {
        // Dividing the 32-bit draw by 2^32 gives a value from 0 up to but not including 1, so a
        // rate of 1 fills every time and a rate of 0 never does.
        const double draw = static_cast<double>(random_()) / 4294967296.0;
        if (draw < settings_.fillRate) {
            entry.state = AdPlacementState::Ready;
        } else {
            entry.state = AdPlacementState::NoFill;
            // NoFill stays the answer until the new load is over: with a 2 second load, an empty
            // draw at 12.5 is followed by the next draw at 14.5 or later.
            entry.loadDoneAt = now + settings_.loadSeconds;
        }
    }
    return entry.state;
}

bool LocalAdService::isShowing() const {
    return onResult_ != nullptr;
}

void LocalAdService::show(std::string_view name, ResultCallback onResult) {
    // isShowing() is tested first, so a show refused for that reason does not use up a draw.
    // Refusals call back before show() returns.
    if (isShowing() || placementState(name) != AdPlacementState::Ready) {
        Console::warning(fmt::format("[LocalAds] Placement '{}' cannot be shown now ({})", name,
                                     isShowing() ? "another advertisement is on screen"
                                                 : adPlacementStateName(placementState(name))));
        if (onResult) onResult(AdShowResult::Failed);
        return;
    }
    GameObject* root = GameObject::create("LocalRewardedVideo");
    if (root == nullptr) {
        if (onResult) onResult(AdShowResult::Failed);
        return;
    }
    // Keeps the panel through a scene change, so the countdown can go on and the caller still gets
    // a result.
    if (SceneManager* scenes = SceneManager::current()) scenes->dontDestroyOnLoad(root);
    Placement& entry = placement(name);
    // The advertisement is used up as soon as it is shown. finish() sets both fields again, which
    // discards a load that completed during the show.
    entry.state = AdPlacementState::Waiting;
    entry.loadDoneAt = Time::unscaledTimeAsDouble() + settings_.loadSeconds;
    showing_ = std::string(name);
    // An empty callback is replaced by one that does nothing, because isShowing() reads a null
    // onResult_ as no show.
    onResult_ = onResult ? std::move(onResult) : [](AdShowResult) {};

    root->addComponent<RectTransform>();
    root->addComponent<Canvas>()->setSortingOrder(kPanelSortingOrder);
    auto* scaler = root->addComponent<CanvasScaler>();
    scaler->setUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->setReferenceResolution(Vector2(1080.0f, 1920.0f));
    GameObject* backdrop = GameObject::create("Backdrop", root->transform());
    fill(backdrop);
    backdrop->addComponent<Image>()->setColor(kPanelColour);
    textAt(root, "Title", "Rewarded video", 84, 420.0f);
    textAt(root, "Note", "Local stand-in: no advertising network", 44, 280.0f);
    textAt(root, "Placement", fmt::format("Placement: {}", showing_), 44, 180.0f);
    auto* panel = root->addComponent<LocalAdPanel>();
    panel->service_ = this;
    panel->remaining = settings_.durationSeconds;
    panel->countdown = textAt(root, "Countdown", countdownText(panel->remaining), 72, -40.0f);

    GameObject* skip = GameObject::create("SkipButton", root->transform());
    auto* skipRect = skip->addComponent<RectTransform>();
    skipRect->setAnchorMin(Vector2(0.5f, 0.5f));
    skipRect->setAnchorMax(Vector2(0.5f, 0.5f));
    skipRect->setSizeDelta(Vector2(520.0f, 150.0f));
    skipRect->setAnchoredPosition(Vector2(0.0f, -360.0f));
    skip->addComponent<Image>()->setColor(kSkipColour);
    // The listener is bound by name, so the string has to match the skipPressed message that
    // LocalAdPanel declares.
    skip->addComponent<Button>()->onClick().addListener(Ref<Component>(panel), "skipPressed");
    textAt(skip, "Label", "Skip", 64, 0.0f)->setColor(Color(0.05f, 0.05f, 0.08f, 1.0f));
    // A handle is kept instead of a pointer, so finish() and the destructor can find out whether
    // the panel still exists.
    panel_ = panel->handle();
    Console::info(fmt::format("[LocalAds] Showing placement '{}' for {}s", showing_,
                              settings_.durationSeconds));
}

void LocalAdService::skip() {
    if (isShowing()) finish(AdShowResult::Skipped);
}

void LocalAdService::finish(AdShowResult result) {
    if (!isShowing()) return;
    // The callback is moved out and the member cleared before anything else, so isShowing() is
    // already false when it runs and it may start another show.
    ResultCallback done = std::move(onResult_);
    onResult_ = nullptr;
    if (auto* panel = static_cast<LocalAdPanel*>(Object::resolve(panel_))) {
        // Cleared before destroy(), or the panel's onDestroy() would call panelGone() and report a
        // normal end as a lost panel.
        panel->service_ = nullptr;
        destroy(panel->gameObject());
    }
    panel_ = {};
    // The next advertisement of the placement loads from now.
    Placement& entry = placement(showing_);
    entry.state = AdPlacementState::Waiting;
    entry.loadDoneAt = Time::unscaledTimeAsDouble() + settings_.loadSeconds;
    Console::info(
        fmt::format("[LocalAds] Placement '{}' ended: {}", showing_, adShowResultName(result)));
    // Stays last: the callback may start a new show, which overwrites showing_ and panel_, so no
    // state of the ended show may be needed after it.
    done(result);
}

void LocalAdService::panelGone() {
    // The panel went with its scene or the engine before the end: nobody is left to tell.
    if (!isShowing()) return;
    Console::warning(fmt::format(
        "[LocalAds] The panel of placement '{}' was destroyed before it ended", showing_));
    // The callback is dropped without being called, and clearing it lets a later show() pass the
    // isShowing() test.
    onResult_ = nullptr;
    panel_ = {};
}

void LocalAdPanel::skipPressed() {
    if (service_ != nullptr) service_->skip();
}

// Counts down on unscaled time, so a time scale of 0 does not hold the advertisement on screen. A
// duration of 0 or less ends at the first update.
void LocalAdPanel::update() {
    if (service_ == nullptr) return;
    remaining -= Time::unscaledDeltaTimeAsDouble();
    if (remaining <= 0.0) {
        service_->finish(service_->settings_.outcome);
        // finish() has cleared service_ and asked for this object's destruction, so the label is
        // not touched any more.
        return;
    }
    if (countdown != nullptr) countdown->setText(countdownText(remaining));
}

// service_ is still set here only if the panel goes before finish() or the service's destructor
// has detached it.
void LocalAdPanel::onDestroy() {
    if (service_ != nullptr) service_->panelGone();
    service_ = nullptr;
}

// ---- fake ---------------------------------------------------------------------------------

void FakeAdService::initialize(std::string_view gameId) {
    gameIds_.emplace_back(gameId);
}

AdPlacementState FakeAdService::placementState(std::string_view) {
    // isReady() goes through here too and is counted; show() reads ready_ directly and is not.
    ++stateQueries_;
    return ready_ ? AdPlacementState::Ready : AdPlacementState::NoFill;
}

void FakeAdService::show(std::string_view placement, ResultCallback onResult) {
    // Recorded before the checks, so shows() also lists the attempts that end as Failed.
    shows_.emplace_back(placement);
    if (!onResult) onResult = [](AdShowResult) {};
    if (isShowing() || !ready_) {
        onResult(AdShowResult::Failed);
        return;
    }
    // Stored before completing, since completeShow() does nothing without a pending callback.
    pending_ = std::move(onResult);
    if (completesAtOnce_) completeShow();
}

void FakeAdService::completeShow() {
    completeShow(result_);
}

// Emptying pending_ before the call gives each show one result at most and lets the callback call
// show() again.
void FakeAdService::completeShow(AdShowResult result) {
    if (!pending_) return;
    ResultCallback done = std::move(pending_);
    pending_ = nullptr;
    done(result);
}

}  // namespace engine
