#include "engine/audio/sdl_audio_backend.h"

#include <SDL.h>
#include <dlfcn.h>

namespace engine {

using audio_detail::Command;

namespace {

// ALSA's library prints its own lines on stderr ("ALSA lib ...: cannot find card '0'")
// when SDL asks it for a device that is not there. The reason reaches the caller through
// SDL's error anyway (one line: the application runs without sound), so ALSA's are
// silenced. SDL loads ALSA itself when it tries that driver; it gets this same library.
extern "C" void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaMessages() {
    static const bool done = [] {
        void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa == nullptr) return true;  // no ALSA: nothing to silence
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
            set(&quietAlsaError);
        return true;  // the library stays loaded, and with it the handler
    }();
    (void)done;
}

}  // namespace

SdlAudioBackend::SdlAudioBackend(int sampleRate) : core_(sampleRate) {}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<SdlAudioBackend> {
        if (error != nullptr) *error = std::move(why);
        return nullptr;
    };
    silenceAlsaMessages();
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
        // The audio subsystem stays initialised: shutting it down waits for the device
        // watcher of SDL's ALSA driver, which looks every 100 ms, and a start without a
        // sound device would wait for that. The watcher costs nothing worth a wait, and
        // ends with the process.
        return fail(std::string("no audio device opens (") + SDL_GetError() + ")");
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
