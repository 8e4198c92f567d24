/*
 * Plays effects, loops and music through a pool of voices that bootstrap creates under the
 * persistent listener. An effect request passes the ad and concurrency checks in playEvent, gets a
 * voice from nextController and is started through the library or the event itself. Music tracks
 * take another path: crossfadeToMusic queues them, processCrossfadeQueue swaps the voices and
 * crossfadeDidEnd moves the queue on. Both paths share the pool, so a voice's key,
 * musicController, musicLayerController and loopControllers together decide which voices must not
 * be taken.
 */
#include "framework/presentation/sound/sound_controller.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/time/application_pause_controller.h"
#include "framework/core/util/string_extensions.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/sound/persistent_listener.h"

namespace {

constexpr std::string_view kSoundPref = "QXV_sound_is_on";
constexpr std::string_view kMusicPref = "QXV_music_is_on";

// True for tracks and layers alike, since "music_layer_" also begins with "music_". Expects a key
// already in lower case, as the two tests below do.
bool isMusicKey(std::string_view lowered) {
    return StringExtensions::StartsWithFast(lowered, "music_");
}
// Separates tracks, which are crossfaded, from layers, which play on top of them: "music_theme" is
// a track, "music_layer_drums" is not.
bool isMusicTrackKey(std::string_view lowered) {
    return isMusicKey(lowered) && !StringExtensions::StartsWithFast(lowered, "music_layer_");
}
// Both ends must match: "ambient_rain_loop" qualifies, "ambient_bird" does not. nextController
// uses this to spare such loops when it takes over a playing voice.
bool isAmbientLoopKey(std::string_view lowered) {
    return StringExtensions::StartsWithFast(lowered, "ambient_") &&
           StringExtensions::EndsWithFast(lowered, "loop");
}

}  // namespace

// Copies the settings only. Voices, named loops, the music queue and the boot state are left out,
// so a copy never shares voices with its original and has to be bootstrapped itself.
SoundController::SoundController(const SoundController& other)
    : SingletonBehaviour<SoundController>(other),
      soundIsOn(other.soundIsOn),
      musicIsOn(other.musicIsOn),
      AudioSourceControllerTemplate(other.AudioSourceControllerTemplate),
      soundLibraryTemplate(other.soundLibraryTemplate),
      sourceCount(other.sourceCount),
      maxConcurrentPlaysPerEvent(other.maxConcurrentPlaysPerEvent),
      crossfadeTime(other.crossfadeTime) {}

// This and the following calls, up to isSoundEventLooping, go through instance() and fall back to
// null, false or no action when there is none, so callers need no check of their own. The pan
// transforms are also null until bootstrap has found a listener.
engine::Transform* SoundController::PanLeftTransform() {
    SoundController* self = instance();
    return self != nullptr ? self->panLeft_.get() : nullptr;
}

engine::Transform* SoundController::PanRightTransform() {
    SoundController* self = instance();
    return self != nullptr ? self->panRight_.get() : nullptr;
}

bool SoundController::isSoundOn() {
    SoundController* self = instance();
    return self != nullptr && self->soundIsOn;
}

bool SoundController::isMusicOn() {
    SoundController* self = instance();
    return self != nullptr && self->musicIsOn;
}

void SoundController::toggleSound() {
    if (SoundController* self = instance())
        self->soundIsOn ? self->turnSoundOff() : self->turnSoundOn();
}

void SoundController::toggleMusic() {
    if (SoundController* self = instance())
        self->musicIsOn ? self->turnMusicOff() : self->turnMusicOn();
}

AudioSourceController* SoundController::playLoopingEvent(std::string_view eventKey,
                                                         std::string_view loopID,
                                                         const engine::Transform* location) {
    SoundController* self = instance();
    return self != nullptr ? self->playLoop(eventKey, loopID, location) : nullptr;
}

