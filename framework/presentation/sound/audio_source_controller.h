#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

// One voice of the sound controller's pool: plays a clip with drawn values on its
// audio source, and fades, ducks, stops and restarts it.
class AudioSourceController : public engine::Behaviour {
    ENGINE_COMPONENT(, AudioSourceController)

  public:
    using Callback = std::function<void()>;

    engine::Ref<engine::AudioSource> mySource;  // scene data: the source on this object

    bool SoundIsOn() const { return soundIsOn_; }
    void setSoundIsOn(bool on) { soundIsOn_ = on; }
    // Lower-cased key of what the voice last played ("" for none).
    const std::string& CurrentKey() const { return currentKey_; }
    // Game-clock seconds when the current sound started; -1 before the first.
    float StartTime() const { return startTime_; }
    float VolumeAtFull() const { return volumeAtFull_; }
    void setVolumeAtFull(float volume) { volumeAtFull_ = volume; }

    // Prepares the source and, while SoundIsOn, starts it.
    void playClip(engine::AudioClip::Ptr clip, float volume, float pitch, float pan, bool loops,
                  bool startAtRandomTime, engine::AudioMixerGroup::Ptr mixerGroup,
                  std::string_view eventKey, bool eventKeyIsAlreadyToLowered,
                  const engine::Transform* location);

    // Ends every fade or duck of this voice (their completions never run), then fades
    // from the current volume.
    void fadeTo(float finalVolume, float time, Callback fadeComplete = {});
    void fadeToFullVolume(float time, Callback fadeComplete = {});
    // While playing: from VolumeAtFull down to finalVolume.
    void duckToVolume(float finalVolume, float time, Callback duckComplete = {});
    // While playing: from the current volume back to VolumeAtFull.
    void unDuck(float time, Callback unDuckComplete = {});

    bool isPlaying() const;
    void stopSource();
    // The clip again from its beginning, whatever SoundIsOn says.
    void restartSource();
    float clipLength() const;
    void setCurrentKey(std::string_view key, bool keyIsAlreadyToLowered);
    // The source's volume now (0 without a source).
    float currentVolume() const;

  private:
    void lerpVolume(float from, float to, float time, Callback completion);

    bool soundIsOn_ = false;
    std::string currentKey_;
    float startTime_ = -1.0f;
    float volumeAtFull_ = 0.0f;
};
