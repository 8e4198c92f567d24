#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "framework/presentation/sound/sound_event.h"

class AudioSourceController;

// Every sound event of the application, found by lower-cased key. The sound controller
// plays from a live copy that it bootstraps once.
class SoundLibrary : public engine::Behaviour {
    ENGINE_COMPONENT(, SoundLibrary)

  public:
    SoundLibrary() = default;
    // A copy takes the lists; its maps are built by its own bootstrap.
    SoundLibrary(const SoundLibrary& other);

    std::vector<SoundEvent> soundEvents;                  // scene data
    std::vector<CompoundSoundEvent> compoundSoundEvents;  // scene data
    std::map<std::string, SoundEvent*, std::less<>> eventMap;
    std::map<std::string, CompoundSoundEvent*, std::less<>> compoundMap;

    void bootstrap();
    SoundEvent* eventForKey(std::string_view key, bool keyAlreadyToLowered = false) const;
    CompoundSoundEvent* compoundEventForKey(std::string_view key,
                                            bool keyAlreadyToLowered = false) const;
    bool eventExists(std::string_view key) const;
    // A case-sensitive walk of soundEvents.
    bool eventExistsSlow(std::string_view key) const;
    int getEventIndex(std::string_view key) const;
    // Keys of soundEvents, then of compoundSoundEvents, as authored.
    std::vector<std::string> allEventKeys() const;

    void playKeyedSoundEventOnSource(std::string_view key, AudioSourceController* source,
                                     float volumePercent, const engine::Transform* location) const;
    void playKeyedSoundEventOnSource(SoundEvent* event, AudioSourceController* source,
                                     float volumePercent, const engine::Transform* location) const;
};