void SoundController::stopLoopingEvent(std::string_view loopID) {
    if (SoundController* self = instance()) self->stopLoop(loopID);
}

bool SoundController::soundEventExists(std::string_view eventKey) {
    SoundController* self = instance();
    return self != nullptr && self->library && self->library->eventExists(eventKey);
}

bool SoundController::isSoundEventLooping(std::string_view eventKey) {
    SoundController* self = instance();
    if (self == nullptr || !self->library) return false;
    const SoundEvent* event = self->library->eventForKey(eventKey);
    return event != nullptr && event->loops;
}

void SoundController::bootstrap() {
    // A second call must not create another set of voices or register the observers twice.
    if (booted) return;
    booted = true;

    ZDebug::Log("[SoundController] Placing sources...");
    PersistentListener* listener = engine::findObjectOfType<PersistentListener>();
    if (listener == nullptr) {
        ZDebug::LogError("[SoundController] Can't find PersistentListener to place audio sources!");
    } else {
        engine::Transform* ears = listener->transform();
        for (int i = 0; i < sourceCount && AudioSourceControllerTemplate; ++i) {
            // The voice becomes a child of the listener's object, so playClip without a location
            // places the sound right at the ears.
            AudioSourceController* voice =
                engine::instantiate(AudioSourceControllerTemplate.get(), ears);
            voice->transform()->setLocalPosition(engine::Vector3(0.0f, 0.0f, 0.0f));
            voice->gameObject()->setActive(true);
            if (sfxGroup && voice->mySource) voice->mySource->setOutputAudioMixerGroup(sfxGroup);
            effectSources.emplace_back(voice);
        }
        // The two pan points sit one unit to either side of the listener and move with it as its
        // children.
        engine::GameObject* left = engine::GameObject::create("PanLeftTransform", ears);
        left->transform()->setLocalPosition(engine::Vector3(-1.0f, 0.0f, 0.0f));
        engine::GameObject* right = engine::GameObject::create("PanRightTransform", ears);
        right->transform()->setLocalPosition(engine::Vector3(1.0f, 0.0f, 0.0f));
        panLeft_ = left->transform();
        panRight_ = right->transform();
    }

    if (soundLibraryTemplate) {
        SoundLibrary* copy = engine::instantiate(soundLibraryTemplate.get(), transform()->parent());
        copy->gameObject()->setActive(true);
        copy->bootstrap();
        library = copy;
    }

    // A missing preference counts as on. This runs after the voices and the library exist, because
    // turnMusicOn may start a track that is already waiting in the queue.
    if (engine::Preferences::getInt(kSoundPref, 1) == 1)
        turnSoundOn();
    else
        turnSoundOff();
    if (engine::Preferences::getInt(kMusicPref, 1) == 1)
        turnMusicOn();
    else
        turnMusicOff();

    // The observers capture this, so onDestroy has to remove them. A payload of an unexpected type
    // is ignored.
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "PlaySoundKeyNotification", [this](const engine::Value& v) {
        if (const std::string* key = v.tryGet<std::string>()) playEvent(*key, nullptr);
    });
    // The event may arrive as a const or a non-const pointer, so both types are tested; the cast
    // is there because playEvent takes a non-const event.
    bus.addObserver(gameObject(), "PlayEventNotification", [this](const engine::Value& v) {
        if (v.is<const SoundEvent*>())
            playEvent(const_cast<SoundEvent*>(v.as<const SoundEvent*>()), nullptr);
        else if (v.is<SoundEvent*>())
            playEvent(v.as<SoundEvent*>(), nullptr);
    });
    bus.addObserver(gameObject(), "PlayCompoundEventNotification", [this](const engine::Value& v) {
        if (const std::string* key = v.tryGet<std::string>()) startCompoundEvent(*key);
    });
    bus.addObserver(gameObject(), "StopCompoundEventNotification", [this](const engine::Value& v) {
        if (const std::string* key = v.tryGet<std::string>()) endCompoundEvent(*key);
    });
    // Tells onDestroy that there is something to undo; a controller that was never bootstrapped
    // skips the clean-up.
    registered_ = true;

    ApplicationPauseController::registerForPauses(this);
}

