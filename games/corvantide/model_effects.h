#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/animation_curve.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace Corvantide {

// A flip-book of whole models: each frame is a scene object, and one of them is shown at
// a time, fps frames a second. Without looping the last frame is hidden in the step that
// shows it, so the animation leaves nothing behind.
class ModelSwapAnimation : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ModelSwapAnimation)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(startAnimation),
                    ENGINE_MESSAGE(stopAnimation), ENGINE_MESSAGE(stepFrame))

  public:
    std::vector<engine::Ref<engine::GameObject>> modelsToSwap;
    std::vector<engine::Ref<engine::MeshRenderer>> renderersToSwap;
    float fps = 12.0f;
    bool loops = true;
    int frameIndex = 0;
    engine::Ref<engine::GameObject> currentFrame;
    bool playOnAwake = false;

    void startAnimation();
    void stopAnimation();
    void stepFrame();

    virtual void clearFrames();
    virtual void destroyFrames();
    virtual void setAlphaOnAllFrames(float alpha);
    virtual void checkMaterialArray();
    virtual void changeMaterialOnAllFrames(const std::shared_ptr<engine::Material>& material);
    virtual void prepModels();
    virtual void setFrame(int index);
    virtual void moveToFrame(int index);
    virtual void moveToNextFrame();
    // Frame 0's shared material; none without frames or when frame 0 is missing.
    std::shared_ptr<engine::Material> getFirstMaterial();

  protected:
    void awake() override;

  private:
    engine::Routine flipBook();
    void logMissing(int index) const;
};

// An animation clip of a transform: curves for the local position, the local Euler
// angles and the local scale (a curve without keys leaves its axis alone), sampled over
// `length` seconds.
struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    engine::AnimationCurve positionX, positionY, positionZ;
    engine::AnimationCurve rotationX, rotationY, rotationZ;
    engine::AnimationCurve scaleX, scaleY, scaleZ;

    // Applies the clip at `time` seconds to the transform.
    void sample(engine::Transform& target, float time) const;
};

// The least clip player an object needs: holds one clip, plays it from its start on
// play() in game time, once or looping, and samples it onto its own transform each frame.
class ClipPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ClipPlayer)

  public:
    std::shared_ptr<const AnimationClip> clip;

    void play();
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }

  protected:
    void update() override;

  private:
    bool playing_ = false;
    float time_ = 0.0f;
};

// Each time its object is enabled, plays a random clip of its list on the object's clip
// player.
class AnimationSwapper : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, AnimationSwapper)

  public:
    std::vector<std::shared_ptr<const AnimationClip>> AnimationsToPlay;
    engine::Ref<ClipPlayer> myAnimation;

  protected:
    void onEnable() override;
};

}  // namespace Corvantide
