#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Corvantide {

// The head-up display of a round: score, level, the challenge counter, the pause button
// and the virtual stick's graphic, whose centre and dead zone the ship steers by in the
// VirtualStick mode.
class HUD : public SingletonBehaviour<HUD> {
    ENGINE_COMPONENT(Corvantide, HUD)

  public:
    engine::Ref<engine::Text> playerScoreText;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> challengeScoreText;
    engine::Ref<engine::GameObject> pauseButton;
    engine::Ref<engine::GameObject> challengeCounter;
    engine::Ref<engine::RectTransform> virtualStick;
    engine::Ref<engine::CanvasGroup> virtualStickImage;
    // Screen pixels from the bottom-left corner.
    engine::Vector2 controlCentrePoint;
    float controlDeadzoneSize = 0.0f;
    engine::Ref<engine::RectTransform> rtf;

    // Toggles the pause; shows the pause panel when now paused, else hides it.
    void Pause();
    // The stick's centre and dead zone in screen pixels; the stick shows only in the
    // VirtualStick mode.
    void SetControlPoints();
    // Shows or hides the HUD's pause button (the level transition hides it), when there
    // is a HUD.
    static void ShowPauseButton(bool shown);

  protected:
    void awake() override;
    void update() override;

  private:
    void roundStart();
};

}  // namespace Corvantide
