/*
 * Assembles the sound objects in code: a listener object, a voice template, a library template and
 * the live controller object that is given both. The templates are completed first, then handed to
 * the controller, and the booter joins it on the same object. Nothing is played or bootstrapped
 * here.
 */
#include "framework/presentation/sound/sound_scene.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "framework/presentation/sound/audio_source_controller.h"
#include "framework/presentation/sound/persistent_listener.h"
#include "framework/presentation/sound/sound_booter.h"
#include "framework/presentation/sound/sound_controller.h"
#include "framework/presentation/sound/sound_library.h"

namespace {

// Builds an event with at most one clip. If loading fails the event is still returned with its
// key, so lookups find it.
SoundEvent assetEvent(std::string key, const char* file, bool loops = false) {
    SoundEvent event;
    event.eventKey = std::move(key);
    // A missing or bad file is logged; the event then has no clip and plays nothing.
    if (auto clip = engine::AudioClip::loadAsset(file)) event.clipList.push_back(std::move(clip));
    event.loops = loops;
    return event;
}

}  // namespace

engine::GameObject* SoundScene::build(engine::Scene& scene) {
    engine::GameObject* ears = scene.createObject("PersistentListener");
    // The right side of an assignment is evaluated first, so the AudioListener is added before the
    // PersistentListener that refers to it.
    ears->addComponent<PersistentListener>()->listener =
        ears->addComponent<engine::AudioListener>();

    engine::GameObject* voiceTemplate = engine::GameObject::createTemplate("AudioSourceController");
    auto* source = voiceTemplate->addComponent<engine::AudioSource>();
    auto* voice = voiceTemplate->addComponent<AudioSourceController>();
    voice->mySource = source;

    auto* library =
        engine::GameObject::createTemplate("SoundLibrary")->addComponent<SoundLibrary>();
    // The order matters: the tuning below addresses the button press as element 0.
    library->soundEvents = {
        assetEvent("UI_Button_Press", "sound/ui_click.wav"),
        assetEvent("UI_Button_Press_Close", "sound/ui_close.wav"),
        assetEvent("UI_Panel_Open", "sound/ui_open.wav"),
        assetEvent("music_Menu", "sound/music_loop.wav", true),
    };
    // A click a little different each time (tuning values).
    library->soundEvents[0].pitch = engine::AnimationCurve::linear(0.0f, 0.95f, 1.0f, 1.05f);
    // A draw halfway along the curves gives volume 0.9 and pitch 1.0.
    library->soundEvents[0].volume = engine::AnimationCurve::linear(0.0f, 0.8f, 1.0f, 1.0f);

    engine::GameObject* sound = scene.createObject("SoundController");
    // Both templates are assigned after addComponent returns, so the controller can't use them
    // while it is being added.
    auto* controller = sound->addComponent<SoundController>();
    controller->AudioSourceControllerTemplate = voice;
    controller->soundLibraryTemplate = library;
    sound->addComponent<SoundBooter>();
    return sound;
}
