#include "engine/audio/mix_core.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_clip.h"

namespace {

using engine::audio_detail::Command;
using engine::audio_detail::MixCore;

Command playCommand(const engine::AudioClip* clip, float gl, float gr, double step, bool loop) {
    Command c;
    c.type = Command::Type::Play;
    c.voice = 0;
    c.serial = 1;
    c.clip = clip;
    c.params = {gl, gr, step, loop};
    return c;
}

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
    EXPECT_DOUBLE_EQ(core.status(0).position.load(), 2.0);
}

TEST(MixCoreTest, PausedOutputIsSilentAndHolds) {
    auto clip = engine::AudioClip::create("c", std::vector<float>(10, 1.0f), 1, 100);
    MixCore core(100);
    core.apply(playCommand(clip.get(), 1.0f, 1.0f, 1.0, false));
    Command pause;
    pause.type = Command::Type::Pause;
    pause.paused = true;
    core.apply(pause);
    std::vector<float> out(8, 5.0f);
    core.mix(out.data(), 4);
    for (float v : out) EXPECT_EQ(v, 0.0f);
    core.advance(100.0);
    EXPECT_TRUE(core.status(0).playing.load());
    EXPECT_EQ(core.status(0).position.load(), 0.0);
}

}  // namespace
