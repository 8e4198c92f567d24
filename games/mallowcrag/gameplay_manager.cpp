/*
 * Drives the round through its states: Start to Playing, Playing to GameOver, then back to Start
 * or through Reloading to Playing. Loading runs the cached level steps, then sets the state,
 * switches the camera and shows the panel. The button operations check the state first, so one
 * that doesn't fit the current screen does nothing.
 */
#include "games/mallowcrag/gameplay_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/mallowcrag/cameras.h"

void MallowcragControl::playtimeShouldBegin() {
    ZDebug::LogSeaFoam("LET THE GAMES BEGIN!");
    MenuController::switchMainGroup(initialGamePanel);
    MenuController::showUI(initialGamePanel);
}

namespace Mallowcrag {

namespace {

// Without a camera manager this does nothing, and the round's state and panels still change.
void gameplayCameraLive(bool gameplay) {
    if (CameraManager* cameras = CameraManager::find()) {
        if (gameplay) {
            cameras->SetPriority(cameras->gameplayCamera.get(), cameras->focusCamera.get());
        } else {
            cameras->SetPriority(cameras->focusCamera.get(), cameras->gameplayCamera.get());
        }
    }
}

void unloadEveryStep(GameplayManager& manager) {
    for (const engine::Ref<LeveLoader>& step : manager.levelLoaders) {
        if (LeveLoader* loader = step.get()) loader->UnloadLevel();
    }
}

}  // namespace

void GameplayManager::SetupLevelLoaders() {
    GameplayManager* manager = instance();
    // A filled list is kept, so steps added or priorities changed after the first build have no
    // effect on it.
    if (manager == nullptr || !manager->levelLoaders.empty()) return;
    std::vector<LeveLoader*> found = engine::findObjectsOfType<LeveLoader>();
    // Equal priorities keep the order they were found in.
    std::stable_sort(found.begin(), found.end(), [](const LeveLoader* a, const LeveLoader* b) {
        // Priorities 7, -3 and 1 end up as -3, 1, 7.
        return a->priority < b->priority;
    });
    for (LeveLoader* step : found) manager->levelLoaders.emplace_back(step);
}

void GameplayManager::RunLevelLoad() {
    GameplayManager* manager = instance();
    if (manager == nullptr) return;
    for (const engine::Ref<LeveLoader>& step : manager->levelLoaders) {
        // A reference that no longer yields a step is skipped, and the rest still load.
        if (LeveLoader* loader = step.get()) loader->LoadLevel();
    }
    manager->state = RoundState::Playing;
    gameplayCameraLive(true);
    MenuController::showUI("GameplayPanel");
}

void GameplayManager::LoadGameplay() {
    SetupLevelLoaders();
    RunLevelLoad();
}

bool GameplayManager::StartRound() {
    GameplayManager* manager = instance();
    // The load below sets Playing before it returns, so a second press in the same frame is
    // refused here.
    if (manager == nullptr || manager->state != RoundState::Start) return false;
    LoadGameplay();
    return true;
}

void GameplayManager::GameOver() {
    GameplayManager* manager = instance();
    if (manager == nullptr) return;
    manager->state = RoundState::GameOver;
    // The focus camera takes over; no step is unloaded until Home or Replay.
    gameplayCameraLive(false);
    MenuController::showUI("GameOverPanel");
}

void GameplayManager::ReturnToStart() {
    GameplayManager* manager = instance();
    // Home leaves the game-over screen only.
    if (manager == nullptr || manager->state != RoundState::GameOver) return;
    SetupLevelLoaders();
    // Unloading uses the same ascending order as loading, not the reverse.
    unloadEveryStep(*manager);
    manager->state = RoundState::Start;
    MenuController::showUI("StartPanel");
}

void GameplayManager::Replay() {
    GameplayManager* manager = instance();
    // Replay leaves the game-over screen only, so a second press cannot load twice.
    if (manager == nullptr || manager->state != RoundState::GameOver) return;
    SetupLevelLoaders();
    unloadEveryStep(*manager);
    // Set before the load is scheduled, so Play, Home or another Replay is refused while it waits.
    manager->state = RoundState::Reloading;
    AnimationHelper* helper = AnimationHelper::instance();
    if (helper == nullptr) {
        // With no helper to wait a frame, the round loads within this call.
        RunLevelLoad();
        return;
    }
    // The callback captures nothing; RunLevelLoad looks the manager up again and returns if it is
    // gone.
    AnimationHelper::playOnNextFrame(helper, [] { RunLevelLoad(); });
}

RoundState GameplayManager::currentState() {
    GameplayManager* manager = find();
    // Without a manager, callers see the start screen's state.
    return manager != nullptr ? manager->state : RoundState::Start;
}

}  // namespace Mallowcrag
