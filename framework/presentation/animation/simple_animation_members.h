#pragma once

#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "engine/math/vector3.h"
#include "framework/presentation/animation/simple_animation.h"

namespace engine {
class Material;
class Renderer;
class Text;
class VectorImage;
class VectorRenderer;
}  // namespace engine

// The members a SimpleAnimator drives. Each puts one property of one target into its
// state for a member time in seconds (0 at the front, the animator's duration at the
// end). A curve with fewer than two keys counts as absent: what it would drive is left
// alone (the *KeysLength fields hold the key counts, taken at the first call and not
// refreshed). Members marked "relative" add to or multiply a base taken from the target.

// Switches an object on for curve values above 0.5 and off otherwise.
class SimpleAnimationActivator : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationActivator)

  public:
    engine::AnimationCurve activationCurve;
    engine::Ref<engine::GameObject> targetObject;
    void moveToTime(float time) override;
};

// Above 0.5 object 1 on and object 2 off, else the other way; only object 1's flag is read.
class SimpleAnimationActivatorSwap : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationActivatorSwap)

  public:
    engine::AnimationCurve activationCurve;
    engine::Ref<engine::GameObject> targetObject01;
    engine::Ref<engine::GameObject> targetObject02;
    void moveToTime(float time) override;
};

// Relative: local x and y offsets from the position captured at the first call.
class SimpleAnimationAdjustPosition : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationAdjustPosition)

  public:
    engine::Ref<engine::Transform> targetTransform;
    engine::AnimationCurve xOffset;
    engine::AnimationCurve yOffset;
    float initialXPos = 0.0f;
    float initialYPos = 0.0f;
    int xOffsetKeysLength = -1;
    int yOffsetKeysLength = -1;
    void moveToTime(float time) override;
};

// A uniform scale pop that switches its target on and off as the scale crosses 0.05.
class SimpleAnimationBoing : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationBoing)

  public:
    engine::Ref<engine::Transform> targetTransform;
    engine::AnimationCurve scaleAllForward;
    engine::AnimationCurve scaleAllReverse;
    bool deactivateAuto = true;
    float scaleThreshold = 0.05f;
    bool direction = true;
    int scaleAllForwardKeysLength = -1;
    int scaleAllReverseKeysLength = -1;
    bool firstPass = true;

    void setDirection(bool forward) override;
    void moveToTime(float time) override;
    // Logs the forward, then the reverse curve as text.
    void dumpCurves();
};

// A vector image's colour blended from color01 to color02 by the curve (clamped to 0..1).
class SimpleAnimationColorLerp : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationColorLerp)

  public:
    engine::Ref<engine::VectorImage> targetImage;
    engine::AnimationCurve lerpCurve;
    engine::Color color01 = engine::Color::white;
    engine::Color color02 = engine::Color::white;
    int lerpCurveKeysLength = -1;
    void moveToTime(float time) override;
};

// Moves the target between two live points; in reverse along a straight line when asked.
class SimpleAnimationMoveToPosition : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationMoveToPosition)

  public:
    SimpleAnimationMoveToPosition();

    engine::Ref<engine::Transform> targetTransform;
    engine::Ref<engine::Transform> startPoint;
    engine::Ref<engine::Transform> endPoint;
    engine::AnimationCurve movementCurve;
    bool playsForward = true;
    bool playsReverse = true;
    bool playsLinearInReverse = true;
    bool currentDirectionForward = true;
    // Reaches 1 at member time 1 s and holds it.
    engine::AnimationCurve linearMovementCurve;

    void setDirection(bool forward) override { currentDirectionForward = forward; }
    void moveToTime(float time) override;
};

class SimpleAnimator;

// Starts a second animator for curve values above 0.5, stops it and rewinds it otherwise.
class SimpleAnimationPauseAnotherAnimator : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationPauseAnotherAnimator)

  public:
    engine::Ref<SimpleAnimator> targetAnimator;
    engine::AnimationCurve pauseCurve;
    void moveToTime(float time) override;
};

// Absolute local x and y.
class SimpleAnimationPosition : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationPosition)

  public:
    engine::Ref<engine::Transform> targetTransform;
    engine::AnimationCurve xOffset;
    engine::AnimationCurve yOffset;
    int xOffsetKeysLength = -1;
    int yOffsetKeysLength = -1;
    void moveToTime(float time) override;
};