void SoundController::onDestroy() {
    if (!registered_) return;
    NotificationServer& bus = NotificationServer::instance();
    // These names must stay in step with the ones registered in bootstrap, or an observer would
    // outlive the controller it points to.
    for (std::string_view name :
         {"PlaySoundKeyNotification", "PlayEventNotification", "PlayCompoundEventNotification",
          "StopCompoundEventNotification"}) {
        bus.removeObserver(gameObject(), name);
    }
    ApplicationPauseController::deregisterForPauses(this);
    registered_ = false;
}

// Counts the voices that are playing right now under this key, compared in lower case because
// voices store their keys that way. A ducked voice still counts, as it goes on playing.
int SoundController::eventPlayingCount(std::string_view checkEvent,
                                       bool checkEventAlreadyToLowered) const {
    const std::string lowered = checkEventAlreadyToLowered
                                    ? std::string(checkEvent)
                                    : StringExtensions::ToLowerInvariant(checkEvent);
    int count = 0;
    for (const auto& voice : effectSources) {
        if (voice && voice->isPlaying() && voice->CurrentKey() == lowered) ++count;
    }
    return count;
}

// A voice stays held until stopLoop removes its entry, even while it is silent. Callers rule out a
// null voice first, since an entry whose voice is gone would compare equal to null.
bool SoundController::holdsNamedLoop(const AudioSourceController* voice) const {
    return std::any_of(loopControllers.begin(), loopControllers.end(),
                       [voice](const auto& entry) { return entry.second.get() == voice; });
}

// Picks a voice in three steps: a free one in rotation, then the one that started earliest, then
// voice 0. The voice is handed the current sound switch, which playClip consults before it starts
// anything. Returns null if nothing may be used.
AudioSourceController* SoundController::nextController() {
    if (effectSources.empty()) {
        ZDebug::LogError(
            "[SoundController] We're somehow asking for the next controller before we've actually "
            "created any "
            "controllers. WAT?");
        return nullptr;
    }
    const int count = static_cast<int>(effectSources.size());
    // A free voice, in rotation. Voices holding a named loop stay with their loop, so
    // that stopping the loop never stops another sound.
    for (int n = 0; n < count; ++n) {
        // With 4 voices and currentIndex 3 the order is 3, 0, 1, 2. If voice 0 is chosen, the next
        // search begins at 1, which spreads the sounds over the pool.
        const int i = (currentIndex + n) % count;
        AudioSourceController* voice = effectSources[static_cast<std::size_t>(i)].get();
        // A music key keeps the voice reserved even when it is not playing, so music that is
        // switched off does not lose its voice to an effect.
        if (voice == nullptr || voice->isPlaying() || isMusicKey(voice->CurrentKey()) ||
            holdsNamedLoop(voice))
            continue;
        voice->setSoundIsOn(soundIsOn);
        currentIndex = (i + 1) % count;
        return voice;
    }
    // Taking over: the voice that started earliest among those that may be taken.
    AudioSourceController* oldest = nullptr;
    for (const auto& ref : effectSources) {
        AudioSourceController* voice = ref.get();
        if (voice == nullptr) continue;
        const std::string& key = voice->CurrentKey();
        if (isMusicKey(key) || isAmbientLoopKey(key) || holdsNamedLoop(voice)) continue;
        // The strict comparison keeps the voice found first when two started at the same time.
        if (oldest == nullptr || voice->StartTime() < oldest->StartTime()) oldest = voice;
    }
    if (oldest != nullptr) {
        oldest->setSoundIsOn(soundIsOn);
        return oldest;
    }
    // Nothing may be taken over: voice 0, unless it carries the music, the music layer
    // or a named loop, which an effect must never cut.
    AudioSourceController* first = effectSources.front().get();
    if (first == nullptr) return nullptr;
    if (first == musicController.get() || first == musicLayerController.get() ||
        holdsNamedLoop(first)) {
        ZDebug::LogWarning(
            "[SoundController] Every voice holds music or a loop; the sound is not played");
        return nullptr;
    }
    first->setSoundIsOn(soundIsOn);
    return first;
}

