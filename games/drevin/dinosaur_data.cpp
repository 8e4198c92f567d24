/*
 * Converts recorded sounds between sample lists, length-prefixed byte records and audio clips, and
 * moves them to and from disk. Setting clips replaces the sounds in memory, encodes them all into
 * one buffer and writes it. Reading goes the other way: the bytes are parsed into a separate
 * result, which replaces the sounds only if the whole parse succeeded. Clips are then built on
 * request from whatever sounds are in memory.
 */
#include "games/drevin/dinosaur_data.h"

#include <bit>
#include <cstring>
#include <span>

#include "engine/core/console.h"
#include "engine/core/file_read.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/storage/system_helper.h"

namespace Drevin {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the sound file is little-endian and is copied as it stands in memory");

// Copying bytes avoids the aliasing and alignment rules that a pointer cast to an integer would
// have to meet.
void putInt32(std::uint8_t* at, std::int32_t value) {
    std::memcpy(at, &value, 4);
}

std::int32_t getInt32(const std::uint8_t* at) {
    std::int32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

}  // namespace

// The identifier is part of the name, so changing it makes later reads and saves use a different
// file: "Rexy" gives "RexySoundData".
std::optional<std::string> DrevinDinosaurDataObject::filePath() const {
    return SystemHelper::documentFilePath(DinoID + "SoundData");
}

std::optional<std::int32_t> DrevinDinosaurDataObject::recordByteCount(std::size_t samples) {
    // Comparing before multiplying keeps the product from overflowing. The limit is 536870911
    // samples, or 2147483644 bytes, the largest multiple of 4 a signed 32-bit count can hold.
    if (samples > static_cast<std::size_t>(kMaxRecordBytes / 4)) return std::nullopt;
    return static_cast<std::int32_t>(samples * 4);
}

std::vector<std::uint8_t> DrevinDinosaurDataObject::FloatArrayToByteArray(
    const std::vector<float>& floats) {
    std::vector<std::uint8_t> bytes(floats.size() * 4);
    // An empty vector may return a null data pointer, which memcpy does not accept even for zero
    // bytes.
    if (!floats.empty()) std::memcpy(bytes.data(), floats.data(), bytes.size());
    return bytes;
}

std::vector<float> DrevinDinosaurDataObject::ByteArrayToFloatArray(const std::uint8_t* bytes,
                                                                   std::size_t indexPosition,
                                                                   std::size_t length) {
    // The division rounds down, so a length of 10 yields two floats and copies 8 bytes.
    std::vector<float> floats(length / 4);
    if (!floats.empty()) std::memcpy(floats.data(), bytes + indexPosition, floats.size() * 4);
    return floats;
}

// The sounds in memory are replaced before the save, so they hold the new set whatever the save
// returns.
void DrevinDinosaurDataObject::SetAudioClips(const std::vector<engine::AudioClip::Ptr>& clips) {
    std::vector<std::vector<float>> sounds;
    sounds.reserve(clips.size());
    for (const engine::AudioClip::Ptr& clip : clips) {
        // Every sample of every channel from the clip's start, interleaved as it holds them.
        sounds.push_back(clip ? clip->data() : std::vector<float>());
    }
    Sounds = std::move(sounds);
    SaveSoundsToDisk();
}

// Works in two passes: the first checks and adds up the sizes, the second fills a buffer of
// exactly that size. Sounds that were never set export like an empty list, as zero bytes.
std::optional<std::vector<std::uint8_t>> DrevinDinosaurDataObject::ExportSounds(
    std::string* error) const {
    const std::vector<std::vector<float>> none;
    const std::vector<std::vector<float>>& sounds = Sounds ? *Sounds : none;
    // Sizes first, in 64-bit arithmetic: nothing is allocated for a file that is refused.
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        if (!recordByteCount(sounds[i].size())) {
            if (error != nullptr)
                *error = "sound " + std::to_string(i) + " has " + std::to_string(sounds[i].size()) +
                         " samples, more than a record's 32-bit byte count holds";
            return std::nullopt;
        }
        // Each record costs 4 bytes for its count plus 4 per sample: sounds of 3 and 0 samples
        // take 16 + 4 = 20 bytes.
        total += 4 + 4 * static_cast<std::uint64_t>(sounds[i].size());
    }
    // The same limit applies when reading, so a file that passes here is not too large to load
    // again. It is 67108864 bytes, which leaves a lone sound at most 16777215 samples.
    if (total > kMaxFileBytes) {
        if (error != nullptr)
            *error = "the sounds take " + std::to_string(total) + " bytes, more than the " +
                     std::to_string(kMaxFileBytes) + " a sound file may hold";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(total));
    std::size_t offset = 0;
    for (const std::vector<float>& sound : sounds) {
        // The first pass has already rejected any sound without a valid count, so the optional
        // holds a value here.
        const std::int32_t count = *recordByteCount(sound.size());
        putInt32(bytes.data() + offset, count);
        ZDebug::Log("[ImportSounds] Saving sound " + std::to_string(count) + " bytes.");
        // An empty sound writes only its zero count; the record still matters, because it keeps
        // the indexes of the sounds after it.
        if (count > 0) std::memcpy(bytes.data() + offset + 4, sound.data(), sound.size() * 4);
        offset += 4 + static_cast<std::size_t>(count);
    }
    return bytes;
}

