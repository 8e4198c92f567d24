#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/behaviour.h"

namespace engine {

// Plays one clip at a time on a voice of the installed audio backend. Sounds are 2D:
// where the source stands does not change what is heard. Disabling the source or
// deactivating its object stops it.
class AudioSource : public Behaviour {
    ENGINE_COMPONENT(engine, AudioSource)

  public:
    AudioSource() = default;
    // A copy takes the settings, not the voice.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    const AudioClip::Ptr& clip() const { return clip_; }
    // A new clip stops the source.
    void setClip(AudioClip::Ptr clip);
    float volume() const { return volume_; }
    void setVolume(float volume);  // clamped to 0..1
    float pitch() const { return pitch_; }
    void setPitch(float pitch);  // clamped to 0..3
    float panStereo() const { return panStereo_; }
    void setPanStereo(float pan);  // clamped to -1 (left) .. 1 (right)
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    const AudioMixerGroup::Ptr& outputAudioMixerGroup() const { return group_; }
    void setOutputAudioMixerGroup(AudioMixerGroup::Ptr group);

    // Starts the clip from the set position (0 unless set while stopped); again from
    // there when already playing. Nothing without a clip or while not active and enabled.
    void play();
    void stop();
    bool isPlaying() const;
    // Playback position in seconds and in frames of the clip. Set while stopped, it is
    // where the next play starts.
    float time() const;
    void setTime(float seconds);
    int timeSamples() const;
    void setTimeSamples(int samples);

    // The gains each output channel gets: volume × group volumes × listener volume,
    // shaped by the pan (pan p: left × min(1, 1 − p), right × min(1, 1 + p)).
    void channelGains(float& left, float& right) const;

    // Sends every playing source's gains again (a group or listener volume changed).
    static void refreshAll();
    // The backend was replaced: every voice is gone.
    static void forgetVoices();

  protected:
    void onDisable() override;
    void onDestroy() override;

  private:
    bool hasVoice() const;
    void pushParams();
    void release();

    AudioClip::Ptr clip_;
    AudioMixerGroup::Ptr group_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    float panStereo_ = 0.0f;
    bool loop_ = false;
    int voice_ = -1;
    std::uint64_t generation_ = 0;
    double startFrame_ = 0.0;  // where the next play starts
};

// The ears of the scene. Its static volume scales everything heard; its static pause
// holds all output (the application uses it when it goes to the background).
class AudioListener : public Behaviour {
    ENGINE_COMPONENT(engine, AudioListener)

  public:
    static float volume();
    static void setVolume(float volume);  // clamped to 0..1
    static bool pause();
    static void setPause(bool paused);
};

}  // namespace engine