// Keys beginning with "music_" but not "music_layer_" leave for the crossfade; everything else
// plays on a pool voice at full strength. Returns null if the request is refused, which happens
// while an ad shows, without a library, or for an empty or unknown key.
AudioSourceController* SoundController::playEvent(std::string_view eventKey,
                                                  const engine::Transform* location) {
    if (adIsShowing || !library || eventKey.empty()) return nullptr;
    const std::string key = StringExtensions::ToLowerInvariant(eventKey);
    if (isMusicTrackKey(key)) {
        // The new track gets its voice only when the delayed queue step runs, so the return value
        // is the voice of the music so far, or null if there was none.
        AudioSourceController* before = musicController.get();
        crossfadeToMusic(eventKey, 1.0f);
        return before;
    }
    // One "vo_" sound at a time: while one plays, a new one is dropped, not queued.
    if (StringExtensions::StartsWithFast(key, "vo_")) {
        for (const auto& voice : effectSources) {
            if (voice && voice->isPlaying() &&
                StringExtensions::StartsWithFast(voice->CurrentKey(), "vo_"))
                return nullptr;
        }
    }
    // With a limit of 3, a request is accepted while 2 voices play this key and refused at 3.
    // Testing this and the clip list before nextController means a refused request never takes a
    // voice from another sound.
    if (eventPlayingCount(key, true) >= maxConcurrentPlaysPerEvent) return nullptr;
    SoundEvent* event = library->eventForKey(key, true);
    if (event == nullptr || event->clipList.empty()) return nullptr;
    AudioSourceController* voice = nextController();
    if (voice == nullptr) {
        ZDebug::LogError("[SoundController] Can't find controller for event: " +
                         std::string(eventKey));
        return nullptr;
    }
    library->playKeyedSoundEventOnSource(event, voice, 1.0f, location);
    if (StringExtensions::StartsWithFast(key, "music_layer_")) {
        if (AudioSourceController* layer = musicLayerController.get()) {
            // A copy, because stopLoop receives only a view and the voice's own key should not
            // have to stay unchanged meanwhile.
            const std::string oldKey = layer->CurrentKey();
            stopLoop(oldKey);
        }
        // Must follow stopLoop, which can reset musicLayerController when it ends the old layer.
        musicLayerController = voice;
    }
    return voice;
}

// Applies the ad and concurrency checks but none of the key rules of the other overload: the event
// plays directly on a pool voice whatever its key begins with.
AudioSourceController* SoundController::playEvent(SoundEvent* event,
                                                  const engine::Transform* location) {
    if (event == nullptr || adIsShowing || !library) return nullptr;
    if (eventPlayingCount(event->eventKey) >= maxConcurrentPlaysPerEvent) return nullptr;
    AudioSourceController* voice = nextController();
    if (voice == nullptr) {
        ZDebug::LogError("[SoundController] cant find controller for event: " + event->eventKey);
        return nullptr;
    }
    event->playOnSourceWithVolume(voice, 1.0f, location);
    return voice;
}

AudioSourceController* SoundController::playLoop(std::string_view eventKey, std::string_view loopID,
                                                 const engine::Transform* location) {
    // Ending the old loop first keeps one voice per ID and lets the pool reuse that voice. If the
    // new event is then refused, the old loop stays stopped.
    stopLoop(loopID);
    AudioSourceController* voice = playEvent(eventKey, location);
    if (voice == nullptr) return nullptr;
    // Registering the voice protects it from nextController and lets turnSoundOn restart it. IDs
    // are stored in lower case, so "Engine" and "engine" name the same loop.
    loopControllers[StringExtensions::ToLowerInvariant(loopID)] = voice;
    return voice;
}

