/*
 * Puts targets into the state that belongs to a given time, by evaluating a curve, a gradient or a
 * plain fraction of the duration and applying the value to a transform, colour, material, active
 * flag, another animator, the global time scale or an event. Many members count their curve's keys
 * at the first move and keep the count, with -1 meaning not yet counted. The relative ones also
 * record a starting value, so that later moves build on it and not on their own last result. Where
 * a member overrides setDirection, that call must come before the moves of a play, because it
 * prepares the state they read.
 */
#include "framework/presentation/animation/simple_animation_members.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/system_helper_texts.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/animation/shader_param.h"
#include "framework/presentation/animation/simple_animator.h"

namespace {

// A curve counts only with two keys or more.
bool usable(int keys) {
    // The -1 of a curve not yet counted fails this test too, so a count must be taken before it is
    // asked about.
    return keys >= 2;
}

// An empty curve stores 0, which ends the counting as well; keys added to a curve after its first
// count are not noticed.
void countOnce(int& keys, const engine::AnimationCurve& curve) {
    if (keys == -1) keys = curve.length();
}

// The target of the members that honour getMyTransform.
engine::Transform* targetOf(const SimpleAnimation& member, bool getMyTransform,
                            const engine::Ref<engine::Transform>& target) {
    // With getMyTransform set, an assigned target is ignored. Otherwise the result may be null, so
    // callers check it.
    return getMyTransform ? member.transform() : target.get();
}

// Reads the whole colour and writes it back, so red, green and blue keep whatever values they have
// at that moment.
void setAlpha(engine::Graphic& graphic, float alpha) {
    engine::Color c = graphic.color();
    c.a = alpha;
    graphic.setColor(c);
}

// The first-call set-up of the material members: the renderer draws its image afresh and
// gets a private copy of its transparent material, which the member keeps.
std::shared_ptr<engine::Material> privateMaterial(engine::VectorRenderer& renderer) {
    renderer.setImageName(renderer.imageName());
    // This is a reference to what the renderer holds, so the copy has to be made before
    // setSharedMaterial replaces it. A renderer without a material gets a newly created one, so
    // the caller receives a material in both cases.
    const std::shared_ptr<engine::Material>& shared = renderer.sharedMaterial();
    std::shared_ptr<engine::Material> copy = shared ? std::make_shared<engine::Material>(*shared)
                                                    : engine::Material::create("Unlit/Transparent");
    renderer.setSharedMaterial(copy);
    return copy;
}

}  // namespace

void SimpleAnimationActivator::moveToTime(float time) {
    engine::GameObject* target = targetObject.get();
    if (target == nullptr) return;
    const float v = activationCurve.evaluate(time);
    // The curve acts as a switch: above 0.5 is on, 0.5 and below is off. Comparing with activeSelf
    // first means setActive is called only on a change, not at every move.
    if (v > 0.5f && !target->activeSelf()) {
        target->setActive(true);
    } else if (v <= 0.5f && target->activeSelf()) {
        target->setActive(false);
    }
}

void SimpleAnimationActivatorSwap::moveToTime(float time) {
    engine::GameObject* first = targetObject01.get();
    engine::GameObject* second = targetObject02.get();
    // The first object is required and its active flag alone decides whether a swap is due; the
    // second is optional and gets the opposite state in the same step.
    if (first == nullptr) return;
    const float v = activationCurve.evaluate(time);
    if (v > 0.5f && !first->activeSelf()) {
        first->setActive(true);
        if (second != nullptr) second->setActive(false);
    } else if (v <= 0.5f && first->activeSelf()) {
        first->setActive(false);
        if (second != nullptr) second->setActive(true);
    }
}

void SimpleAnimationAdjustPosition::moveToTime(float time) {
    engine::Transform* target = targetOf(*this, getMyTransform, targetTransform);
    if (target == nullptr) return;
    // Both starting coordinates are taken once, before this member's first write. With a start of
    // x = 10, offsets of 3 and then 5 give 13 and then 15; adding to the current position would
    // give 18.
    if (xOffsetKeysLength == -1) {
        countOnce(xOffsetKeysLength, xOffset);
        countOnce(yOffsetKeysLength, yOffset);
        initialXPos = target->localPosition().x;
        initialYPos = target->localPosition().y;
    }
    // Starting from the current position leaves z, and an axis without a usable curve, to whatever
    // else moves the target.
    engine::Vector3 p = target->localPosition();
    if (usable(xOffsetKeysLength)) p.x = initialXPos + xOffset.evaluate(time);
    if (usable(yOffsetKeysLength)) p.y = initialYPos + yOffset.evaluate(time);
    target->setLocalPosition(p);
}

