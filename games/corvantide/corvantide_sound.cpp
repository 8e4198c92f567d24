/*
 * Hands the sound manager's effect and music groups to this game's mixer for as long as the
 * component lives, and keeps the music layers playing together while volume alone decides which
 * one is heard. awake() must save the old static groups before it replaces them, because
 * onDestroy() puts them back from the file-level variables. start() then applies the stored
 * volumes, starts the layers, draws the layer sequence and fades in its first entry. After that
 * the "nextLevel" notification drives NextLevel(), which moves one entry along the sequence and
 * overlaps a fade-out with a fade-in.
 */
#include "games/corvantide/corvantide_sound.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/sound/sound_controller.h"
#include "games/corvantide/tunnel_controller.h"

namespace Corvantide {

namespace {

// The groups the sound manager used before this component took them over.
engine::AudioMixerGroup::Ptr previousSfxGroup;
engine::AudioMixerGroup::Ptr previousMusicGroup;

// Does nothing without a component or a mixer. The setters write the preference before calling
// this, so a volume set too early is not lost: ResetSound() applies it from start().
void setParameter(std::string_view name, float linear) {
    CorvantideSound* sound = engine::findObjectOfType<CorvantideSound>(true);
    if (sound == nullptr || !sound->mixer) return;
    sound->mixer->setFloat(name, CorvantideSound::LinearToDecibels(linear));
}

// Moves the existing effect voices to the given group. The music controller's voice is passed over
// even when it is in the effect list, so music never ends up under the effects volume.
void routeEffectVoices(const engine::AudioMixerGroup::Ptr& group) {
    SoundController* manager = engine::findObjectOfType<SoundController>(true);
    if (manager == nullptr) return;
    for (const auto& voice : manager->effectSources) {
        AudioSourceController* v = voice.get();
        if (v == nullptr || v->mySource == nullptr || v == manager->musicController.get()) continue;
        v->mySource->setOutputAudioMixerGroup(group);
    }
}

}  // namespace

// The logarithm of 0 is minus infinity, hence the separate case. 1 gives 0 dB, 0.5 about -6 dB and
// 0.1 gives -20 dB; the input must not be negative.
float CorvantideSound::LinearToDecibels(float linearVolume) {
    if (linearVolume == 0.0f) return -80.0f;
    return 20.0f * std::log10(linearVolume);
}

float CorvantideSound::sfxVolume() {
    return engine::Preferences::getFloat(kSfxVolumeKey, 1.0f);
}

void CorvantideSound::setSfxVolume(float value) {
    engine::Preferences::setFloat(kSfxVolumeKey, value);
    setParameter(kSfxParameter, value);
}

float CorvantideSound::musicVolume() {
    return engine::Preferences::getFloat(kMusicVolumeKey, 1.0f);
}

void CorvantideSound::setMusicVolume(float value) {
    engine::Preferences::setFloat(kMusicVolumeKey, value);
    setParameter(kMusicParameter, value);
}

void CorvantideSound::ResetSound() {
    // The player's sound and music switches stay as they are: only the player changes them.
    setParameter(kSfxParameter, sfxVolume());
    setParameter(kMusicParameter, musicVolume());
}

void CorvantideSound::awake() {
    ZDebug::LogCarnation("[CorvantideSound] Waking up and setting mixer groups...");
    previousSfxGroup = SoundController::sfxGroup;
    previousMusicGroup = SoundController::musicGroup;
    SoundController::sfxGroup = sfxGroup;
    SoundController::musicGroup = musicGroup;
    routeEffectVoices(sfxGroup);
    NotificationServer::instance().addObserver(gameObject(), "nextLevel", [this] { NextLevel(); });
}

void CorvantideSound::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "nextLevel");
    // Restores a group only while it is still this component's own, so a group that someone else
    // has set since awake() is left in place.
    if (SoundController::sfxGroup == sfxGroup) {
        SoundController::sfxGroup = previousSfxGroup;
        routeEffectVoices(previousSfxGroup);
    }
    if (SoundController::musicGroup == musicGroup) SoundController::musicGroup = previousMusicGroup;
}

