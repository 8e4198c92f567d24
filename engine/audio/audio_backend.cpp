/*
 * Lends out a fixed set of mixer voices and turns calls on them into commands for a mixer that
 * reports back through a per-voice status. Play, stop and seek raise the voice's serial and store
 * a predicted result, which answers queries until the status shows the same serial. Clips that a
 * voice gives up wait in a retired list until the mixer has caught up with the serial they were
 * retired under. The null backend runs its mixer from engine time, and the static functions at the
 * end own the one current backend.
 */
#include "engine/audio/audio_backend.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"

namespace engine {

using audio_detail::Command;

// Takes the lowest voice not lent, or gives -1 when all are taken.
int AudioBackend::acquireVoice() {
    for (int i = 0; i < audio_detail::kMaxVoices; ++i) {
        MainSide& side = voices_[static_cast<std::size_t>(i)];
        if (!side.lent) {
            side.lent = true;
            return i;
        }
    }
    return -1;
}

void AudioBackend::releaseVoice(int voice) {
    if (!valid(voice) || !voices_[static_cast<std::size_t>(voice)].lent) return;
    // Stopping first raises the serial, so the clip is retired under the Stop's number and
    // outlives any earlier command that still points to it. The serial is not reset for the next
    // borrower.
    stop(voice);
    MainSide& side = voices_[static_cast<std::size_t>(voice)];
    if (side.clip) retired_.push_back({voice, side.serial, std::move(side.clip)});
    side.clip.reset();
    side.lent = false;
}

void AudioBackend::play(int voice, AudioClip::Ptr clip, double startFrame,
                        const VoiceParams& params) {
    if (!valid(voice)) return;
    MainSide& side = voices_[static_cast<std::size_t>(voice)];
    Command command;
    command.type = Command::Type::Play;
    command.voice = voice;
    command.serial = ++side.serial;
    // The command carries a bare pointer; the voice's own reference keeps the clip alive while the
    // mixer uses it.
    command.clip = clip.get();
    command.position = std::max(0.0, startFrame);
    command.params = params;
    // Replaying the same clip retires nothing, since the voice goes on holding it.
    if (side.clip && side.clip != clip)
        retired_.push_back({voice, command.serial, std::move(side.clip)});
    side.clip = std::move(clip);
    // A null clip, or a start at or past the end, counts as not playing, at position 0.
    side.predictedPlaying =
        side.clip && command.position < static_cast<double>(side.clip->samples());
    side.predictedPosition = side.predictedPlaying ? command.position : 0.0;
    send(command);
}

void AudioBackend::stop(int voice) {
    if (!valid(voice)) return;
    MainSide& side = voices_[static_cast<std::size_t>(voice)];
    Command command;
    command.type = Command::Type::Stop;
    command.voice = voice;
    command.serial = ++side.serial;
    side.predictedPlaying = false;
    side.predictedPosition = 0.0;
    send(command);
}

void AudioBackend::seek(int voice, double frame) {
    if (!valid(voice)) return;
    MainSide& side = voices_[static_cast<std::size_t>(voice)];
    // Read before the serial goes up: afterwards the answer would be the old prediction, which may
    // still say playing for a clip that has since run out.
    const bool wasPlaying = isPlaying(voice);
    Command command;
    command.type = Command::Type::Seek;
    command.voice = voice;
    command.serial = ++side.serial;
    command.position = std::max(0.0, frame);
    const double length = side.clip ? static_cast<double>(side.clip->samples()) : 0.0;
    side.predictedPlaying = wasPlaying && command.position < length;
    side.predictedPosition = side.predictedPlaying ? command.position : 0.0;
    send(command);
}

// Takes no new serial, so a parameter change leaves the published playing state and position in
// force.
void AudioBackend::setParams(int voice, const VoiceParams& params) {
    if (!valid(voice)) return;
    Command command;
    command.type = Command::Type::SetParams;
    command.voice = voice;
    command.params = params;
    send(command);
}

void AudioBackend::setPaused(bool paused) {
    Command command;
    command.type = Command::Type::Pause;
    command.paused = paused;
    send(command);
}

bool AudioBackend::isPlaying(int voice) {
    if (!valid(voice)) return false;
    const MainSide& side = voices_[static_cast<std::size_t>(voice)];
    const auto& published = status(voice);
    // Until the mixer has taken the last command, answer what that command will do.
    if (published.serial.load(std::memory_order_acquire) != side.serial)
        return side.predictedPlaying;
    return published.playing.load(std::memory_order_relaxed);
}

double AudioBackend::position(int voice) {
    if (!valid(voice)) return 0.0;
    const MainSide& side = voices_[static_cast<std::size_t>(voice)];
    const auto& published = status(voice);
    if (published.serial.load(std::memory_order_acquire) != side.serial)
        return side.predictedPosition;
    return published.position.load(std::memory_order_relaxed);
}

void AudioBackend::send(Command command) {
    submit(command);
    collectRetired();
}

void AudioBackend::collectRetired() {
    if (retired_.empty()) return;
    // A retired clip is safe to free once the mixer has taken the command that replaced it.
    std::erase_if(retired_, [this](const Retired& r) {
        const std::uint32_t seen = status(r.voice).serial.load(std::memory_order_acquire);
        // The signed difference keeps the order right when the serial wraps: seen 2 against
        // retired 4294967295 gives 3, so the clip goes; seen 5 against 7 gives -2, so it stays.
        return static_cast<std::int32_t>(seen - r.serial) >= 0;
    });
}

NullAudioBackend::NullAudioBackend(int sampleRate) : core_(sampleRate) {}

void NullAudioBackend::catchUp() {
    const double now = Time::unscaledTimeAsDouble();
    if (lastTime_ < 0.0 || now < lastTime_) {
        // First use, or the clocks were reset by a new engine.
        lastTime_ = now;
        return;
    }
    // Elapsed seconds become frames: 0.5 s at a rate of 48000 advances the mixer by 24000.
    core_.advance((now - lastTime_) * core_.sampleRate());
    lastTime_ = now;
}

void NullAudioBackend::submit(const Command& command) {
    // Time up to now is mixed under the old state before the command changes it.
    catchUp();
    core_.apply(command);
}

const audio_detail::MixCore::Status& NullAudioBackend::status(int voice) {
    catchUp();
    return core_.status(voice);
}

namespace {

struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    std::uint64_t generation = 0;
    bool paused = false;
};

AudioState& state() {
    static AudioState s;
    return s;
}

}  // namespace

AudioBackend& Audio::backend() {
    AudioState& s = state();
    if (!s.backend) {
        s.backend = std::make_unique<NullAudioBackend>();
        if (s.paused) s.backend->setPaused(true);
    }
    return *s.backend;
}

void Audio::install(std::unique_ptr<AudioBackend> backend) {
    AudioState& s = state();
    // Voices are forgotten while the old backend still exists; the assignment below destroys it.
    AudioSource::forgetVoices();
    s.backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    // Lets holders of voice numbers notice that the backend was replaced; the lazy creation in
    // backend() does not count.
    ++s.generation;
    if (s.paused) s.backend->setPaused(true);
}

std::uint64_t Audio::generation() {
    return state().generation;
}

void Audio::setPaused(bool paused) {
    AudioState& s = state();
    if (s.paused == paused) return;
    // Stored before backend() is called, because a backend created there takes its pause state
    // from this flag.
    s.paused = paused;
    backend().setPaused(paused);
}

bool Audio::paused() {
    return state().paused;
}

}  // namespace engine
