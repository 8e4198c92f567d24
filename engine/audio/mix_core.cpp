#include "engine/audio/mix_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_clip.h"

namespace engine::audio_detail {

MixCore::MixCore(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 44100) {}

namespace {

// A step the 32.32 position can take: a negative, zero or non-finite step holds the voice
// where it is (silent), and a step beyond any sensible pitch is capped so that the fixed
// point cannot overflow.
constexpr double kMaxStep = 4096.0;
VoiceParams sanitised(VoiceParams params) {
    params.step =
        std::isfinite(params.step) && params.step > 0.0 ? std::min(params.step, kMaxStep) : 0.0;
    return params;
}

}  // namespace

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
            voice.params = sanitised(command.params);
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
            voice.params = sanitised(command.params);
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

namespace {

// Four-lane vectors of the compiler's vector extension: SSE registers on x86-64, NEON on
// ARM, plain scalars elsewhere. Loads and stores go through memcpy, so nothing needs to be
// aligned.
using F2 = float __attribute__((vector_size(8)));
using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));
using U4 = std::uint32_t __attribute__((vector_size(16)));

F2 load2(const float* p) {
    F2 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
F4 load4(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void store4(float* p, F4 v) {
    std::memcpy(p, &v, sizeof v);
}

// The fraction of a 32.32 position as a float: its top 24 bits, which a float holds exactly.
constexpr float kFracScale = 1.0f / 16777216.0f;  // 2^-24
float fraction(std::uint64_t pos) {
    return static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(pos) >> 8)) *
           kFracScale;
}
F4 fractions(U4 low) {
    return __builtin_convertvector(I4(low >> 8), F4) * kFracScale;
}

// One mono sample spread to a stereo frame with its gains: two adds into the output.
void addMono(float* o, float sample, float gl, float gr) {
    o[0] += sample * gl;
    o[1] += sample * gr;
}

// Four interpolated mono samples (one per lane) into four stereo output frames.
void addMono4(float* o, F4 s, F4 gains) {
    store4(o, load4(o) + __builtin_shufflevector(s, s, 0, 0, 1, 1) * gains);
    store4(o + 4, load4(o + 4) + __builtin_shufflevector(s, s, 2, 2, 3, 3) * gains);
}

}  // namespace

