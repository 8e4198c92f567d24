/*
 * Turns a clock into poses for a list of members. The go and restart methods set direction, clock,
 * completion and playing flag; update then poses the members each frame, advances the clock, and
 * wraps or ends the play once the clock is past the duration. The clock counts up in both
 * directions, so update's reverse branch converts it into a position measured from the end. The
 * list is built lazily by the first pose or restart, and the front and end poses bypass the time
 * curve.
 */
#include "framework/presentation/animation/simple_animator.h"

#include <string>
#include <utility>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/animation/simple_animation.h"

SimpleAnimator::SimpleAnimator()
    : timeCurve(engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f)) {
    animations.reserve(10);
}

void SimpleAnimator::restartAnimation(bool playForward, Completion completion) {
    // setDirection does not build the list, so without this the first play would announce its
    // direction to no member.
    ensureCollected();
    animationComplete = std::move(completion);
    theTime = 0.0f;
    animationShouldPlay = true;
    setDirection(playForward);
}

void SimpleAnimator::goForward(Completion completion) {
    moveToFront();
    restartAnimation(true, std::move(completion));
}

void SimpleAnimator::goReverse(Completion completion) {
    moveToEnd();
    restartAnimation(false, std::move(completion));
}

void SimpleAnimator::go(bool playForward) {
    if (playForward) {
        goForward();
    } else {
        goReverse();
    }
}

void SimpleAnimator::restartAfterDelay(float delay, bool playForward, Completion completion) {
    // The delayed call reaches the animator through a Ref and is skipped when that yields null.
    engine::Ref<SimpleAnimator> self(this);
    AnimationHelper::playAfterDelay(this, delay,
                                    [self, playForward, completion = std::move(completion)]() {
                                        if (SimpleAnimator* animator = self.get())
                                            animator->restartAnimation(playForward, completion);
                                    });
}

void SimpleAnimator::moveToFront() {
    ensureCollected();
    for (std::size_t i = 0; i < animations.size(); ++i) {
        if (SimpleAnimation* member = animations[i].get()) {
            member->setDuration(duration);
            member->moveToFront();
        }
    }
    theTime = 0.0f;
}

void SimpleAnimator::moveToEnd() {
    ensureCollected();
    for (std::size_t i = 0; i < animations.size(); ++i) {
        if (SimpleAnimation* member = animations[i].get()) {
            // The duration may have changed since the list was built, and a member has to know it
            // before it is told to pose at its end.
            member->setDuration(duration);
            member->moveToEnd();
        }
    }
    theTime = duration;
}

void SimpleAnimator::moveToTime(float time) {
    ensureCollected();
    // A zero duration has no normalised position; its members stand at the front.
    const float memberTime =
        duration != 0.0f ? timeCurve.evaluate(time / duration) * duration : 0.0f;
    for (std::size_t i = 0; i < animations.size(); ++i) {
        if (SimpleAnimation* member = animations[i].get()) member->moveToTime(memberTime);
    }
}

void SimpleAnimator::setDirection(bool playForward) {
    forward = playForward;
    for (std::size_t i = 0; i < animations.size(); ++i) {
        if (SimpleAnimation* member = animations[i].get()) member->setDirection(playForward);
    }
}

bool SimpleAnimator::isAtFront() const {
    return engine::Mathf::approximately(theTime, 0.0f);
}

void SimpleAnimator::collectAnimations() {
    // An object without members leaves the list empty, and ensureCollected then calls here each
    // time; the flag keeps the search from running again.
    if (doneCollected) return;
    animations.clear();
    doneCollected = true;

    collectFrom(*gameObject());

    for (const engine::Ref<engine::GameObject>& entry : childAnimations) {
        if (engine::GameObject* child = entry.get()) {
            collectFrom(*child);
            continue;
        }
        std::string line =
            "[SimpleAnimator] Missing child animation: " + gameObject()->name() + " parent:";
        if (engine::Transform* parent = transform()->parent()) line += parent->gameObject()->name();
        ZDebug::LogError(line, this);
    }

    if (CollectAllChildrenAnimations) {
        // The own object first, then every active descendant, parents before children.
        std::vector<engine::GameObject*> pending{gameObject()};
        while (!pending.empty()) {
            engine::GameObject* object = pending.back();
            pending.pop_back();
            collectFrom(*object);
            const auto& children = object->transform()->children();
            // The stack pops its last entry first, so pushing in reverse visits children in order:
            // for A and B, A with its whole subtree comes before B. An inactive child is not
            // pushed, which also leaves out everything below it.
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                engine::GameObject* child = (*it)->gameObject();
                if (child->activeInHierarchy()) pending.push_back(child);
            }
        }
    }
}

void SimpleAnimator::collectFrom(const engine::GameObject& object) {
    for (SimpleAnimation* member : object.getComponents<SimpleAnimation>()) {
        // The enabled state counts only at this moment; a member disabled later is still driven.
        if (!member->enabled()) continue;
        member->setDuration(duration);
        animations.emplace_back(member);
    }
}

void SimpleAnimator::ensureCollected() {
    if (animations.empty()) collectAnimations();
}

void SimpleAnimator::update() {
    if (!animationShouldPlay) return;

    const float frameTime = engine::Time::deltaTime();
    if (forward) {
        moveToTime(theTime);
        theTime += frameTime * forwardSpeed;
    } else {
        // With duration 1 and clock 0.4 a reverse play shows 0.6.
        moveToTime(duration - theTime);
        theTime += frameTime * reverseSpeed;
    }

    if (theTime <= duration) return;
    if (loops) {
        // The overshoot below zero: the next frame shows the position just before the start.
        theTime = duration - theTime;
        return;
    }
    if (forward) {
        moveToEnd();
    } else {
        moveToFront();
    }
    // Cleared before the completion runs, so that a restart made inside it stays in force.
    animationShouldPlay = false;
    if (animationComplete) {
        // Moved out and reset before the call, because the completion may store a new one through
        // a restart; a reset after the call would wipe that out.
        Completion done = std::move(animationComplete);
        animationComplete = nullptr;
        done();
    }
}
