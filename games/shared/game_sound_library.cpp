/*
 * Merges a scene's own sound events into the sound controller's shared library at start and takes
 * them out again on destruction. The list of keys recorded while adding links the two halves, and
 * each half calls bootstrap on the shared library once its event list is final.
 */
#include "games/shared/game_sound_library.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "framework/presentation/sound/sound_controller.h"

void GameSoundLibrary::start() {
    SoundController* controller = engine::findObjectOfType<SoundController>();
    SoundLibrary* own = library.get();
    if (controller == nullptr || !controller->library || own == nullptr) return;
    SoundLibrary& shared = *controller->library;
    for (const SoundEvent& event : own->soundEvents) {
        // A key skipped here is not recorded in added_, so onDestroy leaves the library's own
        // event of that key in place.
        if (shared.eventExists(event.eventKey)) continue;
        shared.soundEvents.push_back(event);
        added_.push_back(event.eventKey);
    }
    shared.bootstrap();
}

void GameSoundLibrary::onDestroy() {
    SoundController* controller = engine::findObjectOfType<SoundController>();
    if (controller == nullptr || !controller->library || added_.empty()) return;
    SoundLibrary& shared = *controller->library;
    std::erase_if(shared.soundEvents, [this](const SoundEvent& e) {
        return std::find(added_.begin(), added_.end(), e.eventKey) != added_.end();
    });
    added_.clear();
    shared.bootstrap();
}

SoundEvent GameSoundLibrary::soundEvent(std::string_view key, std::string_view file) {
    SoundEvent event;
    event.eventKey = std::string(key);
    if (auto clip = engine::AudioClip::loadAsset("sound/" + std::string(file)))
        event.clipList.push_back(std::move(clip));
    return event;
}
