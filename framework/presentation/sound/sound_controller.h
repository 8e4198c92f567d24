#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "framework/core/lifecycle/i_pauseable.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/presentation/sound/audio_source_controller.h"
#include "framework/presentation/sound/sound_event.h"
#include "framework/presentation/sound/sound_library.h"

// The one sound manager: a fixed pool of voices under the audio listener, sounds played
// by key with the key rules ("music_" through the crossfading music queue,
// "music_layer_" replacing the layer voice, one "vo_" at a time, at most
// maxConcurrentPlaysPerEvent plays of one key, music and ambient loops never taken
// over), named loops, ambient compound events, and the player's sound and music
// settings in the preference store.
class SoundController : public SingletonBehaviour<SoundController>, public IPauseable {
    ENGINE_COMPONENT(, SoundController)

  public:
    SoundController() = default;
    // A copy takes the scene data, not the live state.
    SoundController(const SoundController& other);

    bool soundIsOn = true;
    bool musicIsOn = true;
    engine::Ref<AudioSourceController> AudioSourceControllerTemplate;  // scene data
    engine::Ref<SoundLibrary> soundLibraryTemplate;                    // scene data
    int sourceCount = 10;                                              // scene data
    int maxConcurrentPlaysPerEvent = 3;                                // scene data
    int currentIndex = 0;
    bool adIsShowing = false;
    bool booted = false;
    engine::Ref<SoundLibrary> library;
    std::vector<engine::Ref<AudioSourceController>> effectSources;
    std::map<std::string, engine::Ref<AudioSourceController>, std::less<>> loopControllers;
    std::vector<CompoundSoundEvent*> compoundControllers;
    bool musicEventQueueActive = false;
    engine::Ref<AudioSourceController> musicController;
    engine::Ref<AudioSourceController> musicLayerController;
    float crossfadeTime = 1.0f;  // scene data
    std::deque<std::string> crossfadeQueue;
    std::string currentMusicTrack;
    std::string currentAmbientEventKey;

    static engine::Transform* PanLeftTransform();
    static engine::Transform* PanRightTransform();
    static inline engine::AudioMixerGroup::Ptr sfxGroup;
    static inline engine::AudioMixerGroup::Ptr musicGroup;

    static bool isSoundOn();
    static bool isMusicOn();
    static void toggleSound();
    static void toggleMusic();
    static AudioSourceController* playLoopingEvent(std::string_view eventKey,
                                                   std::string_view loopID,
                                                   const engine::Transform* location);
    static void stopLoopingEvent(std::string_view loopID);
    static bool soundEventExists(std::string_view eventKey);
    static bool isSoundEventLooping(std::string_view eventKey);

    void bootstrap();
    void turnSoundOn();
    void turnSoundOff();
    void turnMusicOn();
    void turnMusicOff();
    void crossfadeToMusic(std::string_view eventKey, float crossfadeDelay);
    void activateMusicEventQueue();
    // The music voice's current key; nullptr without a music voice.
    const std::string* getCurrentMusicEventKey() const;
    void changeToAmbientEvent(std::string_view eventKey);
    void stopAmbient();
    void pauseSFX();
    void unPauseSFX();
    void turnDownVolumeForAd();
    void turnUpVolumeAfterAd();
    int eventPlayingCount(std::string_view checkEvent,
                          bool checkEventAlreadyToLowered = false) const;
    std::vector<std::string> allEventKeys() const;

    // Play by key (the key rules apply) and play an event object (only the per-key
    // limit applies). The voice used, or nullptr.
    AudioSourceController* playEvent(std::string_view eventKey,
                                     const engine::Transform* location = nullptr);
    AudioSourceController* playEvent(SoundEvent* event,
                                     const engine::Transform* location = nullptr);

    void startCompoundEvent(std::string_view eventKey);
    void endCompoundEvent(std::string_view eventKey);

    // The application leaves: all output is held. It comes back: output resumes and the
    // music is brought back.
    void prepareForPause() override;
    void appDidReturnFromPause() override;

  protected:
    void update() override;
    void onDestroy() override;

  private:
    AudioSourceController* nextController();
    AudioSourceController* playLoop(std::string_view eventKey, std::string_view loopID,
                                    const engine::Transform* location);
    void stopLoop(std::string_view loopID);
    void processCrossfadeQueue();
    void crossfadeDidEnd(engine::Ref<AudioSourceController> oldVoice);
    bool holdsNamedLoop(const AudioSourceController* voice) const;

    engine::Ref<engine::Transform> panLeft_;
    engine::Ref<engine::Transform> panRight_;
    bool registered_ = false;
};