void SoundController::stopLoop(std::string_view loopID) {
    auto it = loopControllers.find(StringExtensions::ToLowerInvariant(loopID));
    if (it != loopControllers.end()) {
        if (AudioSourceController* voice = it->second.get()) voice->stopSource();
        loopControllers.erase(it);
    }
    if (AudioSourceController* layer = musicLayerController.get();
        layer != nullptr && layer->CurrentKey() == loopID) {
        musicLayerController = nullptr;
    }
}

void SoundController::crossfadeToMusic(std::string_view key, float crossfadeDelay) {
    // No track was ever asked for (or an empty key was): nothing to fade to.
    if (key.empty()) return;
    // The key may view currentMusicTrack itself (turning the music on again fades to the
    // current track): take a copy before the member is replaced.
    const std::string eventKey(key);
    currentMusicTrack = eventKey;
    // While the queue is inactive nothing is processed, so only the latest request is kept: asking
    // for A and then B leaves just B.
    if (!musicEventQueueActive) crossfadeQueue.clear();
    const std::string lowered = StringExtensions::ToLowerInvariant(eventKey);
    if (AudioSourceController* music = musicController.get();
        music != nullptr && music->CurrentKey() == lowered) {
        // The wanted track already has the music voice, so requests still waiting are dropped and
        // it simply stays.
        crossfadeQueue.clear();
    } else {
        crossfadeQueue.emplace_back(eventKey);
    }
    // Only the first entry schedules processing. During a crossfade its key is still at the front,
    // so a new request makes the size 2 and waits for crossfadeDidEnd.
    if (crossfadeQueue.size() == 1) {
        AnimationHelper::playAfterDelay(this, crossfadeDelay, [this] { processCrossfadeQueue(); });
    }
}

void SoundController::activateMusicEventQueue() {
    musicEventQueueActive = true;
    processCrossfadeQueue();
}

// Starts the front track. The first track ever has nothing to fade from, so it is started, popped
// and the loop goes on; otherwise a crossfade begins and the method returns, leaving the key at
// the front until crossfadeDidEnd pops it.
void SoundController::processCrossfadeQueue() {
    while (musicEventQueueActive && !crossfadeQueue.empty()) {
        const std::string key = crossfadeQueue.front();
        const std::string lowered = StringExtensions::ToLowerInvariant(key);
        AudioSourceController* music = musicController.get();
        if (music != nullptr && music->CurrentKey() == lowered) {
            crossfadeQueue.clear();
            return;
        }
        AudioSourceController* voice = nextController();
        if (voice == nullptr) {
            ZDebug::LogError("[SoundController] cant find controller for crossfade");
            return;
        }
        // nextController set the voice's switch from soundIsOn, but music has to follow musicIsOn,
        // so it is replaced before the track is played.
        voice->setSoundIsOn(musicIsOn);
        if (music == nullptr) {
            musicController = voice;
            if (musicGroup && voice->mySource)
                voice->mySource->setOutputAudioMixerGroup(musicGroup);
            if (library)
                library->playKeyedSoundEventOnSource(lowered, voice, musicIsOn ? 1.0f : 0.0f,
                                                     nullptr);
            crossfadeQueue.pop_front();
            continue;
        }
        // The new track starts at volume 0 and is faded up only when music is on. With music off
        // its voice still becomes the music voice, so turnMusicOn can raise and restart it later.
        if (library) library->playKeyedSoundEventOnSource(lowered, voice, 0.0f, nullptr);
        if (musicIsOn) {
            voice->fadeToFullVolume(crossfadeTime);
            voice->restartSource();
        }
        engine::Ref<AudioSourceController> old = music;
        musicController = voice;
        if (musicGroup && voice->mySource) voice->mySource->setOutputAudioMixerGroup(musicGroup);
        // The old voice is captured as a Ref because musicController already names the new one,
        // and the old one may be gone when the fade ends.
        music->fadeTo(0.0f, crossfadeTime, [this, old] { crossfadeDidEnd(old); });
        return;
    }
}

