/*
 * Drives one audio source: playClip loads it with clip, pitch, pan, volume and key and starts it,
 * while the fade and duck methods move its volume over time through one shared helper, lerpVolume.
 * The key is stored even when the sound is switched off, but the start time changes only on a
 * start. The source is looked up again in each method that touches it and tested for null, so a
 * voice without a source stays silent instead of failing.
 */
#include "framework/presentation/sound/audio_source_controller.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/core/util/string_extensions.h"
#include "framework/presentation/animation/animation_helper.h"

void AudioSourceController::playClip(engine::AudioClip::Ptr clip, float volume, float pitch,
                                     float pan, bool loops, bool startAtRandomTime,
                                     engine::AudioMixerGroup::Ptr mixerGroup,
                                     std::string_view eventKey, bool eventKeyIsAlreadyToLowered,
                                     const engine::Transform* location) {
    // A given location wins; otherwise the voice goes to its parent's position, which undoes the
    // placement left by an earlier located sound.
    if (location != nullptr)
        transform()->setPosition(location->position());
    else if (engine::Transform* parent = transform()->parent())
        transform()->setPosition(parent->position());

    engine::AudioSource* source = mySource.get();
    if (source != nullptr) {
        source->stop();
        source->setPitch(pitch);
        source->setPanStereo(pan);
        source->setClip(std::move(clip));
        source->setLoop(loops);
        source->setVolume(volume);
        source->setOutputAudioMixerGroup(std::move(mixerGroup));
        source->setTime(0.0f);
    }
    setCurrentKey(eventKey, eventKeyIsAlreadyToLowered);
    // With the sound off the source is fully prepared and the key recorded, yet nothing plays and
    // startTime_ keeps its old value.
    if (!soundIsOn_ || source == nullptr) return;
    source->play();
    if (startAtRandomTime && source->clip())
        source->setTime(engine::Random::range(0.0f, source->clip()->length()));
    startTime_ = engine::Time::time();
}

void AudioSourceController::lerpVolume(float from, float to, float time, Callback completion) {
    engine::Ref<engine::AudioSource> source = mySource;
    AnimationHelper::lerpMe(
        this, time,
        [source, from, to](float t) {
            // Linear in t: from 0.8 to 0.2 at t = 0.5 gives 0.5. The lambda holds a Ref, not a raw
            // pointer, and looks the source up on each step in case it is gone.
            if (engine::AudioSource* s = source.get())
                s->setVolume(std::clamp(from + (to - from) * t, 0.0f, 1.0f));
        },
        [source, to, completion = std::move(completion)] {
            if (engine::AudioSource* s = source.get()) s->setVolume(to);
            if (completion) completion();
        });
}

void AudioSourceController::fadeTo(float finalVolume, float time, Callback fadeComplete) {
    // Stopping first keeps an older lerp from writing the volume alongside the new one; the fade
    // then begins at the level reached so far.
    stopAllRoutines();
    lerpVolume(currentVolume(), finalVolume, time, std::move(fadeComplete));
}

void AudioSourceController::fadeToFullVolume(float time, Callback fadeComplete) {
    fadeTo(volumeAtFull_, time, std::move(fadeComplete));
}

void AudioSourceController::duckToVolume(float finalVolume, float time, Callback duckComplete) {
    if (!isPlaying()) return;
    lerpVolume(volumeAtFull_, finalVolume, time, std::move(duckComplete));
}

void AudioSourceController::unDuck(float time, Callback unDuckComplete) {
    if (!isPlaying()) return;
    lerpVolume(currentVolume(), volumeAtFull_, time, std::move(unDuckComplete));
}

bool AudioSourceController::isPlaying() const {
    const engine::AudioSource* source = mySource.get();
    return source != nullptr && source->isPlaying();
}

void AudioSourceController::stopSource() {
    if (engine::AudioSource* source = mySource.get()) source->stop();
}

void AudioSourceController::restartSource() {
    engine::AudioSource* source = mySource.get();
    if (source == nullptr) return;
    source->stop();
    source->setTime(0.0f);
    source->play();
    // Checked because play may not start anything, for instance with no clip set.
    if (source->isPlaying()) startTime_ = engine::Time::time();
}

float AudioSourceController::clipLength() const {
    const engine::AudioSource* source = mySource.get();
    return source != nullptr && source->clip() ? source->clip()->length() : 0.0f;
}

void AudioSourceController::setCurrentKey(std::string_view key, bool keyIsAlreadyToLowered) {
    currentKey_ =
        keyIsAlreadyToLowered ? std::string(key) : StringExtensions::ToLowerInvariant(key);
}

float AudioSourceController::currentVolume() const {
    const engine::AudioSource* source = mySource.get();
    return source != nullptr ? source->volume() : 0.0f;
}