// Relative: local x and y offsets from the position taken at each enabling and at the
// first call.
class SimpleAnimationPositionRelative : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationPositionRelative)

  public:
    engine::Ref<engine::Transform> targetTransform;
    engine::AnimationCurve xOffset;
    engine::AnimationCurve yOffset;
    int xOffsetKeysLength = -1;
    int yOffsetKeysLength = -1;
    engine::Vector3 initialPos;
    void moveToTime(float time) override;

  protected:
    void onEnable() override;
};

// A material's "_OverlayCol" from a colour gradient.
class SimpleAnimationRandomizerMaterialLerp : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationRandomizerMaterialLerp)

  public:
    std::shared_ptr<engine::Material> randomizerMaterial;
    engine::Gradient gradient;
    engine::Color col;
    void moveToTime(float time) override;
};

// Absolute z angle in degrees.
class SimpleAnimationRotation : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationRotation)

  public:
    engine::Ref<engine::Transform> targetTransform;
    engine::AnimationCurve zRotation;
    int zRotationKeysLength = -1;
    void moveToTime(float time) override;
};

// Relative: z angle added to the angles the target had when the member started.
class SimpleAnimationRotationRelative : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationRotationRelative)

  public:
    engine::Ref<engine::Transform> targetTransform;
    engine::AnimationCurve zRotation;
    engine::Vector3 initialRotation;
    void moveToTime(float time) override;

  protected:
    void start() override;
};

// Absolute uniform scale; (1, 1, 1) without a usable curve.
class SimpleAnimationScale : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationScale)

  public:
    engine::Ref<engine::Transform> targetTransform;
    engine::AnimationCurve scaleAll;
    int scaleAllKeysLength = -1;
    void moveToTime(float time) override;
};

// Relative: the base scale (taken at each enabling and at the first call) times the curve.
class SimpleAnimationScaleRelative : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationScaleRelative)

  public:
    engine::Ref<engine::Transform> targetTransform;
    engine::AnimationCurve scaleAll;
    int scaleAllKeysLength = -1;
    engine::Vector3 initialScale = engine::Vector3(1, 1, 1);
    void moveToTime(float time) override;

  protected:
    void onEnable() override;
};

// Absolute x and y scale.
class SimpleAnimationScaleXY : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationScaleXY)

  public:
    engine::Ref<engine::Transform> targetTransform;
    engine::AnimationCurve xScale;
    engine::AnimationCurve yScale;
    int xScaleKeysLength = -1;
    int yScaleKeysLength = -1;
    void moveToTime(float time) override;
};

// Relative: x and y scale times the base (taken at each enabling and at the first call).
class SimpleAnimationScaleXYRelative : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationScaleXYRelative)

  public:
    engine::Ref<engine::Transform> targetTransform;
    engine::AnimationCurve xScale;
    engine::AnimationCurve yScale;
    int xScaleKeysLength = -1;
    int yScaleKeysLength = -1;
    engine::Vector3 initialScale = engine::Vector3(1, 1, 1);
    void SetInitialScale(const engine::Vector3& scale) { initialScale = scale; }
    void moveToTime(float time) override;

  protected:
    void onEnable() override;
};

// Scrolls a container so that a chosen object comes to sit over a centre point; forward
// plays only. The positions are worked out at every start.
class SimpleAnimationScrollToCenter : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationScrollToCenter)

  public:
    engine::Ref<engine::Transform> scrollContainer;
    engine::Ref<engine::Transform> objectToPutInCenter;
    engine::Ref<engine::Transform> centerPoint;
    engine::AnimationCurve movementCurve;
    bool currentDirectionForward = true;
    engine::Vector3 scrollDestination;
    engine::Vector3 scrollStart;
    bool vertical = true;
    bool horizontal = false;

    void setDuration(float time) override;
    void setDirection(bool forward) override;
    void moveToTime(float time) override;

  private:
    void computePositions();
};

// A vector image's alpha from a curve.
class SimpleAnimationSVGAlpha : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationSVGAlpha)

  public:
    engine::Ref<engine::VectorImage> targetImage;
    engine::AnimationCurve alpha;
    int alphaKeysLength = -1;
    void moveToTime(float time) override;
};

