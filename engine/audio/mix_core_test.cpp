/*
 * Drives the mixer on one thread: commands are applied, a buffer is mixed, then the samples and
 * the published voice status are checked. Small clips with hand-worked results cover gains, pitch,
 * loops, pausing and held voices. A slower mixer that tests its bounds on every read is the
 * yardstick for the stretch and vector loops. Play has to be applied before mix, as a fresh core
 * has no playing voice and gives silence.
 */
#include "engine/audio/mix_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace {

using engine::audio_detail::Command;
using engine::audio_detail::MixCore;

// The position keeps its default of 0, so the clip plays from its start; tests that want another
// voice or start point change the returned command before applying it.
Command playCommand(const engine::AudioClip* clip, float gl, float gr, double step, bool loop) {
    Command c;
    c.type = Command::Type::Play;
    c.voice = 0;
    c.serial = 1;
    c.clip = clip;
    c.params = {gl, gr, step, loop};
    return c;
}

// Voice 0 adds nothing to a mix and stays playing at `position`, also when time passes.
void expectHeldSilently(MixCore& core, double position) {
    // Filled with 5 so that zeros afterwards prove the buffer was overwritten.
    std::vector<float> out(8, 5.0f);
    core.mix(out.data(), 4);
    for (float v : out) EXPECT_EQ(v, 0.0f);
    // At step 1 this would carry a voice past the end of the ten-frame clips used here.
    core.advance(100.0);
    EXPECT_TRUE(core.status(0).playing.load());
    EXPECT_EQ(core.status(0).position.load(), position);
}

// Frame 0 on the left is 1.0 * 0.5 from the mono clip plus 1.0 * 1.0 from the stereo one, 1.5; on
// the right it is 1.0 * 1.0 - 1.0 * 0.5, 0.5. The stereo clip has two frames, so frames 2 and 3
// carry the mono voice alone.
TEST(MixCoreTest, MonoAndStereoClipsAreMixedWithTheirGains) {
    auto mono = engine::AudioClip::create("m", {1.0f, 0.5f, 0.25f, 0.125f}, 1, 100);
    auto stereo = engine::AudioClip::create("s", {1.0f, -1.0f, 0.5f, -0.5f}, 2, 100);
    MixCore core(100);
    core.apply(playCommand(mono.get(), 0.5f, 1.0f, 1.0, false));
    Command second = playCommand(stereo.get(), 1.0f, 0.5f, 1.0, false);
    second.voice = 1;
    core.apply(second);
    std::vector<float> out(12, 9.0f);
    core.mix(out.data(), 6);
    const std::vector<float> expected = {0.5f + 1.0f, 1.0f - 0.5f, 0.25f + 0.5f, 0.5f - 0.25f,
                                         0.125f,      0.25f,       0.0625f,      0.125f,
                                         0.0f,        0.0f,        0.0f,         0.0f};
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    EXPECT_FALSE(core.status(0).playing.load());
    EXPECT_FALSE(core.status(1).playing.load());
}

TEST(MixCoreTest, PitchInterpolatesAndLoopsWrap) {
    auto ramp = engine::AudioClip::create("r", {0.0f, 1.0f, 2.0f, 3.0f}, 1, 100);
    MixCore core(100);
    core.apply(playCommand(ramp.get(), 1.0f, 1.0f, 0.5, false));
    std::vector<float> out(16);
    // Eight outputs at step 0.5 cover positions 0 to 3.5. From 3.0 on there is no next frame, so
    // without a loop the last sample is held and 3.0 appears twice.
    core.mix(out.data(), 8);
    const float expected[] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.0f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[2 * i], expected[i]) << i;

    core.apply(playCommand(ramp.get(), 1.0f, 1.0f, 1.5, true));
    core.mix(out.data(), 4);  // positions 0, 1.5, 3.0, 4.5 -> 0.5
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 1.5f);
    EXPECT_FLOAT_EQ(out[4], 3.0f);
    EXPECT_FLOAT_EQ(out[6], 0.5f);
    EXPECT_TRUE(core.status(0).playing.load());
    // The wrapped position 0.5 plus one more step of 1.5.
    EXPECT_DOUBLE_EQ(core.status(0).position.load(), 2.0);
}

