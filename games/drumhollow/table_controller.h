#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"
#include "engine/render/vector_renderer.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "framework/core/util/singleton_behaviour.h"

class Command;

namespace Drumhollow {

// The data on the root of every table template, and the table's skin while it is on.
class LevelInfo : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, LevelInfo)

  public:
    int multiplierCap = 0;
    int linkedCollectibleId = -1;
    engine::Ref<engine::GameObject> skinHolder;
    engine::Ref<engine::VectorRenderer> tableSkin;
    std::string skinArtNormalMode;
    std::string skinArtChallengeMode;
    std::string musicKey;
    engine::Vector3 puckStartingPosition{0.0f, -4.0f, 0.0f};

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    void showSkin(const std::string& image);
};

// A marker inside a table template: the prop of that name takes its place when the
// table is built; "puck" marks the puck's start.
class LevelPropProxy : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, LevelPropProxy)

  public:
    std::string poolableObjectName;
    int scoreOnHit = 0;
    bool useMultiplier = false;
};

// One teleporter pair: its first two markers are the ends; the exit objects give the way
// each end sends the puck on.
class TeleporterPropParent : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, TeleporterPropParent)

  public:
    engine::Ref<engine::GameObject> teleporterOne;
    engine::Ref<engine::GameObject> exitDirectionOne;
    engine::Ref<engine::GameObject> teleporterTwo;
    engine::Ref<engine::GameObject> exitDirectionTwo;
};

// One hole that gives the puck back: the group's own object places it, its marker names
// it and the exit object gives the way out.
class HolePropParent : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, HolePropParent)

  public:
    engine::Ref<engine::GameObject> hole;
    engine::Ref<engine::GameObject> exitDirection;
};

// One moving wall: the group's own object carries the mover's marker, `wall` places the
// inner wall piece.
class WallMoverParent : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, WallMoverParent)

  public:
    engine::Ref<engine::GameObject> wall;
    engine::Ref<engine::GameObject> track;
    float moveSpeed = 0.5f;
    float leftMostPosition = 0.0f;
    float rightMostPosition = 0.0f;
};

// Marks the turning parts of a template; nothing looks it up.
class RotatablesHolder : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, RotatablesHolder)
};

// The table catalogue: its configuration commands, the choice of the table by the chosen
// puck skin and the building of a table from its template.
class TableController : public SingletonBehaviour<TableController> {
    ENGINE_COMPONENT(Drumhollow, TableController)

  public:
    bool booted = false;
    engine::Ref<engine::GameObject> Playfield;
    std::vector<engine::Ref<engine::GameObject>> levelTemplates;
    // Scene data: the prop templates (and the puck's) the markers and the driver name,
    // filed with the shared object factory when the controller boots.
    std::vector<engine::Ref<engine::GameObject>> propTemplates;

    void bootstrap();
    int NumberOfLevels() const { return static_cast<int>(levelTemplates.size()); }
    // The first table linked to the chosen skin; -1 when none is.
    int GenerateLevelIndex();
    int IndexForLevelName(std::string_view levelName, bool duplicateLevelAllowed);
    engine::GameObject* SetupLevel(int levelIndex);
    engine::GameObject* placeLevelProp(engine::GameObject* thisProp,
                                       engine::GameObject* createdLevel,
                                       engine::GameObject* propSettings);
    void UpdatePropSettings(engine::GameObject* prop, engine::GameObject* settings);

    void SetupTableConfig(Command& command);

    // The first template whose lower-cased name equals the lower-cased name; -1 for none.
    int templateIndex(std::string_view name) const;

  protected:
    void onDestroy() override;

  private:
    int currentLevelIndex() const;
    engine::GameObject* pooled(const std::string& name);
};

// The boot item that registers the table commands before the configuration script runs.
class TableBooter : public BootableBehaviour {
    ENGINE_COMPONENT(Drumhollow, TableBooter)

  public:
    void bootstrap(Completion completion) override;
};

}  // namespace Drumhollow