void SimpleAnimationBoing::setDirection(bool forward) {
    direction = forward;
    // An earlier play may have ended with the target deactivated by the threshold test in
    // moveToTime, so each play begins by showing it again.
    if (engine::Transform* target = targetTransform.get()) target->gameObject()->setActive(true);
    firstPass = true;
}

void SimpleAnimationBoing::moveToTime(float time) {
    engine::Transform* target = targetTransform.get();
    if (target == nullptr) return;
    if (scaleAllForwardKeysLength == -1) {
        countOnce(scaleAllForwardKeysLength, scaleAllForward);
        countOnce(scaleAllReverseKeysLength, scaleAllReverse);
    }
    // Scale 1 stands when the curve for the current direction has fewer than two keys.
    float s = 1.0f;
    if (direction && usable(scaleAllForwardKeysLength)) {
        s = scaleAllForward.evaluate(time);
    } else if (!direction && usable(scaleAllReverseKeysLength)) {
        s = scaleAllReverse.evaluate(time);
    }
    // The target's present scale serves as the value of the previous move. With a threshold of
    // 0.1, going from 0.05 to 0.2 activates the target and going from 0.2 to 0.05 deactivates it.
    // The first move of a play is left out, since the scale it finds was not set by this play.
    if (deactivateAuto && !firstPass) {
        if (target->localScale().x < scaleThreshold && s >= scaleThreshold)
            target->gameObject()->setActive(true);
        if (target->localScale().x > scaleThreshold && s <= scaleThreshold)
            target->gameObject()->setActive(false);
    }
    firstPass = false;
    // Written last, because the threshold tests above still need the old scale.
    target->setLocalScale(engine::Vector3(s, s, s));
}

void SimpleAnimationBoing::dumpCurves() {
    ZDebug::Log(SystemHelperTexts::animationCurveToString(scaleAllForward));
    ZDebug::Log(SystemHelperTexts::animationCurveToString(scaleAllReverse));
}

void SimpleAnimationColorLerp::moveToTime(float time) {
    engine::VectorImage* image = targetImage.get();
    if (image == nullptr) return;
    countOnce(lerpCurveKeysLength, lerpCurve);
    if (!usable(lerpCurveKeysLength)) return;
    // Clamping keeps a curve that overshoots from leaving the range between the two colours. For a
    // red of 0.2 in color01 and 0.6 in color02, a value of 0.25 gives 0.2 + 0.4 * 0.25 = 0.3.
    const float t = std::clamp(lerpCurve.evaluate(time), 0.0f, 1.0f);
    image->setColor(engine::Color(
        color01.r + (color02.r - color01.r) * t, color01.g + (color02.g - color01.g) * t,
        color01.b + (color02.b - color01.b) * t, color01.a + (color02.a - color01.a) * t));
}

SimpleAnimationMoveToPosition::SimpleAnimationMoveToPosition()
    : linearMovementCurve(engine::AnimationCurve::linear(0, 0, 1, 1)) {}

void SimpleAnimationMoveToPosition::moveToTime(float time) {
    engine::Transform* target = targetTransform.get();
    engine::Transform* from = startPoint.get();
    engine::Transform* to = endPoint.get();
    if (target == nullptr || from == nullptr || to == nullptr) return;
    // A play in a direction that is switched off leaves the target where it is, at the ends as
    // well as in between.
    if (currentDirectionForward && !playsForward) return;
    if (!currentDirectionForward && !playsReverse) return;
    const engine::AnimationCurve& curve =
        (!currentDirectionForward && playsLinearInReverse) ? linearMovementCurve : movementCurve;
    // Both end points are read afresh in world space at every move, so the path follows them if
    // they move during the play.
    target->setPosition(
        AnimationHelper::lerpNoClamp(from->position(), to->position(), curve.evaluate(time)));
}

void SimpleAnimationPauseAnotherAnimator::moveToTime(float time) {
    SimpleAnimator* target = targetAnimator.get();
    if (target == nullptr) return;
    const float v = pauseCurve.evaluate(time);
    // Testing animationIsPlaying keeps a running animator from being restarted at every move. One
    // that has stopped by itself while the curve is still above 0.5 is started again at the next
    // move.
    if (v > 0.5f && !target->animationIsPlaying()) {
        target->restartAnimation(true, nullptr);
    } else if (v <= 0.5f && target->animationIsPlaying()) {
        // Stopped first, then put back to its front state, so a later start does not begin from a
        // half-played picture.
        target->stop();
        target->moveToFront();
    }
}

