#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/util/singleton_behaviour.h"
#include "shell/moregames/game_entity.h"
#include "shell/moregames/more_games_worker.h"

// The scene component that owns the one feed worker and hosts its routines; its static
// operations are the entry points the rest of the shell uses.
class MoreGamesInterface : public SingletonBehaviour<MoreGamesInterface> {
    ENGINE_COMPONENT(, MoreGamesInterface)

  public:
    // Scene setting: a fresh cached document is not used.
    bool ignoreCache = false;
    std::unique_ptr<MoreGamesWorker> MoreGames;

    MoreGamesInterface() = default;
    MoreGamesInterface(const MoreGamesInterface& other)
        : SingletonBehaviour<MoreGamesInterface>(other), ignoreCache(other.ignoreCache) {}

    static void Init(const std::string& host, const std::string& platform,
                     MoreGamesWorker::FinishedLoaded finishedLoaded);
    static void Refresh(MoreGamesWorker::FinishedLoaded finishedLoaded);
    static std::optional<std::vector<GameEntity>> GetEntityList();
    static SpritePtr GetMoreGamesIcon(SpritePtr defaultIcon);

    // The worker of the scene's interface; none before Init (no log line).
    static MoreGamesWorker* worker();
};
