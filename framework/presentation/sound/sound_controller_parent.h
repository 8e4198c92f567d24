#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

// Holds a listener that scene data may switch on by name ("enableListener").
class SoundControllerParent : public engine::Behaviour {
    ENGINE_COMPONENT(, SoundControllerParent)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(enableListener))

  public:
    engine::Ref<engine::AudioListener> theListener;  // scene data

    void enableListener() {
        if (engine::AudioListener* ears = theListener.get()) ears->setEnabled(true);
    }
};
