#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace engine {

// Output to the SDL2 audio device. The device callback drains the command ring and
// mixes the playing voices straight into the device's float stereo buffer: it allocates
// nothing and takes no lock of ours. The main thread writes the ring; when it is full
// it locks the device for as long as it takes to hand the commands over directly.
class SdlAudioBackend final : public AudioBackend {
  public:
    // Opens the default device (44,100 Hz, stereo float, 1,024-frame buffers) and starts
    // it. nullptr, with the reason in `error`, when no device opens.
    static std::unique_ptr<SdlAudioBackend> open(std::string* error = nullptr);
    ~SdlAudioBackend() override;

    std::string_view name() const override { return "sdl"; }
    int sampleRate() const override { return core_.sampleRate(); }
    // The SDL driver in use ("pulseaudio", "disk", ...).
    const std::string& driver() const { return driver_; }
    // Buffers the callback has filled so far.
    std::uint64_t callbackCount() const { return callbacks_.load(std::memory_order_acquire); }

  protected:
    void submit(const audio_detail::Command& command) override;
    const audio_detail::MixCore::Status& status(int voice) override;

  private:
    explicit SdlAudioBackend(int sampleRate);
    static void callback(void* userdata, std::uint8_t* stream, int length);
    void drain();

    static constexpr std::size_t kRingSize = 512;  // a power of two
    audio_detail::MixCore core_;
    std::uint32_t device_ = 0;
    std::string driver_;
    std::array<audio_detail::Command, kRingSize> ring_{};
    std::atomic<std::size_t> head_{0};  // written by the main thread
    std::atomic<std::size_t> tail_{0};  // written by the consumer
    std::atomic<std::uint64_t> callbacks_{0};
};

}  // namespace engine
