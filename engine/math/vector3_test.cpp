/*
 * Pins down the conventions of Vector3 and compares its helpers with worked values. The handedness
 * test fixes the signs that cross must give, and the slerp test covers the ordinary turn as well
 * as its fallbacks. EXPECT_EQ on vectors uses the approximate operator==, so small rounding
 * differences pass. The two damping tests carry position and velocity from step to step, one to
 * check arrival and the other to check the speed limit.
 */
#include "engine/math/vector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(Vector3, EqualityToleratesADistanceBelowOneHundredThousandth) {
    // Near 3 floats are about 2.4e-7 apart, so the gap of roughly 6e-6 survives rounding and stays
    // under 1e-5.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000006f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
}

TEST(Vector3, FrameIsLeftHandedWithYUp) {
    // These three cyclic products fix the orientation; a sign change in cross would break them
    // all.
    EXPECT_EQ(Vector3::cross(Vector3::right, Vector3::up), Vector3::forward);
    EXPECT_EQ(Vector3::cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::cross(Vector3::forward, Vector3::right), Vector3::up);
    EXPECT_EQ(Vector3::forward, -Vector3::back);
    EXPECT_EQ(Vector3::up, -Vector3::down);
    EXPECT_EQ(Vector3::right, -Vector3::left);
}

TEST(Vector3, LengthDirectionAndAngle) {
    EXPECT_FLOAT_EQ(Vector3(2, 3, 6).magnitude(), 7.0f);
    EXPECT_EQ(Vector3(0, 0, 5).normalized(), Vector3::forward);
    EXPECT_EQ(Vector3(0, 1e-6f, 0).normalized(), Vector3::zero);
    Vector3 v(3, 0, 4);
    v.normalize();
    EXPECT_EQ(v, Vector3(0.6f, 0, 0.8f));
    EXPECT_FLOAT_EQ(Vector3::angle(Vector3::right, Vector3(1, 1, 0)), 45.0f);
    EXPECT_FLOAT_EQ(Vector3::angle(Vector3::up, Vector3::down), 180.0f);
    EXPECT_EQ(Vector3::angle(Vector3::zero, Vector3::up), 0.0f);
    EXPECT_FLOAT_EQ(Vector3::distance(Vector3(1, 1, 1), Vector3(3, 4, 7)), 7.0f);
}

TEST(Vector3, LinearHelpers) {
    EXPECT_EQ(Vector3::lerp(Vector3::zero, Vector3(2, 4, 6), 0.5f), Vector3(1, 2, 3));
    // The clamped form turns t = -1 into 0 and returns the start, while the unclamped form
    // extrapolates to the far side.
    EXPECT_EQ(Vector3::lerp(Vector3::zero, Vector3(2, 4, 6), -1.0f), Vector3::zero);
    EXPECT_EQ(Vector3::lerpUnclamped(Vector3::zero, Vector3(2, 4, 6), -1.0f), Vector3(-2, -4, -6));
    EXPECT_EQ(Vector3::moveTowards(Vector3::zero, Vector3(0, 0, 10), 3), Vector3(0, 0, 3));
    EXPECT_EQ(Vector3::moveTowards(Vector3::zero, Vector3(0, 0, 10), 30), Vector3(0, 0, 10));
    EXPECT_EQ(Vector3::scale(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(4, 10, 18));
    EXPECT_EQ(Vector3::min(Vector3(1, 5, 3), Vector3(2, 4, 6)), Vector3(1, 4, 3));
    EXPECT_EQ(Vector3::max(Vector3(1, 5, 3), Vector3(2, 4, 6)), Vector3(2, 5, 6));
    Vector3 a(1, 2, 3);
    a += Vector3(1, 1, 1);
    // The sum (2, 3, 4) is doubled, so the order of the two operators matters.
    a *= 2;
    EXPECT_EQ(a, Vector3(4, 6, 8));
}

TEST(Vector3, SlerpTurnsDirectionAndBlendsLength) {
    const float h = std::sqrt(0.5f);
    // Halfway through 90 degrees both components are the sine of 45 degrees, the square root of
    // 0.5.
    EXPECT_EQ(Vector3::slerp(Vector3::right, Vector3::forward, 0.5f), Vector3(h, 0, h));
    EXPECT_EQ(Vector3::slerp(Vector3::right, Vector3::forward, 0.0f), Vector3::right);
    EXPECT_EQ(Vector3::slerp(Vector3::right, Vector3::forward, 1.0f), Vector3::forward);
    EXPECT_EQ(Vector3::slerp(Vector3::right, Vector3::forward, 7.0f), Vector3::forward);
    Vector3 blended = Vector3::slerp(Vector3::right * 2, Vector3::up * 4, 0.5f);
    // The length blends from 2 to 4 and so is 3 halfway; a straight blend would give (1, 2, 0), of
    // length about 2.24.
    EXPECT_NEAR(blended.magnitude(), 3.0f, 1e-5f);
    EXPECT_NEAR(Vector3::angle(blended, Vector3::right), 45.0f, 1e-3f);
    // Opposite directions still turn through a perpendicular, unit length all the way.
    Vector3 half = Vector3::slerp(Vector3::up, Vector3::down, 0.5f);
    // A straight blend of up and down would be zero here, so unit length shows that the
    // perpendicular turn was taken.
    EXPECT_NEAR(half.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::dot(half, Vector3::up), 0.0f, 1e-5f);
    // Parallel inputs and a zero input fall back to a straight blend.
    EXPECT_EQ(Vector3::slerp(Vector3::up, Vector3::up * 3, 0.5f), Vector3::up * 2);
    EXPECT_EQ(Vector3::slerp(Vector3::zero, Vector3::up, 0.5f), Vector3::up * 0.5f);
}

TEST(Vector3, SmoothDampReachesTheTargetWithoutOvershootAndHoldsWhenPaused) {
    Vector3 position(10, 0, -2);
    Vector3 velocity;
    const Vector3 target(0, 5, 1);
    for (int i = 0; i < 300; ++i) {
        // At 60 steps a second, 300 steps make 5 seconds, over 16 times the smoothTime.
        Vector3 next = Vector3::smoothDamp(position, target, velocity, 0.3f, 1.0f / 60.0f);
        EXPECT_LE(Vector3::distance(next, target), Vector3::distance(position, target) + 1e-5f);
        position = next;
    }
    EXPECT_EQ(position, target);
    Vector3 held = Vector3::smoothDamp(position, target, velocity, 0.3f, 0.0f);
    EXPECT_EQ(held, position);
    // A step of zero time must not leave an infinity or NaN in the velocity, which would spoil the
    // next step.
    EXPECT_TRUE(std::isfinite(velocity.x) && std::isfinite(velocity.y) &&
                std::isfinite(velocity.z));
}

// The target is so far away that the limit, not the distance, governs the movement throughout.
TEST(Vector3, SmoothDampRespectsTheSpeedLimit) {
    Vector3 position;
    Vector3 velocity;
    const float dt = 0.02f;
    for (int i = 0; i < 50; ++i) {
        Vector3 next =
            Vector3::smoothDamp(position, Vector3(1000, 0, 0), velocity, 0.5f, 10.0f, dt);
        // One step may cover 10 * 0.02 = 0.2 units; the factor leaves one percent for rounding.
        EXPECT_LE(Vector3::distance(next, position), 10.0f * dt * 1.01f);
        position = next;
    }
    // Guards against passing the limit check by hardly moving at all.
    EXPECT_GT(position.x, 1.0f);
}

}  // namespace
}  // namespace engine
