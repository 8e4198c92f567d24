/*
 * Holds a source's settings and passes them to a voice borrowed from the audio backend. The voice
 * is acquired on the first play and kept through stops and replays until the source is destroyed
 * or the backend replaced. Setters store their value and send it on at once if there is a voice;
 * otherwise the next play picks it up. Sources with a voice are kept in a shared list, through
 * which a change of group or listener volume reaches them.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_backend.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"

namespace engine {

namespace {

// Sources holding a voice, for refreshAll and forgetVoices.
std::vector<AudioSource*>& sounding() {
    // Created on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::vector<AudioSource*> list;
    return list;
}

float listenerVolume = 1.0f;

// The finite check comes first because std::clamp lets NaN through. Infinity takes the fallback
// too, not the nearer bound: an infinite pitch becomes 1, not 3.
float clampFinite(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

}  // namespace

// The voice, its generation and the start position keep their defaults. With a copied voice
// number, two sources would command and release the same voice.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      clip_(other.clip_),
      group_(other.group_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      panStereo_(other.panStereo_),
      loop_(other.loop_) {}

// The shared list holds raw pointers, so a source must leave it before it dies. After onDestroy
// this does nothing.
AudioSource::~AudioSource() {
    release();
}

// The number alone is not enough: once the backend is replaced, the same number may be lent to
// another source.
bool AudioSource::hasVoice() const {
    return voice_ >= 0 && generation_ == Audio::generation();
}

// Setting the clip it already has changes nothing and lets it play on.
void AudioSource::setClip(AudioClip::Ptr clip) {
    if (clip == clip_) return;
    stop();
    clip_ = std::move(clip);
    startFrame_ = 0.0;
}

void AudioSource::setVolume(float volume) {
    volume_ = clampFinite(volume, 0.0f, 1.0f, 0.0f);
    pushParams();
}

void AudioSource::setPitch(float pitch) {
    pitch_ = clampFinite(pitch, 0.0f, 3.0f, 1.0f);
    pushParams();
}

void AudioSource::setPanStereo(float pan) {
    panStereo_ = clampFinite(pan, -1.0f, 1.0f, 0.0f);
    pushParams();
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    pushParams();
}

void AudioSource::setOutputAudioMixerGroup(AudioMixerGroup::Ptr group) {
    group_ = std::move(group);
    pushParams();
}

// Panning only lowers the far side: volume 0.8 with pan 0.5 gives 0.4 left and 0.8 right, and the
// centre leaves both at full gain.
void AudioSource::channelGains(float& left, float& right) const {
    float gain = volume_ * listenerVolume;
    if (group_) gain *= group_->effectiveVolume();
    left = gain * std::min(1.0f, 1.0f - panStereo_);
    right = gain * std::min(1.0f, 1.0f + panStereo_);
}

namespace {

AudioBackend::VoiceParams paramsOf(const AudioSource& source, int outputRate) {
    AudioBackend::VoiceParams params;
    source.channelGains(params.gainLeft, params.gainRight);
    // The clip can be null when a source that still holds a voice had its clip taken away; the
    // output rate then makes the ratio 1.
    const double clipRate = source.clip() ? source.clip()->frequency() : outputRate;
    // Clip frames to advance per output frame: a 22,050 Hz clip on a 44,100 Hz output steps by
    // 0.5, or by 1.0 at pitch 2.
    params.step = static_cast<double>(source.pitch()) * clipRate / outputRate;
    params.loop = source.loop();
    return params;
}

}  // namespace

void AudioSource::pushParams() {
    if (!hasVoice()) return;
    AudioBackend& backend = Audio::backend();
    backend.setParams(voice_, paramsOf(*this, backend.sampleRate()));
}

void AudioSource::play() {
    if (!clip_ || !isRunning()) return;
    AudioBackend& backend = Audio::backend();
    if (!hasVoice()) {
        voice_ = backend.acquireVoice();
        generation_ = Audio::generation();
        // The start position is left alone here, so a later attempt still begins where it was set.
        if (voice_ < 0) {
            Console::warning("[Audio] Every voice is in use; \"" + clip_->name() +
                             "\" is not played");
            return;
        }
        // Only a newly acquired voice adds an entry, so replays do not list the source twice.
        sounding().push_back(this);
    }
    backend.play(voice_, clip_, startFrame_, paramsOf(*this, backend.sampleRate()));
    // A set position serves one play; the next starts from 0 unless it is set again.
    startFrame_ = 0.0;
}

// Also drops a position set while stopped. The voice stays with the source for its next play.
void AudioSource::stop() {
    startFrame_ = 0.0;
    if (hasVoice()) Audio::backend().stop(voice_);
}

bool AudioSource::isPlaying() const {
    return hasVoice() && Audio::backend().isPlaying(voice_);
}

// Once the clip has run out this falls back to the start position, which play() has reset to 0.
int AudioSource::timeSamples() const {
    if (!isPlaying()) return static_cast<int>(startFrame_);
    return static_cast<int>(Audio::backend().position(voice_));
}

float AudioSource::time() const {
    if (!clip_) return 0.0f;
    const double frames = isPlaying() ? Audio::backend().position(voice_) : startFrame_;
    return static_cast<float>(frames / clip_->frequency());
}

void AudioSource::setTimeSamples(int samples) {
    const double length = clip_ ? static_cast<double>(clip_->samples()) : 0.0;
    // Keeps to the last frame: in a clip of 1000 frames, 5000 becomes 999. Without a clip the
    // upper bound would be -1, below the lower one, hence the max.
    const double frame = std::clamp(static_cast<double>(samples), 0.0, std::max(0.0, length - 1.0));
    if (isPlaying())
        Audio::backend().seek(voice_, frame);
    else
        startFrame_ = frame;
}

void AudioSource::setTime(float seconds) {
    if (!clip_ || !std::isfinite(seconds)) return;
    setTimeSamples(static_cast<int>(static_cast<double>(seconds) * clip_->frequency()));
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    release();
}

// The voice goes back only to the backend that lent it, but the source forgets it and leaves the
// list in either case.
void AudioSource::release() {
    if (voice_ < 0) return;
    if (hasVoice()) Audio::backend().releaseVoice(voice_);
    voice_ = -1;
    std::erase(sounding(), this);
}

void AudioSource::refreshAll() {
    for (AudioSource* source : sounding()) source->pushParams();
}

// Nothing is released, because the backend that lent the voices has been replaced. Clearing the
// list lets each source enter it again on its next play.
void AudioSource::forgetVoices() {
    for (AudioSource* source : sounding()) source->voice_ = -1;
    sounding().clear();
}

float AudioListener::volume() {
    return listenerVolume;
}

void AudioListener::setVolume(float volume) {
    listenerVolume = clampFinite(volume, 0.0f, 1.0f, 0.0f);
    AudioSource::refreshAll();
}

bool AudioListener::pause() {
    return Audio::paused();
}

void AudioListener::setPause(bool paused) {
    Audio::setPaused(paused);
}

}  // namespace engine
