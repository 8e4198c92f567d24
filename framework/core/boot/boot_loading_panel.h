#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/presentation/animation/simple_animator.h"

// The loading screen shown while the application boots: plays its intro when it is
// created and, when the shell closes it after boot, plays its exit and then removes its
// root object.
class BootLoadingPanel : public engine::Behaviour {
    ENGINE_COMPONENT(, BootLoadingPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(finishLoad))

  public:
    // Scene data: the intro (optional), the exit, and the object removed after the exit.
    engine::Ref<SimpleAnimator> bootAnimation;
    engine::Ref<SimpleAnimator> closeAnimation;
    engine::Ref<engine::GameObject> rootUIObjectToDestroy;

    // Runs the exit of the loading screen in the loaded scenes; nothing without one.
    static void closeBootUI();
    // Runs the exit of this panel.
    void finishLoad();

  protected:
    void awake() override;

  private:
    void exit();
};
