#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "framework/core/util/singleton_behaviour.h"

class Command;

namespace Vexlet {

class Puzzle;

// Holds every authored puzzle of the scene and registers the game's configuration
// commands: "puzzleConfig" enables a puzzle (with its speed and target spacing),
// "colourSetConfig" adds a colour set, "challengeConfig" and "disableChallenge" go to the
// shell's challenge manager.
class PuzzleSetupController : public SingletonBehaviour<PuzzleSetupController> {
    ENGINE_COMPONENT(Vexlet, PuzzleSetupController)

  public:
    // Scene data: every authored puzzle.
    std::vector<engine::Ref<Puzzle>> puzzleMasterList;

    void bootstrap();
    void SetupPuzzle(Command& command);
    void SetupColourSet(Command& command);
    // "r,g,b", whole numbers 0 to 255 with blanks allowed around them; alpha 255. A wrong
    // number of parts gives magenta; a bad part keeps that component of magenta.
    static engine::Color32 GetColourValue(std::optional<std::string_view> text);
};

// The scene's boot item that sets the puzzles up before the configuration script runs.
class PuzzleBooter : public BootableBehaviour {
    ENGINE_COMPONENT(Vexlet, PuzzleBooter)

  public:
    void bootstrap(Completion completion) override;
};

}  // namespace Vexlet
