/*
 * Builds, takes apart and applies 4x4 matrices held in column storage. The placement builders
 * (translate, rotate, scale, lookAt) all go through TRS, so the axis and translation columns are
 * laid out in one place. Projections, the determinant and the inverse are left to glm, with toGlm
 * and fromGlm converting at the border. Products and point transforms are written out element by
 * element, and the readers rotation and lossyScale work back from the columns that TRS wrote.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

namespace engine {

namespace {

// make_mat4 reads 16 floats column by column, the same layout as m_, so no transpose is needed.
glm::mat4 toGlm(const Matrix4x4& m) {
    return glm::make_mat4(m.data());
}

Matrix4x4 fromGlm(const glm::mat4& g) {
    Matrix4x4 m;
    // glm indexes [column][row], the reverse of m(row, column); keeping both in one order would
    // transpose the matrix.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) m(r, c) = g[c][r];
    }
    return m;
}

}  // namespace

Matrix4x4::Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3) {
    setColumn(0, c0);
    setColumn(1, c1);
    setColumn(2, c2);
    setColumn(3, c3);
}

Vector4 Matrix4x4::getColumn(int index) const {
    // index must be 0..3 and is not checked. Column 3 starts at element 12.
    const float* c = &m_[index * 4];
    return Vector4(c[0], c[1], c[2], c[3]);
}

Vector4 Matrix4x4::getRow(int index) const {
    // Elements of one row lie 4 apart: row 1 is elements 1, 5, 9 and 13.
    return Vector4(m_[index], m_[4 + index], m_[8 + index], m_[12 + index]);
}

void Matrix4x4::setColumn(int index, const Vector4& column) {
    float* c = &m_[index * 4];
    c[0] = column.x;
    c[1] = column.y;
    c[2] = column.z;
    c[3] = column.w;
}

void Matrix4x4::setRow(int index, const Vector4& row) {
    m_[index] = row.x;
    m_[4 + index] = row.y;
    m_[8 + index] = row.z;
    m_[12 + index] = row.w;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation,
                         const Vector3& scale) {
    // Rotating a vector by q assumes unit length; any other length would distort the axes.
    Quaternion q = rotation.normalized();
    // Each column is where a unit axis lands, stretched by its own factor, which is why scale acts
    // before rotation. With 90 degrees about y and scale (2, 3, 4), the columns are (0, 0, -2),
    // (0, 3, 0) and (4, 0, 0).
    Vector3 xAxis = q * Vector3::right * scale.x;
    Vector3 yAxis = q * Vector3::up * scale.y;
    Vector3 zAxis = q * Vector3::forward * scale.z;
    // The w of 0 on the axes and 1 on the position makes the bottom row 0, 0, 0, 1, so a TRS
    // matrix leaves a point's w at 1.
    return Matrix4x4(Vector4(xAxis, 0.0f), Vector4(yAxis, 0.0f), Vector4(zAxis, 0.0f),
                     Vector4(position, 1.0f));
}

Matrix4x4 Matrix4x4::translate(const Vector3& offset) {
    return TRS(offset, Quaternion::identity, Vector3::one);
}

Matrix4x4 Matrix4x4::rotate(const Quaternion& rotation) {
    return TRS(Vector3::zero, rotation, Vector3::one);
}

Matrix4x4 Matrix4x4::scale(const Vector3& factors) {
    return TRS(Vector3::zero, Quaternion::identity, factors);
}

Matrix4x4 Matrix4x4::perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    // The RH_NO variant fixes handedness and depth range whatever glm's configuration macros say.
    // glm takes radians, hence the conversion.
    return fromGlm(glm::perspectiveRH_NO(fovYDegrees * Mathf::Deg2Rad, aspect, zNear, zFar));
}

Matrix4x4 Matrix4x4::ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
    return fromGlm(glm::orthoRH_NO(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 Matrix4x4::lookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    // This places an object and is not a view matrix. If from and to coincide, lookRotation warns
    // and gives identity, leaving a plain translation.
    return TRS(from, Quaternion::lookRotation(to - from, up), Vector3::one);
}

Matrix4x4 Matrix4x4::inverse() const {
    glm::mat4 g = toGlm(*this);
    float det = glm::determinant(g);
    // The test is exact because a small determinant can be legitimate: a uniform scale of 0.001
    // gives about 1e-9 and still inverts. Infinite or NaN determinants also end in the zero
    // matrix.
    if (det == 0.0f || !std::isfinite(det)) return zero;
    return fromGlm(glm::inverse(g));
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) t(c, r) = (*this)(r, c);
    }
    return t;
}

float Matrix4x4::determinant() const {
    return glm::determinant(toGlm(*this));
}

bool Matrix4x4::isIdentity() const {
    return *this == identity;
}

Vector3 Matrix4x4::multiplyPoint(const Vector3& p) const {
    const Matrix4x4& m = *this;
    float x = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3);
    float y = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3);
    float z = m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3);
    float w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
    // For a TRS matrix w is 1 and this agrees with multiplyPoint3x4. For a perspective matrix w is
    // -p.z, so a point at z = -10 is divided by 10.
    return Vector3(x / w, y / w, z / w);
}

Vector3 Matrix4x4::multiplyPoint3x4(const Vector3& p) const {
    const Matrix4x4& m = *this;
    return Vector3(m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
                   m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
                   m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3));
}

Vector3 Matrix4x4::multiplyVector(const Vector3& v) const {
    const Matrix4x4& m = *this;
    // Scale still applies, so a unit direction need not come out with unit length.
    return Vector3(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
                   m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
                   m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z);
}

Vector3 Matrix4x4::lossyScale() const {
    // Rotation keeps lengths, so each column's length is its scale factor without the sign: a
    // factor of -2 reads back as 2.
    return Vector3(getColumn(0).xyz().magnitude(), getColumn(1).xyz().magnitude(),
                   getColumn(2).xyz().magnitude());
}

Quaternion Matrix4x4::rotation() const {
    Vector3 xAxis = getColumn(0).xyz().normalized();
    Vector3 yAxis = getColumn(1).xyz().normalized();
    Vector3 zAxis = getColumn(2).xyz().normalized();
    // An axis scaled to zero has no direction left to recover.
    if (xAxis.sqrMagnitude() == 0.0f || yAxis.sqrMagnitude() == 0.0f ||
        zAxis.sqrMagnitude() == 0.0f) {
        return Quaternion::identity;
    }
    // Built from the forward and up columns, so a mirrored x column does not matter.
    return Quaternion::lookRotation(zAxis, yAxis);
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Row r of a times column c of b, so (a * b) * v equals a * (b * v): b acts first.
            out(r, c) =
                a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
        }
    }
    return out;
}

Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
    return Vector4(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z + m(0, 3) * v.w,
                   m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z + m(1, 3) * v.w,
                   m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z + m(2, 3) * v.w,
                   m(3, 0) * v.x + m(3, 1) * v.y + m(3, 2) * v.z + m(3, 3) * v.w);
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i) {
        // A NaN element makes a matrix unequal even to itself, while 0 and -0 compare equal.
        if (a.m_[i] != b.m_[i]) return false;
    }
    return true;
}

}  // namespace engine
