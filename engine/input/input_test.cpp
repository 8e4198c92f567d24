/*
 * Feeds the input state the way a window would: events are queued, one frame is run so that they
 * are applied together, and then the queries are checked against that frame. Most expectations
 * come in pairs, because "down", "up", typed text and wheel turns last one frame while held
 * buttons and keys persist. A missing runFrames call between queueing and asking would merge or
 * delay what the queries see.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/engine_fixture.h"

namespace engine {
namespace {

// Input has only static functions, so whatever one test leaves held would reach the next. The
// tests also count on multi-touch being off when they start.
class InputTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Input::reset();
    }
    void TearDown() override {
        Input::reset();
        EngineFixture::TearDown();
    }
};

// Follows one press through five frames: Began, Stationary, Moved, Ended, then no touch.
TEST_F(InputTest, TheMouseIsTouchZeroThroughItsPhases) {
    Input::queueEvent(InputEvent::mouseDown(Vector2(10, 20)));
    runFrames(1);
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).position, Vector2(10, 20));

    runFrames(1);
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);

    // Both moves fall in one frame, so the delta spans the whole frame: from (10, 20) to (18, 24)
    // is (8, 4), not the last step of (3, 4).
    Input::queueEvent(InputEvent::mouseMove(Vector2(15, 20)));
    Input::queueEvent(InputEvent::mouseMove(Vector2(18, 24)));
    runFrames(1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vector2(8, 4));
    EXPECT_EQ(Input::mousePosition(), Vector3(18, 24, 0));

    Input::queueEvent(InputEvent::mouseUp(Vector2(18, 24)));
    runFrames(1);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_FALSE(Input::getMouseButton(0));
    // The ended touch is still listed in the frame of its release, so that polling code can see
    // the end. It goes one frame later.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    runFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::getTouch(3).fingerId, 0);  // out of range: a default touch
}

// The down and up answers are kept apart from the held state: both are true here although the
// button is no longer held when the frame is read.
TEST_F(InputTest, APressAndReleaseInOneFrameAreBothSeen) {
    Input::queueEvent(InputEvent::mouseDown(Vector2(5, 5)));
    Input::queueEvent(InputEvent::mouseUp(Vector2(5, 5)));
    Input::queueEvent(InputEvent::mouseUp(Vector2(5, 5)));  // a stray release is ignored
    runFrames(1);
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_FALSE(Input::getMouseButton(0));
    const auto& events = Input::pointerEvents();
    // Two entries show that the stray release left none. The assertion stops the test before the
    // indexing below could read past the end.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(events[1].kind, PointerEvent::Kind::Up);
}

TEST_F(InputTest, WheelTurnsSumPerFrameAndBecomeScrollPointerEventsAtTheMouse) {
    Input::queueEvent(InputEvent::mouseMove(Vector2(30, 40)));
    Input::queueEvent(InputEvent::mouseWheel(Vector2(0, 1)));
    Input::queueEvent(InputEvent::mouseWheel(Vector2(0.5f, 2)));
    // The whole event is dropped, its valid y too: the sum of y stays 1 + 2 = 3.
    Input::queueEvent(InputEvent::mouseWheel(Vector2(std::nanf(""), 1)));  // ignored
    runFrames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0.5f, 3));
    const auto& events = Input::pointerEvents();
    // The move comes first, then one entry per accepted wheel turn. The list keeps the turns
    // apart, while mouseScrollDelta adds them. A wheel event is built without a position, so the
    // expected (30, 40) comes from the earlier move.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, PointerEvent::Kind::Scroll);
    EXPECT_EQ(events[1].pointerId, 0);
    EXPECT_EQ(events[1].position, Vector2(30, 40));
    EXPECT_EQ(events[2].scrollDelta, Vector2(0.5f, 2));
    EXPECT_EQ(Input::touchCount(), 0) << "a wheel turn is no touch";
    runFrames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2::zero) << "one frame only";

    // With multi-touch on the mouse is pointer -1, no finger's.
    Input::setMultiTouchEnabled(true);
    Input::queueEvent(InputEvent::mouseWheel(Vector2(0, -1)));
    runFrames(1);
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    EXPECT_EQ(Input::pointerEvents()[0].pointerId, -1);
}

TEST_F(InputTest, MultiTouchMakesFingersTouchesAndTheMouseNone) {
    // Off: fingers are ignored.
    Input::queueEvent(InputEvent::fingerEvent(InputEvent::Kind::FingerDown, 7, Vector2(1, 1)));
    runFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);

    Input::setMultiTouchEnabled(true);
    Input::queueEvent(InputEvent::fingerEvent(InputEvent::Kind::FingerDown, 7, Vector2(1, 1)));
    Input::queueEvent(InputEvent::fingerEvent(InputEvent::Kind::FingerDown, 9, Vector2(2, 2)));
    Input::queueEvent(InputEvent::mouseDown(Vector2(3, 3)));
    // Finger 4 never went down, so its release must not create a touch: only 7 and 9 are counted.
    Input::queueEvent(InputEvent::fingerEvent(InputEvent::Kind::FingerUp, 4, Vector2(2, 2)));
    runFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 7);
    EXPECT_EQ(Input::getTouch(1).fingerId, 9);
    EXPECT_TRUE(Input::getMouseButtonDown(0));  // the button itself still reads

    // A canceled touch keeps its place for one frame, then finger 9 slides from index 1 to index
    // 0. Follow a touch across frames by its fingerId, not by its index.
    Input::queueEvent(InputEvent::fingerEvent(InputEvent::Kind::FingerCancel, 7, Vector2(1, 1)));
    runFrames(1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Stationary);
    runFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 9);
}

TEST_F(InputTest, KeysAndTypedText) {
    Input::queueEvent(InputEvent::keyDown(KeyCode::Space));
    Input::queueEvent(InputEvent::keyDown(KeyCode::Space));  // held, not pressed again
    Input::queueEvent(InputEvent::typed("h"));
    // This character takes more than one byte in UTF-8. Typed pieces are joined in the order they
    // were queued.
    Input::queueEvent(InputEvent::typed("é"));
    runFrames(1);
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::getKey(KeyCode::Space));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_EQ(Input::inputString(), "hé");
    // With no new events the press and the text are gone, but the key stays held until its
    // release.
    runFrames(1);
    EXPECT_FALSE(Input::getKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::getKey(KeyCode::Space));
    EXPECT_EQ(Input::inputString(), "");
    Input::queueEvent(InputEvent::keyUp(KeyCode::Space));
    Input::queueEvent(InputEvent::keyUp(KeyCode::Escape));  // never held
    runFrames(1);
    EXPECT_TRUE(Input::getKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::getKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::anyKey());
}

}  // namespace
}  // namespace engine
