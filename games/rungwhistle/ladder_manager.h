#pragma once

#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/collider.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/presentation/pool/behaviour_that_pools.h"

namespace Rungwhistle {

class LadderPlayerController;

// One rung of the endless ladder, taken from the object pool and given back when it leaves
// the window round the climber. Every fall makes it grabbable again.
class LadderRung : public BehaviourThatPools {
    ENGINE_COMPONENT(Rungwhistle, LadderRung)

  public:
    // The collider the hands close on; taken from the rung's own object when not set.
    engine::Ref<engine::Collider> rungCollider;

    float YPosition() const;

  protected:
    void onEnable() override;
    void onDisable() override;
};

// The ladder: rungs at random gaps, kept in a window of `spawnLimit` above and below the
// midpoint between the climber's hands, added upward while the climber climbs and
// downward while it falls.
class LadderManager : public SingletonBehaviour<LadderManager> {
    ENGINE_COMPONENT(Rungwhistle, LadderManager)

  public:
    static constexpr std::string_view LadderPoolKey = "LadderRung";
    static constexpr int RungCount = 20;
    // At most this many rungs are added by one refresh, however far the window moved.
    static constexpr int MaxSpawnsPerRefresh = 51;

    // Scene data.
    float minSpacing = 0.3f;
    float maxSpacing = 1.0f;
    engine::AnimationCurve spacingDistribution;
    float spawnLimit = 5.0f;
    // The rung template, filed with the object factory under LadderPoolKey.
    engine::Ref<engine::GameObject> rungTemplate;

    // Found on activation.
    engine::Ref<LadderPlayerController> player;
    // The rungs in use, lowest first after each refresh.
    std::vector<engine::Ref<LadderRung>> ladderRungs;
    bool isLadderBuilt = false;

    void InitialSpawn();
    void SpawnRung(bool isClimbing);
    engine::Vector3 GetNextPositionUp() const;
    engine::Vector3 GetNextPositionDown() const;
    float GetSpacingValue() const;
    void UpdateLadderRungsForClimbing();
    void UpdateLadderRungsForFalling();

  protected:
    void onEnable() override;
    void onDestroy() override;

  private:
    // Files the rung template with the object factory under LadderPoolKey.
    void fileTemplate();
    float midpointHeight() const;
    // Gives back the rungs beyond the limit (above it when `above`), drops the hidden ones
    // from the list and sorts it.
    void returnRungsBeyond(float limit, bool above);
};

}  // namespace Rungwhistle
