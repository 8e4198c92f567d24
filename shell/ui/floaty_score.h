#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/presentation/pool/behaviour_that_pools.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

// One floating text: a pooled object with its text element.
class FloatyScore : public BehaviourThatPools {
    ENGINE_COMPONENT(, FloatyScore)

  public:
    engine::Ref<engine::Text> text;
};

// Shows texts that rise and fade over a point of the game world. The floaties come from
// the scene's object pool and go back to it when their animation ends.
class FloatyScoreController : public SingletonBehaviour<FloatyScoreController> {
    ENGINE_COMPONENT(, FloatyScoreController)

  public:
    engine::Ref<FloatyScore> scoreTemplate;
    // Rise in canvas units per unit of eased progress, before the caller's speed.
    float baseSpeed = 0.0f;
    // The controller's own rectangle (pivot at its lower-left corner), taken when the
    // component is created; none when the transform is no rectangle.
    engine::Ref<engine::RectTransform> rtf;

    // Places `message` over the world point `position` as the main camera sees it, at
    // scale `size` in `color`, and for `duration` seconds raises it by baseSpeed × speed
    // along the ease-in curve while its alpha falls to 0.
    void ShowFloaty(const engine::Vector3& position, const std::string& message,
                    const engine::Color& color, float size, float duration, float speed);

  protected:
    void awake() override;
};
