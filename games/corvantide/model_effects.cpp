/*
 * Animates objects in two ways: by switching whole models on and off in turn, and by sampling
 * curves onto a transform. ModelSwapAnimation runs a routine that steps frameIndex through its
 * models and shares one renderer list between its material methods. ClipPlayer advances a clip in
 * game time and lets AnimationClip write the pose, and AnimationSwapper hands it a random clip on
 * each enable. Models must be hidden by prepModels before the flip-book starts, or several would
 * show together.
 */
#include "games/corvantide/model_effects.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "framework/core/log/zdebug.h"

namespace Corvantide {

// ---- ModelSwapAnimation ----

void ModelSwapAnimation::awake() {
    prepModels();
    frameIndex = 0;
    if (playOnAwake) startAnimation();
}

void ModelSwapAnimation::logMissing(int index) const {
    ZDebug::LogError("[ModelSwapAnimation] Missing a model at index '" + std::to_string(index) +
                     "' for SceneObject '" + name() + "'");
}

// Leaves all models hidden and nothing running. Emptying the renderer list makes
// checkMaterialArray collect it afresh on its next use.
void ModelSwapAnimation::prepModels() {
    stopAllRoutines();
    renderersToSwap.clear();
    for (std::size_t i = 0; i < modelsToSwap.size(); ++i) {
        if (engine::GameObject* frame = modelsToSwap[i].get())
            frame->setActive(false);
        else
            logMissing(static_cast<int>(i));
    }
}

void ModelSwapAnimation::startAnimation() {
    // A second start replaces the running routine; two at once would step frameIndex twice per
    // interval.
    stopAllRoutines();
    if (gameObject()->activeInHierarchy()) startRoutine(flipBook());
}

void ModelSwapAnimation::stopAnimation() {
    stopAllRoutines();
}

void ModelSwapAnimation::stepFrame() {
    moveToNextFrame();
}

engine::Routine ModelSwapAnimation::flipBook() {
    setFrame(frameIndex);
    for (;;) {
        // An fps of zero or less falls back to one step a second, which avoids the division; 12
        // gives about 0.083 seconds.
        co_await engine::waitSeconds(fps > 0.0f ? 1.0 / fps : 1.0);
        moveToNextFrame();
    }
}

void ModelSwapAnimation::setFrame(int index) {
    // An index outside the list changes nothing, so the model now shown stays. The callers rely on
    // this when frameIndex has run past the end.
    if (modelsToSwap.empty() || index < 0 || index >= static_cast<int>(modelsToSwap.size())) return;
    // The old model is hidden before the new one is shown, so setting the same index again still
    // ends with it visible.
    if (engine::GameObject* shown = currentFrame.get()) shown->setActive(false);
    currentFrame = modelsToSwap[static_cast<std::size_t>(index)];
    if (engine::GameObject* frame = currentFrame.get())
        frame->setActive(true);
    else
        logMissing(index);
}

// Shows frameIndex first and advances it afterwards, so between steps it names the model that
// comes next. With three models and no looping, the step that shows index 2 raises it to 3 and
// hides that model again.
void ModelSwapAnimation::moveToNextFrame() {
    if (modelsToSwap.empty()) return;
    setFrame(frameIndex);
    ++frameIndex;
    const int count = static_cast<int>(modelsToSwap.size());
    if (loops && frameIndex >= count) {
        frameIndex = 0;
    } else if (!loops && frameIndex >= count) {
        if (engine::GameObject* shown = currentFrame.get()) shown->setActive(false);
    }
}

void ModelSwapAnimation::moveToFrame(int index) {
    if (modelsToSwap.empty()) return;
    frameIndex = index;
    // Past the end a looping animation goes back to the first model and not to the remainder:
    // index 7 of 5 gives 0. Without looping the routine stops and setFrame refuses the index, so
    // the current model stays.
    if (index >= static_cast<int>(modelsToSwap.size())) {
        if (loops)
            frameIndex = 0;
        else
            stopAllRoutines();
    }
    setFrame(frameIndex);
}

void ModelSwapAnimation::checkMaterialArray() {
    // The list counts as current only when it has one renderer per model. If a model has no
    // renderer the sizes differ and the list is rebuilt on each call.
    if (!renderersToSwap.empty() && renderersToSwap.size() == modelsToSwap.size()) return;
    renderersToSwap.clear();
    for (const auto& frame : modelsToSwap) {
        if (engine::GameObject* o = frame.get()) {
            if (auto* r = o->getComponent<engine::MeshRenderer>()) renderersToSwap.emplace_back(r);
        }
    }
}

void ModelSwapAnimation::setAlphaOnAllFrames(float alpha) {
    checkMaterialArray();
    for (const auto& ref : renderersToSwap) {
        engine::MeshRenderer* r = ref.get();
        // This writes to the shared material, so other objects that use the same material change
        // with it.
        if (r != nullptr && r->sharedMaterial())
            r->sharedMaterial()->setFloat("_AlphaLevel", alpha);
    }
}

void ModelSwapAnimation::changeMaterialOnAllFrames(
    const std::shared_ptr<engine::Material>& material) {
    checkMaterialArray();
    for (const auto& ref : renderersToSwap) {
        if (engine::MeshRenderer* r = ref.get()) r->setSharedMaterial(material);
    }
}

// Only forgets the models; they stay in the scene. destroyFrames is the one that removes them.
void ModelSwapAnimation::clearFrames() {
    stopAllRoutines();
    modelsToSwap.clear();
    renderersToSwap.clear();
}

void ModelSwapAnimation::destroyFrames() {
    // The engine always plays: frames are destroyed at the end of the frame.
    for (const auto& frame : modelsToSwap) {
        if (engine::GameObject* o = frame.get()) engine::destroy(o);
    }
    clearFrames();
}

std::shared_ptr<engine::Material> ModelSwapAnimation::getFirstMaterial() {
    if (modelsToSwap.empty()) return nullptr;
    engine::GameObject* first = modelsToSwap[0].get();
    if (first == nullptr) {
        logMissing(0);
        return nullptr;
    }
    auto* r = first->getComponent<engine::MeshRenderer>();
    return r != nullptr ? r->sharedMaterial() : nullptr;
}

// ---- The clip player and the swapper ----

void AnimationClip::sample(engine::Transform& target, float time) const {
    // Falls back to the transform's present value for an axis without keys, so a clip can drive
    // one axis alone.
    const auto channel = [time](const engine::AnimationCurve& c, float current) {
        return c.length() > 0 ? c.evaluate(time) : current;
    };
    const engine::Vector3 p = target.localPosition();
    target.setLocalPosition(
        engine::Vector3(channel(positionX, p.x), channel(positionY, p.y), channel(positionZ, p.z)));
    // Skipped when no rotation curve has keys, because angles read from a rotation and written
    // back need not be the same triple.
    if (rotationX.length() > 0 || rotationY.length() > 0 || rotationZ.length() > 0) {
        const engine::Vector3 e = target.localEulerAngles();
        target.setLocalEulerAngles(engine::Vector3(channel(rotationX, e.x), channel(rotationY, e.y),
                                                   channel(rotationZ, e.z)));
    }
    const engine::Vector3 s = target.localScale();
    target.setLocalScale(
        engine::Vector3(channel(scaleX, s.x), channel(scaleY, s.y), channel(scaleZ, s.z)));
}

void ClipPlayer::play() {
    time_ = 0.0f;
    playing_ = clip != nullptr;
    // The first pose is applied at once, so the object doesn't show its old pose until the next
    // update.
    if (playing_) clip->sample(*transform(), 0.0f);
}

void ClipPlayer::update() {
    if (!playing_ || clip == nullptr) return;
    time_ += engine::Time::deltaTime();
    const float length = clip->length > 0.0f ? clip->length : 0.0f;
    // The remainder carries the overshoot into the next round: a clip of 1 second at time 1.25
    // goes on at 0.25. A looping clip of zero length takes the other branch and ends at once.
    if (clip->loop && length > 0.0f) {
        time_ = std::fmod(time_, length);
    } else if (time_ >= length) {
        // Time is held at the exact end, and the sample below still runs, so the final pose is
        // reached however long the last frame was.
        time_ = length;
        playing_ = false;
    }
    clip->sample(*transform(), time_);
}

void AnimationSwapper::onEnable() {
    if (AnimationsToPlay.empty()) return;
    if (myAnimation.get() == nullptr) myAnimation = getComponent<ClipPlayer>();
    ClipPlayer* player = myAnimation.get();
    if (player == nullptr) return;
    // Relies on the upper bound being exclusive, so the largest index drawn is the size less one.
    player->clip = AnimationsToPlay[static_cast<std::size_t>(
        engine::Random::range(0, static_cast<int>(AnimationsToPlay.size())))];
    player->play();
}

}  // namespace Corvantide
