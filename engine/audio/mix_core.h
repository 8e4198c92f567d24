#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace engine {

class AudioClip;

namespace audio_detail {

constexpr int kMaxVoices = 64;

// What a voice needs to mix: gains per output channel (volume, group volumes, listener
// volume and pan folded in) and the step through the clip per output frame (a step that
// is not above 0 holds the voice in place, silent).
struct VoiceParams {
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    double step = 1.0;
    bool loop = false;
};

// One instruction from the main thread to the mixer. Plain data: it is copied through a
// fixed ring without allocation. The clip is kept alive by the backend's main side.
struct Command {
    enum class Type : std::uint8_t { Play, Stop, Seek, SetParams, Pause };
    Type type = Type::Stop;
    int voice = 0;
    std::uint32_t serial = 0;  // the voice's state serial after this command
    const AudioClip* clip = nullptr;
    double position = 0.0;  // frames into the clip (Play, Seek)
    VoiceParams params;
    bool paused = false;
};

// The mixing state: fixed voices that read clips and add into a stereo float buffer.
// Owned by one thread at a time (the audio callback, or the main thread for the null
// backend); what the other side may read is published in `status`.
class MixCore {
  public:
    explicit MixCore(int sampleRate);

    int sampleRate() const { return sampleRate_; }

    void apply(const Command& command);
    // Overwrites `out` (frames × 2 interleaved floats) with the sum of the playing voices.
    // No allocation, no lock. While paused the output is silence and nothing advances.
    void mix(float* out, int frames);
    // Moves the playing voices on by `frames` output frames without producing samples.
    void advance(double frames);
    bool paused() const { return paused_; }

    struct Status {
        std::atomic<std::uint32_t> serial{0};
        std::atomic<bool> playing{false};
        std::atomic<double> position{0.0};
    };
    const Status& status(int voice) const { return status_[static_cast<std::size_t>(voice)]; }
    // Voices playing now (mixer side).
    int playingCount() const;

  private:
    struct Voice {
        const float* data = nullptr;
        std::int64_t frames = 0;
        int channels = 1;
        double position = 0.0;
        VoiceParams params;
        std::uint32_t serial = 0;
        bool playing = false;
    };
    void publish(int index);
    template <int Channels>
    static void mixVoice(Voice& voice, float* out, int frames);

    int sampleRate_;
    bool paused_ = false;
    std::array<Voice, kMaxVoices> voices_{};
    std::array<Status, kMaxVoices> status_{};
};

}  // namespace audio_detail
}  // namespace engine
