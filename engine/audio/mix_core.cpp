#include "engine/audio/mix_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_clip.h"

namespace engine::audio_detail {

MixCore::MixCore(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 44100) {}

void MixCore::apply(const Command& command) {
    if (command.type == Command::Type::Pause) {
        paused_ = command.paused;
        return;
    }
    if (command.voice < 0 || command.voice >= kMaxVoices) return;
    Voice& voice = voices_[static_cast<std::size_t>(command.voice)];
    switch (command.type) {
        case Command::Type::Play:
            voice.data = command.clip != nullptr ? command.clip->data().data() : nullptr;
            voice.frames = command.clip != nullptr ? command.clip->samples() : 0;
            voice.channels = command.clip != nullptr ? command.clip->channels() : 1;
            voice.position = command.position;
            voice.params = command.params;
            voice.playing =
                voice.data != nullptr && voice.frames > 0 && command.position < voice.frames;
            if (!voice.playing) voice.position = 0.0;
            voice.serial = command.serial;
            break;
        case Command::Type::Stop:
            voice.playing = false;
            voice.position = 0.0;
            voice.serial = command.serial;
            break;
        case Command::Type::Seek:
            voice.position =
                std::clamp(command.position, 0.0,
                           static_cast<double>(std::max<std::int64_t>(voice.frames, 0)));
            if (voice.position >= static_cast<double>(voice.frames)) {
                voice.playing = false;
                voice.position = 0.0;
            }
            voice.serial = command.serial;
            break;
        case Command::Type::SetParams:
            voice.params = command.params;
            break;
        case Command::Type::Pause:
            break;
    }
    publish(command.voice);
}

void MixCore::publish(int index) {
    const Voice& voice = voices_[static_cast<std::size_t>(index)];
    Status& status = status_[static_cast<std::size_t>(index)];
    status.position.store(voice.position, std::memory_order_relaxed);
    status.playing.store(voice.playing, std::memory_order_relaxed);
    status.serial.store(voice.serial, std::memory_order_release);
}

int MixCore::playingCount() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.playing; }));
}

// Linear interpolation between neighbouring frames, on a 32.32 fixed-point position so
// that the inner loop is integer adds. The loop runs in stretches within which every
// read stays inside the clip, so it has no bounds tests.
template <int Channels>
void MixCore::mixVoice(Voice& voice, float* out, int frames) {
    constexpr double kOne = 4294967296.0;  // 2^32
    constexpr float kFrac = 1.0f / 4294967296.0f;
    const float* __restrict data = voice.data;
    const std::int64_t count = voice.frames;
    const std::uint64_t length = static_cast<std::uint64_t>(count) << 32;
    const std::uint64_t step = static_cast<std::uint64_t>(voice.params.step * kOne);
    const float gl = voice.params.gainLeft;
    const float gr = voice.params.gainRight;
    std::uint64_t pos = static_cast<std::uint64_t>(std::max(0.0, voice.position) * kOne);
    int done = 0;
    while (done < frames) {
        if (pos >= length) {
            if (!voice.params.loop) {
                voice.playing = false;
                voice.position = 0.0;
                return;
            }
            pos %= length;
        }
        const std::uint64_t safeEnd = static_cast<std::uint64_t>(count - 1)
                                      << 32;  // below it, frame i0 + 1 exists
        float* __restrict o = out + 2 * done;
        int run;
        if (pos < safeEnd) {
            run = frames - done;
            if (step > 0) {
                const std::uint64_t reach = (safeEnd - pos + step - 1) / step;
                if (reach < static_cast<std::uint64_t>(run)) run = static_cast<int>(reach);
            }
            if (step == (std::uint64_t{1} << 32)) {
                // At the output rate: the fraction stays put, a loop the compiler vectorises.
                const float f = static_cast<float>(static_cast<std::uint32_t>(pos)) * kFrac;
                const float* __restrict p = data + Channels * (pos >> 32);
                for (int k = 0; k < run; ++k) {
                    if constexpr (Channels == 1) {
                        const float sample = p[k] + (p[k + 1] - p[k]) * f;
                        o[2 * k] += sample * gl;
                        o[2 * k + 1] += sample * gr;
                    } else {
                        o[2 * k] += (p[2 * k] + (p[2 * k + 2] - p[2 * k]) * f) * gl;
                        o[2 * k + 1] += (p[2 * k + 1] + (p[2 * k + 3] - p[2 * k + 1]) * f) * gr;
                    }
                }
                pos += step * static_cast<std::uint64_t>(run);
                done += run;
                continue;
            }
            for (int k = 0; k < run; ++k) {
                const std::uint64_t i0 = pos >> 32;
                const float f = static_cast<float>(static_cast<std::uint32_t>(pos)) * kFrac;
                if constexpr (Channels == 1) {
                    const float a = data[i0];
                    const float sample = a + (data[i0 + 1] - a) * f;
                    o[2 * k] += sample * gl;
                    o[2 * k + 1] += sample * gr;
                } else {
                    const float* p = data + 2 * i0;
                    o[2 * k] += (p[0] + (p[2] - p[0]) * f) * gl;
                    o[2 * k + 1] += (p[1] + (p[3] - p[1]) * f) * gr;
                }
                pos += step;
            }
        } else {
            // The last frame: towards the first frame when looping, else held.
            run = 1;
            const std::int64_t i0 = count - 1;
            const std::int64_t i1 = voice.params.loop ? 0 : i0;
            const float f = static_cast<float>(static_cast<std::uint32_t>(pos)) * kFrac;
            if constexpr (Channels == 1) {
                const float sample = data[i0] + (data[i1] - data[i0]) * f;
                o[0] += sample * gl;
                o[1] += sample * gr;
            } else {
                o[0] += (data[2 * i0] + (data[2 * i1] - data[2 * i0]) * f) * gl;
                o[1] += (data[2 * i0 + 1] + (data[2 * i1 + 1] - data[2 * i0 + 1]) * f) * gr;
            }
            pos += step;
        }
        done += run;
    }
    voice.position = static_cast<double>(pos) / kOne;
}

void MixCore::mix(float* out, int frames) {
    std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(std::max(frames, 0)));
    if (paused_ || frames <= 0) return;
    for (int i = 0; i < kMaxVoices; ++i) {
        Voice& voice = voices_[static_cast<std::size_t>(i)];
        if (!voice.playing) continue;
        if (voice.channels == 1)
            mixVoice<1>(voice, out, frames);
        else
            mixVoice<2>(voice, out, frames);
        if (voice.playing && voice.position >= static_cast<double>(voice.frames)) {
            if (voice.params.loop)
                voice.position = std::fmod(voice.position, static_cast<double>(voice.frames));
            else {
                voice.playing = false;
                voice.position = 0.0;
            }
        }
        publish(i);
    }
}

void MixCore::advance(double frames) {
    if (paused_ || frames <= 0.0) return;
    for (int i = 0; i < kMaxVoices; ++i) {
        Voice& voice = voices_[static_cast<std::size_t>(i)];
        if (!voice.playing) continue;
        voice.position += voice.params.step * frames;
        const double length = static_cast<double>(voice.frames);
        if (voice.position >= length) {
            if (voice.params.loop)
                voice.position = std::fmod(voice.position, length);
            else {
                voice.playing = false;
                voice.position = 0.0;
            }
        }
        publish(i);
    }
}

}  // namespace engine::audio_detail