// Linear interpolation between neighbouring frames, on a 32.32 fixed-point position. The
// voice is mixed in stretches within which every read stays inside the clip, so the loops
// over a stretch have no bounds or end tests; they make four output frames at a time in
// vector registers, the rest of a stretch frame by frame with the same arithmetic.
template <int Channels>
void MixCore::mixVoice(Voice& voice, float* out, int frames) {
    constexpr double kOne = 4294967296.0;  // 2^32
    const float* __restrict data = voice.data;
    const std::int64_t count = voice.frames;
    const std::uint64_t length = static_cast<std::uint64_t>(count) << 32;
    const std::uint64_t step = static_cast<std::uint64_t>(voice.params.step * kOne);
    const float gl = voice.params.gainLeft;
    const float gr = voice.params.gainRight;
    const F4 gains = {gl, gr, gl, gr};
    // Below it, frame i0 + 1 exists.
    const std::uint64_t safeEnd = static_cast<std::uint64_t>(count - 1) << 32;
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
        float* __restrict o = out + 2 * done;
        if (pos >= safeEnd) {
            // The last frame: towards the first frame when looping, else held.
            const std::int64_t i0 = count - 1;
            const std::int64_t i1 = voice.params.loop ? 0 : i0;
            const float f = fraction(pos);
            if constexpr (Channels == 1) {
                addMono(o, data[i0] + (data[i1] - data[i0]) * f, gl, gr);
            } else {
                o[0] += (data[2 * i0] + (data[2 * i1] - data[2 * i0]) * f) * gl;
                o[1] += (data[2 * i0 + 1] + (data[2 * i1 + 1] - data[2 * i0 + 1]) * f) * gr;
            }
            pos += step;
            ++done;
            continue;
        }
        int run = frames - done;
        if (step > 0) {
            const std::uint64_t reach = (safeEnd - pos + step - 1) / step;
            if (reach < static_cast<std::uint64_t>(run)) run = static_cast<int>(reach);
        }
        int k = 0;
        if (step == (std::uint64_t{1} << 32)) {
            // At the output rate the fraction stays put and the frames are consecutive.
            const float f = fraction(pos);
            const float* __restrict p = data + Channels * (pos >> 32);
            for (; k + 4 <= run; k += 4) {
                if constexpr (Channels == 1) {
                    const F4 a = load4(p + k);
                    addMono4(o + 2 * k, a + (load4(p + k + 1) - a) * f, gains);
                } else {
                    const F4 a0 = load4(p + 2 * k);
                    const F4 a1 = load4(p + 2 * k + 4);
                    store4(o + 2 * k,
                           load4(o + 2 * k) + (a0 + (load4(p + 2 * k + 2) - a0) * f) * gains);
                    store4(o + 2 * k + 4,
                           load4(o + 2 * k + 4) + (a1 + (load4(p + 2 * k + 6) - a1) * f) * gains);
                }
            }
            pos += step * static_cast<std::uint64_t>(k);
        } else {
            // Any other pitch: four positions at a time; their fractions advance in one
            // vector of the positions' low words, which wrap exactly as the positions do.
            const std::uint64_t step2 = 2 * step;
            const std::uint64_t step3 = 3 * step;
            const std::uint32_t lowStep = static_cast<std::uint32_t>(step);
            U4 low = U4{0, lowStep, 2 * lowStep, 3 * lowStep} + static_cast<std::uint32_t>(pos);
            const std::uint32_t lowStep4 = 4 * lowStep;
            for (; k + 4 <= run; k += 4) {
                const float* p0 = data + Channels * (pos >> 32);
                const float* p1 = data + Channels * ((pos + step) >> 32);
                const float* p2 = data + Channels * ((pos + step2) >> 32);
                const float* p3 = data + Channels * ((pos + step3) >> 32);
                const F4 f = fractions(low);
                float* q = o + 2 * k;
                if constexpr (Channels == 1) {
                    // Each load takes a frame and its neighbour.
                    const F4 x01 = __builtin_shufflevector(load2(p0), load2(p1), 0, 1, 2, 3);
                    const F4 x23 = __builtin_shufflevector(load2(p2), load2(p3), 0, 1, 2, 3);
                    const F4 a = __builtin_shufflevector(x01, x23, 0, 2, 4, 6);
                    const F4 b = __builtin_shufflevector(x01, x23, 1, 3, 5, 7);
                    addMono4(q, a + (b - a) * f, gains);
                } else {
                    // Each load takes a frame's left and right and its neighbour's.
                    const F4 x0 = load4(p0);
                    const F4 x1 = load4(p1);
                    const F4 x2 = load4(p2);
                    const F4 x3 = load4(p3);
                    const F4 a01 = __builtin_shufflevector(x0, x1, 0, 1, 4, 5);
                    const F4 b01 = __builtin_shufflevector(x0, x1, 2, 3, 6, 7);
                    const F4 a23 = __builtin_shufflevector(x2, x3, 0, 1, 4, 5);
                    const F4 b23 = __builtin_shufflevector(x2, x3, 2, 3, 6, 7);
                    const F4 f01 = __builtin_shufflevector(f, f, 0, 0, 1, 1);
                    const F4 f23 = __builtin_shufflevector(f, f, 2, 2, 3, 3);
                    store4(q, load4(q) + (a01 + (b01 - a01) * f01) * gains);
                    store4(q + 4, load4(q + 4) + (a23 + (b23 - a23) * f23) * gains);
                }
                low += lowStep4;
                pos += 4 * step;
            }
        }
        for (; k < run; ++k) {
            const float* p = data + Channels * (pos >> 32);
            const float f = fraction(pos);
            if constexpr (Channels == 1) {
                addMono(o + 2 * k, p[0] + (p[1] - p[0]) * f, gl, gr);
            } else {
                o[2 * k] += (p[0] + (p[2] - p[0]) * f) * gl;
                o[2 * k + 1] += (p[1] + (p[3] - p[1]) * f) * gr;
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
        // A voice at pitch 0 keeps its place and adds nothing.
        if (!voice.playing || voice.params.step == 0.0) continue;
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
