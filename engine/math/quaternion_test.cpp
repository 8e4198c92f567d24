/*
 * Checks quaternion rotations by what they do to known directions and by converting them back and
 * forth. Expected values come from quarter turns that can be followed by hand, or from a second
 * route to the same rotation, such as composing three angleAxis turns. Because a quaternion and
 * its negation rotate alike but differ under ==, most comparisons of computed rotations go through
 * sameRotation. Degenerate input such as zero vectors, opposite directions and vertical views is
 * covered as well.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math_log.h"

namespace engine {
namespace {

// Same rotation (q and -q rotate alike), within a small angle.
::testing::AssertionResult sameRotation(const Quaternion& a, const Quaternion& b) {
    // angle() returns exactly 0 below about 0.16 degrees, so that is the real tolerance; the
    // smallest nonzero result already exceeds 0.01.
    float angle = Quaternion::angle(a, b);
    if (angle < 0.01f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

TEST(Quaternion, BasicRotationsFollowTheFrame) {
    // Each case turns one direction by one set of Euler angles.
    struct Case {
        Vector3 euler, input, expected;
    };
    const Case cases[] = {
        // A positive turn about z takes x towards y: counter-clockwise on screen.
        {{0, 0, 90}, Vector3::right, Vector3::up},
        {{0, 90, 0}, Vector3::forward, Vector3::right},
        {{0, 90, 0}, Vector3::right, Vector3::back},
        {{90, 0, 0}, Vector3::forward, Vector3::down},
        {{90, 0, 0}, Vector3::up, Vector3::forward},
        // Order: z first, then x, then y.
        {{90, 0, 90}, Vector3::right, Vector3::forward},
        {{90, 90, 0}, Vector3::up, Vector3::right},
        {{0, 90, 90}, Vector3::right, Vector3::up},
    };
    for (const Case& c : cases) {
        // The two-angle cases show the order. In (90, 0, 90), z takes right to up and x then takes
        // up to forward; with x first, right would stay put and end at up.
        Vector3 out = Quaternion::euler(c.euler) * c.input;
        EXPECT_EQ(out, c.expected) << c.euler.x << "," << c.euler.y << "," << c.euler.z << " gave "
                                   << out.x << "," << out.y << "," << out.z;
    }
}

TEST(Quaternion, EulerIsYTimesXTimesZ) {
    const Vector3 angles[] = {{30, 45, 60}, {-80, 10, 170}, {200, -35, 5}, {0, 0, 0}};
    for (const Vector3& a : angles) {
        // The leftmost factor acts last, so z comes at the right end. The sets include negative
        // angles and turns past 90 degrees, to exercise every sign in the expanded formula.
        Quaternion composed = Quaternion::angleAxis(a.y, Vector3::up) *
                              Quaternion::angleAxis(a.x, Vector3::right) *
                              Quaternion::angleAxis(a.z, Vector3::forward);
        EXPECT_TRUE(sameRotation(Quaternion::euler(a), composed));
    }
}

TEST(Quaternion, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 in, expected;
    };
    // Every x here lies within -90..90. Outside that range eulerAngles returns a different triple
    // for the same rotation, and comparing angle by angle would fail.
    const Case cases[] = {
        {{30, 45, 60}, {30, 45, 60}}, {{-30, 0, 0}, {330, 0, 0}},
        {{0, 370, 0}, {0, 10, 0}},    {{10, -20, -30}, {10, 340, 330}},
        {{0, 0, 0}, {0, 0, 0}},       {{89, 180, 270}, {89, 180, 270}},
    };
    for (const Case& c : cases) {
        Vector3 out = Quaternion::euler(c.in).eulerAngles();
        // At x = 89 asin is steep and magnifies rounding in the stored floats about 57 times,
        // hence the loose tolerance.
        EXPECT_NEAR(out.x, c.expected.x, 2e-3f) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_NEAR(out.y, c.expected.y, 2e-3f) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_NEAR(out.z, c.expected.z, 2e-3f) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
}

TEST(Quaternion, EulerRoundTripsKeepTheRotationEverywhere) {
    // A sweep that includes straight up and down, where y and z share an axis.
    for (float x = -180; x <= 180; x += 22.5f) {
        // The steps give 17 * 9 * 7 = 1071 combinations, with x hitting -90 and 90 exactly.
        for (float y = -180; y <= 180; y += 45) {
            for (float z = -180; z <= 180; z += 60) {
                Quaternion q = Quaternion::euler(x, y, z);
                Vector3 e = q.eulerAngles();
                for (float c : {e.x, e.y, e.z}) {
                    // The range is half-open: a full turn must read as 0, not 360.
                    ASSERT_GE(c, 0.0f);
                    ASSERT_LT(c, 360.0f);
                }
                // Rotations are compared, not angles, since many of these inputs read back as
                // another triple. ASSERT ends the test at the first failure instead of repeating
                // it through the sweep.
                ASSERT_TRUE(sameRotation(Quaternion::euler(e), q)) << x << "," << y << "," << z;
            }
        }
    }
}

TEST(Quaternion, LookRotationPointsForwardAndKeepsUp) {
    // The up argument is left out here, so the default world up applies.
    EXPECT_TRUE(sameRotation(Quaternion::lookRotation(Vector3::forward), Quaternion::identity));
    Quaternion right = Quaternion::lookRotation(Vector3::right);
    EXPECT_EQ(right * Vector3::forward, Vector3::right);
    EXPECT_EQ(right * Vector3::up, Vector3::up);
    EXPECT_TRUE(sameRotation(right, Quaternion::euler(0, 90, 0)));

    // None has unit length, and the third points almost straight down, close to where the side
    // axis vanishes.
    const Vector3 forwards[] = {{1, 1, 0}, {-3, 0.5f, -2}, {0, -1, 0.01f}, {0.2f, 0.3f, -5}};
    for (const Vector3& f : forwards) {
        Quaternion q = Quaternion::lookRotation(f, Vector3::up);
        EXPECT_EQ(q * Vector3::forward, f.normalized());
        Vector3 up = q * Vector3::up;
        // Perpendicular to forward with a positive y: the frame is square and not upside down.
        EXPECT_NEAR(Vector3::dot(up, f.normalized()), 0.0f, 1e-5f);
        EXPECT_GT(up.y, 0.0f);
        // The right axis is horizontal: up stays in the plane of forward and world up.
        EXPECT_NEAR((q * Vector3::right).y, 0.0f, 1e-5f);
    }
    // A custom up: looking forward with up along -x rolls the frame.
    Quaternion rolled = Quaternion::lookRotation(Vector3::forward, Vector3::left);
    // Up cross forward is now (0, 1, 0), so the right axis points upward, which is a quarter turn
    // about z.
    EXPECT_EQ(rolled * Vector3::up, Vector3::left);
    EXPECT_TRUE(sameRotation(rolled, Quaternion::euler(0, 0, 90)));
}

TEST(Quaternion, LookRotationDegenerateInputs) {
    // The capture has to exist before the call whose warning it checks.
    MathLogCapture log;
    EXPECT_EQ(Quaternion::lookRotation(Vector3::zero), Quaternion::identity);
    EXPECT_TRUE(log.contains("Look rotation viewing vector is zero"));
    // Forward along up: no up to keep, but forward still points where asked.
    for (const Vector3& f : {Vector3::up, Vector3::down * 3}) {
        // These go through fromToRotation, as up cross forward is zero. The second also shows that
        // the length of forward does not matter.
        Quaternion q = Quaternion::lookRotation(f, Vector3::up);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                    std::isfinite(q.w));
        EXPECT_EQ(q * Vector3::forward, f.normalized());
    }
    // Facing back is a half turn with w = 0, so fromBasis cannot divide by w and must use its y
    // branch.
    EXPECT_EQ(Quaternion::lookRotation(Vector3::back) * Vector3::forward, Vector3::back);
}

TEST(Quaternion, SlerpEndpointsMidpointAndShortArc) {
    // The ends are 100 degrees apart about one axis, so each expected angle is 10 + 100 * t.
    Quaternion a = Quaternion::euler(0, 10, 0);
    Quaternion b = Quaternion::euler(0, 110, 0);
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, 0), a));
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, 1), b));
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, 0.5f), Quaternion::euler(0, 60, 0)));
    // t = 3 and t = -1 are clamped to the ends.
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, 3), b));
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, -1), a));
    // Without the clamp the turn continues at the same rate: 10 + 100 * 2 = 210.
    EXPECT_TRUE(sameRotation(Quaternion::slerpUnclamped(a, b, 2), Quaternion::euler(0, 210, 0)));
    // The negated end is the same rotation: still the short way.
    Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, negB, 0.5f), Quaternion::euler(0, 60, 0)));
    // From 0 to 270 degrees the short way passes -45, not 135.
    EXPECT_TRUE(
        sameRotation(Quaternion::slerp(Quaternion::identity, Quaternion::euler(0, 270, 0), 0.5f),
                     Quaternion::euler(0, -45, 0)));
    // At the midpoint both ends weigh the same, so lerp and slerp agree. Elsewhere their angles
    // differ, so at 0.3 only the unit length is checked.
    EXPECT_TRUE(sameRotation(Quaternion::lerp(a, b, 0.5f), Quaternion::euler(0, 60, 0)));
    EXPECT_NEAR(
        std::sqrt(Quaternion::dot(Quaternion::lerp(a, b, 0.3f), Quaternion::lerp(a, b, 0.3f))),
        1.0f, 1e-5f);
    // Nearly equal ends stay finite and unit length.
    Quaternion close = Quaternion::euler(0, 10.0001f, 0);
    // This takes slerp's straight-line branch, where the sine formula would divide by nearly zero.
    Quaternion mid = Quaternion::slerp(a, close, 0.5f);
    EXPECT_NEAR(Quaternion::dot(mid, mid), 1.0f, 1e-5f);
}

TEST(Quaternion, InverseUndoesTheRotation) {
    Quaternion q = Quaternion::euler(25, -70, 140);
    EXPECT_TRUE(sameRotation(q * Quaternion::inverse(q), Quaternion::identity));
    Vector3 v(1, -2, 3);
    // Undoing the turn on a vector with three different components would expose a swapped axis or
    // sign.
    EXPECT_EQ(Quaternion::inverse(q) * (q * v), v);
    // Composition applies the right-hand factor first.
    Quaternion a = Quaternion::euler(0, 0, 90);
    Quaternion b = Quaternion::euler(0, 90, 0);
    // By hand, b takes (1, -2, 3) to (3, -2, -1) and a takes that to (2, 3, -1). The other order
    // would give (3, 1, -2).
    EXPECT_EQ((a * b) * v, a * (b * v));
}

TEST(Quaternion, AnglesBetweenAndRotateTowards) {
    EXPECT_NEAR(Quaternion::angle(Quaternion::identity, Quaternion::euler(0, 90, 0)), 90.0f, 1e-3f);
    Quaternion q = Quaternion::euler(10, 20, 30);
    // Exactly 0, because angle() takes the absolute dot product and snaps values near 1.
    EXPECT_EQ(Quaternion::angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f);

    Quaternion from = Quaternion::identity;
    Quaternion to = Quaternion::euler(0, 100, 0);
    Quaternion step = Quaternion::rotateTowards(from, to, 30);
    // A step of 30 out of 100 leaves 70, which also shows the step stays on the arc between the
    // ends.
    EXPECT_NEAR(Quaternion::angle(from, step), 30.0f, 1e-2f);
    EXPECT_NEAR(Quaternion::angle(step, to), 70.0f, 1e-2f);
    // 500 / 100 is capped at 1, so the turn stops at the target.
    EXPECT_TRUE(sameRotation(Quaternion::rotateTowards(from, to, 500), to));
}

TEST(Quaternion, FromToRotationMapsDirections) {
    // Covers a quarter turn, unequal lengths, equal directions and three opposite pairs. Right to
    // left needs the second choice of axis, since crossing right with itself gives zero.
    const Vector3 pairs[][2] = {
        {Vector3::right, Vector3::up},        {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
        {Vector3::forward, Vector3::back},    {Vector3::right, Vector3::left},
        {Vector3(0, 5, 0), Vector3(0, 5, 0)}, {Vector3(1, 1, 1), Vector3(-1, -1, -1)},
    };
    for (const auto& p : pairs) {
        Quaternion q = Quaternion::fromToRotation(p[0], p[1]);
        EXPECT_NEAR(Quaternion::dot(q, q), 1.0f, 1e-5f);
        // Only directions are mapped, so both sides are normalised before comparing.
        EXPECT_EQ(q * p[0].normalized(), p[1].normalized());
    }
    // A zero vector has no direction to turn from, so no rotation is made.
    EXPECT_EQ(Quaternion::fromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(Quaternion, AngleAxisRoundTrip) {
    // The axis has length 2 to show that it is normalised; used raw, it would spoil the unit
    // length.
    Quaternion q = Quaternion::angleAxis(120, Vector3(0, 2, 0));
    EXPECT_TRUE(sameRotation(q, Quaternion::euler(0, 120, 0)));
    float angle = 0;
    Vector3 axis;
    Quaternion::angleAxis(75, Vector3(1, 1, 0)).toAngleAxis(angle, axis);
    // 75 degrees is below 180, so toAngleAxis keeps the sign and returns the angle and axis as
    // given, with the axis at unit length.
    EXPECT_NEAR(angle, 75.0f, 1e-3f);
    EXPECT_EQ(axis, Vector3(1, 1, 0).normalized());
    EXPECT_EQ(Quaternion::angleAxis(45, Vector3::zero), Quaternion::identity);
    // An all-zero quaternion has no length to divide by and becomes identity, while (0, 0, 0, 3)
    // reaches it by division.
    EXPECT_EQ(Quaternion::normalize(Quaternion(0, 0, 0, 0)), Quaternion::identity);
    EXPECT_EQ(Quaternion::normalize(Quaternion(0, 0, 0, 3)), Quaternion::identity);
}

}  // namespace
}  // namespace engine