// An alpha from startAlpha at the front to endAlpha at the end, no curve: the scene
// vector renderer's tint when one is set, else the user-interface vector image's colour.
class SimpleAnimationSVGAlphaNumeric : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationSVGAlphaNumeric)

  public:
    engine::Ref<engine::VectorImage> targetImage;
    engine::Ref<engine::VectorRenderer> targetRenderer;
    float startAlpha = 0.0f;
    float endAlpha = 1.0f;
    void moveToTime(float time) override;
};

// A float property (cutOffKey) of the scene vector renderer's own material from a curve.
// The first call counts the keys, has the renderer rebuild its image and gives it a copy
// of its transparent material, kept in SVGRendererMaterial for the member's life.
class SimpleAnimationSVGMaterialDissolve : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationSVGMaterialDissolve)

  public:
    engine::Ref<engine::VectorRenderer> svgRenderer;
    engine::AnimationCurve materialDissolveCurve;
    std::string cutOffKey = "_CutOff";
    int materialkDissolveCurveKeysLength = -1;
    std::shared_ptr<engine::Material> SVGRendererMaterial;
    void moveToTime(float time) override;
};

// A scene vector renderer's tint alpha from a curve.
class SimpleAnimationSVGRendererAlpha : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationSVGRendererAlpha)

  public:
    engine::Ref<engine::VectorRenderer> targetImage;
    engine::AnimationCurve alpha;
    int alphaKeysLength = -1;
    void moveToTime(float time) override;
};

// A float property (alphaKey) of the scene vector renderer's own material from a curve;
// the same first-call set-up as SimpleAnimationSVGMaterialDissolve.
class SimpleAnimationSVGRendererMaterialAlpha : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationSVGRendererMaterialAlpha)

  public:
    engine::Ref<engine::VectorRenderer> svgRenderer;
    engine::AnimationCurve alpha;
    std::string alphaKey = "_Alpha";
    int alphaKeysLength = -1;
    std::shared_ptr<engine::Material> SVGRendererMaterial;
    void moveToTime(float time) override;
};

// Shows swapSVGImage on the scene vector renderer from a curve value of 0.5 up and
// defaultSVGImage again below it (stored vector images by name). The material of
// targetMeshRenderer (the renderer that shows the image; the vector renderer itself when
// unset) is kept across the swap.
class SimpleAnimationSVGSwap : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationSVGSwap)

  public:
    engine::AnimationCurve activationCurve;
    engine::Ref<engine::VectorRenderer> targetSVGRenderer;
    engine::Ref<engine::Renderer> targetMeshRenderer;
    std::string defaultSVGImage;
    std::string swapSVGImage;
    bool hasSwapped = false;
    std::shared_ptr<engine::Material> svgMaterial;
    void moveToTime(float time) override;

  private:
    void show(const std::string& image);
};

// A user-interface text's alpha from a curve.
class SimpleAnimationTextAlpha : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationTextAlpha)

  public:
    engine::Ref<engine::Text> targetImage;
    engine::AnimationCurve alpha;
    int alphaKeysLength = -1;
    void moveToTime(float time) override;
};

// The engine's time scale from a curve; every clock follows from the next frame.
class SimpleAnimationTimeScale : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationTimeScale)

  public:
    engine::AnimationCurve lerpCurve;
    void moveToTime(float time) override;
};

// Fires events when the member time crosses a mark strictly between two calls in the
// play's direction; the first call of a play only records its time.
class SimpleAnimationTrigger : public SimpleAnimation {
    ENGINE_COMPONENT(, SimpleAnimationTrigger)

  public:
    float forwardTrigger = 0.5f;
    bool triggerForward = true;
    engine::Event forwardTriggerEvent;
    float reverseTrigger = 0.5f;
    bool triggerReverse = false;
    engine::Event reverseTriggerEvent;

    void setDirection(bool forward) override;
    // Rewinding neither fires nor records anything.
    void moveToFront() override {}
    void moveToTime(float time) override;

  private:
    bool firstPass = true;
    bool direction = true;
    float lastTime = -1.0f;
};
