/*
 * Checks clip loading against WAV files built byte by byte in memory, so that each header field
 * can be set or spoiled at will. The helpers write little-endian numbers, wrap them in format and
 * data chunks and hand the bytes to the loader. Other tests cover real paths, raw sample arrays
 * and the sounds in the assets folder.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Low byte first, as RIFF wants, whatever the byte order of the machine: 0x1234 is written as 34
// 12.
void put16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}
// Low half first: 22050 (0x5622) becomes 22 56 00 00.
void put32(std::string& s, std::uint32_t v) {
    put16(s, static_cast<std::uint16_t>(v & 0xffff));
    put16(s, static_cast<std::uint16_t>(v >> 16));
}

// A RIFF WAVE file with one format chunk and one data chunk.
std::string wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                std::uint16_t bits, const std::string& data) {
    std::string fmt;
    put16(fmt, format);
    put16(fmt, channels);
    put32(fmt, rate);
    // Bytes per second, then bytes per frame: 16-bit mono at 22,050 Hz gives 44100 and 2.
    put32(fmt, rate * channels * bits / 8);
    put16(fmt, static_cast<std::uint16_t>(channels * bits / 8));
    put16(fmt, bits);
    std::string s = "RIFF";
    // The RIFF size leaves out its own 8 bytes of tag and size. It counts "WAVE" (4) and both
    // chunks with their 8-byte headers: 16 bytes of format and 8 of data give 4 + 8 + 16 + 8 + 8 =
    // 44.
    put32(s, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size()));
    s += "WAVEfmt ";
    put32(s, static_cast<std::uint32_t>(fmt.size()));
    s += fmt;
    s += "data";
    put32(s, static_cast<std::uint32_t>(data.size()));
    s += data;
    return s;
}

// The cast keeps the bit pattern of negative samples: -16384 is stored as 0xC000.
std::string pcm16(const std::vector<std::int16_t>& samples) {
    std::string s;
    for (std::int16_t v : samples) put16(s, static_cast<std::uint16_t>(v));
    return s;
}

// 16-bit samples are scaled by 1 / 32768, so 16384 is exactly 0.5. The four stereo values make
// only two frames, which is what samples() and length() count.
TEST(AudioClipTest, ReadsPcmWavAsFloatSamples) {
    const std::string mono = wav(1, 1, 22050, 16, pcm16({0, 16384, -16384, 32767}));
    auto clip = engine::AudioClip::loadWavFromMemory("mono.wav", mono.data(), mono.size());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    ASSERT_EQ(clip->samples(), 4);
    EXPECT_FLOAT_EQ(clip->data()[1], 0.5f);
    EXPECT_FLOAT_EQ(clip->data()[2], -0.5f);

    const std::string stereo = wav(1, 2, 44100, 16, pcm16({16384, -16384, 0, 0}));
    clip = engine::AudioClip::loadWavFromMemory("stereo.wav", stereo.data(), stereo.size());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->samples(), 2);
    EXPECT_NEAR(clip->length(), 2.0f / 44100.0f, 1e-9);
}

// Each case must give a null clip. The 20 bytes of the truncated header end right after the format
// chunk's size, so the chunk is announced but absent.
TEST(AudioClipTest, RefusesDamagedEmptyAndUnsupportedFiles) {
    const std::string good = wav(1, 1, 22050, 16, pcm16({1, 2, 3, 4}));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"not a WAV", "hello, this is text and not a sound at all"},
        {"truncated header", good.substr(0, 20)},
        {"no samples", wav(1, 1, 22050, 16, "")},
        {"unknown encoding", wav(0x55, 1, 22050, 16, pcm16({1, 2, 3, 4}))},
        {"zero channels", wav(1, 0, 22050, 16, pcm16({1, 2}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(engine::AudioClip::loadWavFromMemory(c.what, c.bytes.data(), c.bytes.size()));
    }
    EXPECT_FALSE(engine::AudioClip::loadWav("/nonexistent/folder/sound.wav"));
    // A folder or a pipe in a sound's place is refused at once.
    const auto folder =
        std::filesystem::temp_directory_path() / ("audio_clip_test_" + std::to_string(::getpid()));
    // A folder with a sound's file name. The process id in the parent's name keeps test runs at
    // the same time apart.
    std::filesystem::create_directories(folder / "ui_click.wav");
    // Nothing writes to this pipe, and a plain blocking open for reading would wait for a writer,
    // so the load returning at all is part of the check.
    ASSERT_EQ(::mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
    EXPECT_FALSE(engine::AudioClip::loadWav((folder / "ui_click.wav").string()));
    EXPECT_FALSE(engine::AudioClip::loadWav((folder / "pipe.wav").string()));
    std::filesystem::remove_all(folder);
}

// Each refused call breaks one rule: the three samples with 3 channels are a whole frame, so only
// the channel count is at fault. The last call is the smallest clip accepted, a single sample.
TEST(AudioClipTest, RefusesBadSampleArrays) {
    EXPECT_FALSE(engine::AudioClip::create("none", {}, 1, 44100));
    EXPECT_FALSE(engine::AudioClip::create("odd", {0.0f, 1.0f, 0.5f}, 2, 44100));
    EXPECT_FALSE(engine::AudioClip::create("rate", {0.0f}, 1, 0));
    EXPECT_FALSE(engine::AudioClip::create("channels", {0.0f, 0.0f, 0.0f}, 3, 44100));
    EXPECT_TRUE(engine::AudioClip::create("ok", {0.0f}, 1, 8000));
}

TEST(AudioClipTest, TheShippedSoundsLoad) {
    for (const char* name : {"sound/ui_click.wav", "sound/music_loop.wav"}) {
        SCOPED_TRACE(name);
        auto clip = engine::AudioClip::loadAsset(name);
        // Stops the test at a null clip, which the next line would dereference.
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->length(), 0.01f);
    }
}

}  // namespace