void SimpleAnimationPosition::moveToTime(float time) {
    engine::Transform* target = targetTransform.get();
    if (target == nullptr) return;
    countOnce(xOffsetKeysLength, xOffset);
    countOnce(yOffsetKeysLength, yOffset);
    // The curve values replace the local coordinates outright, with no starting position added; z
    // and an axis without a usable curve keep their current values.
    engine::Vector3 p = target->localPosition();
    if (usable(xOffsetKeysLength)) p.x = xOffset.evaluate(time);
    if (usable(yOffsetKeysLength)) p.y = yOffset.evaluate(time);
    target->setLocalPosition(p);
}

void SimpleAnimationPositionRelative::onEnable() {
    if (engine::Transform* target = targetOf(*this, getMyTransform, targetTransform)) {
        // Each enabling takes a new base from where the target stands then. The first move takes
        // it once more, which covers a target that was moved or assigned in between.
        initialPos = target->localPosition();
    }
}

void SimpleAnimationPositionRelative::moveToTime(float time) {
    engine::Transform* target = targetOf(*this, getMyTransform, targetTransform);
    if (target == nullptr) return;
    if (xOffsetKeysLength == -1) {
        countOnce(xOffsetKeysLength, xOffset);
        countOnce(yOffsetKeysLength, yOffset);
        initialPos = target->localPosition();
    }
    engine::Vector3 p = target->localPosition();
    if (usable(xOffsetKeysLength)) p.x = initialPos.x + xOffset.evaluate(time);
    if (usable(yOffsetKeysLength)) p.y = initialPos.y + yOffset.evaluate(time);
    target->setLocalPosition(p);
}

void SimpleAnimationRandomizerMaterialLerp::moveToTime(float time) {
    // The colour is stored in col even when there is no material to receive it.
    col = gradient.evaluate(time);
    if (randomizerMaterial) randomizerMaterial->setColor(ShaderParam::_OverlayCol, col);
}

void SimpleAnimationRotation::moveToTime(float time) {
    engine::Transform* target = targetOf(*this, getMyTransform, targetTransform);
    if (target == nullptr) return;
    countOnce(zRotationKeysLength, zRotation);
    if (!usable(zRotationKeysLength)) return;
    const engine::Vector3 angles = target->localEulerAngles();
    // Only z is driven; x and y are read back and written unchanged. With too few keys the
    // rotation is not written at all.
    target->setLocalEulerAngles(engine::Vector3(angles.x, angles.y, zRotation.evaluate(time)));
}

// The base angle is taken once, at start, and not at each enabling. All later moves add the curve
// to this z: a base of 30 and a curve value of 15 give 45.
void SimpleAnimationRotationRelative::start() {
    if (engine::Transform* target = targetTransform.get())
        initialRotation = target->localEulerAngles();
}

void SimpleAnimationRotationRelative::moveToTime(float time) {
    engine::Transform* target = targetTransform.get();
    if (target == nullptr) return;
    const engine::Vector3 angles = target->localEulerAngles();
    target->setLocalEulerAngles(
        engine::Vector3(angles.x, angles.y, zRotation.evaluate(time) + initialRotation.z));
}

void SimpleAnimationScale::moveToTime(float time) {
    engine::Transform* target = targetOf(*this, getMyTransform, targetTransform);
    if (target == nullptr) return;
    countOnce(scaleAllKeysLength, scaleAll);
    // Too few keys give scale 1 here, so the target's own scale is overwritten even without a
    // usable curve.
    const float s = usable(scaleAllKeysLength) ? scaleAll.evaluate(time) : 1.0f;
    target->setLocalScale(engine::Vector3(s, s, s));
}

void SimpleAnimationScaleRelative::onEnable() {
    if (engine::Transform* target = targetOf(*this, getMyTransform, targetTransform)) {
        initialScale = target->localScale();
    }
}

void SimpleAnimationScaleRelative::moveToTime(float time) {
    engine::Transform* target = targetOf(*this, getMyTransform, targetTransform);
    if (target == nullptr) return;
    if (scaleAllKeysLength == -1) {
        countOnce(scaleAllKeysLength, scaleAll);
        // The base must be read before the first write below, or the curve's factor would be
        // applied to an already scaled value.
        initialScale = target->localScale();
    }
    if (!usable(scaleAllKeysLength)) {
        ZDebug::LogError(
            fmt::format("[SimpleAnimationScaleRelative] Scale All on {} does not have enough keys "
                        "(needs 2, has {})",
                        name(), scaleAllKeysLength));
        return;
    }
    // One factor multiplies all three axes, which keeps the proportions: a base of (2, 1, 1) at
    // 0.5 becomes (1, 0.5, 0.5).
    target->setLocalScale(initialScale * scaleAll.evaluate(time));
}

