#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/transform.h"
#include "engine/math/animation_curve.h"

class AudioSourceController;

// A named sound: its clips and the curves from which each play draws its volume, pitch
// and stereo pan at a random point of 0..1.
class SoundEvent {
  public:
    virtual ~SoundEvent() = default;

    std::string eventKey = "NewEvent";
    std::vector<engine::AudioClip::Ptr> clipList;
    engine::AnimationCurve pitch = constantCurve(1.0f);
    engine::AnimationCurve volume = constantCurve(1.0f);
    engine::AnimationCurve pan = constantCurve(0.0f);
    engine::AudioMixerGroup::Ptr mixingGroup;
    bool loops = false;
    bool startAtRandomTime = false;

    // Plays one clip on the voice at the drawn volume × volumePercent (1 = 100 %), at
    // the location's position or, without one, at the listener. Nothing without clips.
    virtual void playOnSourceWithVolume(AudioSourceController* source, float volumePercent,
                                        const engine::Transform* location);

    // A straight line from (0, v) to (1, v), ping-ponging outside the key range.
    static engine::AnimationCurve constantCurve(float value);

  protected:
    virtual float pitchValue();
    virtual float volumeValue();
    virtual float panValue();
    virtual engine::AudioClip::Ptr clip();
};

// An ambience: a background loop and random one-shots at random intervals.
class CompoundSoundEvent {
  public:
    CompoundSoundEvent();

    std::string eventKey = "NewCompoundEvent";
    float minimumTimeDelay = 0.5f;
    float maximumTimeDelay = 1.5f;
    std::optional<SoundEvent> backgroundLoop;
    std::optional<SoundEvent> randomEvents;
    float eventCountdown = 0.0f;  // not scene data

    bool hasBackgroundLoop() const { return backgroundLoop && !backgroundLoop->clipList.empty(); }
    bool hasRandomEvents() const { return randomEvents && !randomEvents->clipList.empty(); }
    void startBackgroundLoop();
    void stopBackgroundLoop();
    void resetCountdown();
    // One frame: when the countdown runs out, posts "PlayEventNotification" with the
    // random event and draws a new countdown (at most one one-shot per frame).
    void countdownToEvent(float timeDelta);
};