bool DrevinDinosaurDataObject::SaveSoundsToDisk() const {
    const std::optional<std::string> path = filePath();
    engine::Console::info("Saving sounds to disk: " + path.value_or(""));
    if (!path) {
        ZDebug::LogError("[DrevinDinosaurDataObject] No documents folder: the sounds of " + DinoID +
                         " are not saved");
        return false;
    }
    std::string error;
    // Encoding finishes before the file is touched, so a refusal costs nothing on disk.
    const std::optional<std::vector<std::uint8_t>> bytes = ExportSounds(&error);
    if (!bytes) {
        ZDebug::LogError("[DrevinDinosaurDataObject] Sounds not saved, the old file stays: " +
                         error);
        return false;
    }
    return SystemHelper::writeBytesToFile(*path, std::span<const std::uint8_t>(*bytes), false);
}

// The result is all or nothing: a bad record also discards the sounds parsed before it. Zero bytes
// are valid and give no sounds. For 20 bytes holding counts 12 and 0, the offset goes 0, 16, 20
// and the result is one sound of 3 samples and one empty sound.
DrevinDinosaurDataObject::Import DrevinDinosaurDataObject::ImportSounds(const std::uint8_t* data,
                                                                        std::size_t size) {
    Import result;
    // Every count is checked against what is left before anything is copied, in 64-bit
    // arithmetic, so no count can reach past the end of the data.
    std::uint64_t offset = 0;
    const std::uint64_t length = size;
    while (offset < length) {
        // The loop condition keeps offset below length, so the subtraction cannot wrap; passing
        // this check makes the later "- 4" equally sound.
        if (length - offset < 4) {
            result.error = "[ImportSounds] " + std::to_string(length - offset) +
                           " bytes left at offset " + std::to_string(offset) +
                           ", too few for a byte count";
            result.sounds.clear();
            return result;
        }
        const std::int32_t n = getInt32(data + offset);
        ZDebug::Log("[ImportSounds] Importing sound " + std::to_string(n) + " bytes.");
        // The sign is tested first because a negative count cast to unsigned would become huge.
        // The multiple-of-4 test rules out a partial sample. In 10 bytes, a first count of 8 fails
        // because only 6 remain after it.
        if (n < 0 || n % 4 != 0 || static_cast<std::uint64_t>(n) > length - offset - 4) {
            result.error = "[ImportSounds] A record at offset " + std::to_string(offset) +
                           " counts " + std::to_string(n) + " bytes, with " +
                           std::to_string(length - offset - 4) + " left";
            result.sounds.clear();
            return result;
        }
        result.sounds.push_back(ByteArrayToFloatArray(data, static_cast<std::size_t>(offset + 4),
                                                      static_cast<std::size_t>(n)));
        // Even an empty record advances by 4, so the loop ends for any input.
        offset += 4 + static_cast<std::uint64_t>(n);
    }
    return result;
}

bool DrevinDinosaurDataObject::ReadSoundsFromDisk() {
    const std::optional<std::string> path = filePath();
    engine::Console::info("Reading sounds from disk: " + path.value_or(""));
    if (!path) {
        ZDebug::LogError("[DrevinDinosaurDataObject] No documents folder to read sounds from");
        return false;
    }
    const engine::FileRead read = engine::readRegularFile(*path, kMaxFileBytes);
    if (!read.bytes) {
        ZDebug::LogError("[DrevinDinosaurDataObject] Sounds not read from " + *path + ": " +
                         (read.missing ? std::string("no such file") : read.error));
        return false;
    }
    const std::string& bytes = *read.bytes;
    // Parsing goes into a local result, so a failure below leaves the current sounds untouched.
    Import imported =
        ImportSounds(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!imported.ok()) {
        ZDebug::LogError(imported.error);
        return false;
    }
    Sounds = std::move(imported.sounds);
    return true;
}

// Positions in the returned list can differ from sound indexes: if sound 1 of three is empty, the
// list holds "loaded0" and "loaded2". A clip that could not be created is left out the same way.
std::vector<engine::AudioClip::Ptr> DrevinDinosaurDataObject::GetAudioClips() const {
    std::vector<engine::AudioClip::Ptr> clips;
    if (!Sounds) return clips;
    for (std::size_t i = 0; i < Sounds->size(); ++i) {
        const std::vector<float>& sound = (*Sounds)[i];
        // An empty sound has no clip; the sounds after it still do, named by their index.
        if (sound.empty()) continue;
        if (engine::AudioClip::Ptr clip =
                engine::AudioClip::create("loaded" + std::to_string(i), sound, 1, kSampleRate))
            clips.push_back(std::move(clip));
    }
    return clips;
}

}  // namespace Drevin
