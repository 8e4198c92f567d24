/*
 * Plays the game's music stems in parallel and moves the audible one along an order drawn in
 * advance. awake puts this scene's mixer groups into the shared sound controller and subscribes to
 * two notifications; start sets the music level, starts the stems at random positions, draws the
 * order and fades in its first entry. After that, nextLevel steps currIndex, which wraps at the
 * end, and MusicPrefsWereChanged reads the stored switch again. Stem volumes pick what is heard,
 * while the mixer's music parameter sets how loud it is.
 */
#include "games/skerrowin/skerrowin_sound.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/sound/sound_controller.h"

namespace Skerrowin {

// -80 dB is the floor that stands for silence, so a level at or below it becomes exactly 0; -20 dB
// gives 0.1.
float SkerrowinSound::DecibelsToLinear(float decibels) {
    return decibels <= -80.0f ? 0.0f : std::pow(10.0f, decibels / 20.0f);
}

// Zero maps to the -80 dB floor because log10(0) is minus infinity; 0.5 gives about -6.02. The
// input must not be negative.
float SkerrowinSound::LinearToDecibels(float linearVolume) {
    return linearVolume == 0.0f ? -80.0f : 20.0f * std::log10(linearVolume);
}

void SkerrowinSound::awake() {
    ZDebug::LogCarnation("[CorvantideSound] Waking up and setting mixer groups...");
    // Saved before the two assignments below overwrite them, since onDestroy puts them back.
    previousSfx_ = SoundController::sfxGroup;
    previousMusic_ = SoundController::musicGroup;
    SoundController::sfxGroup = sfxGroup;
    SoundController::musicGroup = musicGroup;
    NotificationServer& bus = NotificationServer::instance();
    bus.addObserver(gameObject(), "nextLevel", [this] { NextLevel(); });
    bus.addObserver(gameObject(), "MusicPrefsWereChanged", [] { ResetSound(); });
}

void SkerrowinSound::onDestroy() {
    // The groups go back to what they were before this scene.
    if (SoundController::sfxGroup == sfxGroup) SoundController::sfxGroup = previousSfx_;
    if (SoundController::musicGroup == musicGroup) SoundController::musicGroup = previousMusic_;
}

void SkerrowinSound::start() {
    // Goes before the stem fade below, because it stops the routines already running on this
    // component.
    ResetSound();
    for (const engine::Ref<engine::AudioSource>& ref : musicSources) {
        engine::AudioSource* source = ref.get();
        if (source == nullptr) continue;
        source->play();
        const std::int64_t samples = source->clip() ? source->clip()->samples() : 0;
        // A clip without samples starts at its beginning.
        source->setTimeSamples(samples > 0 ? engine::Random::range(0, static_cast<int>(samples))
                                           : 0);
    }
    GenerateSequence();
    currIndex = 0;
    currSource = sourceSequence.empty() ? 0 : sourceSequence[0];
    fadeSource(currSource, 0.0f, 1.0f);
}

void SkerrowinSound::ResetSound() {
    SkerrowinSound* sound = find();
    if (sound == nullptr || !sound->mixer) return;
    sound->mixer->setFloat(kSfxParameter, sound->sfxOnDB);
    // A missing preference reads as 0, so the music stays silent until a 1 is stored.
    sound->FadeMusicToLevel(engine::Preferences::getInt("QXV_music_is_on", 0) == 1 ? 1.0f : 0.0f);
}

void SkerrowinSound::FadeMusicToLevel(float linearVolume) {
    stopAllRoutines();
    float current = 0.0f;
    if (!mixer || !mixer->getFloat(kMusicParameter, current)) return;
    // The level read holds musicOnDB already; the fade adds it again (its first frame
    // steps by musicOnDB).
    const float from = DecibelsToLinear(current);
    std::shared_ptr<engine::AudioMixer> m = mixer;
    const float offset = musicOnDB;
    AnimationHelper* helper = AnimationHelper::find();
    const engine::AnimationCurve linear =
        helper != nullptr ? helper->linear : engine::AnimationCurve::linear(0, 0, 1, 1);
    AnimationHelper::lerpMe(
        this, kMusicFade, linear,
        [m, from, linearVolume, offset](float t) {
            // The last step may pass the end a little: the level stays at its target.
            const float f = std::min(t, 1.0f);
            // Interpolates in linear volume and converts afterwards: halfway from 1 to 0 is 0.5,
            // about -6 dB plus the offset. Without the clamp, a step past the end of a fade to 0
            // would pass a negative volume to log10.
            m->setFloat(kMusicParameter,
                        LinearToDecibels(from + (linearVolume - from) * f) + offset);
        },
        nullptr);
}

void SkerrowinSound::fadeSource(int index, float from, float to) {
    if (index < 0 || index >= static_cast<int>(musicSources.size())) return;
    engine::Ref<engine::AudioSource> source = musicSources[static_cast<std::size_t>(index)];
    AnimationHelper* helper = AnimationHelper::find();
    const engine::AnimationCurve linear =
        helper != nullptr ? helper->linear : engine::AnimationCurve::linear(0, 0, 1, 1);
    AnimationHelper::lerpMe(
        this, kStemFade, linear,
        [source, from, to](float t) {
            if (engine::AudioSource* s = source.get()) s->setVolume(from + (to - from) * t);
        },
        nullptr);
}

void SkerrowinSound::NextLevel() {
    if (sourceSequence.size() < 2) return;  // one stem: nothing to change to
    const int last = currSource;
    fadeSource(last, 1.0f, 0.0f);
    currIndex += 1;
    if (currIndex >= static_cast<int>(sourceSequence.size())) currIndex = 0;
    currSource = sourceSequence[static_cast<std::size_t>(currIndex)];
    fadeSource(currSource, 0.0f, 1.0f);
}

// Runs 100 rounds that add at least one entry each. Once n entries exist, a round first appends
// the stems absent from the last n; if there are none, it draws one that differs from the last
// entry.
void SkerrowinSound::GenerateSequence() {
    const int n = static_cast<int>(musicSources.size());
    sourceSequence.clear();
    // With fewer than two stems no draw can differ from the last one.
    if (n < 2) {
        ZDebug::LogWarning(
            fmt::format("[SkerrowinSound] {} music stem(s): the music plays without changes", n));
        if (n == 1) sourceSequence.push_back(0);
        return;
    }
    for (int round = 0; round < 100; ++round) {
        if (static_cast<int>(sourceSequence.size()) >= n) {
            bool appended = false;
            for (int j = 0; j < n; ++j) {
                // Computed anew for each j, because push_back can move the storage and shifts the
                // window of the last n entries.
                const auto tail = sourceSequence.end() - n;
                if (std::find(tail, sourceSequence.end(), j) == sourceSequence.end()) {
                    sourceSequence.push_back(j);
                    appended = true;
                }
            }
            if (appended) continue;
        }
        int draw = engine::Random::range(0, n);
        while (!sourceSequence.empty() && draw == sourceSequence.back())
            draw = engine::Random::range(0, n);
        sourceSequence.push_back(draw);
    }
}

}  // namespace Skerrowin
