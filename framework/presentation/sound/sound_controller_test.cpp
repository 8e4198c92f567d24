#include "framework/presentation/sound/sound_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/preferences.h"
#include "framework/core/events/notification_server.h"
#include "testing/framework/sound_test_scene.h"

namespace {

class SoundControllerTest : public SoundSceneTest {};

TEST_F(SoundControllerTest, BootPlacesVoicesUnderTheListenerOnce) {
    engine::Preferences::setInt("QXV_music_is_on", 0);
    boot();
    ASSERT_EQ(controller->effectSources.size(), 10u);
    engine::Transform* ears = engine::findObjectOfType<PersistentListener>()->transform();
    EXPECT_EQ(voice(0)->transform()->parent(), ears);
    ASSERT_NE(SoundController::PanLeftTransform(), nullptr);
    EXPECT_EQ(SoundController::PanLeftTransform()->localPosition().x, -1.0f);
    EXPECT_TRUE(controller->library);
    EXPECT_TRUE(controller->soundIsOn);
    EXPECT_FALSE(controller->musicIsOn);
    EXPECT_EQ(engine::Preferences::getInt("QXV_sound_is_on", -1), 1);
    EXPECT_GE(log->indexOf("[SoundController] Placing sources..."), 0);
    controller->bootstrap();
    EXPECT_EQ(controller->effectSources.size(), 10u);

    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value("CLICK"));
    EXPECT_EQ(controller->eventPlayingCount("click"), 1);
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value(42));  // ignored
    EXPECT_EQ(controller->eventPlayingCount("click"), 1);
}

TEST_F(SoundControllerTest, WithoutAListenerNothingPlays) {
    controller->bootstrap();
    EXPECT_GE(
        log->indexOf("[SoundController] Can't find PersistentListener to place audio sources!"), 0);
    EXPECT_TRUE(controller->effectSources.empty());
    EXPECT_EQ(controller->playEvent("Click"), nullptr);
    EXPECT_GE(log->indexOf("WAT?"), 0);
    EXPECT_GE(log->indexOf("[SoundController] Can't find controller for event: Click"), 0);
}

TEST_F(SoundControllerTest, KeyRules) {
    boot();
    // One key at most three times at once, in any letter case.
    EXPECT_TRUE(controller->playEvent("Click"));
    EXPECT_TRUE(controller->playEvent("click"));
    EXPECT_TRUE(controller->playEvent("CLICK"));
    EXPECT_EQ(controller->playEvent("Click"), nullptr);
    EXPECT_EQ(controller->eventPlayingCount("cLiCk"), 3);
    runFrames(6);  // the clicks have ended
    EXPECT_TRUE(controller->playEvent("Click"));

    // One "vo_" key at a time, whatever its name; others unaffected.
    EXPECT_TRUE(controller->playEvent("vo_Hello"));
    EXPECT_EQ(controller->playEvent("VO_bye"), nullptr);
    EXPECT_TRUE(controller->playEvent("Long"));
    runFrames(11);
    EXPECT_TRUE(controller->playEvent("vo_bye"));

    // Unknown keys, empty keys and events without clips play nothing.
    EXPECT_EQ(controller->playEvent("Nothing"), nullptr);
    EXPECT_EQ(controller->playEvent(""), nullptr);
    EXPECT_EQ(controller->playEvent("Empty"), nullptr);
    // While an advert shows, every request is refused.
    controller->turnDownVolumeForAd();
    EXPECT_EQ(controller->playEvent("Long"), nullptr);
    controller->turnUpVolumeAfterAd();
    EXPECT_TRUE(controller->playEvent("Long"));
}

