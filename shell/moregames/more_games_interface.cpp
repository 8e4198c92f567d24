/*
 * Gives the shell static access to the feed worker owned by the scene's component. Init replaces
 * the worker and starts it with the component as host of its routines; the other operations need
 * that to have happened and otherwise log an error or fall back.
 */
#include "shell/moregames/more_games_interface.h"

#include <utility>

#include "framework/core/log/zdebug.h"

namespace {
constexpr const char* kNotInitialised =
    "[MoreGamesInterface] MoreGamesInterface has not been initialized.";
}

MoreGamesWorker* MoreGamesInterface::worker() {
    MoreGamesInterface* self = instance();
    return self != nullptr ? self->MoreGames.get() : nullptr;
}

// Without a component in the scene the caller is told of failure at once, so it is not left
// waiting.
void MoreGamesInterface::Init(const std::string& host, const std::string& platform,
                              MoreGamesWorker::FinishedLoaded finishedLoaded) {
    MoreGamesInterface* self = instance();
    if (self == nullptr) {
        if (finishedLoaded) finishedLoaded(false);
        return;
    }
    // The routines of an earlier worker end with it.
    self->stopAllRoutines();
    self->MoreGames = std::make_unique<MoreGamesWorker>();
    self->MoreGames->ignoreCache = self->ignoreCache;
    self->MoreGames->Init(host, platform, self, std::move(finishedLoaded));
}

// Before Init this logs an error and returns without calling finishedLoaded.
void MoreGamesInterface::Refresh(MoreGamesWorker::FinishedLoaded finishedLoaded) {
    MoreGamesWorker* w = worker();
    if (w == nullptr) {
        ZDebug::LogError(kNotInitialised);
        return;
    }
    w->load(std::move(finishedLoaded));
}

std::optional<std::vector<GameEntity>> MoreGamesInterface::GetEntityList() {
    MoreGamesWorker* w = worker();
    if (w == nullptr) {
        ZDebug::LogError(kNotInitialised);
        return std::nullopt;
    }
    // The caller gets a copy, so changing or moving from it leaves the worker's list intact.
    return w->entityList;
}

SpritePtr MoreGamesInterface::GetMoreGamesIcon(SpritePtr defaultIcon) {
    MoreGamesWorker* w = worker();
    if (w != nullptr && w->moreGamesIcon) return w->moreGamesIcon;
    return defaultIcon;
}
