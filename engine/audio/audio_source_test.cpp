/*
 * Plays sources on the null backend, whose clock moves 0.1 s with each frame run, so positions and
 * ends can be worked out exactly without a sound device. Each test starts with a fresh backend and
 * one source. The clips have 1,000 frames a second, so a frame number is a time in milliseconds.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_backend.h"
#include "testing/engine_fixture.h"

namespace {

// A mono clip of `seconds` at 1,000 Hz, every sample `value`.
engine::AudioClip::Ptr clip(double seconds, float value = 0.5f, int rate = 1000) {
    return engine::AudioClip::create(
        "tone", std::vector<float>(static_cast<std::size_t>(seconds * rate), value), 1, rate);
}

class AudioSourceTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        harness().setStep(0.1);
        // A null pointer installs a new null backend, so voices lent in an earlier test do not
        // count against this one.
        engine::Audio::install(nullptr);
        source = createObject("Speaker")->addComponent<engine::AudioSource>();
    }
    engine::AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthDividedByThePitch) {
    struct Case {
        float pitch;
        int framesPlaying;  // 0.1 s frames during which the source still plays
    };
    for (Case c : {Case{1.0f, 10}, Case{2.0f, 5}, Case{0.5f, 20}}) {
        SCOPED_TRACE(c.pitch);
        // The odd 0.05 s keeps the check clear of the clip's end: in each case the source is 1.0 s
        // into the clip after `framesPlaying` frames, and one more frame reaches or passes 1.05 s.
        source->setClip(clip(1.05));
        source->setPitch(c.pitch);
        source->play();
        EXPECT_TRUE(source->isPlaying());
        runFrames(c.framesPlaying);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_NEAR(source->time(), 0.1f * c.framesPlaying * c.pitch, 1e-3);
        runFrames(1);
        EXPECT_FALSE(source->isPlaying());
        // A source that has run out reports its next start, which is 0, and not the clip's end.
        EXPECT_EQ(source->time(), 0.0f);
        source->stop();
    }
}

TEST_F(AudioSourceTest, LoopsAndSeeks) {
    source->setClip(clip(0.25));
    source->setLoop(true);
    source->play();
    runFrames(3);  // 0.3 s into a 0.25 s loop
    EXPECT_TRUE(source->isPlaying());
    // 0.3 s less one round of 0.25 s.
    EXPECT_NEAR(source->time(), 0.05f, 1e-3);
    source->setTime(0.2f);
    EXPECT_NEAR(source->time(), 0.2f, 1e-3);
    EXPECT_EQ(source->timeSamples(), 200);
    // Takes effect on the voice already playing: from 0.2 s, the next frame would reach 0.3 s,
    // past the end, and no longer wraps.
    source->setLoop(false);
    runFrames(1);
    EXPECT_FALSE(source->isPlaying());
}

// Two frames from 0.75 s reach 0.95 s, and a third passes the end at 1.0 s.
TEST_F(AudioSourceTest, PositionSetWhileStoppedIsWhereThePlayStarts) {
    source->setClip(clip(1.0));
    source->setTime(0.75f);
    source->play();
    runFrames(2);
    EXPECT_NEAR(source->time(), 0.95f, 1e-3);
    runFrames(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsPlayback) {
    source->setClip(clip(1.0));
    source->play();
    runFrames(2);
    engine::AudioListener::setPause(true);
    // Two seconds of frames would outrun the 1 s clip if paused time counted.
    runFrames(20);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.2f, 1e-3);
    engine::AudioListener::setPause(false);
    runFrames(2);
    // 0.2 s before the pause and 0.2 s after it; the held time is not caught up.
    EXPECT_NEAR(source->time(), 0.4f, 1e-3);
}

// Enabling the source again does not resume it; it takes another play().
TEST_F(AudioSourceTest, DisablingOrDestroyingStopsAndFreesTheVoice) {
    source->setClip(clip(1.0));
    source->play();
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->setEnabled(true);
    source->play();
    EXPECT_TRUE(source->isPlaying());
    // `source` dangles from here on and is not used again.
    engine::destroyImmediate(source->gameObject());
    // Every voice can be lent again.
    std::vector<engine::AudioSource*> many;
    // Asks for as many voices as there are, so the last play fails if the destroyed source kept
    // its own.
    for (int i = 0; i < engine::audio_detail::kMaxVoices; ++i) {
        many.push_back(createObject("S")->addComponent<engine::AudioSource>());
        many.back()->setClip(clip(1.0));
        many.back()->play();
        EXPECT_TRUE(many.back()->isPlaying()) << i;
    }
}

TEST_F(AudioSourceTest, GainsFoldVolumeGroupListenerAndPan) {
    engine::AudioMixer mixer;
    auto music = mixer.createGroup("Music");
    source->setOutputAudioMixerGroup(music);
    source->setVolume(0.8f);
    source->setPanStereo(0.5f);
    float left = 0, right = 0;
    source->channelGains(left, right);
    // The new group is at full volume, so only the source counts: 0.8 * 0.5 on the left, while the
    // right keeps 0.8.
    EXPECT_FLOAT_EQ(left, 0.4f);
    EXPECT_FLOAT_EQ(right, 0.8f);

    mixer.exposeVolume("musicVolume", music);
    // Exposed values never exceed 0 dB, so a 1 that survives shows that the failed call wrote
    // nothing.
    float db = 1.0f;
    EXPECT_FALSE(mixer.getFloat("missing", db));
    EXPECT_EQ(db, 1.0f);
    EXPECT_TRUE(mixer.setFloat("musicVolume", -6.0206f));
    EXPECT_TRUE(mixer.getFloat("musicVolume", db));
    EXPECT_FLOAT_EQ(db, -6.0206f);
    mixer.master()->setVolume(0.5f);
    engine::AudioListener::setVolume(0.5f);
    source->channelGains(left, right);
    // Source 0.8, music 0.5 (-6.0206 dB), master 0.5 and listener 0.5 multiply to 0.1.
    EXPECT_NEAR(right, 0.8f * 0.5f * 0.5f * 0.5f, 1e-4);
    EXPECT_TRUE(mixer.setFloat("musicVolume", -80.0f));
    source->channelGains(left, right);
    // Exactly zero, since -80 dB is cut to silence and not converted to 0.0001.
    EXPECT_EQ(right, 0.0f);
    EXPECT_FALSE(mixer.setFloat("missing", 0.0f));
    EXPECT_EQ(mixer.findMatchingGroups("Master/Music").size(), 1u);
    // The listener volume is static and outlives this test, so it is put back for the others.
    engine::AudioListener::setVolume(1.0f);
}

}  // namespace
