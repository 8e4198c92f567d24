#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "framework/core/util/singleton_behaviour.h"

class Command;

namespace Bollerin {

// The data on the root of every level template.
class LevelInfo : public engine::Behaviour {
    ENGINE_COMPONENT(Bollerin, LevelInfo)

  public:
    int shotsAllowed = 0;
    engine::Vector3 puckStartingPosition{0.0f, -4.0f, 0.0f};
};

// A marker inside a level template: the prop of that name takes its place when the level
// is built; "puck" marks the puck's start.
class LevelPropProxy : public engine::Behaviour {
    ENGINE_COMPONENT(Bollerin, LevelPropProxy)

  public:
    std::string poolableObjectName;
};

// Marks the turning parts of a template; nothing looks it up.
class RotatablesHolder : public engine::Behaviour {
    ENGINE_COMPONENT(Bollerin, RotatablesHolder)
};

// The level catalogue: the configuration commands of the levels, the choice of the next
// level and the building of a level from its template.
class LevelController : public SingletonBehaviour<LevelController> {
    ENGINE_COMPONENT(Bollerin, LevelController)

  public:
    static constexpr std::string_view kWeightTable = "bollerin_level_weight_table";
    // Draws of the weighted table before the choice falls back (see GenerateLevelIndex).
    static constexpr int kMaxDraws = 64;

    bool booted = false;
    engine::Ref<engine::GameObject> Playfield;
    std::vector<engine::Ref<engine::GameObject>> levelTemplates;
    // Scene data: the prop templates the markers name, filed with the shared object
    // factory when the controller boots.
    std::vector<engine::Ref<engine::GameObject>> propTemplates;

    void bootstrap();
    int NumberOfLevels() const { return static_cast<int>(levelTemplates.size()); }
    // A weighted draw of a level other than the one being played. After kMaxDraws draws
    // without one it takes the first weighted level other than the current one, else the
    // current one (with a warning); -1 only when no weighted name matches a template.
    int GenerateLevelIndex();
    int IndexForLevelName(std::string_view levelName, bool duplicateLevelAllowed);
    engine::GameObject* SetupLevel(int levelIndex);

    void SetupLevelConfig(Command& command);
    void AlterAllLevelShotCounts(Command& command);

    // The first template whose lower-cased name equals the lower-cased name; -1 for none.
    int templateIndex(std::string_view name) const;

  protected:
    void onDestroy() override;

  private:
    int currentLevelIndex() const;
};

// The boot item that registers the level commands before the configuration script runs.
class LevelBooter : public BootableBehaviour {
    ENGINE_COMPONENT(Bollerin, LevelBooter)

  public:
    void bootstrap(Completion completion) override;
};

}  // namespace Bollerin