TEST(MixCoreTest, PausedOutputIsSilentAndHolds) {
    auto clip = engine::AudioClip::create("c", std::vector<float>(10, 1.0f), 1, 100);
    MixCore core(100);
    core.apply(playCommand(clip.get(), 1.0f, 1.0f, 1.0, false));
    Command pause;
    pause.type = Command::Type::Pause;
    pause.paused = true;
    // Pause acts on the whole core and leaves the voices as they were, so voice 0 still reports
    // itself as playing.
    core.apply(pause);
    expectHeldSilently(core, 0.0);
}

// A frame-by-frame mixer of one voice with the same 32.32 position, bounds tested on every
// read: what the stretches of the mixer must add up to.
struct ReferenceVoice {
    std::vector<float> data;
    int channels = 1;
    // Position and step count in units of 2^-32 frame: a step of 0.5 is 2147483648, and the high
    // 32 bits are the frame index.
    std::uint64_t pos = 0;
    std::uint64_t step = 0;
    bool loop = false;
    bool playing = true;

    std::int64_t frames() const { return static_cast<std::int64_t>(data.size()) / channels; }
    float at(std::int64_t frame, int channel) const {
        return data[static_cast<std::size_t>(frame * channels + channel)];
    }
    void mix(std::vector<float>& out, float gl, float gr) {
        const std::uint64_t length = static_cast<std::uint64_t>(frames()) << 32;
        const int n = static_cast<int>(out.size() / 2);
        for (int k = 0; k < n && playing; ++k) {
            // Tested before the read, since the previous step may have gone past the clip. A voice
            // that ends here leaves the rest of the buffer as it was.
            if (pos >= length) {
                if (!loop) {
                    playing = false;
                    pos = 0;
                    break;
                }
                pos %= length;
            }
            const std::int64_t i0 = static_cast<std::int64_t>(pos >> 32);
            const std::int64_t i1 = i0 + 1 < frames() ? i0 + 1 : (loop ? 0 : i0);
            // Uses all 32 fraction bits in double, while the mixer keeps the top 24 in float, so
            // the two agree closely and not bit for bit.
            const double f = static_cast<double>(pos & 0xffffffffu) / 4294967296.0;
            const int right = channels == 2 ? 1 : 0;
            out[2 * k] += static_cast<float>((at(i0, 0) + (at(i1, 0) - at(i0, 0)) * f) * gl);
            out[2 * k + 1] +=
                static_cast<float>((at(i0, right) + (at(i1, right) - at(i0, right)) * f) * gr);
            pos += step;
        }
        // MixCore::mix also settles a voice that reaches its end exactly with the buffer; doing
        // the same here lets flag and position be compared after each call.
        if (playing && pos >= length) {
            if (loop)
                pos %= length;
            else {
                playing = false;
                pos = 0;
            }
        }
    }
};