void SoundController::crossfadeDidEnd(engine::Ref<AudioSourceController> oldVoice) {
    // The queue can be empty here: asking again for the track that is fading in clears it.
    if (!crossfadeQueue.empty()) {
        crossfadeQueue.pop_front();
        processCrossfadeQueue();
    }
    if (AudioSourceController* old = oldVoice.get()) {
        old->stopSource();
        // The key goes last. While the old voice bears a "music_" key, both the rotation and the
        // takeover pass it over during the queue step above; once the key is empty, it returns to
        // the pool for effects.
        old->setCurrentKey("", true);
        if (sfxGroup && old->mySource) old->mySource->setOutputAudioMixerGroup(sfxGroup);
    }
}

// Points into the voice's own string, so the text changes when that voice gets another key. Copy
// it to keep it; null means no music voice.
const std::string* SoundController::getCurrentMusicEventKey() const {
    const AudioSourceController* music = musicController.get();
    return music != nullptr ? &music->CurrentKey() : nullptr;
}

void SoundController::startCompoundEvent(std::string_view eventKey) {
    if (!library) return;
    CompoundSoundEvent* compound = library->compoundEventForKey(eventKey);
    // An event already in the list is left alone, so a repeated start neither restarts its
    // background loop nor resets its countdown.
    if (compound == nullptr || std::find(compoundControllers.begin(), compoundControllers.end(),
                                         compound) != compoundControllers.end()) {
        return;
    }
    compoundControllers.push_back(compound);
    compound->startBackgroundLoop();
    compound->resetCountdown();
}

void SoundController::endCompoundEvent(std::string_view eventKey) {
    if (!library) return;
    CompoundSoundEvent* compound = library->compoundEventForKey(eventKey);
    auto it = std::find(compoundControllers.begin(), compoundControllers.end(), compound);
    if (compound == nullptr || it == compoundControllers.end()) return;
    compoundControllers.erase(it);
    compound->stopBackgroundLoop();
}

// Keeps one ambient event at a time by ending the previous one first. Asking for the current key
// again returns early, so its loop runs on without a break.
void SoundController::changeToAmbientEvent(std::string_view eventKey) {
    if (eventKey == currentAmbientEventKey) return;
    stopAmbient();
    startCompoundEvent(eventKey);
    currentAmbientEventKey = std::string(eventKey);
}

void SoundController::stopAmbient() {
    if (currentAmbientEventKey.empty()) return;
    endCompoundEvent(currentAmbientEventKey);
    // Cleared only after the call above, which receives a view of this very string.
    currentAmbientEventKey.clear();
}

void SoundController::update() {
    if (compoundControllers.empty()) return;
    const float dt = engine::Time::deltaTime();
    // A copy: a one-shot may start or end compound events.
    const std::vector<CompoundSoundEvent*> active = compoundControllers;
    // Events started during this pass are not in the copy and first count down on the next frame.
    for (CompoundSoundEvent* compound : active) compound->countdownToEvent(dt);
}

// Stops the effects but leaves music alone and keeps the entries in loopControllers, from which
// turnSoundOn brings the loops back. One-shots are not resumed.
void SoundController::turnSoundOff() {
    soundIsOn = false;
    engine::Preferences::setInt(kSoundPref, 0);
    for (const auto& voice : effectSources) {
        if (voice && !isMusicKey(voice->CurrentKey())) voice->stopSource();
    }
}

