/*
 * Makes the random choices for one play of a sound and hands them to a voice, and runs an ambience
 * built from two such sounds. A compound event controls its background loop directly through
 * SoundController, while its one-shots leave as notifications. Its countdown starts at zero, so
 * without an earlier resetCountdown the first countdownToEvent fires at once.
 */
#include "framework/presentation/sound/sound_event.h"

#include "engine/core/random.h"
#include "engine/core/value.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/util/list_extensions.h"
#include "framework/presentation/sound/audio_source_controller.h"
#include "framework/presentation/sound/sound_controller.h"

engine::AnimationCurve SoundEvent::constantCurve(float value) {
    engine::AnimationCurve curve = engine::AnimationCurve::linear(0.0f, value, 1.0f, value);
    curve.preWrapMode = engine::WrapMode::PingPong;
    curve.postWrapMode = engine::WrapMode::PingPong;
    return curve;
}

float SoundEvent::pitchValue() {
    return pitch.evaluate(engine::Random::value());
}
float SoundEvent::volumeValue() {
    return volume.evaluate(engine::Random::value());
}
float SoundEvent::panValue() {
    return pan.evaluate(engine::Random::value());
}

engine::AudioClip::Ptr SoundEvent::clip() {
    if (clipList.empty()) return nullptr;
    if (clipList.size() == 1) return clipList.front();
    return ListExtensions::PickRandom(clipList);
}

void SoundEvent::playOnSourceWithVolume(AudioSourceController* source, float volumePercent,
                                        const engine::Transform* location) {
    if (source == nullptr) return;
    // Picked before anything is set, so an event without clips leaves the voice untouched.
    engine::AudioClip::Ptr picked = clip();
    if (!picked) return;
    source->setVolumeAtFull(volumeValue());
    // Separate locals fix the order of the random draws, since C++ leaves the evaluation order of
    // call arguments open.
    const float drawnPitch = pitchValue();
    const float drawnPan = panValue();
    source->playClip(std::move(picked), source->VolumeAtFull() * volumePercent, drawnPitch,
                     drawnPan, loops, startAtRandomTime, mixingGroup, eventKey, false, location);
}

// Both parts exist from the start but hold no clips, so neither counts as present until some are
// added.
CompoundSoundEvent::CompoundSoundEvent() {
    backgroundLoop.emplace();
    backgroundLoop->eventKey = "NewCompoundEvent_BackgroundLoop";
    randomEvents.emplace();
    randomEvents->eventKey = "NewCompoundEvent_RandomSounds";
}

void CompoundSoundEvent::startBackgroundLoop() {
    if (!hasBackgroundLoop()) return;
    // The event key doubles as the loop ID, which is how stopBackgroundLoop finds the same loop.
    SoundController::playLoopingEvent(backgroundLoop->eventKey, backgroundLoop->eventKey, nullptr);
}

void CompoundSoundEvent::stopBackgroundLoop() {
    if (backgroundLoop) SoundController::stopLoopingEvent(backgroundLoop->eventKey);
}

void CompoundSoundEvent::resetCountdown() {
    eventCountdown = engine::Random::range(minimumTimeDelay, maximumTimeDelay);
}

void CompoundSoundEvent::countdownToEvent(float timeDelta) {
    eventCountdown -= timeDelta;
    if (eventCountdown > 0.0f) return;
    if (hasRandomEvents()) {
        // The payload points into this object, which must outlive its use by receivers.
        const SoundEvent* event = &*randomEvents;
        NotificationServer::instance().postNotification("PlayEventNotification",
                                                        engine::Value::of(event));
    }
    // Overshoot is dropped: 0.1 left minus a 0.25 frame gives -0.15, one post, then a fresh draw.
    resetCountdown();
}
