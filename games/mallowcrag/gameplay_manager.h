#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "framework/core/util/singleton_behaviour.h"
#include "games/mallowcrag/level_loader.h"

// The entry component of the hammer game, on the scene's game-start object: when the scene
// boot sends "playtimeShouldBegin", the first panel becomes the main panel and is shown.
class MallowcragControl : public engine::Behaviour {
    ENGINE_COMPONENT(, MallowcragControl)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    // Scene data: the panel shown first.
    std::string initialGamePanel = "StartPanel";

    void playtimeShouldBegin();
};

namespace Mallowcrag {

// The screens of the game.
enum class RoundState {
    Start,     // the start panel; no round loaded
    Playing,   // a round runs
    GameOver,  // the round stays loaded, frozen, under the game-over panel
    Reloading  // a replay has unloaded the round and loads it again next frame
};

// The round manager: loads and unloads a round through the level-load steps and moves
// between the start, playing and game-over screens. Every operation is static and works on
// the scene's one manager.
class GameplayManager : public SingletonBehaviour<GameplayManager> {
    ENGINE_COMPONENT(Mallowcrag, GameplayManager)

  public:
    // Every active level-load step, by ascending priority; built on first use.
    std::vector<engine::Ref<LeveLoader>> levelLoaders;
    RoundState state = RoundState::Start;

    static void SetupLevelLoaders();
    static void RunLevelLoad();
    // Set up, then run.
    static void LoadGameplay();
    static void GameOver();
    static void ReturnToStart();
    static void Replay();
    // Play on the start screen; refused (false) anywhere else.
    static bool StartRound();
    static RoundState currentState();
};

}  // namespace Mallowcrag
