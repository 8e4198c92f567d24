/*
 * Resolves sound keys to events without regard to letter case. The bootstrap step builds two maps
 * from lowercased keys to pointers into the event lists, and the map lookups find nothing before
 * it has run. Adding or removing list entries later can leave those pointers dangling, so
 * bootstrap must run again after such a change.
 */
#include "framework/presentation/sound/sound_library.h"

#include "framework/core/util/string_extensions.h"

// The maps are left out because their pointers would lead into the other library's lists; the copy
// needs its own bootstrap.
SoundLibrary::SoundLibrary(const SoundLibrary& other)
    : engine::Behaviour(other),
      soundEvents(other.soundEvents),
      compoundSoundEvents(other.compoundSoundEvents) {}

void SoundLibrary::bootstrap() {
    eventMap.clear();
    compoundMap.clear();
    // On duplicate keys the later event wins: "Click" and then "CLICK" both become "click", which
    // ends up pointing at the second.
    for (SoundEvent& event : soundEvents)
        eventMap[StringExtensions::ToLowerInvariant(event.eventKey)] = &event;
    // A compound event's parts can be played by key too; they replace earlier events of
    // the same key.
    for (CompoundSoundEvent& compound : compoundSoundEvents) {
        compoundMap[StringExtensions::ToLowerInvariant(compound.eventKey)] = &compound;
        // A part without clips is not entered, so its key cannot displace a playable event.
        if (compound.hasBackgroundLoop()) {
            eventMap[StringExtensions::ToLowerInvariant(compound.backgroundLoop->eventKey)] =
                &*compound.backgroundLoop;
        }
        if (compound.hasRandomEvents()) {
            eventMap[StringExtensions::ToLowerInvariant(compound.randomEvents->eventKey)] =
                &*compound.randomEvents;
        }
    }
}

// Passing true is a promise that the key is already lowercase: "Click" with true misses the entry
// stored as "click".
SoundEvent* SoundLibrary::eventForKey(std::string_view key, bool keyAlreadyToLowered) const {
    auto it = keyAlreadyToLowered ? eventMap.find(key)
                                  : eventMap.find(StringExtensions::ToLowerInvariant(key));
    return it != eventMap.end() ? it->second : nullptr;
}

CompoundSoundEvent* SoundLibrary::compoundEventForKey(std::string_view key,
                                                      bool keyAlreadyToLowered) const {
    auto it = keyAlreadyToLowered ? compoundMap.find(key)
                                  : compoundMap.find(StringExtensions::ToLowerInvariant(key));
    return it != compoundMap.end() ? it->second : nullptr;
}

bool SoundLibrary::eventExists(std::string_view key) const {
    return eventForKey(key) != nullptr;
}

// Scans the list itself, so it works before bootstrap, but it matches the exact letter case and
// ignores the parts of compound events.
bool SoundLibrary::eventExistsSlow(std::string_view key) const {
    for (const SoundEvent& event : soundEvents) {
        if (event.eventKey == key) return true;
    }
    return false;
}

// Compares addresses, not names. With "Click" at 0 and "CLICK" at 3, either key gives 3. A key
// that resolves to a compound event's part gives -1, as an unknown key does.
int SoundLibrary::getEventIndex(std::string_view key) const {
    const SoundEvent* found = eventForKey(key);
    for (std::size_t i = 0; found != nullptr && i < soundEvents.size(); ++i) {
        if (&soundEvents[i] == found) return static_cast<int>(i);
    }
    return -1;
}

// Keys keep their original letter case and duplicates. Compound events are listed under their own
// keys, which belong to compoundEventForKey; the keys of their parts are left out.
std::vector<std::string> SoundLibrary::allEventKeys() const {
    std::vector<std::string> keys;
    keys.reserve(soundEvents.size() + compoundSoundEvents.size());
    for (const SoundEvent& event : soundEvents) keys.push_back(event.eventKey);
    for (const CompoundSoundEvent& compound : compoundSoundEvents)
        keys.push_back(compound.eventKey);
    return keys;
}

void SoundLibrary::playKeyedSoundEventOnSource(std::string_view key, AudioSourceController* source,
                                               float volumePercent,
                                               const engine::Transform* location) const {
    // An unknown key arrives as a null event, which the overload ignores.
    playKeyedSoundEventOnSource(eventForKey(key), source, volumePercent, location);
}

void SoundLibrary::playKeyedSoundEventOnSource(SoundEvent* event, AudioSourceController* source,
                                               float volumePercent,
                                               const engine::Transform* location) const {
    if (event == nullptr || source == nullptr) return;
    event->playOnSourceWithVolume(source, volumePercent, location);
}
