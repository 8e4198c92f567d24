#include "engine/audio/sdl_audio_backend.h"

#include <SDL.h>

namespace engine {

using audio_detail::Command;

SdlAudioBackend::SdlAudioBackend(int sampleRate) : core_(sampleRate) {}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<SdlAudioBackend> {
        if (error != nullptr) *error = std::move(why);
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return fail(std::string("SDL audio: ") + SDL_GetError());
    constexpr int kRate = 44100;
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend(kRate));
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::callback;
    want.userdata = backend.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants, so the callback
    // always fills float stereo at 44,100 Hz.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::string why = std::string("no audio device opens (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(std::move(why));
    }
    backend->device_ = device;
    const char* driver = SDL_GetCurrentAudioDriver();
    backend->driver_ = driver != nullptr ? driver : "";
    SDL_PauseAudioDevice(device, 0);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioBackend::drain() {
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t head = head_.load(std::memory_order_acquire);
    while (tail != head) {
        core_.apply(ring_[tail & (kRingSize - 1)]);
        ++tail;
    }
    tail_.store(tail, std::memory_order_release);
}

void SdlAudioBackend::callback(void* userdata, std::uint8_t* stream, int length) {
    auto* self = static_cast<SdlAudioBackend*>(userdata);
    self->drain();
    self->core_.mix(reinterpret_cast<float*>(stream), length / static_cast<int>(2 * sizeof(float)));
    self->callbacks_.fetch_add(1, std::memory_order_release);
}

void SdlAudioBackend::submit(const Command& command) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= kRingSize) {
        // Full: the callback is behind. Take its place for a moment.
        SDL_LockAudioDevice(device_);
        drain();
        core_.apply(command);
        SDL_UnlockAudioDevice(device_);
        return;
    }
    ring_[head & (kRingSize - 1)] = command;
    head_.store(head + 1, std::memory_order_release);
}

const audio_detail::MixCore::Status& SdlAudioBackend::status(int voice) {
    return core_.status(voice);
}

}  // namespace engine
