#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/physics2d/collider2d.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Skerrowin {

// The ship's bubble: a charge from 0 to 1 that drains while the shield is up and when
// rocks strike it, and recharges while it is down. Raising it destroys every rock that
// already overlaps it, each a kill by the player paid for from the charge.
class Shield : public SingletonBehaviour<Shield> {
    ENGINE_COMPONENT(Skerrowin, Shield)

  public:
    // Scene data.
    engine::Ref<engine::GameObject> shieldObject;
    float drainSpeed = 0.25f;
    float rechargeSpeed = 0.2f;
    float drainPerAsteroidWeight = 0.1f;
    float maxMeterFill = 1.0f;
    float minChargeToUse = 0.3f;
    std::vector<engine::Ref<engine::Image>> meters;
    engine::Color normalColor = engine::Color::white;
    engine::Color lowColor = engine::Color::red;

    // State.
    float currCharge = 0.0f;
    float capacityModifier = 1.0f;
    engine::Ref<engine::CircleCollider2D> shieldCollider;
    engine::Ref<engine::VectorRenderer> shieldArt;

    bool isUp() const { return shieldObject && shieldObject->activeSelf(); }
    void ActivateShield();
    void DeactivateShield();
    void HitAsteroid(float asteroidStartingHP);
    // A meter image's fill.
    static void setMeterFill(engine::Image& meter, float fill);

  protected:
    void start() override;
    void update() override;
};

// A screen element that raises the shield while it is pressed (in unpaused play). Its
// key (S or Down held) presses it as the pointer does. While it is held the gun holds
// fire, so that Space does not lower the shield again.
class ShieldTouchCollector : public engine::Behaviour,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler {
    ENGINE_COMPONENT(Skerrowin, ShieldTouchCollector)

  public:
    void onPointerDown(engine::PointerEventData& data) override;
    void onPointerUp(engine::PointerEventData& data) override;
    void press();
    void release();
    // A pointer or the key holds an enabled collector down.
    static bool held() { return heldBy_ > 0; }

  protected:
    void update() override;
    void onDisable() override;

  private:
    void setHeld(bool pointer, bool key);
    bool pointerHeld_ = false;
    bool keyHeld_ = false;
    static inline int heldBy_ = 0;
};

// A screen element that takes presses and does nothing with them: laid over the shield's
// meter, a press there neither aims nor fires.
class ShieldButton : public engine::Behaviour,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler {
    ENGINE_COMPONENT(Skerrowin, ShieldButton)

  public:
    void onPointerDown(engine::PointerEventData& data) override {}
    void onPointerUp(engine::PointerEventData& data) override {}
};

}  // namespace Skerrowin
