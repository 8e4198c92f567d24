/*
 * Runs the game's panels: the recorder plays its recordings in a loop, the fill image is timed by
 * the recorder's maximum duration, and scroll events move the terrarium. A scroll event passes its
 * y value to the static controller call, which finds the controller and forwards the value to its
 * active terrarium.
 */
#include "games/drevin/drevin_components.h"

#include <algorithm>

#include "engine/core/console.h"
#include "engine/core/time.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/shared/entry_pattern.h"

namespace Drevin {

void DrevinControl::playtimeShouldBegin() {
    SmallGames::beginPlaytime(initialGamePanel);
}

// ---- recorder ----

void DrevinSoundRecorder::StartRecording() {
    engine::Console::error("ENABLE_MIC is not defined so microphone recording won't work");
}

void DrevinSoundRecorder::EndRecording() {
    engine::Console::error("ENABLE_MIC is not defined so microphone recording won't work");
}

void DrevinSoundRecorder::DeleteRecordings() {
    // The list is emptied first and then handed over, so the data object drops its sounds too and
    // saves an empty set.
    Recordings = {};
    dataObject.SetAudioClips(Recordings);
}

void DrevinSoundRecorder::BackToMainUI() {
    MenuController::showUI("GamePanel");
}

void DrevinSoundRecorder::update() {
    engine::AudioSource* source = audioSource.get();
    // The next recording starts only once the source has gone quiet, which is what chains them
    // into a loop.
    if (source == nullptr || source->isPlaying() || Recordings.empty()) return;
    // The modulo wraps the end to the start (2 becomes 0 with three recordings) and brings the
    // index back into range if the list has shrunk.
    index = (index + 1) % static_cast<int>(Recordings.size());
    source->setClip(Recordings[static_cast<std::size_t>(index)]);
    source->setTime(0.0f);
    source->play();
}

// ---- progress fill ----

void FillAmountTest::StartAnimation() {
    // Any value below 1 makes update run the fill again; StopAnimation parks it at 2.
    animatePercent = 0.0f;
    animationStart.invoke();
}

void FillAmountTest::update() {
    if (animatePercent >= 1.0f) return;
    const DrevinSoundRecorder* r = recorder.get();
    const float duration = r != nullptr ? static_cast<float>(r->maxRecordDuration) : 0.0f;
    // No recording time (or no recorder) fills at once.
    animatePercent = duration > 0.0f
                         ? std::min(1.0f, animatePercent + engine::Time::deltaTime() / duration)
                         : 1.0f;
    if (engine::Image* image = imageToAnimate.get()) image->setFillAmount(animatePercent);
    // Exact comparison works because both branches above yield exactly 1 on completion.
    if (animatePercent == 1.0f) StopAnimation();
}

void FillAmountTest::StopAnimation() {
    // A value above 1 means already stopped, so the stop event fires once per run.
    if (animatePercent > 1.0f) return;
    if (engine::Image* image = imageToAnimate.get()) image->setFillAmount(0.0f);
    // Set before the event, so a listener that calls StopAnimation again returns at the guard, and
    // one that restarts the animation is not overwritten.
    animatePercent = 2.0f;
    animationStop.invoke();
}

// ---- panels and terrarium ----

void DrevinGameMenu::RecordWasPressed() {
    MenuController::showUI("RecordPanel");
}

void DrevinTerrarium::SetNewScrollPosition(float newPosition) {
    engine::Vector3 p = transform()->position();
    // Interpolates without clamping: with limits 10 and -10, a position of 0.25 gives 5, and
    // positions outside 0 to 1 go past the limits.
    p.y = minY + (maxY - minY) * newPosition;
    transform()->setPosition(p);
}

DrevinTerrariumController* DrevinTerrariumController::instance() {
    // The search runs only while no controller is cached; a failed search is not remembered, so
    // the next call tries again.
    if (DrevinTerrariumController* kept = cached_.get()) return kept;
    for (auto* controller : engine::findObjectsOfType<DrevinTerrariumController>()) {
        // The match is by object name, so renaming the scene object stops the scrolling.
        if (controller->gameObject()->name() == "Terrarium") {
            cached_ = controller;
            return controller;
        }
    }
    return nullptr;
}

void DrevinTerrariumController::SetScrollPosition(float newPosition) {
    DrevinTerrariumController* controller = instance();
    if (controller == nullptr) {
        ZDebug::LogWarning("[DrevinTerrariumController] No object named Terrarium to scroll");
        return;
    }
    if (DrevinTerrarium* terrarium = controller->ActiveTerrarium.get())
        terrarium->SetNewScrollPosition(newPosition);
}

void DrevinScrollViewManager::awake() {
    Instance = this;
}

void DrevinScrollViewManager::ScrollViewHasMoved(const engine::Value& newPosition) {
    if (!newPosition.is<engine::Vector2>()) return;
    DrevinTerrariumController::SetScrollPosition(newPosition.as<engine::Vector2>().y);
}

void DrevinDinosaurManager::SaveDinosaur(engine::GameObject*, const engine::AudioClip::Ptr&) {}

}  // namespace Drevin