void SimpleAnimationScaleXY::moveToTime(float time) {
    engine::Transform* target = targetTransform.get();
    if (target == nullptr) return;
    countOnce(xScaleKeysLength, xScale);
    countOnce(yScaleKeysLength, yScale);
    // Unlike the uniform scale member, an axis without a usable curve keeps its current scale, and
    // so does z.
    engine::Vector3 s = target->localScale();
    if (usable(xScaleKeysLength)) s.x = xScale.evaluate(time);
    if (usable(yScaleKeysLength)) s.y = yScale.evaluate(time);
    target->setLocalScale(s);
}

void SimpleAnimationScaleXYRelative::onEnable() {
    if (engine::Transform* target = targetOf(*this, getMyTransform, targetTransform)) {
        initialScale = target->localScale();
    }
}

void SimpleAnimationScaleXYRelative::moveToTime(float time) {
    engine::Transform* target = targetOf(*this, getMyTransform, targetTransform);
    if (target == nullptr) return;
    if (xScaleKeysLength == -1) {
        countOnce(xScaleKeysLength, xScale);
        countOnce(yScaleKeysLength, yScale);
        initialScale = target->localScale();
    }
    engine::Vector3 s = target->localScale();
    // The factor applies to the recorded scale, so a curve value of 1 restores the original size
    // of that axis.
    if (usable(xScaleKeysLength)) s.x = xScale.evaluate(time) * initialScale.x;
    if (usable(yScaleKeysLength)) s.y = yScale.evaluate(time) * initialScale.y;
    target->setLocalScale(s);
}

void SimpleAnimationScrollToCenter::computePositions() {
    engine::Transform* container = scrollContainer.get();
    if (container == nullptr) return;
    // Start and destination are equal until an offset is added, so with no centre point or no
    // chosen object the container stays in place.
    scrollStart = scrollDestination = container->localPosition();
    engine::Transform* center = centerPoint.get();
    engine::Transform* chosen = objectToPutInCenter.get();
    if (center == nullptr || chosen == nullptr) return;
    engine::Vector3 offset(0, 0, 0);
    // Each enabled axis adds the gap from the chosen object to the centre. In an unrotated,
    // unscaled container, a centre at y = 5 and an object at y = 2 raise the destination by 3.
    if (vertical) {
        offset.y = center->position().y - chosen->position().y;
        scrollDestination.y += container->inverseTransformVector(offset).y;
    }
    if (horizontal) {
        offset.x = center->position().x - chosen->position().x;
        scrollDestination.x += container->inverseTransformVector(offset).x;
    }
}

void SimpleAnimationScrollToCenter::setDuration(float time) {
    SimpleAnimation::setDuration(time);
    // Computed here and again in setDirection; the later call counts, and it measures from where
    // the container stands at that time.
    computePositions();
}

void SimpleAnimationScrollToCenter::setDirection(bool forward) {
    currentDirectionForward = forward;
    computePositions();
}

void SimpleAnimationScrollToCenter::moveToTime(float time) {
    engine::Transform* container = scrollContainer.get();
    // A reverse play does not scroll back; the container keeps its position.
    if (container == nullptr || !currentDirectionForward) return;
    container->setLocalPosition(
        AnimationHelper::lerpNoClamp(scrollStart, scrollDestination, movementCurve.evaluate(time)));
}

void SimpleAnimationSVGAlpha::moveToTime(float time) {
    engine::VectorImage* image = targetImage.get();
    if (image == nullptr) return;
    countOnce(alphaKeysLength, alpha);
    if (usable(alphaKeysLength)) setAlpha(*image, alpha.evaluate(time));
}

void SimpleAnimationSVGAlphaNumeric::moveToTime(float time) {
    // A duration of zero or less counts as finished, which avoids the division and gives endAlpha.
    // With alpha going from 1 to 0 over 2 seconds, time 0.5 gives a fraction of 0.25 and an alpha
    // of 0.75.
    const float fraction = duration > 0.0f ? std::clamp(time / duration, 0.0f, 1.0f) : 1.0f;
    const float a = startAlpha + (endAlpha - startAlpha) * fraction;
    // The renderer takes precedence: when it is set, the image is left alone.
    if (engine::VectorRenderer* renderer = targetRenderer.get()) {
        renderer->color.a = a;
        return;
    }
    engine::VectorImage* image = targetImage.get();
    if (image == nullptr) return;
    // The canvas rebuilds an element's mesh from its colour every frame: no separate
    // material rebuild is needed.
    setAlpha(*image, a);
}

