/*
 * Turns sample arrays and WAV bytes into immutable float clips. The loaders form a chain: an asset
 * path is resolved to a file, the file is read into memory, SDL decodes and converts the bytes,
 * and create makes the last checks and builds the clip. A failure at any step logs one line with
 * the sound's name and ends in a null pointer, so callers only need to test the result.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/console.h"
#include "engine/core/file_read.h"
#include "engine/core/text_asset.h"

namespace engine {

namespace {

// Returns a null clip so that a failed check can log and leave in one statement.
AudioClip::Ptr refuse(const std::string& name, const std::string& reason) {
    Console::error("[Audio] Refused sound \"" + name + "\": " + reason);
    return nullptr;
}

}  // namespace

// The channel count is checked first because the frame check divides by it, and the rate must be
// positive because length() divides by it.
AudioClip::Ptr AudioClip::create(std::string name, std::vector<float> samples, int channels,
                                 int frequency) {
    if (channels != 1 && channels != 2)
        return refuse(name, std::to_string(channels) + " channels (1 or 2 expected)");
    if (frequency <= 0) return refuse(name, "sample rate " + std::to_string(frequency));
    if (samples.empty()) return refuse(name, "it holds no samples");
    // Three samples in two channels leave a remainder of 1 and are refused.
    if (samples.size() % static_cast<std::size_t>(channels) != 0)
        return refuse(name, "a partial frame at the end");
    // The constructor is private, so std::make_shared cannot be used. The fields are filled here,
    // before the clip is handed out as const.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    // Counted before the samples are moved away below; 6 stereo samples make 3 frames.
    clip->frames_ = static_cast<std::int64_t>(samples.size() / static_cast<std::size_t>(channels));
    clip->data_ = std::move(samples);
    return clip;
}

AudioClip::Ptr AudioClip::loadWav(const std::string& path) {
    // Far above any sound of the game; a folder or a pipe in a sound's place is refused.
    constexpr std::size_t kMaxSoundFileBytes = 64u << 20;
    const FileRead read = readRegularFile(path, kMaxSoundFileBytes);
    if (!read.bytes)
        return refuse(path, read.missing ? "the file cannot be read" : "the file " + read.error);
    return loadWavFromMemory(path, read.bytes->data(), read.bytes->size());
}

AudioClip::Ptr AudioClip::loadAsset(std::string_view relativePath) {
    return loadWav(Assets::path(relativePath));
}

AudioClip::Ptr AudioClip::loadWavFromMemory(std::string name, const void* data, std::size_t size) {
    if (size == 0) return refuse(name, "the file is empty");
    // SDL's WAV reader needs no initialised subsystem. It checks the RIFF structure, the
    // format chunk and the data chunk, and decodes PCM, float and ADPCM data.
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) return refuse(name, SDL_GetError());
    // The file's own sample format, rate and channel count, as the reader found them.
    SDL_AudioSpec fileFormat{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close `rw` on success and on failure alike. After a success `buffer` belongs
    // to this function, so each way out below frees it.
    if (SDL_LoadWAV_RW(rw, 1, &fileFormat, &buffer, &length) == nullptr) {
        return refuse(name, std::string("not a readable WAV file (") + SDL_GetError() + ")");
    }
    // 16-bit stereo gives 16 / 8 * 2 = 4 bytes a frame.
    const int frameBytes = (SDL_AUDIO_BITSIZE(fileFormat.format) / 8) * fileFormat.channels;
    // A zero frame size must not get past here, since the length is divided by it below.
    if (length == 0 || frameBytes == 0 || length < static_cast<Uint32>(frameBytes)) {
        SDL_FreeWAV(buffer);
        return refuse(name, "the file holds no samples");
    }
    const int outChannels = fileFormat.channels == 1 ? 1 : 2;
    SDL_AudioCVT cvt;
    // The rate is the same on both sides, so only the sample format and channel count change. The
    // difference to the output rate is made up in playback, by the voice's step.
    if (SDL_BuildAudioCVT(&cvt, fileFormat.format, fileFormat.channels, fileFormat.freq,
                          AUDIO_F32SYS, static_cast<Uint8>(outChannels), fileFormat.freq) < 0) {
        SDL_FreeWAV(buffer);
        return refuse(name, std::string("unsupported sample format (") + SDL_GetError() + ")");
    }
    // Drops a partial frame at the end: 10 bytes of 4-byte frames become 8.
    const Uint32 whole = length - length % static_cast<Uint32>(frameBytes);
    // SDL converts in place, so the buffer must hold the data at its largest, `len_mult` times the
    // input; 16-bit samples grow when they become 32-bit floats.
    std::vector<Uint8> work(static_cast<std::size_t>(whole) *
                            static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(work.data(), buffer, whole);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(whole);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        return refuse(name,
                      std::string("the samples cannot be converted (") + SDL_GetError() + ")");
    }
    // Data that is already float with the wanted channels is not converted, and `len_cvt` then
    // does not apply.
    const std::size_t outBytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : whole;
    std::vector<float> samples(outBytes / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(outChannels));
    return create(std::move(name), std::move(samples), outChannels, fileFormat.freq);
}

}  // namespace engine