TEST_F(SoundControllerTest, FreeVoicesRotateThenTheEarliestIsTakenOver) {
    controller->maxConcurrentPlaysPerEvent = 20;
    boot();
    AudioSourceController* first = controller->playEvent("Long");
    EXPECT_EQ(indexOf(first), 0);
    EXPECT_EQ(indexOf(controller->playEvent("Long")), 1);
    runFrames(1);
    for (int i = 2; i < 10; ++i) {
        EXPECT_EQ(indexOf(controller->playEvent("Long")), i);
        runFrames(1);
    }
    // All busy: voices 0 and 1 started together, the lower index wins.
    EXPECT_EQ(indexOf(controller->playEvent("Long")), 0);
    EXPECT_EQ(indexOf(controller->playEvent("Long")), 1);
    // Voice 0 was restarted later than voice 2, so voice 2 is now the earliest.
    runFrames(1);
    EXPECT_EQ(indexOf(controller->playEvent("Long")), 2);
}

TEST_F(SoundControllerTest, MusicAmbientLoopsAndNamedLoopsAreNeverTakenOver) {
    controller->maxConcurrentPlaysPerEvent = 20;
    boot();
    controller->activateMusicEventQueue();
    controller->crossfadeToMusic("music_A", 0.0f);
    ASSERT_EQ(indexOf(controller->musicController.get()), 0);
    EXPECT_EQ(indexOf(controller->playEvent("Ambient_Wind_Loop")), 1);
    EXPECT_EQ(indexOf(SoundController::playLoopingEvent("Long", "shield", nullptr)), 2);
    runFrames(1);
    for (int i = 3; i < 10; ++i) controller->playEvent("Long");
    runFrames(1);
    for (int i = 0; i < 7; ++i) {
        AudioSourceController* taken = controller->playEvent("Click");
        EXPECT_GE(indexOf(taken), 3) << i;
        runFrames(1);
    }
    // The named loop keeps its voice: stopping it stops only the loop.
    AudioSourceController* loopVoice = voice(2);
    EXPECT_EQ(loopVoice->CurrentKey(), "long");
    SoundController::stopLoopingEvent("SHIELD");
    EXPECT_FALSE(loopVoice->isPlaying());
    EXPECT_TRUE(voice(0)->isPlaying());
}

TEST_F(SoundControllerTest, WhenEveryVoiceHoldsALoopVoiceZeroIsTakenUnlessItCarriesMusic) {
    controller->sourceCount = 3;
    controller->maxConcurrentPlaysPerEvent = 20;
    boot();
    for (int i = 0; i < 3; ++i) controller->playEvent("Ambient_Wind_Loop");
    EXPECT_EQ(indexOf(controller->playEvent("Click")), 0);

    // Voice 0 now carries the music: the effect is refused with a line.
    runFrames(6);
    controller->activateMusicEventQueue();
    controller->crossfadeToMusic("music_A", 0.0f);
    ASSERT_EQ(indexOf(controller->musicController.get()), 0);
    EXPECT_EQ(controller->playEvent("Click"), nullptr);
    EXPECT_TRUE(voice(0)->isPlaying());
    EXPECT_EQ(voice(0)->CurrentKey(), "music_a");
    EXPECT_GE(log->indexOf("Every voice holds music or a loop"), 0);
}

// E(x) = 3x² − 2x³ on x = elapsed / crossfadeTime.
float ease(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return 3 * x * x - 2 * x * x * x;
}

TEST_F(SoundControllerTest, CrossfadeVolumesFrameByFrame) {
    boot();
    controller->activateMusicEventQueue();
    EXPECT_EQ(controller->playEvent("music_A"), nullptr);  // the voice playing before: none
    runFrames(8);
    EXPECT_EQ(controller->musicController.get(), nullptr);  // a second's delay
    ASSERT_TRUE(runUntil([&] { return controller->musicController.get() != nullptr; }, 5));
    AudioSourceController* a = controller->musicController.get();
    EXPECT_EQ(a->CurrentKey(), "music_a");
    EXPECT_FLOAT_EQ(volume(a), 1.0f);

    EXPECT_EQ(controller->playEvent("Music_B"), a);
    ASSERT_TRUE(runUntil([&] { return controller->musicController.get() != a; }, 15));
    AudioSourceController* b = controller->musicController.get();
    EXPECT_EQ(b->CurrentKey(), "music_b");
    EXPECT_NEAR(b->mySource->time(), 0.0f, 1e-4);
    for (int k = 0; k <= 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(volume(b), ease(k * 0.1f), 1e-4);
        EXPECT_NEAR(volume(a), 1.0f - ease(k * 0.1f), 1e-4);
        EXPECT_TRUE(a->isPlaying());
        runFrames(1);
    }
    // The fade-out's completion frees the old voice.
    ASSERT_TRUE(runUntil([&] { return !a->isPlaying(); }, 3));
    EXPECT_EQ(a->CurrentKey(), "");
    EXPECT_EQ(volume(b), 1.0f);
    EXPECT_TRUE(controller->crossfadeQueue.empty());
}

