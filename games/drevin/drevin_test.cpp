/*
 * Checks the dinosaur's sound file format and the Drevin components one at a time, on objects each
 * test builds by hand instead of a booted scene. The file tests write through a data object or as
 * raw bytes, then read back through the fixture's own data object, which shares the file name
 * through its id. The component tests advance time with runFrames and look at the fill, the
 * terrarium's position or the clip playing. Failures are counted from the recorded log, so a test
 * that expects a certain number of errors clears the log first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/math/vector2.h"
#include "engine/ui/image.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/storage/system_helper.h"
#include "games/drevin/dinosaur_data.h"
#include "games/drevin/drevin_components.h"
#include "testing/engine_fixture.h"

namespace Drevin {
namespace {

using engine::GameObject;
using Bytes = std::vector<std::uint8_t>;
using Sounds = std::vector<std::vector<float>>;

// The data object and the log recorder are shared by the helpers below. A recorder component made
// in a test has its own data object, and reaches the same file only when it is given the id
// "Testy" as well.
class DrevinTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Audio::install(nullptr);
        // The framework's log lines print once a level is set (the boot sets it).
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // Made after the base set-up and the log level, and released before the base tear-down, so
        // it lives only while the engine fixture is up.
        log = std::make_unique<FrameLogRecorder>();
        dino.DinoID = "Testy";
    }
    void TearDown() override {
        log.reset();
        EngineFixture::TearDown();
    }

    // Dereferences the result unchecked, so the id has to be one that gives a path, as "Testy"
    // does.
    std::string path() const { return *dino.filePath(); }
    // A missing file also comes back as an empty vector, so tests that expect an empty file check
    // separately that it exists.
    Bytes fileBytes() const {
        std::ifstream in(path(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Truncation drops whatever a former case left. The stream closes on return, so the bytes are
    // on disk before the reader opens the file.
    void writeFile(const Bytes& bytes) const {
        std::ofstream out(path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // Counts error lines since the recorder was made or last cleared; other log types don't count.
    int errors() const {
        int n = 0;
        for (const auto& line : log->lines()) n += line.type == engine::LogType::Error ? 1 : 0;
        return n;
    }

    DrevinDinosaurDataObject dino;
    std::unique_ptr<FrameLogRecorder> log;
};

// 1.0, -2.5 and 0.5 as little-endian single-precision floats.
const Bytes kThreeSamples = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00,
                             0x20, 0xC0, 0x00, 0x00, 0x00, 0x3F};

// A record is a 4-byte little-endian count of bytes, not samples, followed by the floats. Three
// samples give 12 (0x0C) and the empty sound only a zero count, so the file is 4 + 12 + 4 = 20
// bytes.
TEST_F(DrevinTest, SoundsOfThreeAndNoSamplesMakeTheTwentyBytesAndReadBack) {
    dino.Sounds = Sounds{{1.0f, -2.5f, 0.5f}, {}};
    ASSERT_TRUE(dino.SaveSoundsToDisk());
    Bytes expected = {0x0C, 0x00, 0x00, 0x00};
    expected.insert(expected.end(), kThreeSamples.begin(), kThreeSamples.end());
    expected.insert(expected.end(), {0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(fileBytes(), expected);
    EXPECT_EQ(*dino.ExportSounds(), expected);
    EXPECT_EQ(std::filesystem::path(path()).filename(), "TestySoundData");

    // Dropped first, so the values compared below can only have come from the file.
    dino.Sounds.reset();
    ASSERT_TRUE(dino.ReadSoundsFromDisk());
    ASSERT_TRUE(dino.Sounds.has_value());
    EXPECT_EQ(*dino.Sounds, (Sounds{{1.0f, -2.5f, 0.5f}, {}}));
    const auto clips = dino.GetAudioClips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]->name(), "loaded0");
    EXPECT_EQ(clips[0]->channels(), 1);
    EXPECT_EQ(clips[0]->frequency(), 44100);
    EXPECT_EQ(clips[0]->data(), (std::vector<float>{1.0f, -2.5f, 0.5f}));
    EXPECT_EQ(errors(), 0);
}

// An empty sound has no clip, and the sounds after it still have theirs, named by index.
TEST_F(DrevinTest, ClipsSkipAnEmptySoundAndKeepTheSoundsIndexInTheirNames) {
    // Sounds 0 and 2 have samples, so the second clip is "loaded2" although it stands at index 1
    // in the result.
    dino.Sounds = Sounds{{0.1f}, {}, {0.2f, 0.3f}, {}};
    const auto clips = dino.GetAudioClips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->name(), "loaded0");
    EXPECT_EQ(clips[1]->name(), "loaded2");
    EXPECT_EQ(clips[1]->samples(), 2);
    dino.Sounds.reset();
    EXPECT_TRUE(dino.GetAudioClips().empty()) << "no sounds set";
}

// 100 stereo frames are 200 floats, or 800 bytes (0x0320, stored as 20 03 00 00), and with the
// count in front the file has 804.
TEST_F(DrevinTest, AStereoClipIsSavedInterleavedAndRebuiltAsOneChannel) {
    std::vector<float> frames(200);
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<float>(i) / 200.0f;
    auto stereo = engine::AudioClip::create("stereo", frames, 2, 22050);
    ASSERT_EQ(stereo->samples(), 100);
    dino.SetAudioClips({stereo});
    const Bytes bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 804u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x20, 0x03, 0x00, 0x00}))
        << "a count of 800";
    // Skips the count and seven floats, landing on byte 32: the second channel of the fourth
    // frame. The copy avoids reading a float through a byte pointer.
    float sample = 0.0f;
    std::memcpy(&sample, bytes.data() + 4 + 4 * 7, 4);
    EXPECT_EQ(sample, 7.0f / 200.0f);
    ASSERT_TRUE(dino.ReadSoundsFromDisk());
    const auto clips = dino.GetAudioClips();
    ASSERT_EQ(clips.size(), 1u);
    // A record has no room for a channel count, so the 100 stereo frames return as 200 mono
    // samples with the values in the same order.
    EXPECT_EQ(clips[0]->channels(), 1);
    EXPECT_EQ(clips[0]->samples(), 200);
    EXPECT_EQ(clips[0]->data(), frames);
}

// Each malformed file fails as a whole: nothing past the end is read and the dinosaur
// keeps the sounds it had, with one error line.
TEST_F(DrevinTest, AMalformedFileFailsWholeAndTheSoundsStay) {
    // The count is written as given and not taken from the payload, which lets a case claim more
    // or fewer bytes than follow. It is copied in the machine's byte order, so the cases assume a
    // little-endian host.
    auto record = [](std::int32_t count, const Bytes& payload) {
        Bytes b(4);
        std::memcpy(b.data(), &count, 4);
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    };
    Bytes good = record(12, kThreeSamples);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Puts the bad bytes behind a valid record, so a reader that kept what it had parsed before
    // the failure would be caught.
    auto after = [&](Bytes tail) {
        Bytes b = good;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    const Case cases[] = {
        {"cut in the middle of a record", Bytes(good.begin(), good.end() - 2)},
        {"a negative count", after(record(-4, {}))},
        {"a count that is not a multiple of 4", after(record(3, {1, 2, 3}))},
        {"a count past the end", after(record(16, kThreeSamples))},
        // In 32-bit arithmetic offset + 4 + n wraps round and passes the check.
        {"a count near the 32-bit limit", after(record(0x7FFFFFFC, {}))},
        {"three bytes where a count belongs", after({0x01, 0x00, 0x00})},
        {"one byte", {0x00}},
    };
    // Differs from the sample values in the good record, so even a partial overwrite would show in
    // the comparison.
    const Sounds before{{9.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        // The bytes are tried in memory first and then through the file. The log is cleared before
        // both, so the single error allowed below covers the two calls together.
        const auto imported =
            DrevinDinosaurDataObject::ImportSounds(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(imported.ok());
        EXPECT_TRUE(imported.sounds.empty());
        writeFile(c.bytes);
        dino.Sounds = before;
        EXPECT_FALSE(dino.ReadSoundsFromDisk());
        EXPECT_EQ(*dino.Sounds, before);
        EXPECT_EQ(errors(), 1);
    }
    // A missing file is a failure of the same kind.
    std::filesystem::remove(path());
    // The sounds are still those set in the last case, so the missing file has to leave them alone
    // too.
    log->clear();
    EXPECT_FALSE(dino.ReadSoundsFromDisk());
    EXPECT_EQ(*dino.Sounds, before);
    EXPECT_EQ(errors(), 1);
}

// Two samples make a record of 4 + 8 = 12 bytes; deleting then leaves a file of no bytes, which is
// different from removing it.
TEST_F(DrevinTest, DeletingWritesAnEmptyFileThatReadsAsNoSounds) {
    GameObject* panel = createObject("RecordPanel");
    auto* recorder = panel->addComponent<DrevinSoundRecorder>();
    recorder->dataObject.DinoID = "Testy";
    recorder->Recordings = {engine::AudioClip::create("a", {0.5f, 0.25f}, 1, 44100)};
    recorder->dataObject.SetAudioClips(recorder->Recordings);
    EXPECT_EQ(fileBytes().size(), 12u);
    recorder->DeleteRecordings();
    EXPECT_TRUE(recorder->Recordings.empty());
    EXPECT_TRUE(std::filesystem::exists(path()));
    EXPECT_TRUE(fileBytes().empty());
    // Set to something non-empty, so the empty result proves that reading replaced the sounds and
    // did not merely leave them unset.
    dino.Sounds = Sounds{{1.0f}};
    ASSERT_TRUE(dino.ReadSoundsFromDisk()) << "an empty file holds no records";
    EXPECT_TRUE(dino.Sounds->empty());
}

// The writer refuses what its 32-bit counts or the reader's limit cannot hold, before
// allocating the file, and the old file stays.
TEST_F(DrevinTest, TheWriterRefusesSoundsTooLargeForTheFormatAndKeepsTheOldFile) {
    // The largest sample count that fits is 536,870,911: times 4 it is 2,147,483,644, just under
    // the signed 32-bit maximum of 2,147,483,647. One more sample gives 2^31.
    EXPECT_EQ(DrevinDinosaurDataObject::recordByteCount(0), 0);
    EXPECT_EQ(DrevinDinosaurDataObject::recordByteCount(536870911), 2147483644);
    EXPECT_FALSE(DrevinDinosaurDataObject::recordByteCount(536870912).has_value())
        << "2^31 bytes do not fit a signed 32-bit count";
    dino.Sounds = Sounds{{1.0f, -2.5f, 0.5f}};
    ASSERT_TRUE(dino.SaveSoundsToDisk());
    const Bytes old = fileBytes();
    // One more sample than the read limit leaves room for, after the first record (16
    // bytes) and this one's count.
    dino.Sounds->push_back(
        std::vector<float>((DrevinDinosaurDataObject::kMaxFileBytes - 20) / 4 + 1, 0.0f));
    log->clear();
    EXPECT_FALSE(dino.SaveSoundsToDisk());
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(fileBytes(), old);
    // Without the extra sample the sizes add up to the limit: 16 for the first record, 4 for the
    // second count and the limit minus 20 for its samples.
    dino.Sounds->back().pop_back();
    EXPECT_TRUE(dino.SaveSoundsToDisk()) << "exactly the limit is written";
    EXPECT_EQ(fileBytes().size(), DrevinDinosaurDataObject::kMaxFileBytes);
    EXPECT_TRUE(dino.ReadSoundsFromDisk()) << "and read back";
}

// Frames advance by 1/60 s, so a 5 second recording takes about 300 of them and each adds roughly
// 1/300 to the fill.
TEST_F(DrevinTest, TheFillGrowsOverTheRecordingTimeThenEmptiesAndStopsOnce) {
    GameObject* panel = createObject("RecordPanel");
    auto* recorder = panel->addComponent<DrevinSoundRecorder>();
    recorder->maxRecordDuration = 5;
    auto* image = createObject("Fill", panel)->addComponent<engine::Image>();
    auto* fill = panel->addComponent<FillAmountTest>();
    fill->recorder = recorder;
    fill->imageToAnimate = image;
    int starts = 0;
    int stops = 0;
    fill->animationStart.addListener([&] { ++starts; });
    fill->animationStop.addListener([&] { ++stops; });
    runFrames(2);
    EXPECT_EQ(image->fillAmount(), 1.0f) << "idle: untouched";
    fill->StartAnimation();
    EXPECT_EQ(starts, 1);
    runFrames(150);  // 2.5 s of 5
    EXPECT_NEAR(image->fillAmount(), 0.5f, 1e-3f);
    // 298 frames in all, or about 0.993: nearly full, but the stop event must not have fired yet.
    runFrames(148);
    EXPECT_GT(image->fillAmount(), 0.99f);
    EXPECT_EQ(stops, 0);
    // Full at 5 s (300 steps of 1/60 s add up to a hair below 1 in single precision, so
    // the step after them fills it), then empty again.
    runFrames(3);
    EXPECT_EQ(image->fillAmount(), 0.0f);
    EXPECT_EQ(fill->animatePercent, 2.0f);
    EXPECT_EQ(stops, 1);
    // Reaching the end has already set the stopped state, so this call must not raise the event
    // again.
    fill->StopAnimation();
    runFrames(10);
    EXPECT_EQ(stops, 1) << "a second stop does nothing";
    // A stop in the middle.
    fill->StartAnimation();
    // One second of five, so the fill is partly grown when it is stopped. It has to be empty as
    // soon as the call returns, with no further frame run.
    runFrames(60);
    fill->StopAnimation();
    EXPECT_EQ(image->fillAmount(), 0.0f);
    EXPECT_EQ(stops, 2);
}

TEST_F(DrevinTest, TheScrollPositionMovesTheTerrariumBetweenAndBeyondItsRange) {
    // The name matters: the controller is looked up by the object name "Terrarium".
    GameObject* root = createObject("Terrarium");
    auto* controller = root->addComponent<DrevinTerrariumController>();
    GameObject* glass = createObject("Glass", root);
    // x and z are not zero, so a scroll that reset them instead of keeping them would fail.
    glass->transform()->setPosition(engine::Vector3(1.5f, 0.0f, 2.0f));
    auto* terrarium = glass->addComponent<DrevinTerrarium>();
    terrarium->minY = -4.0f;
    terrarium->maxY = 6.0f;
    controller->ActiveTerrarium = terrarium;
    // The static instance is expected to be set by the time addComponent returns, before any frame
    // has run.
    auto* manager = createObject("ScrollView")->addComponent<DrevinScrollViewManager>();
    EXPECT_EQ(DrevinScrollViewManager::Instance.get(), manager);
    struct Case {
        float position, y;
    };
    // The range is 10 units from -4, so 0.5 gives -4 + 5 = 1. Positions outside 0 to 1 carry on
    // along the same line: 1.5 gives 11 and -0.5 gives -9.
    for (const Case& c : {Case{0.5f, 1.0f}, Case{0.0f, -4.0f}, Case{1.0f, 6.0f}, Case{1.5f, 11.0f},
                          Case{-0.5f, -9.0f}}) {
        // Only the y of the boxed vector counts; the 0.3 in x must not reach the terrarium.
        manager->ScrollViewHasMoved(engine::Value::of(engine::Vector2(0.3f, c.position)));
        const engine::Vector3 p = glass->transform()->position();
        EXPECT_FLOAT_EQ(p.y, c.y) << c.position;
        EXPECT_FLOAT_EQ(p.x, 1.5f);
        EXPECT_FLOAT_EQ(p.z, 2.0f);
    }
    EXPECT_FLOAT_EQ(terrarium->height(), 10.0f);
}

// With several recordings the loop starts at the second and goes round; with one it
// repeats it. The silent backend plays each clip for its length.
TEST_F(DrevinTest, ThePlaybackLoopPlaysTheRecordingsInTurnFromTheSecond) {
    GameObject* panel = createObject("RecordPanel");
    auto* recorder = panel->addComponent<DrevinSoundRecorder>();
    auto* source = panel->addComponent<engine::AudioSource>();
    recorder->audioSource = source;
    // 0.1 s and 0.2 s at 44,100 samples a second.
    auto a = engine::AudioClip::create("a", std::vector<float>(4410, 0.1f), 1, 44100);
    auto b = engine::AudioClip::create("b", std::vector<float>(8820, 0.1f), 1, 44100);
    auto c = engine::AudioClip::create("c", std::vector<float>(4410, 0.1f), 1, 44100);
    recorder->Recordings = {a, b, c};
    std::vector<std::string> played;
    // A name is noted only when it differs from the last one, so a clip that lasts many frames
    // appears once. Two rounds take 0.8 s plus the gaps, which fits in the 60 frames.
    for (int frame = 0; frame < 60; ++frame) {
        runFrames(1);
        if (source->isPlaying() && (played.empty() || played.back() != source->clip()->name()))
            played.push_back(source->clip()->name());
    }
    // One second: b (0.2), c (0.1), a (0.1), b, c, a, b ... with a frame's gap between.
    ASSERT_GE(played.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(played.begin(), played.begin() + 6),
              (std::vector<std::string>{"b", "c", "a", "b", "c", "a"}));
    recorder->Recordings = {a};
    // The index left over from three recordings could lie past the end of a list of one.
    recorder->index = 0;
    // The loop picks its next clip when the source is silent, so stopping it makes the new list
    // take effect on the next frame.
    source->stop();
    runFrames(1);
    EXPECT_EQ(source->clip()->name(), "a") << "one recording repeats";
    recorder->Recordings.clear();
    source->stop();
    runFrames(5);
    EXPECT_FALSE(source->isPlaying()) << "no recordings, nothing plays";
}

// Each of the two calls logs the message once, and the equal error total shows that neither logs
// anything else as an error.
TEST_F(DrevinTest, WithoutAMicrophoneRecordingOnlySaysSo) {
    auto* recorder = createObject("RecordPanel")->addComponent<DrevinSoundRecorder>();
    recorder->StartRecording();
    recorder->EndRecording();
    EXPECT_EQ(log->count("ENABLE_MIC is not defined so microphone recording won't work"), 2);
    EXPECT_EQ(errors(), 2);
    EXPECT_FALSE(std::filesystem::exists(path()));
}

}  // namespace
}  // namespace Drevin