void SoundController::turnSoundOn() {
    soundIsOn = true;
    engine::Preferences::setInt(kSoundPref, 1);
    for (const auto& [id, voice] : loopControllers) {
        if (voice && !isMusicKey(voice->CurrentKey())) voice->restartSource();
    }
}

void SoundController::turnMusicOff() {
    if (!musicIsOn) return;
    musicIsOn = false;
    engine::Preferences::setInt(kMusicPref, 0);
    NotificationServer::instance().postNotification("MusicPrefsWereChanged");
    // The voices fade to silence but are not stopped or released, so turnMusicOn can raise the
    // same ones again.
    if (AudioSourceController* music = musicController.get()) music->fadeTo(0.0f, 1.0f);
    if (AudioSourceController* layer = musicLayerController.get()) layer->fadeTo(0.0f, 1.0f);
}

void SoundController::turnMusicOn() {
    // Both conditions matter: with the flag on but no music voice yet, as can happen at boot, the
    // rest still has to run.
    if (musicIsOn && musicController) return;
    musicIsOn = true;
    engine::Preferences::setInt(kMusicPref, 1);
    NotificationServer::instance().postNotification("MusicPrefsWereChanged");
    if (AudioSourceController* music = musicController.get())
        music->fadeToFullVolume(crossfadeTime);
    if (AudioSourceController* layer = musicLayerController.get())
        layer->fadeToFullVolume(crossfadeTime);
    // Example: "music_theme" waits and no music voice exists. Activation starts it and empties the
    // queue; the crossfade call below then finds it current and changes nothing, and the restart
    // plays it from the beginning.
    if (!crossfadeQueue.empty()) activateMusicEventQueue();
    crossfadeToMusic(currentMusicTrack, 0.0f);
    if (AudioSourceController* music = musicController.get()) music->restartSource();
}

// The effects play on at volume 0 instead of being stopped, so unPauseSFX only has to raise the
// volume again.
void SoundController::pauseSFX() {
    for (const auto& voice : effectSources) {
        if (voice && voice->isPlaying() && !isMusicKey(voice->CurrentKey()))
            voice->duckToVolume(0.0f, 0.0f);
    }
}

void SoundController::unPauseSFX() {
    for (const auto& voice : effectSources) {
        if (voice && voice->isPlaying() && !isMusicKey(voice->CurrentKey())) voice->unDuck(0.1f);
    }
}

void SoundController::turnDownVolumeForAd() {
    // Makes playEvent refuse new sounds during the ad. The loop below also ducks the music, unlike
    // pauseSFX.
    adIsShowing = true;
    for (const auto& voice : effectSources) {
        if (voice && voice->isPlaying()) voice->duckToVolume(0.0f, 0.2f);
    }
}

void SoundController::turnUpVolumeAfterAd() {
    adIsShowing = false;
    for (const auto& voice : effectSources) {
        if (voice && voice->isPlaying()) voice->unDuck(0.1f);
    }
}

// Reads the template, not the copy made by bootstrap, so the keys are available before booting.
std::vector<std::string> SoundController::allEventKeys() const {
    if (!soundLibraryTemplate) return {};
    return soundLibraryTemplate->allEventKeys();
}

void SoundController::prepareForPause() {
    engine::AudioListener::setPause(true);
}

void SoundController::appDidReturnFromPause() {
    // The pause is lifted before any early return, since prepareForPause sets it whether or not
    // music is on.
    engine::AudioListener::setPause(false);
    if (!booted || !musicIsOn) return;
    AudioSourceController* music = musicController.get();
    if (music == nullptr) {
        // turnMusicOn does not return early here, because its guard also requires a music voice.
        turnMusicOn();
        return;
    }
    // Music that survived the pause keeps its position; only a voice that has stopped starts over.
    if (!music->isPlaying()) music->restartSource();
    if (AudioSourceController* layer = musicLayerController.get();
        layer != nullptr && !layer->isPlaying()) {
        layer->restartSource();
    }
}
