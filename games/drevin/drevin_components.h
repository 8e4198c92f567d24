#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/image.h"
#include "games/drevin/dinosaur_data.h"

namespace Drevin {

// The entry component on the game-start object.
class DrevinControl : public engine::Behaviour {
    ENGINE_COMPONENT(Drevin, DrevinControl)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    std::string initialGamePanel = "StartPanel";

    void playtimeShouldBegin();
};

// The record panel: plays its clips one after another in a loop, deletes them, goes back.
// Without microphone capture its start and end only say so.
class DrevinSoundRecorder : public engine::Behaviour {
    ENGINE_COMPONENT(Drevin, DrevinSoundRecorder)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(StartRecording), ENGINE_MESSAGE(EndRecording),
                    ENGINE_MESSAGE(DeleteRecordings), ENGINE_MESSAGE(BackToMainUI))

  public:
    std::vector<engine::AudioClip::Ptr> Recordings;
    engine::Ref<engine::AudioSource> audioSource;
    DrevinDinosaurDataObject dataObject;
    int maxRecordDuration = 5;
    float startTime = 0.0f;
    int index = 0;

    void StartRecording();
    void EndRecording();
    void DeleteRecordings();
    void BackToMainUI();

  protected:
    void update() override;
};

// A progress fill over the recording time: from empty to full in the recorder's longest
// recording, then empty again. animatePercent 1 is idle, 2 stopped.
class FillAmountTest : public engine::Behaviour {
    ENGINE_COMPONENT(Drevin, FillAmountTest)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(StartAnimation),
                    ENGINE_MESSAGE(StopAnimation))

  public:
    engine::Ref<DrevinSoundRecorder> recorder;
    engine::Ref<engine::Image> imageToAnimate;
    float animatePercent = 1.0f;
    engine::Event animationStop;
    engine::Event animationStart;

    void StartAnimation();
    void StopAnimation();

  protected:
    void update() override;
};

// The game panel's record button.
class DrevinGameMenu : public engine::Behaviour {
    ENGINE_COMPONENT(Drevin, DrevinGameMenu)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(RecordWasPressed))

  public:
    void RecordWasPressed();
};

// The terrarium shown, moved up and down by the scroll position.
class DrevinTerrarium : public engine::Behaviour {
    ENGINE_COMPONENT(Drevin, DrevinTerrarium)

  public:
    float maxY = 0.0f;
    float minY = 0.0f;

    // y = minY + (maxY - minY) * newPosition, without clamping; x and z stay.
    void SetNewScrollPosition(float newPosition);
    float height() const { return maxY - minY; }
};

// On the scene object named "Terrarium".
class DrevinTerrariumController : public engine::Behaviour {
    ENGINE_COMPONENT(Drevin, DrevinTerrariumController)

  public:
    engine::Ref<DrevinTerrarium> ActiveTerrarium;

    // The controller of the object named "Terrarium", found once and kept.
    static DrevinTerrariumController* instance();
    static void SetScrollPosition(float newPosition);

  private:
    static inline engine::Ref<DrevinTerrariumController> cached_;
};

// Passes the scroll view's position on to the terrarium.
class DrevinScrollViewManager : public engine::Behaviour {
    ENGINE_COMPONENT(Drevin, DrevinScrollViewManager)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(ScrollViewHasMoved))

  public:
    engine::Ref<engine::GameObject> Content;
    static inline engine::Ref<DrevinScrollViewManager> Instance;

    // The new normalised position, a boxed Vector2.
    void ScrollViewHasMoved(const engine::Value& newPosition);

  protected:
    void awake() override;
};

// Keeps what the prototype leaves open: saving a dinosaur does nothing yet.
class DrevinDinosaurManager : public engine::Behaviour {
    ENGINE_COMPONENT(Drevin, DrevinDinosaurManager)

  public:
    void SaveDinosaur(engine::GameObject* dino, const engine::AudioClip::Ptr& sound);
};

}  // namespace Drevin
