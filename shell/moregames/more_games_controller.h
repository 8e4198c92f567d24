#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/lifecycle/i_bootable.h"
#include "framework/core/util/singleton_behaviour.h"
#include "shell/moregames/game_entity.h"

enum class MoreGamesAdType { Banner = 0, Interstitial = 1 };

// Whether the cross-promotion feed is shown at all, its download at boot, the banner and
// interstitial lists, the choice of the entry a banner shows, and the "updated" badge of
// the menus' more-games button. A boot item that completes at once.
class MoreGamesController : public SingletonBehaviour<MoreGamesController>, public IBootable {
    ENGINE_COMPONENT(, MoreGamesController)

  public:
    static constexpr const char* kVisitedTimeKey = "more_games_visited_time";
    static constexpr const char* kLastShownKey = "last shown more games ad";

    static inline bool showInterstitialAtBoot = true;

    bool moreGamesUpdated = false;
    bool enabledInBuild = false;
    std::vector<GameEntity> gameData;
    std::vector<GameEntity> bannerGameData;
    std::vector<GameEntity> interstitialGameData;
    bool contentLoaded = false;
    bool interstitialContentLoaded = false;
    // The feed hosts (settings of this implementation); a configuration value
    // "moreGamesProdHost" or "moreGamesTestHost" replaces them.
    std::string prodHost = "https://moregames.fernlot.example";
    std::string testHost = "https://moregames-test.fernlot.example";

    void bootstrap(Completion completion) override;
    void bootstrapDidComplete(Completion completion) override { completion(); }
    bool shouldCallBootstrapDidComplete() override { return false; }

    bool moreGamesAvailable() const { return contentLoaded && enabledInBuild; }
    bool anythingToShow() const { return contentLoaded && enabledInBuild && !gameData.empty(); }
    bool interstitialAvailable() const;
    std::optional<GameEntity> gameDataForAd(MoreGamesAdType type);

    void checkUpdateState();
    void finishLoading(bool result);

    // The saved visit time (1900-01-01 00:00:00 when missing or unreadable).
    static engine::DateTime visitedTime();

  protected:
    void onDestroy() override;

  private:
    void continueBoot();
    void readRemoteSwitch(bool internal);

    std::uint64_t remoteListener_ = 0;
};