void CorvantideSound::start() {
    ResetSound();
    for (const engine::Ref<engine::AudioSource>& ref : musicSources) {
        engine::AudioSource* source = ref.get();
        if (source == nullptr || !source->clip()) continue;
        const auto frames = static_cast<int>(source->clip()->samples());
        // A random start frame keeps the layers from opening at the same place each time. Clips of
        // one frame or none start at 0, which avoids an empty range.
        source->setTimeSamples(frames > 1 ? engine::Random::range(0, frames) : 0);
        source->play();
    }
    GenerateSequence();
    for (int entry : sourceSequence) ZDebug::Log(fmt::format("source sequence: {}", entry));
    if (sourceSequence.empty()) return;
    currSource = sourceSequence[0];
    // From the first entry, so that the first level change moves to entry 1, which differs
    // from entry 0: two layers then always cross-fade from one to the other.
    currIndex = 0;
    fadeIn();
}

void CorvantideSound::GenerateSequence() {
    const int n = static_cast<int>(musicSources.size());
    if (n < 2) {
        // One layer (or none) cannot alternate: it plays alone.
        ZDebug::LogWarning(
            fmt::format("[CorvantideSound] {} music layer(s); the sequence needs two", n));
        // One layer gives the sequence {0}; no layers give an empty one, on which start() and
        // NextLevel() return early.
        sourceSequence.assign(n == 1 ? 1 : 0, 0);
        return;
    }
    // Each step adds either the layers absent from the last n entries or one random draw. With n =
    // 3 and 0 1 0 so far, layer 2 is absent and is appended; the window is then 1 0 2, so the next
    // step draws freely.
    for (int step = 0; step < 100; ++step) {
        if (static_cast<int>(sourceSequence.size()) >= n) {
            bool appended = false;
            for (int j = 0; j < n; ++j) {
                // Fetched anew for each j, because push_back() can invalidate iterators and also
                // shifts the window.
                const auto end = sourceSequence.end();
                if (std::find(end - n, end, j) == end) {
                    sourceSequence.push_back(j);
                    appended = true;
                }
            }
            if (appended) continue;
        }
        int drawn = engine::Random::range(0, n);
        // Redraws until the layer differs from the last one. This ends only because n is at least
        // 2 here.
        while (!sourceSequence.empty() && drawn == sourceSequence.back())
            drawn = engine::Random::range(0, n);
        sourceSequence.push_back(drawn);
    }
}

float CorvantideSound::fadeDuration() const {
    if (TunnelController* tunnels = engine::findObjectOfType<TunnelController>(true))
        return tunnels->levelTransitionDuration;
    return fallbackFadeDuration;
}

// Reads currSource at each animation step, not when the fade begins, so the volume goes to
// whichever layer is current at that moment.
void CorvantideSound::fadeIn() {
    AnimationHelper::lerpMe(this, fadeDuration(), [this](float t) {
        const auto layer = static_cast<std::size_t>(currSource);
        if (layer < musicSources.size()) {
            if (engine::AudioSource* s = musicSources[layer].get()) s->setVolume(t);
        }
    });
}

// Takes its own reference to the layer, since NextLevel() changes currSource straight after the
// call. An index out of range, negative ones included, gives an empty reference and a fade without
// effect.
void CorvantideSound::fadeOut(int layer) {
    engine::Ref<engine::AudioSource> source = static_cast<std::size_t>(layer) < musicSources.size()
                                                  ? musicSources[static_cast<std::size_t>(layer)]
                                                  : engine::Ref<engine::AudioSource>();
    AnimationHelper::lerpMe(this, fadeDuration(), [source](float t) {
        if (engine::AudioSource* s = source.get()) s->setVolume(1.0f - t);
    });
}

void CorvantideSound::NextLevel() {
    if (sourceSequence.empty()) return;
    // Must come before currSource changes. With the sequence 2 0 1 at index 0, this fades layer 2
    // out and the lines below fade layer 0 in.
    fadeOut(currSource);
    currIndex += 1;
    if (currIndex >= static_cast<int>(sourceSequence.size())) currIndex = 0;
    currSource = sourceSequence[static_cast<std::size_t>(currIndex)];
    fadeIn();
}

}  // namespace Corvantide
