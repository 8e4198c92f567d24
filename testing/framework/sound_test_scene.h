/*
 * Prepares a sound controller with a voice template and a library built in code, but does not
 * bootstrap it. A test can therefore still change the library or the controller before it calls
 * boot(), which adds the listener first. After that, voices are looked up by their index in the
 * controller's effectSources.
 */
#pragma once

// Test support: a scene with the animation helper, the pause controller, a persistent
// listener and a sound controller whose library holds the events the tests name.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/time/application_pause_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/sound/persistent_listener.h"
#include "framework/presentation/sound/sound_controller.h"
#include "testing/engine_fixture.h"

class SoundSceneTest : public EngineFixture {
  protected:
    // Clips at 1,000 frames a second, so lengths are exact in frames of 0.1 s.
    static engine::AudioClip::Ptr clip(double seconds) {
        // One channel: 0.5 s gives 500 samples, which is five steps of 0.1 s. The cast cuts off
        // fractions, so a length under 0.001 s gives no samples.
        return engine::AudioClip::create(
            "clip", std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.5f), 1, 1000);
    }
    static SoundEvent event(std::string key, double seconds, bool loops = false) {
        SoundEvent e;
        e.eventKey = std::move(key);
        // A single clip per event leaves no choice of clip, so the length played is known.
        e.clipList = {clip(seconds)};
        e.loops = loops;
        return e;
    }

    void SetUp() override {
        EngineFixture::SetUp();
        harness().setStep(0.1);
        // Null replaces a backend that an earlier test may have installed.
        engine::Audio::install(nullptr);
        log = std::make_unique<FrameLogRecorder>();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        GameObject* services = createObject("FrameworkServices");
        services->addComponent<AnimationHelper>();
        pause = services->addComponent<ApplicationPauseController>();

        GameObject* voiceTemplate = engine::GameObject::createTemplate("Voice");
        auto* source = voiceTemplate->addComponent<engine::AudioSource>();
        // The source is linked by hand here; volume() reads a voice's loudness through this field.
        voiceTemplate->addComponent<AudioSourceController>()->mySource = source;
        libraryTemplate =
            engine::GameObject::createTemplate("Library")->addComponent<SoundLibrary>();
        libraryTemplate->soundEvents = {event("Click", 0.5),
                                        event("Long", 10.0),
                                        event("vo_Hello", 1.0),
                                        event("vo_Bye", 1.0),
                                        event("Ambient_Wind_Loop", 10.0, true),
                                        event("music_A", 20.0, true),
                                        event("music_B", 20.0, true),
                                        event("music_C", 20.0, true),
                                        event("music_With_A_Long_Name", 20.0, true),
                                        event("music_layer_Drums", 20.0, true),
                                        event("Empty", 0.0)};
        // back() is "Empty", which must stay last in the list above. It becomes an event that
        // exists but has no clip, which differs from a clip of zero length.
        libraryTemplate->soundEvents.back().clipList.clear();

        GameObject* sound = createObject("Sound");
        controller = sound->addComponent<SoundController>();
        controller->AudioSourceControllerTemplate =
            voiceTemplate->getComponent<AudioSourceController>();
        controller->soundLibraryTemplate = libraryTemplate;
    }
    void TearDown() override {
        ZDebug::SetLogLevel(ZDebug::LogLevel::None);
        // The recorder goes before the engine fixture is torn down, the reverse of the order in
        // SetUp.
        log.reset();
        EngineFixture::TearDown();
    }

    // An assignment evaluates its right side first, so the AudioListener is on the object before
    // the PersistentListener is added.
    void addListener() {
        GameObject* ears = createObject("Listener");
        ears->addComponent<PersistentListener>()->listener =
            ears->addComponent<engine::AudioListener>();
    }
    void boot() {
        addListener();
        controller->bootstrap();
    }
    // The index is not checked: i must be from 0 to below effectSources.size().
    AudioSourceController* voice(int i) {
        return controller->effectSources[static_cast<std::size_t>(i)].get();
    }
    // Compares by address, and gives -1 for a voice that is not in effectSources.
    int indexOf(const AudioSourceController* v) {
        for (int i = 0; i < static_cast<int>(controller->effectSources.size()); ++i) {
            if (voice(i) == v) return i;
        }
        return -1;
    }
    float volume(const AudioSourceController* v) { return v->mySource->volume(); }

    using GameObject = engine::GameObject;
    std::unique_ptr<FrameLogRecorder> log;
    // These pointers are not owned here. They refer to components of the objects built in SetUp
    // and must not be used after TearDown.
    ApplicationPauseController* pause = nullptr;
    SoundLibrary* libraryTemplate = nullptr;
    SoundController* controller = nullptr;
};
