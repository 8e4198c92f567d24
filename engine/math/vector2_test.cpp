/*
 * Compares Vector2 with values worked out by hand, from the tolerance of == to reflection,
 * conversion and damping. EXPECT_EQ on vectors goes through the approximate operator==, so
 * differences below 1e-5 pass; scalar results that may carry rounding use EXPECT_FLOAT_EQ or
 * EXPECT_NEAR. The damping test feeds position and velocity back into the next step, so its steps
 * depend on one another.
 */
#include "engine/math/vector2.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Vector2, EqualityToleratesADistanceBelowOneHundredThousandth) {
    // A gap of about 6e-6 squares to 3.6e-11, under the 1e-10 limit; 2e-5 squares to 4e-10 and is
    // over it.
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1.000006f, 2));
    EXPECT_FALSE(Vector2(1, 2) == Vector2(1.00002f, 2));
    EXPECT_TRUE(Vector2(1, 2) != Vector2(1, 2.0001f));
}

TEST(Vector2, LengthAndDirection) {
    EXPECT_FLOAT_EQ(Vector2(3, 4).magnitude(), 5.0f);
    EXPECT_FLOAT_EQ(Vector2(3, 4).sqrMagnitude(), 25.0f);
    EXPECT_EQ(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f));
    EXPECT_EQ(Vector2(1e-6f, 0).normalized(), Vector2::zero);
    EXPECT_FLOAT_EQ(Vector2::distance(Vector2(1, 1), Vector2(4, 5)), 5.0f);
    EXPECT_FLOAT_EQ(Vector2::dot(Vector2(1, 2), Vector2(3, -4)), -5.0f);
}

TEST(Vector2, AnglesAreSignedCounterClockwise) {
    EXPECT_FLOAT_EQ(Vector2::angle(Vector2::right, Vector2::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::signedAngle(Vector2::right, Vector2::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::signedAngle(Vector2::up, Vector2::right), -90.0f);
    // The cross term is 1 * -1 - 0 * -1 = -1, which turns the unsigned 135 degrees negative.
    EXPECT_NEAR(Vector2::signedAngle(Vector2::right, Vector2(-1, -1)), -135.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Vector2::angle(Vector2::right, Vector2::left), 180.0f);
    EXPECT_EQ(Vector2::angle(Vector2::zero, Vector2::up), 0.0f);
}

TEST(Vector2, InterpolationAndStepping) {
    EXPECT_EQ(Vector2::lerp(Vector2(0, 0), Vector2(4, 8), 0.25f), Vector2(1, 2));
    EXPECT_EQ(Vector2::lerp(Vector2(0, 0), Vector2(4, 8), 2.0f), Vector2(4, 8));
    EXPECT_EQ(Vector2::lerpUnclamped(Vector2(0, 0), Vector2(4, 8), 2.0f), Vector2(8, 16));
    EXPECT_EQ(Vector2::moveTowards(Vector2(0, 0), Vector2(6, 8), 5), Vector2(3, 4));
    EXPECT_EQ(Vector2::moveTowards(Vector2(0, 0), Vector2(6, 8), 50), Vector2(6, 8));
    EXPECT_EQ(Vector2::scale(Vector2(2, 3), Vector2(4, 5)), Vector2(8, 15));
    EXPECT_EQ(Vector2(2, 3) * Vector2(4, 5), Vector2(8, 15));
    EXPECT_EQ(Vector2::min(Vector2(1, 5), Vector2(3, 2)), Vector2(1, 2));
    EXPECT_EQ(Vector2::max(Vector2(1, 5), Vector2(3, 2)), Vector2(3, 5));
}

TEST(Vector2, ReflectTurnsTheNormalPartAndKeepsTheSurfacePart) {
    // A puck hitting a floor, a wall, and a slanted paddle at 45 degrees.
    EXPECT_EQ(Vector2::reflect(Vector2(3, -4), Vector2::up), Vector2(3, 4));
    EXPECT_EQ(Vector2::reflect(Vector2(3, -4), Vector2::left), Vector2(-3, -4));
    const Vector2 slanted = Vector2(1, 1).normalized();
    // slanted is about (0.707, 0.707), so the dot is -1.414 and twice is 2.828. That adds 2 to
    // both components: (-2 + 2, 0 + 2).
    EXPECT_EQ(Vector2::reflect(Vector2(-2, 0), slanted), Vector2(0, 2));
    // Speed is kept; a direction along the surface passes unchanged.
    EXPECT_FLOAT_EQ(Vector2::reflect(Vector2(5, -7), slanted).magnitude(),
                    Vector2(5, -7).magnitude());
    EXPECT_EQ(Vector2::reflect(Vector2(4, 0), Vector2::up), Vector2(4, 0));
}

TEST(Vector2, ConvertsToAndFromVector3) {
    // Both conversions are implicit, and vector2.h alone suffices because it includes vector3.h at
    // its end.
    Vector3 v = Vector2(1, 2);
    EXPECT_EQ(v, Vector3(1, 2, 0));
    Vector2 back = Vector3(4, 5, 6);
    EXPECT_EQ(back, Vector2(4, 5));
}

TEST(Vector2, SmoothDampReachesTheTargetWithoutOvershoot) {
    Vector2 position(0, 0);
    Vector2 velocity;
    const Vector2 target(3, -4);
    for (int i = 0; i < 300; ++i) {
        // velocity starts at zero and must survive between steps. The 300 steps cover 5 seconds,
        // 20 times the smoothTime.
        Vector2 next = Vector2::smoothDamp(position, target, velocity, 0.25f, 1.0f / 60.0f);
        // The slack allows for rounding once the position has all but arrived.
        EXPECT_LE(Vector2::distance(next, target), Vector2::distance(position, target) + 1e-6f);
        position = next;
    }
    EXPECT_EQ(position, target);
    // A step of zero time must leave the position where it is.
    Vector2 still = Vector2::smoothDamp(position, target, velocity, 0.25f, 0.0f);
    EXPECT_EQ(still, position);
}

}  // namespace
}  // namespace engine
