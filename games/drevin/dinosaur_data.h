#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace Drevin {

// One dinosaur's recorded sounds and their file in the documents folder: the file's name
// is the dinosaur's identifier followed by "SoundData"; it holds the sounds back to back,
// each a little-endian signed 32-bit byte count followed by that many bytes of
// little-endian 32-bit float samples, with no header.
class DrevinDinosaurDataObject {
  public:
    // The most bytes one record may carry: its count is a signed 32-bit integer.
    static constexpr std::int64_t kMaxRecordBytes = 0x7FFFFFFF;
    // The largest file read back (checked before reading) and so the largest written.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;
    // Every sound read back is rebuilt at this rate, as one channel.
    static constexpr int kSampleRate = 44100;

    std::string DinoID;
    std::string DinoTemplate;
    std::optional<std::vector<std::vector<float>>> Sounds;

    // The outcome of reading a file's bytes: the sounds, or why the whole read failed.
    struct Import {
        std::vector<std::vector<float>> sounds;
        std::string error;  // empty when the bytes were read
        bool ok() const { return error.empty(); }
    };

    // Sounds from the clips' samples (channels interleaved), then saved.
    void SetAudioClips(const std::vector<engine::AudioClip::Ptr>& clips);
    // Writes the file whole through a temporary file; a sound or file too large for the
    // format is refused with an error line and the old file stays.
    bool SaveSoundsToDisk() const;
    // The file's bytes; none, with the reason, when a sound's byte count would not fit its
    // 32-bit count or the file would pass the read limit.
    std::optional<std::vector<std::uint8_t>> ExportSounds(std::string* error = nullptr) const;
    // Reads the file; any failure is logged as an error and leaves Sounds as it was.
    bool ReadSoundsFromDisk();
    static Import ImportSounds(const std::uint8_t* data, std::size_t size);
    // One clip a sound, named "loaded" and the sound's index; empty sounds get none.
    std::vector<engine::AudioClip::Ptr> GetAudioClips() const;

    std::optional<std::string> filePath() const;

    static std::vector<std::uint8_t> FloatArrayToByteArray(const std::vector<float>& floats);
    // length / 4 floats from `length` bytes at `indexPosition`; the caller checks the range.
    static std::vector<float> ByteArrayToFloatArray(const std::uint8_t* bytes,
                                                    std::size_t indexPosition, std::size_t length);
    // The byte count a record of that many samples carries; none above kMaxRecordBytes.
    static std::optional<std::int32_t> recordByteCount(std::size_t samples);
};

}  // namespace Drevin
