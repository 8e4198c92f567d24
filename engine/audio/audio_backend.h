#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mix_core.h"

namespace engine {

// The seam between audio sources and an output. A backend lends voices to sources and
// takes their commands on the main thread; the mixing itself happens wherever the
// backend runs its MixCore (the device callback, or the main thread's clock).
class AudioBackend {
  public:
    using VoiceParams = audio_detail::VoiceParams;

    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;
    // Output frames per second.
    virtual int sampleRate() const = 0;

    // A free voice, or -1 when all are lent.
    int acquireVoice();
    // Stops the voice and takes it back.
    void releaseVoice(int voice);

    // Starts the clip on the voice at `startFrame` (frames into the clip).
    void play(int voice, AudioClip::Ptr clip, double startFrame, const VoiceParams& params);
    void stop(int voice);
    void seek(int voice, double frame);
    void setParams(int voice, const VoiceParams& params);
    // Silences the output and holds every voice where it is.
    void setPaused(bool paused);

    bool isPlaying(int voice);
    // Frames into the clip.
    double position(int voice);

  protected:
    // Hands the command to the mixer.
    virtual void submit(const audio_detail::Command& command) = 0;
    // The mixer's published state of a voice.
    virtual const audio_detail::MixCore::Status& status(int voice) = 0;

  private:
    struct MainSide {
        AudioClip::Ptr clip;       // kept alive while the mixer may read it
        std::uint32_t serial = 0;  // of the last play, stop or seek sent
        bool lent = false;
        bool predictedPlaying = false;
        double predictedPosition = 0.0;
    };
    // Clips replaced on a voice, freed once the mixer has taken the command of `serial`.
    struct Retired {
        int voice;
        std::uint32_t serial;
        AudioClip::Ptr clip;
    };
    void send(audio_detail::Command command);
    void collectRetired();
    bool valid(int voice) const { return voice >= 0 && voice < audio_detail::kMaxVoices; }

    std::array<MainSide, audio_detail::kMaxVoices> voices_{};
    std::vector<Retired> retired_;
};

// Playback that advances with the engine's unscaled clock and produces no sound: the
// backend of tests, headless runs and --mute. A source plays for its clip's length
// divided by its pitch.
class NullAudioBackend final : public AudioBackend {
  public:
    explicit NullAudioBackend(int sampleRate = 44100);
    std::string_view name() const override { return "null"; }
    int sampleRate() const override { return core_.sampleRate(); }

  protected:
    void submit(const audio_detail::Command& command) override;
    const audio_detail::MixCore::Status& status(int voice) override;

  private:
    void catchUp();

    audio_detail::MixCore core_;
    double lastTime_ = -1.0;
};

// The process-wide audio output. Without an installed backend the null backend is used.
class Audio {
  public:
    static AudioBackend& backend();
    // Replaces the backend; sources playing on the old one stop. nullptr installs a
    // fresh null backend.
    static void install(std::unique_ptr<AudioBackend> backend);
    // Counts backend replacements, so that a source can tell that its voice is gone.
    static std::uint64_t generation();

    // The application's trips to the background: the output is held while paused.
    static void setPaused(bool paused);
    static bool paused();
};

}  // namespace engine
