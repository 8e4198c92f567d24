#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

// Keeps the one audio listener (and the voices beneath it) across scene loads: a second
// one, brought by a later scene, destroys its own object.
class PersistentListener : public engine::Behaviour {
    ENGINE_COMPONENT(, PersistentListener)

  public:
    engine::Ref<engine::AudioListener> listener;  // scene data

  protected:
    void awake() override;
};
