#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"

// Requests a sound by key ("PlaySoundKeyNotification").
class SoundEventPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(, SoundEventPlayer)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playSound))

  public:
    bool filterForUI = true;  // only for tools that pick keys
    std::string soundKey;     // scene data

    void playSound();
};

// Plays its key when the element is clicked ("onPointerClick").
class SoundOnClick : public SoundEventPlayer {
    ENGINE_COMPONENT(, SoundOnClick)
    ENGINE_MESSAGES(SoundEventPlayer, ENGINE_MESSAGE(onPointerClick))

  public:
    virtual void onPointerClick();
};

// Plays its key when its object's button is clicked while interactable.
class SoundOnClickButton : public SoundOnClick {
    ENGINE_COMPONENT(, SoundOnClickButton)

  public:
    engine::Ref<engine::Button> myButton;

    void onPointerClick() override;

  protected:
    void start() override;
};
