#pragma once

#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "framework/core/util/singleton_behaviour.h"

// The shared close, pause (options) and back buttons that stand above every panel, and a
// one-shot handler that a panel may install to take over the next close press.
class CloseButton : public SingletonBehaviour<CloseButton> {
    ENGINE_COMPONENT(, CloseButton)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(closeButtonWasPressed),
                    ENGINE_MESSAGE(pauseWasPressed), ENGINE_MESSAGE(optionsButtonWasPressed),
                    ENGINE_MESSAGE(goBackWasPressed), ENGINE_MESSAGE(goBackNoAd))

  public:
    using Handler = std::function<void()>;
    static constexpr const char* kCloseSound = "UI_Button_Press_Close";

    // Scene data.
    engine::Ref<engine::GameObject> closeButton;
    engine::Ref<engine::GameObject> pauseButton;
    // Only a template for copies.
    engine::Ref<engine::GameObject> backButton;
    // Runs instead of the pop on the next close press, then is cleared.
    Handler closeButtonHandler;

    // Plays the close sound, then runs the installed handler (cleared first, so that it
    // may install the next one) or pops the top panel.
    void closeButtonWasPressed();
    // Shows "pausePanel".
    void pauseWasPressed();
    // Shows "OptionsMenu".
    void optionsButtonWasPressed();
    void goBackWasPressed();
    void goBackNoAd();

    // Each does nothing without a CloseButton in the loaded scenes.
    static void show(bool visible);
    static void showOptions(bool visible);
    // Puts the close button just under the wait panel among its siblings, or last when
    // the scene has no wait panel.
    static void shiftPositionInHierarchy();
    // Entries for a device back key and an application pause: true when they pressed.
    static bool canHandleBackButton();
    static bool canHandlePauseButton();
    static void androidAppPause();

    // Copies of the shared buttons for a panel that carries its own, named like the close
    // button, at the original's local position.
    engine::GameObject* closeButtonCopy(engine::Transform* parent);
    engine::GameObject* backButtonCopy(engine::Transform* parent);

  private:
    engine::GameObject* copyOf(engine::GameObject* original, engine::Transform* parent);
};