TEST_F(SoundControllerTest, MusicQueueOrder) {
    boot();
    // Before activation only the latest request is kept.
    controller->crossfadeToMusic("music_A", 0.0f);
    controller->crossfadeToMusic("music_B", 0.0f);
    runFrames(3);
    EXPECT_EQ(controller->musicController.get(), nullptr);
    controller->activateMusicEventQueue();
    ASSERT_TRUE(controller->musicController);
    EXPECT_EQ(*controller->getCurrentMusicEventKey(), "music_b");

    // Three requests while one plays: one after another, each crossfade after the last
    // fade-out, never more than two music voices sounding.
    controller->crossfadeToMusic("music_C", 0.0f);
    controller->crossfadeToMusic("music_A", 0.0f);
    controller->crossfadeToMusic("music_B", 0.0f);
    std::vector<std::string> order = {*controller->getCurrentMusicEventKey()};
    for (int f = 0; f < 100 && !controller->crossfadeQueue.empty(); ++f) {
        runFrames(1);
        if (*controller->getCurrentMusicEventKey() != order.back())
            order.push_back(*controller->getCurrentMusicEventKey());
        int sounding = 0;
        for (const auto& v : controller->effectSources) sounding += v->isPlaying() ? 1 : 0;
        EXPECT_LE(sounding, 2) << f;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"music_c", "music_a", "music_b"}));
    runFrames(15);
    int sounding = 0;
    for (const auto& v : controller->effectSources) sounding += v->isPlaying() ? 1 : 0;
    EXPECT_EQ(sounding, 1);

    // Asking for the track that plays drops what waits.
    controller->crossfadeToMusic("music_C", 0.0f);  // its crossfade begins at once
    EXPECT_EQ(*controller->getCurrentMusicEventKey(), "music_c");
    controller->crossfadeToMusic("music_A", 0.0f);
    EXPECT_EQ(controller->crossfadeQueue.size(), 2u);
    controller->crossfadeToMusic("MUSIC_C", 0.0f);
    EXPECT_TRUE(controller->crossfadeQueue.empty());
    runFrames(30);
    EXPECT_EQ(*controller->getCurrentMusicEventKey(), "music_c");
}

TEST_F(SoundControllerTest, SoundSwitch) {
    boot();
    controller->activateMusicEventQueue();
    controller->crossfadeToMusic("music_A", 0.0f);
    AudioSourceController* music = controller->musicController.get();
    AudioSourceController* effect = controller->playEvent("Long");
    SoundController::toggleSound();
    EXPECT_FALSE(SoundController::isSoundOn());
    EXPECT_EQ(engine::Preferences::getInt("QXV_sound_is_on", -1), 0);
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_TRUE(music->isPlaying());
    // A loop started while effects are off is prepared but silent, and sounds when they
    // come back on.
    AudioSourceController* loop =
        SoundController::playLoopingEvent("Ambient_Wind_Loop", "wind", nullptr);
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_EQ(loop->CurrentKey(), "ambient_wind_loop");
    SoundController::toggleSound();
    EXPECT_EQ(engine::Preferences::getInt("QXV_sound_is_on", -1), 1);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_FALSE(effect->isPlaying());
}

