#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Immutable sample data: interleaved float frames, one or two channels, at the clip's
// own sample rate. Clips are shared (std::shared_ptr<const AudioClip>) by the sources
// that play them; the audio backends keep a clip alive while a voice mixes it.
class AudioClip {
  public:
    using Ptr = std::shared_ptr<const AudioClip>;

    // A clip from samples (interleaved when stereo). nullptr, with an error line, for
    // a channel count other than 1 or 2, a rate that is not positive, no samples, or a
    // sample count that is not a whole number of frames.
    static Ptr create(std::string name, std::vector<float> samples, int channels, int frequency);
    // A clip from a WAV file, converted to float samples (mono stays mono, more
    // channels become stereo). nullptr, with an error line naming the file and the
    // reason, for a missing, damaged, empty or unsupported file.
    static Ptr loadWav(const std::string& path);
    // loadWav on a file of the assets folder ("sound/ui_click.wav").
    static Ptr loadAsset(std::string_view relativePath);
    // The same from bytes already in memory; `name` names the clip and the log lines.
    static Ptr loadWavFromMemory(std::string name, const void* data, std::size_t size);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Frames (one sample per channel each).
    std::int64_t samples() const { return frames_; }
    float length() const { return static_cast<float>(static_cast<double>(frames_) / frequency_); }
    const std::vector<float>& data() const { return data_; }

  private:
    AudioClip() = default;

    std::string name_;
    int channels_ = 1;
    int frequency_ = 44100;
    std::int64_t frames_ = 0;
    std::vector<float> data_;
};

}  // namespace engine
