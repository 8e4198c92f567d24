/*
 * Checks the matrix class against hand-worked values and against its own identities, such as a
 * matrix times its inverse. The tests cover composition and reading back of TRS, inversion,
 * element layout, the two projections and lookAt. Results that gather rounding over a whole matrix
 * are compared through nearMatrix, since the matrix == is exact.
 */
#include "engine/math/matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

::testing::AssertionResult nearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tolerance) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Stops at the first element out of tolerance and names it, which tells more than a
            // plain false.
            if (std::fabs(a(r, c) - b(r, c)) > tolerance) {
                return ::testing::AssertionFailure()
                       << "element (" << r << "," << c << "): " << a(r, c) << " vs " << b(r, c);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Matrix4x4, TRSScalesThenRotatesThenTranslates) {
    Vector3 position(1, 2, 3);
    Quaternion rotation = Quaternion::euler(0, 90, 0);
    Vector3 scale(2, 3, 4);
    Matrix4x4 m = Matrix4x4::TRS(position, rotation, scale);
    Vector3 p(1, 1, 1);
    // By hand: (1, 1, 1) scales to (2, 3, 4), turns to (4, 3, -2) and moves to (5, 5, 1). Uneven
    // factors make a wrong order show.
    Vector3 expected = position + rotation * Vector3::scale(scale, p);
    EXPECT_EQ(m.multiplyPoint3x4(p), expected);
    EXPECT_EQ(m.multiplyPoint(p), expected);
    EXPECT_EQ(m.multiplyVector(p), rotation * Vector3::scale(scale, p));
    EXPECT_EQ(m.getPosition(), position);
    EXPECT_EQ(m.lossyScale(), scale);
    EXPECT_LT(Quaternion::angle(m.rotation(), rotation), 0.01f);
    EXPECT_TRUE(nearMatrix(
        m, Matrix4x4::translate(position) * Matrix4x4::rotate(rotation) * Matrix4x4::scale(scale),
        1e-5f));
}

TEST(Matrix4x4, InverseTransposeAndDeterminant) {
    Matrix4x4 m =
        Matrix4x4::TRS(Vector3(4, -2, 7), Quaternion::euler(30, 60, -20), Vector3(2, 0.5f, 3));
    // Both orders are checked, as matrix products do not commute in general.
    EXPECT_TRUE(nearMatrix(m * m.inverse(), Matrix4x4::identity, 1e-5f));
    EXPECT_TRUE(nearMatrix(m.inverse() * m, Matrix4x4::identity, 1e-5f));
    // Rotation has determinant 1 and translation adds nothing, so the scale factors alone give 2 *
    // 0.5 * 3 = 3.
    EXPECT_NEAR(m.determinant(), 3.0f, 1e-4f);
    Vector3 p(1, 2, 3);
    EXPECT_EQ(m.inverse().multiplyPoint3x4(m.multiplyPoint3x4(p)), p);
    Matrix4x4 t = m.transpose();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), m(c, r));
    }
    // Transposing moves the translation column (4, -2, 7, 1) into the bottom row.
    EXPECT_EQ(t.getRow(3), m.getColumn(3));
    // A singular matrix has no inverse: the answer is the zero matrix, not infinities.
    EXPECT_EQ(Matrix4x4::scale(Vector3(1, 0, 1)).inverse(), Matrix4x4::zero);
    EXPECT_TRUE(Matrix4x4::identity.isIdentity());
    EXPECT_FALSE(m.isIdentity());
}

TEST(Matrix4x4, ElementsAreColumnMajorForOpenGL) {
    Matrix4x4 m = Matrix4x4::translate(Vector3(5, 6, 7));
    EXPECT_EQ(m(0, 3), 5.0f);
    EXPECT_EQ(m.data()[12], 5.0f);
    EXPECT_EQ(m.data()[13], 6.0f);
    EXPECT_EQ(m.data()[14], 7.0f);
    Matrix4x4 rows;
    // The matrix starts at zero, so setting row 1 puts only its last value, 4, into column 3, at
    // y.
    rows.setRow(1, Vector4(1, 2, 3, 4));
    EXPECT_EQ(rows(1, 2), 3.0f);
    EXPECT_EQ(rows.getColumn(3), Vector4(0, 4, 0, 0));
    EXPECT_EQ(Matrix4x4::identity * Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 4));
}

TEST(Matrix4x4, ProjectionsMapTheViewVolumeToClipSpace) {
    // Camera space looks down -z: the near plane maps to depth -1, the far plane to +1.
    Matrix4x4 p = Matrix4x4::perspective(90, 2.0f, 1, 101);
    // With w equal to -z, the near point is divided by 1 and the far point by 101.
    EXPECT_EQ(p.multiplyPoint(Vector3(0, 0, -1)), Vector3(0, 0, -1));
    EXPECT_EQ(p.multiplyPoint(Vector3(0, 0, -101)), Vector3(0, 0, 1));
    // 90 degrees vertical: the top edge at distance d is at y = d; the aspect widens x.
    EXPECT_EQ(p.multiplyPoint(Vector3(20, 10, -10)),
              Vector3(1, 1, p.multiplyPoint(Vector3(0, 0, -10)).z));
    Matrix4x4 o = Matrix4x4::ortho(-4, 4, -3, 3, 0.5f, 10.5f);
    // Two opposite corners of the box cover both ends of all three axes. Near and far are
    // distances, so they lie at z = -0.5 and z = -10.5.
    EXPECT_EQ(o.multiplyPoint(Vector3(4, -3, -0.5f)), Vector3(1, -1, -1));
    EXPECT_EQ(o.multiplyPoint(Vector3(-4, 3, -10.5f)), Vector3(-1, 1, 1));
}

TEST(Matrix4x4, LookAtPlacesAnObjectFacingItsTarget) {
    Vector3 from(1, 2, 3);
    Vector3 to(4, 2, 7);
    Matrix4x4 m = Matrix4x4::lookAt(from, to, Vector3::up);
    EXPECT_EQ(m.multiplyPoint3x4(Vector3::zero), from);
    // The offset (3, 0, 4) has length 5, so forward must become (0.6, 0, 0.8). It is horizontal,
    // which is why up stays unchanged below.
    EXPECT_EQ(m.multiplyVector(Vector3::forward), (to - from).normalized());
    EXPECT_EQ(m.multiplyVector(Vector3::up), Vector3::up);
}

}  // namespace
}  // namespace engine