TEST_F(SoundControllerTest, MusicSwitch) {
    int changes = 0;
    GameObject* observer = createObject("Observer");
    NotificationServer::instance().addObserver(observer, "MusicPrefsWereChanged",
                                               [&changes] { ++changes; });
    boot();
    EXPECT_EQ(changes, 1);  // booting with music on sets it on
    // No track was ever asked for: switching music on queues nothing.
    EXPECT_TRUE(controller->crossfadeQueue.empty());
    controller->activateMusicEventQueue();
    controller->crossfadeToMusic("music_A", 0.0f);
    AudioSourceController* music = controller->musicController.get();
    runFrames(5);
    EXPECT_GT(music->mySource->time(), 0.4f);

    SoundController::toggleMusic();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(engine::Preferences::getInt("QXV_music_is_on", -1), 0);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_NEAR(volume(music), 1.0f - ease(k * 0.1f), 1e-4) << k;
        runFrames(1);
    }
    EXPECT_TRUE(music->isPlaying());  // silent, still running

    controller->crossfadeTime = 0.5f;
    SoundController::toggleMusic();
    EXPECT_EQ(changes, 3);
    EXPECT_NEAR(music->mySource->time(), 0.0f, 1e-4);  // from its beginning
    for (int k = 0; k <= 5; ++k) {
        EXPECT_NEAR(volume(music), ease(k * 0.2f), 1e-4) << k;
        runFrames(1);
    }
    EXPECT_EQ(controller->musicController.get(), music);
    SoundController::toggleMusic();
    controller->turnMusicOff();  // already off: nothing
    EXPECT_EQ(changes, 4);
}

// Switching the music on again fades to the current track, whose name is the controller's
// own: a name too long to be stored in place must survive its own replacement.
TEST_F(SoundControllerTest, SwitchingMusicBackOnKeepsALongTrackName) {
    const std::string track = "music_With_A_Long_Name";
    boot();
    controller->activateMusicEventQueue();
    controller->crossfadeToMusic(track, 0.0f);
    runFrames(2);
    AudioSourceController* music = controller->musicController.get();
    ASSERT_NE(music, nullptr);
    SoundController::toggleMusic();  // off
    SoundController::toggleMusic();  // on again: the same track, nothing queued
    EXPECT_EQ(controller->currentMusicTrack, track);
    EXPECT_TRUE(controller->crossfadeQueue.empty());
    runFrames(2);
    EXPECT_EQ(controller->musicController.get(), music);
    EXPECT_EQ(music->CurrentKey(), "music_with_a_long_name");
}

TEST_F(SoundControllerTest, MusicLayerReplacesTheLayerVoice) {
    boot();
    AudioSourceController* first =
        SoundController::playLoopingEvent("music_layer_Drums", "music_layer_drums", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(controller->musicLayerController.get(), first);
    runFrames(1);
    AudioSourceController* second = controller->playEvent("MUSIC_LAYER_DRUMS");
    EXPECT_EQ(controller->musicLayerController.get(), second);
    EXPECT_FALSE(first->isPlaying());  // the old layer's named loop was stopped
    EXPECT_TRUE(second->isPlaying());
}

TEST_F(SoundControllerTest, ApplicationPauseAndResumeHoldAndResumeTheSound) {
    boot();
    controller->activateMusicEventQueue();
    controller->crossfadeToMusic("music_A", 0.0f);
    AudioSourceController* music = controller->musicController.get();
    AudioSourceController* effect = controller->playEvent("Long");
    pause->appDidCompleteBooting();
    runFrames(3);
    engine().queuePause(true);
    runFrames(20);
    EXPECT_TRUE(engine::AudioListener::pause());
    EXPECT_NEAR(effect->mySource->time(), 0.3f, 1e-3);
    EXPECT_TRUE(effect->isPlaying());
    engine().queuePause(false);
    runFrames(2);
    EXPECT_FALSE(engine::AudioListener::pause());
    EXPECT_NEAR(effect->mySource->time(), 0.5f, 1e-3);
    EXPECT_TRUE(music->isPlaying());

    // Music that stopped while away is started again on the way back.
    music->stopSource();
    engine().queuePause(true);
    engine().queuePause(false);
    runFrames(1);
    EXPECT_TRUE(music->isPlaying());
}

}  // namespace