void SimpleAnimationSVGMaterialDissolve::moveToTime(float time) {
    engine::VectorRenderer* renderer = svgRenderer.get();
    if (renderer == nullptr) return;
    // The uncounted state also guards the copy, so the material is duplicated once and not at
    // every move. It is made even if the curve proves unusable, and the write below relies on it
    // existing.
    if (materialkDissolveCurveKeysLength == -1) {
        materialkDissolveCurveKeysLength = materialDissolveCurve.length();
        SVGRendererMaterial = privateMaterial(*renderer);
    }
    if (usable(materialkDissolveCurveKeysLength)) {
        SVGRendererMaterial->setFloat(cutOffKey, materialDissolveCurve.evaluate(time));
    }
}

void SimpleAnimationSVGRendererAlpha::moveToTime(float time) {
    engine::VectorRenderer* renderer = targetImage.get();
    if (renderer == nullptr) return;
    countOnce(alphaKeysLength, alpha);
    if (usable(alphaKeysLength)) renderer->color.a = alpha.evaluate(time);
}

void SimpleAnimationSVGRendererMaterialAlpha::moveToTime(float time) {
    engine::VectorRenderer* renderer = svgRenderer.get();
    if (renderer == nullptr) return;
    // Count and private copy are made together at the first move, so writing the alpha does not
    // change other renderers that share the original material.
    if (alphaKeysLength == -1) {
        alphaKeysLength = alpha.length();
        SVGRendererMaterial = privateMaterial(*renderer);
    }
    if (usable(alphaKeysLength)) SVGRendererMaterial->setFloat(alphaKey, alpha.evaluate(time));
}

// The caller must have checked targetSVGRenderer, which is used here without a test.
void SimpleAnimationSVGSwap::show(const std::string& image) {
    engine::VectorRenderer* renderer = targetSVGRenderer.get();
    engine::Renderer* shows = targetMeshRenderer ? targetMeshRenderer.get() : renderer;
    // The material is read before the image changes and put back afterwards, so the new image
    // appears with the material in use until then, whatever setting the name does to it.
    svgMaterial = shows->sharedMaterial();
    renderer->setImageName(image);
    shows->setSharedMaterial(svgMaterial);
}

void SimpleAnimationSVGSwap::moveToTime(float time) {
    if (!targetSVGRenderer) return;
    const float v = activationCurve.evaluate(time);
    // hasSwapped remembers which image is showing, so show runs only when the curve changes sides.
    // A value of exactly 0.5 counts as swapped.
    if (v < 0.5f && hasSwapped) {
        show(defaultSVGImage);
        hasSwapped = false;
    } else if (v >= 0.5f && !hasSwapped) {
        show(swapSVGImage);
        hasSwapped = true;
    }
}

void SimpleAnimationTextAlpha::moveToTime(float time) {
    engine::Text* text = targetImage.get();
    if (text == nullptr) return;
    countOnce(alphaKeysLength, alpha);
    if (usable(alphaKeysLength)) setAlpha(*text, alpha.evaluate(time));
}

void SimpleAnimationTimeScale::moveToTime(float time) {
    // The time scale is global, and the last value written stays until something sets another.
    engine::Time::setTimeScale(lerpCurve.evaluate(time));
}

void SimpleAnimationTrigger::setDirection(bool forward) {
    // Forgets the previous play, so that its last time is not compared with the first time of this
    // one.
    lastTime = -1.0f;
    direction = forward;
    firstPass = true;
}

void SimpleAnimationTrigger::moveToTime(float time) {
    // The first move only records its time, as there is no earlier one to compare with. After that
    // an event fires when its mark lies strictly between the last time and this one: with
    // forwardTrigger at 0.5, moves to 0.4 and then 0.6 fire it.
    if (!firstPass) {
        if (direction && triggerForward && lastTime < forwardTrigger && forwardTrigger < time) {
            forwardTriggerEvent.invoke();
        }
        if (!direction && triggerReverse && lastTime > reverseTrigger && reverseTrigger > time) {
            reverseTriggerEvent.invoke();
        }
    }
    firstPass = false;
    lastTime = time;
}
