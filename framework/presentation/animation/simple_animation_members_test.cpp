/*
 * Checks the animation members mostly by calling moveToTime by hand with chosen curves and reading
 * the driven object back, so that no frames have to run. Two tests instead put a member beside a
 * SimpleAnimator and step real frames, to show that the play follows the engine's clock. The
 * remaining tests cover the colour setter with its parts collection and the helper that plays a
 * particle system and then deactivates it. The time scale belongs to the whole engine, so the
 * tests that change it set it back to 1 themselves.
 */
#include "framework/presentation/animation/simple_animation_members.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/particles/particle_system.h"
#include "engine/render/material.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/animation/shader_param.h"
#include "framework/presentation/animation/simple_animator.h"
#include "framework/presentation/animation/svg_color_setter.h"
#include "testing/engine_fixture.h"

namespace {

using engine::AnimationCurve;
using engine::GameObject;
using engine::Vector3;

// Builds a curve one key short of the two that make it usable. The value passed in would show on
// the target if the member applied it, so callers pick one that differs from the expected result.
AnimationCurve oneKey(float value) {
    AnimationCurve c;
    c.addKey(0.0f, value);
    return c;
}

// GoogleTest builds a new fixture object for each test, so components added to the host in one
// test do not reach the next.
class MembersTest : public EngineFixture {
  protected:
    // The base set-up comes first, since the objects are created on top of it. The log level is
    // opened fully because some tests look for console messages.
    void SetUp() override {
        EngineFixture::SetUp();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        target = createObject("Target");
        host = createObject("Host");
    }
    // Usually the object being driven, while the host carries the members. The fixture only points
    // at both and does not delete them.
    GameObject* target = nullptr;
    GameObject* host = nullptr;
};

TEST_F(MembersTest, SwitchesTieAtOneHalfToTheirOffSide) {
    auto* activator = host->addComponent<SimpleAnimationActivator>();
    activator->targetObject = target;
    activator->activationCurve = AnimationCurve::constant(0, 1, 0.5f);
    activator->moveToTime(0.5f);
    EXPECT_FALSE(target->activeSelf());
    activator->activationCurve = AnimationCurve::constant(0, 1, 0.51f);
    activator->moveToTime(0.5f);
    EXPECT_TRUE(target->activeSelf());

    // The activator has just left the target on. That matters because the swap reads only object
    // 1's flag: on a tie it finds object 1 on, turns it off and turns the other on.
    GameObject* other = createObject("Other");
    auto* swap = host->addComponent<SimpleAnimationActivatorSwap>();
    swap->targetObject01 = target;
    swap->targetObject02 = other;
    swap->activationCurve = AnimationCurve::constant(0, 1, 0.5f);
    swap->moveToTime(0.0f);
    EXPECT_FALSE(target->activeSelf());
    EXPECT_TRUE(other->activeSelf());
}

// Start scales differ from the expected ones, so a member that does nothing can be told from one
// that writes.
TEST_F(MembersTest, ScaleMembersWithAndWithoutUsableCurves) {
    target->transform()->setLocalScale(Vector3(2, 2, 2));
    auto* scale = host->addComponent<SimpleAnimationScale>();
    scale->targetTransform = target->transform();
    // Three outcomes can be told apart here: 3 if the single key were applied, 2 if the target
    // were left alone, and 1 for the reset that this member makes.
    scale->scaleAll = oneKey(3.0f);
    scale->moveToTime(0.0f);
    EXPECT_EQ(target->transform()->localScale(), Vector3(1, 1, 1))
        << "one key counts as absent: (1, 1, 1)";

    target->transform()->setLocalScale(Vector3(2, 2, 2));
    auto* relative = host->addComponent<SimpleAnimationScaleRelative>();
    relative->targetTransform = target->transform();
    // The base is 2, so both calls give 2 * 0.5 = 1. Taking the base again at the second call
    // would give 1 * 0.5 = 0.5.
    relative->scaleAll = AnimationCurve::constant(0, 1, 0.5f);
    relative->moveToTime(0.3f);
    relative->moveToTime(0.6f);
    EXPECT_EQ(target->transform()->localScale(), Vector3(1, 1, 1)) << "the base is taken once";

    GameObject* flat = createObject("Flat");
    flat->transform()->setLocalScale(Vector3(4, 4, 4));
    // This member sits on the object it scales and gets no targetTransform; getMyTransform makes
    // it use its own. The message therefore names Flat.
    auto* broken = flat->addComponent<SimpleAnimationScaleRelative>();
    broken->getMyTransform = true;
    broken->scaleAll = oneKey(0.5f);
    engine::ConsoleCapture capture;
    broken->moveToTime(0.0f);
    broken->moveToTime(0.1f);
    // The unusable curve is reported at both calls, not just at the first, and the scale stays at
    // 4 instead of becoming 4 * 0.5 = 2.
    EXPECT_EQ(capture.count("[SimpleAnimationScaleRelative] Scale All on Flat"), 2u);
    EXPECT_EQ(flat->transform()->localScale(), Vector3(4, 4, 4));

    auto* xy = host->addComponent<SimpleAnimationScaleXYRelative>();
    // Set before the member's first call, which takes it as the base. Then x becomes 2 * 2 = 4, y
    // keeps 3 because its curve has one key (not 3 * 7 = 21), and z is not driven.
    target->transform()->setLocalScale(Vector3(2, 3, 5));
    xy->targetTransform = target->transform();
    xy->xScale = AnimationCurve::constant(0, 1, 2.0f);
    xy->yScale = oneKey(7.0f);
    xy->moveToTime(0.0f);
    EXPECT_EQ(target->transform()->localScale(), Vector3(4, 3, 5));
}

// Both curves return the time itself as the scale, so the times passed in can be read directly
// against the 0.05 threshold.
TEST_F(MembersTest, BoingSwitchesItsTargetAsTheScaleCrossesTheThreshold) {
    auto* boing = host->addComponent<SimpleAnimationBoing>();
    boing->targetTransform = target->transform();
    boing->scaleAllReverse = AnimationCurve::linear(0, 0, 1, 1);  // falls as reverse time falls
    boing->scaleAllForward = AnimationCurve::linear(0, 0, 1, 1);
    boing->setDirection(false);
    // The first call of a play only sets the scale; later ones compare with the scale before. 0.1
    // is still above 0.05, so the target stays on.
    for (float t : {1.0f, 0.5f, 0.1f}) boing->moveToTime(t);
    EXPECT_TRUE(target->activeSelf());
    // Going from 0.1 to exactly 0.05 counts as crossing, so the tie belongs to the off side.
    boing->moveToTime(0.05f);
    EXPECT_FALSE(target->activeSelf()) << "0.05 or less after a scale above deactivates";

    // The target is off at this point, so finding it on before any moveToTime shows that
    // setDirection itself activates it.
    boing->setDirection(true);
    EXPECT_TRUE(target->activeSelf()) << "every start activates the target";
    boing->moveToTime(0.0f);
    EXPECT_TRUE(target->activeSelf()) << "the first call only sets the scale";
    EXPECT_EQ(target->transform()->localScale(), Vector3(0, 0, 0));
}

// One play: the times are passed to moveToTime in order, and fired is how often the forward event
// must have been raised by the end.
struct TriggerCase {
    std::vector<float> times;
    int fired;
};

// Uses the member's default forward mark of 0.5. In the first case the step from 0.3 to 0.6 has
// the mark strictly inside it; in the second, 0.3 to 0.5 ends on it and 0.5 to 0.7 starts on it,
// so neither step fires.
TEST_F(MembersTest, TriggerFiresOnStrictCrossingsOnly) {
    const TriggerCase cases[] = {
        {{0.0f, 0.3f, 0.6f, 0.9f}, 1},
        {{0.0f, 0.3f, 0.5f, 0.7f}, 0},  // landing on the mark swallows the crossing
        {{0.6f, 0.9f}, 0},              // the first call only records
    };
    auto* trigger = host->addComponent<SimpleAnimationTrigger>();
    int fired = 0;
    // The listener holds a reference to the local counter, so the trigger must not fire after this
    // test body has ended.
    trigger->forwardTriggerEvent.addListener(std::function<void()>([&fired] { ++fired; }));
    for (const TriggerCase& c : cases) {
        fired = 0;
        // Starts a new play, so the first time of this case is only recorded and not compared with
        // the last time of the case before.
        trigger->setDirection(true);
        for (float t : c.times) trigger->moveToTime(t);
        EXPECT_EQ(fired, c.fired) << c.times.size() << " calls";
    }
    trigger->setDirection(true);
    // Records 0.2 as the last time. The rewind below leaves it in place, so the call with 0.8 sees
    // a step from 0.2 across 0.5 and fires. Had the rewind started a new play, 0.8 would only have
    // been recorded.
    trigger->moveToTime(0.2f);
    fired = 0;
    trigger->moveToFront();
    trigger->moveToTime(0.8f);
    EXPECT_EQ(fired, 1) << "rewinding records nothing";
}

TEST_F(MembersTest, VectorImageAndTextAlphaMembers) {
    auto* image = target->addComponent<engine::VectorImage>();
    // Three different colour channels, so that a write to more than the alpha would show.
    image->setColor(engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
    auto* numeric = host->addComponent<SimpleAnimationSVGAlphaNumeric>();
    numeric->targetImage = image;
    // Alpha runs from 0 to 1 over these 2 seconds, so 0.5 s gives 0.5 / 2 = 0.25.
    numeric->setDuration(2.0f);
    numeric->moveToTime(0.5f);
    EXPECT_FLOAT_EQ(image->color().a, 0.25f);
    EXPECT_FLOAT_EQ(image->color().r, 0.2f);
    // The end and a time well past it must both give endAlpha; 5 s unclamped would be 2.5.
    for (float t : {2.0f, 5.0f}) {
        numeric->moveToTime(t);
        EXPECT_FLOAT_EQ(image->color().a, 1.0f);
    }

    auto* lerp = host->addComponent<SimpleAnimationColorLerp>();
    lerp->targetImage = image;
    lerp->color01 = engine::Color(0, 0, 0, 0);
    lerp->color02 = engine::Color(1, 1, 1, 1);
    // The arguments are start time, start value, end time and end value. At time 1 the curve is 3,
    // which clamped to 1 gives color02 exactly.
    lerp->lerpCurve = AnimationCurve::linear(0, -1, 1, 3);
    lerp->moveToTime(1.0f);
    EXPECT_EQ(image->color(), engine::Color(1, 1, 1, 1)) << "the blend is clamped";

    auto* text = target->addComponent<engine::Text>();
    auto* textAlpha = host->addComponent<SimpleAnimationTextAlpha>();
    textAlpha->targetImage = text;
    // Applied, this key would make the text fully transparent; it must keep its alpha of 1.
    textAlpha->alpha = oneKey(0.0f);
    textAlpha->moveToTime(0.0f);
    EXPECT_FLOAT_EQ(text->color().a, 1.0f);
}

// The member is never handed to the animator. Sharing the host is enough for it to be driven.
TEST_F(MembersTest, MembersOnAnAnimatorStandStillAtTimeScaleZero) {
    harness().setStep(0.25);
    auto* animator = host->addComponent<SimpleAnimator>();
    animator->duration = 2.0f;
    auto* position = host->addComponent<SimpleAnimationPosition>();
    position->targetTransform = target->transform();
    // x rises by 4 units a second, so a frame of 0.25 s moves the target by 1 unit.
    position->xOffset = AnimationCurve::linear(0, 0, 2, 8);
    runFrames(1);
    animator->restartAnimation(true);
    runFrames(2);
    engine::Time::setTimeScale(0.0f);
    runFrames(2);  // the animator shows the clock as it stood before each frame's advance
    const float x = target->transform()->localPosition().x;
    // Makes sure the play was under way before the freeze; a target that never moved would also
    // pass the standstill check below.
    EXPECT_GT(x, 0.0f);
    runFrames(10);
    EXPECT_FLOAT_EQ(target->transform()->localPosition().x, x);
    // Besides restoring the engine-wide scale, this lets the play finish: 20 frames are 5 s, more
    // than the 2 s duration, and x must hold its end value of 8.
    engine::Time::setTimeScale(1.0f);
    runFrames(20);
    EXPECT_FLOAT_EQ(target->transform()->localPosition().x, 8.0f);
}

// Members are called directly here, so an earlier one does not write again once the next one takes
// over the same renderer.
TEST_F(MembersTest, RendererAlphaMembersSetTheTintAlphaOnly) {
    auto* renderer = target->addComponent<engine::VectorRenderer>();
    renderer->color = engine::Color(0.2f, 0.4f, 0.6f, 1.0f);
    auto* alpha = host->addComponent<SimpleAnimationSVGRendererAlpha>();
    alpha->targetImage = renderer;
    alpha->alpha = oneKey(0.0f);
    alpha->moveToTime(0.0f);
    EXPECT_FLOAT_EQ(renderer->color.a, 1.0f) << "one key counts as absent";

    // A new member is needed. The first has stored its key count of 1 and does not refresh it, so
    // giving it a longer curve would change nothing.
    auto* curved = host->addComponent<SimpleAnimationSVGRendererAlpha>();
    curved->targetImage = renderer;
    curved->alpha = AnimationCurve::linear(0, 0, 1, 1);
    curved->moveToTime(0.25f);
    EXPECT_EQ(renderer->color, engine::Color(0.2f, 0.4f, 0.6f, 0.25f));

    // With a renderer set, the numeric member drives the renderer and leaves the image.
    auto* image = target->addComponent<engine::VectorImage>();
    auto* numeric = host->addComponent<SimpleAnimationSVGAlphaNumeric>();
    numeric->targetImage = image;
    numeric->targetRenderer = renderer;
    numeric->setDuration(2.0f);
    numeric->moveToTime(0.5f);
    EXPECT_FLOAT_EQ(renderer->color.a, 0.25f);
    EXPECT_FLOAT_EQ(image->color().a, 1.0f);
    // 3 s is past the 2 s duration, so the renderer's alpha moves to endAlpha and stays within 1.
    numeric->moveToTime(3.0f);
    EXPECT_FLOAT_EQ(renderer->color.a, 1.0f);
}

// Each case gives two renderers the same material, drives one of them and checks that the other
// renderer and the shared material are unaffected.
TEST_F(MembersTest, MaterialMembersDriveAPrivateCopyOfTheRenderersMaterial) {
    // dissolve picks which of the two member types runs; written says whether the curve is usable
    // and the property should therefore appear on the copy.
    struct Case {
        const char* name;
        bool dissolve;
        AnimationCurve curve;
        bool written;
    };
    const Case cases[] = {
        {"dissolve", true, AnimationCurve::linear(0, 0, 1, 1), true},
        {"dissolve, one key", true, oneKey(0.7f), false},
        {"material alpha", false, AnimationCurve::linear(0, 0, 1, 1), true},
        {"material alpha, one key", false, oneKey(0.7f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* object = createObject(c.name);
        auto* renderer = object->addComponent<engine::VectorRenderer>();
        std::shared_ptr<engine::Material> shared = engine::Material::create("Unlit/Transparent");
        // A colour set by hand shows that the copy takes over the material's values and not only
        // its shader.
        shared->setColor(engine::Color::red);
        GameObject* other = createObject("Other");
        auto* neighbour = other->addComponent<engine::VectorRenderer>();
        renderer->setSharedMaterial(shared);
        neighbour->setSharedMaterial(shared);

        const char* key = c.dissolve ? "_CutOff" : "_Alpha";
        // The two member types each declare their own SVGRendererMaterial, so the common base
        // pointer cannot reach it. This points at the field inside the component and sees what the
        // first call stores there.
        std::shared_ptr<engine::Material>* kept = nullptr;
        SimpleAnimation* member = nullptr;
        if (c.dissolve) {
            auto* m = host->addComponent<SimpleAnimationSVGMaterialDissolve>();
            m->svgRenderer = renderer;
            m->materialDissolveCurve = c.curve;
            kept = &m->SVGRendererMaterial;
            member = m;
        } else {
            auto* m = host->addComponent<SimpleAnimationSVGRendererMaterialAlpha>();
            m->svgRenderer = renderer;
            m->alpha = c.curve;
            kept = &m->SVGRendererMaterial;
            member = m;
        }
        member->moveToTime(0.25f);
        // An assertion that ends the test, because the copy is dereferenced further down.
        ASSERT_TRUE(*kept) << "the set-up runs at the first call even without a usable curve";
        // Holding the first copy allows the check after the second call that it is still the same
        // object.
        const std::shared_ptr<engine::Material> copy = *kept;
        EXPECT_NE(copy, shared);
        EXPECT_EQ(renderer->sharedMaterial(), copy);
        EXPECT_EQ(neighbour->sharedMaterial(), shared) << "other renderers keep the shared one";
        EXPECT_EQ(copy->shader(), shared->shader());
        EXPECT_EQ(copy->color(), engine::Color::red);
        member->moveToTime(0.75f);
        EXPECT_EQ(*kept, copy) << "the copy is made once";
        // The property is absent until the member writes it, so with a one-key curve it must not
        // exist at all. With a usable one it holds 0.75, the time of the second call.
        EXPECT_EQ(copy->hasProperty(engine::Shader::propertyToID(key)), c.written);
        if (c.written) {
            EXPECT_FLOAT_EQ(copy->getFloat(key), 0.75f);
        }
        EXPECT_FALSE(shared->hasProperty(engine::Shader::propertyToID(key)));
    }

    // A renderer drawing with its default material gets a transparent copy.
    auto* bare = createObject("Bare")->addComponent<engine::VectorRenderer>();
    auto* dissolve = host->addComponent<SimpleAnimationSVGMaterialDissolve>();
    dissolve->svgRenderer = bare;
    // A name other than the default shows that the property is looked up through the field. It is
    // set before the first call.
    dissolve->cutOffKey = "_Edge";
    dissolve->materialDissolveCurve = AnimationCurve::linear(0, 0, 1, 1);
    dissolve->moveToTime(0.5f);
    ASSERT_TRUE(bare->sharedMaterial());
    EXPECT_EQ(bare->sharedMaterial()->shader()->name(), "Unlit/Transparent");
    EXPECT_FLOAT_EQ(bare->sharedMaterial()->getFloat("_Edge"), 0.5f);
}

// The curve returns the time, so each step's time is also the value compared with 0.5.
TEST_F(MembersTest, SwapShowsTheSwapImageFromOneHalfAndKeepsTheMaterial) {
    auto* renderer = target->addComponent<engine::VectorRenderer>();
    renderer->setImageName("plain");
    std::shared_ptr<engine::Material> material = engine::Material::create("Unlit/Transparent");
    renderer->setSharedMaterial(material);
    auto* swap = host->addComponent<SimpleAnimationSVGSwap>();
    swap->targetSVGRenderer = renderer;
    swap->defaultSVGImage = "plain";
    swap->swapSVGImage = "lit";
    swap->activationCurve = AnimationCurve::linear(0, 0, 1, 1);

    // Before each call the renderer shows "marker", so a call that switches nothing leaves it.
    struct Step {
        float time;
        const char* image;
        bool swapped;
    };
    // The order matters, as hasSwapped carries over from step to step. 0.5 swaps, 0.7 finds that
    // done and leaves the marker, 0.49 swaps back, 0.0 again changes nothing, and 0.9 shows that a
    // second swap works.
    const Step steps[] = {{0.2f, "marker", false}, {0.5f, "lit", true},     {0.7f, "marker", true},
                          {0.49f, "plain", false}, {0.0f, "marker", false}, {0.9f, "lit", true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        renderer->setImageName("marker");
        swap->moveToTime(step.time);
        EXPECT_EQ(renderer->imageName(), step.image);
        EXPECT_EQ(swap->hasSwapped, step.swapped);
        EXPECT_EQ(renderer->sharedMaterial(), material);
    }

    // A separate renderer that shows the image keeps its own material across the swap.
    auto* shows = createObject("Shows")->addComponent<engine::MeshRenderer>();
    std::shared_ptr<engine::Material> shown = engine::Material::create("Unlit/Texture");
    shows->setSharedMaterial(shown);
    swap->targetMeshRenderer = shows;
    // The last step left the member swapped, so time 0 really switches back. That switch is what
    // makes it pick up the material of the newly set renderer.
    swap->moveToTime(0.0f);
    EXPECT_EQ(renderer->imageName(), "plain");
    EXPECT_EQ(swap->svgMaterial, shown);
    EXPECT_EQ(shows->sharedMaterial(), shown);
}

TEST_F(MembersTest, RendererAlphaOnAnAnimatorStandsStillAtTimeScaleZero) {
    harness().setStep(0.25);
    auto* renderer = target->addComponent<engine::VectorRenderer>();
    auto* animator = host->addComponent<SimpleAnimator>();
    animator->duration = 2.0f;
    auto* alpha = host->addComponent<SimpleAnimationSVGRendererAlpha>();
    alpha->targetImage = renderer;
    alpha->alpha = AnimationCurve::linear(0, 1, 2, 0);
    runFrames(1);
    animator->restartAnimation(true);
    runFrames(2);
    engine::Time::setTimeScale(0.0f);
    runFrames(2);
    const float a = renderer->color.a;
    // Shows that the fade had begun, so the standstill below is not just the start value.
    EXPECT_LT(a, 1.0f);
    runFrames(10);
    EXPECT_FLOAT_EQ(renderer->color.a, a);
    engine::Time::setTimeScale(1.0f);
    // 5 s of frames carry the play past its 2 s end, where the alpha is 0.
    runFrames(20);
    EXPECT_FLOAT_EQ(renderer->color.a, 0.0f);
}

// The item is a child of the container, so it moves along when the container scrolls. Only the
// vertical axis is on by default.
TEST_F(MembersTest, ScrollToCenterBringsTheChosenObjectOverTheCentreOnForwardPlaysOnly) {
    GameObject* container = createObject("Container");
    GameObject* item = createObject("Item", container);
    item->transform()->setLocalPosition(Vector3(0, -6, 0));
    GameObject* center = createObject("Center");
    center->transform()->setPosition(Vector3(0, 1, 0));
    auto* scroll = host->addComponent<SimpleAnimationScrollToCenter>();
    scroll->scrollContainer = container->transform();
    scroll->objectToPutInCenter = item->transform();
    scroll->centerPoint = center->transform();
    scroll->movementCurve = AnimationCurve::linear(0, 0, 1, 1);
    // A reverse play must leave the container at the origin even at time 1, where the curve has
    // its full value.
    scroll->setDirection(false);
    scroll->moveToTime(1.0f);
    EXPECT_EQ(container->transform()->localPosition(), Vector3(0, 0, 0));
    // The start of the forward play works out the positions, so the three transforms have to be
    // set by now. The item stands at y = -6 and the centre at 1, so the container has to move up
    // by 7.
    scroll->setDirection(true);
    scroll->moveToTime(1.0f);
    EXPECT_EQ(item->transform()->position().y, 1.0f);
}

TEST_F(MembersTest, MaterialAndTimeScaleMembers) {
    auto* lerp = host->addComponent<SimpleAnimationRandomizerMaterialLerp>();
    lerp->randomizerMaterial = engine::Material::create("Unlit/Color");
    ASSERT_TRUE(lerp->randomizerMaterial);
    lerp->moveToTime(0.5f);
    // The expected colour comes from the member's own gradient, so the check does not depend on
    // what a default gradient contains.
    EXPECT_EQ(lerp->randomizerMaterial->getColor("_OverlayCol"), lerp->gradient.evaluate(0.5f));
    EXPECT_EQ(ShaderParam::_OverlayCol, engine::Shader::propertyToID("_OverlayCol"));

    auto* scale = host->addComponent<SimpleAnimationTimeScale>();
    scale->lerpCurve = AnimationCurve::linear(0, 0, 1, 1);
    scale->moveToTime(0.25f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.25f);
    // Puts the engine-wide scale back. The check above does not end the test on failure, so this
    // line is still reached.
    engine::Time::setTimeScale(1.0f);
}

// The name check for windows is case-sensitive: house_window is treated as a window, while
// House_Window is coloured like a wall.
TEST_F(MembersTest, ColorSetterWashesOutLayersAndKeepsWindowsTranslucent) {
    auto* setter = host->addComponent<SVGColorSetter>();
    GameObject* front = createObject("Front");
    auto* body = createObject("Body", front)->addComponent<engine::VectorImage>();
    body->setImageName("house_wall");
    auto* window = createObject("Window", front)->addComponent<engine::VectorImage>();
    window->setImageName("house_window");
    auto* capital = createObject("Capital", front)->addComponent<engine::VectorImage>();
    capital->setImageName("House_Window");
    GameObject* back = createObject("Back");
    auto* backPart = back->addComponent<engine::VectorImage>();

    // Washed out, this red becomes (1, 0.8, 0.8): green and blue go a fifth of the way from white
    // towards 0. The alpha of 0.3 is not taken over; the parts end up opaque.
    setter->mainColor = engine::Color(1, 0, 0, 0.3f);
    setter->backGround = back->transform();
    setter->PushDownColors();
    // The background alone is set at this point, and even its own part must stay white until there
    // is a foreground too.
    EXPECT_EQ(backPart->color(), engine::Color::white) << "nothing without a foreground";

    setter->foreGround = front->transform();
    setter->PushDownColors();
    for (engine::VectorImage* part : {body, capital, backPart}) {
        EXPECT_NEAR(part->color().r, 1.0f, 1e-5f);
        EXPECT_NEAR(part->color().g, 0.8f, 1e-5f);
        EXPECT_NEAR(part->color().b, 0.8f, 1e-5f);
        EXPECT_FLOAT_EQ(part->color().a, 1.0f);
    }
    // Windows ignore the main colour and become white with an alpha of 125 / 255.
    EXPECT_EQ(window->color(), engine::Color(1, 1, 1, 0.49019608f));

    SVGPartsCollection collection;
    collection.AddPart(body);
    // Adding the same part again must leave a single entry.
    collection.AddPart(body);
    EXPECT_EQ(collection.parts.size(), 1u);
    // SetColor only stores the colour in the collection; the image changes when ApplyColor runs,
    // so the two calls belong together.
    collection.SetColor(engine::Color::blue);
    EXPECT_NE(body->color(), engine::Color::blue);
    collection.ApplyColor();
    EXPECT_EQ(body->color(), engine::Color::blue);
}

TEST_F(MembersTest, PlayThenDeactivatePlaysAndSwitchesOffAfterTheMainDuration) {
    harness().setStep(0.25);
    host->addComponent<AnimationHelper>();
    GameObject* sparks = createObject("Sparks");
    auto* system = sparks->addComponent<engine::ParticleSystem>();
    system->main().duration = 1.0f;
    // With automatic play off and the object inactive, both being active and playing can only come
    // from the call under test.
    system->main().playOnAwake = false;
    sparks->setActive(false);
    runFrames(1);
    // With a main duration of 1 s and 0.5 passed here, the object is still on after 5 frames (1.25
    // s) and off after 7 (1.75 s), which is past 1 + 0.5 = 1.5 s.
    AnimationHelper::playThenDeactivate(system, 0.5f);
    EXPECT_TRUE(sparks->activeSelf());
    EXPECT_TRUE(system->isPlaying());
    runFrames(5);
    EXPECT_TRUE(sparks->activeSelf());
    runFrames(2);
    EXPECT_FALSE(sparks->activeSelf());

    engine::ConsoleCapture capture;
    // A null system is reported as an error and the call returns normally.
    AnimationHelper::playThenDeactivate(nullptr);
    EXPECT_TRUE(
        capture.contains(engine::LogType::Error, "playThenDeactivate needs a particle system"));
}

}  // namespace