// Step 1.0 takes the mixer's consecutive-frame loop and the other steps its general one. A
// one-frame clip has no safe stretch, so it goes through the last-frame branch alone. Chunks of 1
// and 3 are too short for the four-frame loops, while 64 and 257 reach them on the longer clips.
TEST(MixCoreTest, StretchesMatchAFrameByFrameMixAcrossPitchesEndsAndLoops) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    const double steps[] = {0.25, 0.37, 0.5, 0.999, 1.0, 1.31, 2.0, 2.97};
    const int lengths[] = {1, 2, 3, 7, 50};
    const int chunks[] = {1, 3, 64, 257};
    for (int channels : {1, 2})
        for (int length : lengths)
            for (double step : steps)
                for (bool loop : {false, true})
                    for (double start : {0.0, 0.5})
                        for (int chunk : chunks) {
                            SCOPED_TRACE(testing::Message()
                                         << channels << " ch, " << length << " frames, step "
                                         << step << (loop ? ", loop" : "") << ", from " << start
                                         << ", chunks of " << chunk);
                            std::vector<float> samples(static_cast<std::size_t>(length * channels));
                            for (float& s : samples) s = sample(random);
                            auto clip = engine::AudioClip::create("c", samples, channels, 100);
                            MixCore core(100);
                            Command play = playCommand(clip.get(), 0.75f, 0.5f, step, loop);
                            // Keeps the start at or before the last frame: a one-frame clip starts
                            // at 0 in both cases.
                            play.position = std::min(start, length - 1.0);
                            core.apply(play);
                            ReferenceVoice ref{
                                samples, channels,
                                static_cast<std::uint64_t>(play.position * 4294967296.0),
                                static_cast<std::uint64_t>(step * 4294967296.0), loop};
                            // The voice carries its position from call to call, so an error at a
                            // buffer boundary shows up in later chunks. At least 300 frames are
                            // mixed, enough for 50 frames at step 0.25 to end after 200.
                            for (int mixed = 0; mixed < 300; mixed += chunk) {
                                std::vector<float> out(static_cast<std::size_t>(2 * chunk));
                                std::vector<float> expected(out.size());
                                core.mix(out.data(), chunk);
                                ref.mix(expected, 0.75f, 0.5f);
                                for (std::size_t i = 0; i < out.size(); ++i)
                                    ASSERT_NEAR(out[i], expected[i], 1e-5f)
                                        << "frame " << mixed + static_cast<int>(i / 2);
                                ASSERT_EQ(core.status(0).playing.load(), ref.playing);
                                ASSERT_DOUBLE_EQ(core.status(0).position.load(),
                                                 static_cast<double>(ref.pos) / 4294967296.0);
                            }
                        }
}

TEST(MixCoreTest, TheLastFrameLeadsIntoTheLoopOrEndsTheVoice) {
    auto ramp = engine::AudioClip::create("r", {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, 1, 100);
    MixCore core(100);
    Command play = playCommand(ramp.get(), 1.0f, 1.0f, 1.0, true);
    play.position = 0.5;
    core.apply(play);
    std::vector<float> out(16);
    // At 5.5 the last frame, 5, blends half way into frame 0: 5 + (0 - 5) * 0.5 = 2.5. The next
    // position, 6.5, wraps to 0.5.
    core.mix(out.data(), 8);  // 0.5 .. 5.5, half way from the last frame back to the first
    const float looped[] = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 2.5f, 0.5f, 1.5f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[2 * i], looped[i]) << i;

    core.apply(playCommand(ramp.get(), 1.0f, 1.0f, 1.0, false));
    // The position reaches 6 only after the last output, so the mixing loop never sees it past the
    // end; the check that follows it in mix stops the voice.
    core.mix(out.data(), 6);  // exactly the clip: the voice ends with the buffer
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out[2 * i], static_cast<float>(i)) << i;
    EXPECT_FALSE(core.status(0).playing.load());
    EXPECT_EQ(core.status(0).position.load(), 0.0);
}

// Play turns each of these steps into 0, NaN and infinity included, so none of them reaches the
// fixed-point conversion.
TEST(MixCoreTest, APitchOfZeroOrBelowHoldsTheVoiceSilently) {
    auto clip = engine::AudioClip::create("c", std::vector<float>(10, 1.0f), 1, 100);
    for (double step : {0.0, -1.0, -1e30, std::numeric_limits<double>::quiet_NaN(),
                        -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(step);
        MixCore core(100);
        Command play = playCommand(clip.get(), 1.0f, 1.0f, step, false);
        play.position = 4.0;
        core.apply(play);
        expectHeldSilently(core, 4.0);
        std::vector<float> out(8);

        Command params;
        params.type = Command::Type::SetParams;
        params.params = {1.0f, 1.0f, 2.0, false};
        // SetParams replaces gains, step and loop but leaves clip and position alone, so the voice
        // resumes from 4.
        core.apply(params);
        core.mix(out.data(), 4);  // plays on from where it was held: 4, 6, 8, then past the end
        EXPECT_EQ(out[0], 1.0f);
        EXPECT_EQ(out[4], 1.0f);
        EXPECT_EQ(out[6], 0.0f);
        EXPECT_FALSE(core.status(0).playing.load());
    }
}

}  // namespace
