/*
 * Plays a clip through an AudioSource and the real SDL device callback, then reads back the file
 * that SDL's disk driver wrote and compares it sample by sample. The backend has to be opened
 * after the environment is set and closed before the file is read. Without the disk driver the
 * test is skipped.
 */
#include "engine/audio/sdl_audio_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/audio_source.h"
#include "testing/engine_fixture.h"

namespace {

// Waits on a real event (the device's callbacks), with a generous bound.
bool waitFor(const std::function<bool()>& done) {
    // The steady clock keeps the limit unaffected by changes to the system time.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// SDL's file-writing driver: the device writes what the callback mixed, as raw float
// stereo frames, to a file.
class SdlDiskAudioTest : public EngineFixture {};

TEST_F(SdlDiskAudioTest, PlayedSamplesArriveWithTheirVolumeAndPan) {
    const std::filesystem::path out = std::filesystem::path(harness().dataFolder()) / "audio.raw";
    std::filesystem::create_directories(out.parent_path());
    // SDL reads these variables while it starts its audio, so they must be set before open.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    std::string error;
    auto opened = engine::SdlAudioBackend::open(&error);
    if (!opened) GTEST_SKIP() << "SDL's disk audio driver is not available: " << error;
    // Ownership moves to Audio below; this pointer serves for the callback count until the backend
    // is replaced.
    engine::SdlAudioBackend* backend = opened.get();
    EXPECT_EQ(backend->driver(), "disk");
    engine::Audio::install(std::move(opened));

    // A recognisable mono clip at the device rate: frame i holds (i % 100 + 1) / 200.
    constexpr int kFrames = 4410;
    // The values run from 0.005 to 0.5 and are never 0, so the first non-zero sample in the file
    // marks the clip's start.
    std::vector<float> samples(kFrames);
    for (int i = 0; i < kFrames; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<float>(i % 100 + 1) / 200.0f;
    auto clip = engine::AudioClip::create("pattern", samples, 1, 44100);

    auto* source = createObject("Speaker")->addComponent<engine::AudioSource>();
    source->setClip(clip);
    source->setVolume(0.8f);
    source->setPanStereo(-0.5f);  // left full, right half
    source->play();
    EXPECT_TRUE(source->isPlaying());
    const std::uint64_t started = backend->callbackCount();
    ASSERT_TRUE(waitFor([&] { return !source->isPlaying(); }));
    // Nine more buffers of 1,024 frames make 9,216, over twice the clip's 4,410, so silence
    // follows the clip in the file.
    ASSERT_TRUE(waitFor([&] { return backend->callbackCount() > started + 8; }));
    engine::Audio::install(nullptr);  // closes the device, which flushes the file

    std::ifstream in(out, std::ios::binary);
    std::vector<float> written;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) written.push_back(v);
    ASSERT_GT(written.size(), static_cast<std::size_t>(2 * kFrames));
    // Buffers filled before play began hold silence and come first.
    std::size_t first = 0;
    while (first < written.size() && written[first] == 0.0f) ++first;
    ASSERT_EQ(first % 2, 0u) << "the first sound is on the left channel";
    // Keeps the indexing below inside the data.
    ASSERT_LE(first + 2 * kFrames, written.size());
    for (int i = 0; i < kFrames; ++i) {
        // Frame 99 holds 0.5, so 0.4 is expected on the left and 0.2 on the right.
        const float expected = samples[static_cast<std::size_t>(i)] * 0.8f;
        ASSERT_FLOAT_EQ(written[first + 2 * i], expected) << "left, frame " << i;
        ASSERT_FLOAT_EQ(written[first + 2 * i + 1], expected * 0.5f) << "right, frame " << i;
    }
    // Silence up to the end shows that the clip played once.
    for (std::size_t i = first + 2 * kFrames; i < written.size(); ++i)
        ASSERT_EQ(written[i], 0.0f) << i;
}

}  // namespace
