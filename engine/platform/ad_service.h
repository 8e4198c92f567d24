#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"

namespace engine {

class Text;

// How a shown advertisement ended.
enum class AdShowResult { Failed, Skipped, Finished };
std::string_view adShowResultName(AdShowResult result);
// "failed", "skipped" or "finished" (any letter case); none for anything else.
std::optional<AdShowResult> adShowResultFromName(std::string_view name);

// The state of one placement of the advertising service.
enum class AdPlacementState { Ready, NotAvailable, Disabled, Waiting, NoFill };
std::string_view adPlacementStateName(AdPlacementState state);

// The platform's advertising service: started with a game identifier, it loads an
// advertisement per placement, says whether one is ready, shows it full screen and
// reports once how it ended. An empty placement name is the service's default placement.
// Main thread only; results arrive on the main thread.
class AdService {
  public:
    using ResultCallback = std::function<void(AdShowResult)>;

    virtual ~AdService() = default;

    // What the service is, for log lines.
    virtual std::string describe() const = 0;
    virtual void initialize(std::string_view gameId) = 0;
    virtual bool isInitialized() const = 0;
    // Starts loading the placement's advertisement ahead of its first use, as a network
    // does for the placements it knows; nothing before the service is started.
    virtual void load(std::string_view placement) { (void)placement; }
    virtual AdPlacementState placementState(std::string_view placement) = 0;
    bool isReady(std::string_view placement) {
        return placementState(placement) == AdPlacementState::Ready;
    }
    // Shows the placement's advertisement; onResult runs exactly once. A placement that is
    // not ready, or a show while another is on screen, ends at once as Failed.
    virtual void show(std::string_view placement, ResultCallback onResult) = 0;
    virtual bool isShowing() const = 0;

    // The service the system uses. Until one is installed: the local stand-in with the
    // settings current at the first use.
    static std::shared_ptr<AdService> current();
    // Installs a service; none goes back to the default.
    static void install(std::shared_ptr<AdService> service);
};

// What the local stand-in does (the application's --ad-* flags set them).
struct LocalAdSettings {
    // Seconds from the start of the service (and after each show) until a placement has
    // loaded; then it fills with the fill rate, or loads again.
    double loadSeconds = 2.0;
    // Chance, 0 to 1, that a load gives an advertisement.
    double fillRate = 1.0;
    // Seconds an advertisement stays on screen before it ends by itself.
    double durationSeconds = 5.0;
    // How an advertisement that runs to its end is reported.
    AdShowResult outcome = AdShowResult::Finished;
    // The seed of the fill draws, so that a run can be repeated.
    std::uint32_t seed = 1;

    // The settings new stand-ins take (the default service among them).
    static LocalAdSettings& defaults();
};

// The desktop stand-in for an advertising network. Nothing leaves the machine: a
// "rewarded video" is a full-screen panel in the window that says it is a local stand-in,
// counts down the seconds on the unscaled clock and has a skip button. It ends with the
// set outcome when the countdown runs out, or as Skipped when the button is pressed.
// Headless, the same panel is walked without being drawn, so the show ends after the
// duration with the set outcome.
class LocalAdService final : public AdService {
  public:
    explicit LocalAdService(LocalAdSettings settings = LocalAdSettings::defaults());
    ~LocalAdService() override;

    std::string describe() const override;
    void initialize(std::string_view gameId) override;
    bool isInitialized() const override { return initialized_; }
    // The placement's load starts now unless it is loading or loaded already.
    void load(std::string_view placement) override;
    // NotAvailable until initialized; Waiting while loading; Ready or NoFill after a load
    // (NoFill loads again).
    AdPlacementState placementState(std::string_view placement) override;
    void show(std::string_view placement, ResultCallback onResult) override;
    bool isShowing() const override;

    const LocalAdSettings& settings() const { return settings_; }
    const std::string& gameId() const { return gameId_; }
    // Ends the advertisement on screen as Skipped (what the skip button does).
    void skip();

  private:
    friend class LocalAdPanel;
    struct Placement {
        double loadDoneAt = 0.0;
        AdPlacementState state = AdPlacementState::Waiting;
    };
    Placement& placement(std::string_view name);
    void finish(AdShowResult result);
    void panelGone();

    LocalAdSettings settings_;
    std::mt19937 random_;
    bool initialized_ = false;
    std::string gameId_;
    std::map<std::string, Placement, std::less<>> placements_;
    // The advertisement on screen.
    ObjectHandle panel_;
    std::string showing_;
    ResultCallback onResult_;
};

// The panel of LocalAdService: counts down and ends the show.
class LocalAdPanel : public Behaviour {
    ENGINE_COMPONENT(engine, LocalAdPanel)
    ENGINE_MESSAGES(Behaviour, ENGINE_MESSAGE(skipPressed))

  public:
    double remaining = 0.0;
    Text* countdown = nullptr;

    void skipPressed();

  protected:
    void update() override;
    void onDestroy() override;

  private:
    friend class LocalAdService;
    LocalAdService* service_ = nullptr;
};

// A scriptable advertising service for tests: placements are ready at once or never, and
// a show ends with the set result at once or when the test says so. It is local: nothing
// leaves the process.
class FakeAdService final : public AdService {
  public:
    std::string describe() const override { return "fake advertising (local, in memory)"; }
    void initialize(std::string_view gameId) override;
    bool isInitialized() const override { return !gameIds_.empty(); }
    // Ready when set ready (whether initialized or not); NoFill otherwise.
    AdPlacementState placementState(std::string_view placement) override;
    void show(std::string_view placement, ResultCallback onResult) override;
    bool isShowing() const override { return static_cast<bool>(pending_); }

    void setReady(bool ready) { ready_ = ready; }
    void setResult(AdShowResult result) { result_ = result; }
    // Off: a show stays on screen until completeShow().
    void setCompletesAtOnce(bool atOnce) { completesAtOnce_ = atOnce; }
    // Ends the show on screen with the set result, or with the given one.
    void completeShow();
    void completeShow(AdShowResult result);

    const std::vector<std::string>& gameIds() const { return gameIds_; }
    const std::vector<std::string>& shows() const { return shows_; }
    int stateQueries() const { return stateQueries_; }

  private:
    bool ready_ = false;
    bool completesAtOnce_ = true;
    AdShowResult result_ = AdShowResult::Finished;
    ResultCallback pending_;
    std::vector<std::string> gameIds_;
    std::vector<std::string> shows_;
    int stateQueries_ = 0;
};

}  // namespace engine
