/*
 * Exercises the sound code from a bare library up to a booted controller, using objects built in a
 * test scene. The first tests fill a library or one voice by hand and call it directly, so lookup,
 * volume, source setup and fades are checked without a controller. The later ones call boot()
 * first and then act from outside, through notifications or a click, and read the controller's
 * counts. Time moves on through runFrames, so what is expected of fades and countdowns depends on
 * how many frames run before each check.
 */
#include "framework/presentation/sound/sound_library.h"

#include <gtest/gtest.h>

#include "framework/core/events/notification_server.h"
#include "framework/presentation/sound/sound_event_player.h"
#include "testing/framework/sound_test_scene.h"

namespace {

// Adds a hand-wired voice to the shared sound scene, for tests that need no booted controller.
class SoundLibraryTest : public SoundSceneTest {
  protected:
    // The voice is a child of an object at (3, 4, 0), so a test can tell whether playing without a
    // location puts it at its parent. mySource is assigned here because nothing else wires it on a
    // component added by hand.
    AudioSourceController* makeVoice(bool soundOn = true) {
        GameObject* parent = createObject("Parent");
        parent->transform()->setPosition(engine::Vector3(3.0f, 4.0f, 0.0f));
        GameObject* object = createObject("Voice", parent);
        auto* v = object->addComponent<AudioSourceController>();
        v->mySource = object->addComponent<engine::AudioSource>();
        v->setSoundIsOn(soundOn);
        return v;
    }
};

// "Hit" and "HIT" share the lower-case key "hit", so the second one answers every spelling. The
// lists are filled before bootstrap because the maps hold pointers to the list elements, which is
// also why the checks compare addresses.
TEST_F(SoundLibraryTest, KeysAreFoundInLowerCaseAndLaterEventsWin) {
    SoundLibrary* library = createObject("Library")->addComponent<SoundLibrary>();
    library->soundEvents = {event("Hit", 1.0), event("HIT", 2.0), event("Other", 1.0)};
    CompoundSoundEvent wind;
    wind.eventKey = "Wind";
    wind.backgroundLoop = event("Other", 3.0, true);
    wind.randomEvents = event("Gust", 0.5);
    library->compoundSoundEvents = {wind};
    library->bootstrap();
    EXPECT_EQ(library->eventForKey("hit"), &library->soundEvents[1]);
    EXPECT_EQ(library->eventForKey("Hit"), &library->soundEvents[1]);
    EXPECT_EQ(library->getEventIndex("hIT"), 1);
    // The slow walk compares the authored spelling, so "HIT" is found and "hit" is not, although
    // the map answers both.
    EXPECT_TRUE(library->eventExistsSlow("HIT"));
    EXPECT_FALSE(library->eventExistsSlow("hit"));
    // The compound event's parts are events too, and replace earlier ones of their key.
    EXPECT_EQ(library->eventForKey("other"), &*library->compoundSoundEvents[0].backgroundLoop);
    // soundEvents[2] is keyed "Other" too, but the map's entry now points at the compound's loop.
    // That event lives outside soundEvents, so it has no index there.
    EXPECT_EQ(library->getEventIndex("other"), -1);
    EXPECT_TRUE(library->eventExists("GUST"));
    EXPECT_EQ(library->compoundEventForKey("WIND"), &library->compoundSoundEvents[0]);
    // The keys come from the two lists and not from the maps: both spellings of "hit" stay, and
    // the compound's inner events, such as "Gust", are not listed.
    EXPECT_EQ(library->allEventKeys(), (std::vector<std::string>{"Hit", "HIT", "Other", "Wind"}));
}

// The curve runs from 0.5 to 1, so each play may pick another volume in that range, and the voice
// must remember the one picked as its full volume.
TEST_F(SoundLibraryTest, PlayDrawsVolumeFromTheCurveAndKeepsItAsFullVolume) {
    AudioSourceController* voice = makeVoice();
    SoundEvent rising = event("Rise", 5.0);
    rising.volume = engine::AnimationCurve::linear(0.0f, 0.5f, 1.0f, 1.0f);
    float lowest = 1.0f, highest = 0.0f;
    // With 200 draws it is next to impossible for even draws to miss the lowest or highest tenth
    // of the range, which is what the bounds 0.55 and 0.95 ask for.
    for (int i = 0; i < 200; ++i) {
        rising.playOnSourceWithVolume(voice, 1.0f, nullptr);
        EXPECT_FLOAT_EQ(volume(voice), voice->VolumeAtFull());
        lowest = std::min(lowest, voice->VolumeAtFull());
        highest = std::max(highest, voice->VolumeAtFull());
    }
    EXPECT_GE(lowest, 0.5f);
    EXPECT_LT(lowest, 0.55f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_GT(highest, 0.95f);

    // A volume percent of 0 silences the source. The fade must then arrive at whatever full volume
    // the voice holds after that play, and four frames are enough for its 0.2 s.
    rising.playOnSourceWithVolume(voice, 0.0f, nullptr);
    EXPECT_EQ(volume(voice), 0.0f);
    const float full = voice->VolumeAtFull();
    voice->fadeToFullVolume(0.2f);
    runFrames(4);
    EXPECT_FLOAT_EQ(volume(voice), full);
}

// With sound off, playClip still applies key, pitch, pan, loop and mixer group, but the source
// does not start and the start time stays at -1.
TEST_F(SoundLibraryTest, PlayClipSetsUpTheSourceAndStartsOnlyWhileSoundIsOn) {
    AudioSourceController* voice = makeVoice(false);
    auto group = std::make_shared<engine::AudioMixerGroup>("Sfx", nullptr);
    // Moves the clock off zero, so that the start time checked after the restart, 0.2, can't be
    // mistaken for an initial value.
    runFrames(2);
    voice->playClip(clip(1.0), 0.5f, 2.0f, -0.25f, true, false, group, "Mixed_Key", false, nullptr);
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(voice->CurrentKey(), "mixed_key");
    EXPECT_EQ(voice->StartTime(), -1.0f);
    engine::AudioSource* source = voice->mySource.get();
    EXPECT_EQ(source->pitch(), 2.0f);
    EXPECT_EQ(source->panStereo(), -0.25f);
    EXPECT_TRUE(source->loop());
    EXPECT_EQ(source->outputAudioMixerGroup(), group);
    // Without a location the voice sits at its parent, the listener.
    EXPECT_EQ(voice->transform()->position().x, 3.0f);

    // restartSource plays the prepared clip although sound is still off for this voice; only now
    // is a start time recorded.
    voice->restartSource();
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_NEAR(voice->StartTime(), 0.2f, 1e-4);

    GameObject* spot = createObject("Spot");
    spot->transform()->setPosition(engine::Vector3(-7.0f, 1.0f, 0.0f));
    voice->setSoundIsOn(true);
    // A given location replaces the parent's position, and the null group must clear the one left
    // by the first play.
    voice->playClip(clip(1.0), 1.0f, 1.0f, 0.0f, false, true, nullptr, "k", true,
                    spot->transform());
    EXPECT_EQ(voice->transform()->position().x, -7.0f);
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_EQ(source->outputAudioMixerGroup(), nullptr);
}

// Fades work on a stopped voice, ducks do not. A duration of 0 takes effect within the call
// itself, so the checks right after such a call need no frame.
TEST_F(SoundLibraryTest, FadesAndDucks) {
    AudioSourceController* voice = makeVoice();
    voice->setVolumeAtFull(0.8f);
    bool duckDone = false;
    voice->duckToVolume(0.1f, 0.0f, [&] { duckDone = true; });  // stopped: nothing
    EXPECT_FALSE(duckDone);

    bool fadeDone = false;
    voice->fadeTo(0.4f, 0.0f, [&] { fadeDone = true; });  // stopped, still fades
    EXPECT_TRUE(fadeDone);
    EXPECT_FLOAT_EQ(volume(voice), 0.4f);

    // A fade started during another one ends it; the first completion never runs.
    bool firstDone = false, secondDone = false;
    voice->fadeTo(1.0f, 1.0f, [&] { firstDone = true; });
    runFrames(3);
    voice->fadeTo(0.0f, 0.3f, [&] { secondDone = true; });
    // Twenty frames leave time for the first fade's full second as well, so firstDone would be set
    // by now if that fade were still alive.
    runFrames(20);
    EXPECT_FALSE(firstDone);
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(volume(voice), 0.0f);

    // Ducks run from the full volume; unDuck returns to it.
    voice->playClip(clip(10.0), 0.8f, 1.0f, 0.0f, false, false, nullptr, "k", true, nullptr);
    // The clip lasts 10 s so that the voice is still playing here, as a duck needs. duckDone is
    // still false from the refused duck above, so it can only be set by the unDuck below.
    voice->duckToVolume(0.2f, 0.0f);
    EXPECT_FLOAT_EQ(volume(voice), 0.2f);
    voice->unDuck(0.2f, [&] { duckDone = true; });
    runFrames(5);
    EXPECT_TRUE(duckDone);
    EXPECT_FLOAT_EQ(volume(voice), 0.8f);
}

// Follows a compound event from its start notification to its stop: the loop runs throughout,
// while the one-shots come each time a random countdown ends.
TEST_F(SoundLibraryTest, CompoundEventFiresAtMostOneOneShotPerFrame) {
    boot();
    CompoundSoundEvent* compound = nullptr;
    {
        CompoundSoundEvent wind;
        wind.eventKey = "Wind";
        wind.backgroundLoop = event("Ambient_Wind_Loop", 10.0, true);
        wind.randomEvents = event("Gust", 0.05);
        controller->library->compoundSoundEvents = {wind};
        controller->library->bootstrap();
        // Taken only after the list has been assigned, since the assignment replaces the elements
        // and the pointer must lead to the stored event, not to the local one.
        compound = &controller->library->compoundSoundEvents[0];
    }
    int gusts = 0;
    // Counts the one-shots from outside: each one the compound event fires is announced as a
    // PlayEventNotification.
    GameObject* observer = createObject("Observer");
    NotificationServer::instance().addObserver(observer, "PlayEventNotification",
                                               [&gusts] { ++gusts; });
    NotificationServer::instance().postNotification("PlayCompoundEventNotification",
                                                    engine::Value("wind"));
    ASSERT_EQ(controller->compoundControllers.size(), 1u);
    EXPECT_EQ(controller->loopControllers.count("ambient_wind_loop"), 1u);
    EXPECT_GE(compound->eventCountdown, 0.5f);
    EXPECT_LE(compound->eventCountdown, 1.5f);

    // Ten seconds would cover at least six countdowns of up to 1.5 s, yet a frame fires a single
    // one-shot and does not catch up on the others.
    harness().setStep(10.0);  // one very long frame
    runFrames(1);
    EXPECT_EQ(gusts, 1);
    EXPECT_EQ(controller->eventPlayingCount("gust"), 1);
    harness().setStep(0.1);
    runFrames(30);  // 3 s: between 2 and 6 one-shots
    // The counter still holds the one from the long frame, so 2 to 6 new one-shots give 3 to 7.
    EXPECT_GE(gusts, 3);
    EXPECT_LE(gusts, 7);

    // The key is matched in any case here too. Stopping must remove the compound's controller and
    // also the background loop it started.
    NotificationServer::instance().postNotification("StopCompoundEventNotification",
                                                    engine::Value("WIND"));
    EXPECT_TRUE(controller->compoundControllers.empty());
    EXPECT_EQ(controller->loopControllers.count("ambient_wind_loop"), 0u);
}

// A click plays the key while the Button is interactable; without a Button the player disables
// itself.
TEST_F(SoundLibraryTest, ClickPlayersRequestTheirKey) {
    boot();
    GameObject* object = createObject("Button");
    auto* button = object->addComponent<engine::Button>();
    auto* player = object->addComponent<SoundOnClickButton>();
    player->soundKey = "Click";
    // The player needs this frame to find its Button before the first click.
    runFrames(1);
    player->onPointerClick();
    EXPECT_EQ(controller->eventPlayingCount("click"), 1);
    button->setInteractable(false);
    // The click now arrives by message name, and the count stays at 1 because the button is no
    // longer interactable.
    object->sendMessage("onPointerClick");
    EXPECT_EQ(controller->eventPlayingCount("click"), 1);

    GameObject* bare = createObject("Bare");
    auto* orphan = bare->addComponent<SoundOnClickButton>();
    // The same first frame, on an object without a Button, leaves the component disabled and logs
    // an error naming the object.
    runFrames(1);
    EXPECT_FALSE(orphan->enabled());
    EXPECT_GE(
        log->indexOf(
            "[SoundOnClickButton] Could not find a Button component on SceneObject named 'Bare'"),
        0);
}

}  // namespace
