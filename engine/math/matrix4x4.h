#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

// 4x4 float matrix acting on column vectors (M * v), stored column by column so that
// data() can go to OpenGL as it is. Element (row, column) is m(row, column).
// == is exact.
class Matrix4x4 {
  public:
    // Zero matrix.
    constexpr Matrix4x4() = default;
    // From four columns.
    Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3);

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    float operator()(int row, int column) const { return m_[column * 4 + row]; }
    float& operator()(int row, int column) { return m_[column * 4 + row]; }
    Vector4 getColumn(int index) const;
    Vector4 getRow(int index) const;
    void setColumn(int index, const Vector4& column);
    void setRow(int index, const Vector4& row);
    const float* data() const { return m_; }

    // Translation, then rotation, then scale, read right to left: T * R * S.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 translate(const Vector3& offset);
    static Matrix4x4 rotate(const Quaternion& rotation);
    static Matrix4x4 scale(const Vector3& factors);
    // Projection to clip space with depth in -1..1 (OpenGL style); camera space looks down
    // -z there, so a camera's view matrix flips z of our left-handed world.
    static Matrix4x4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar);
    // The placement of an object at from looking at to: TRS(from, lookRotation(to - from,
    // up), one).
    static Matrix4x4 lookAt(const Vector3& from, const Vector3& to, const Vector3& up);

    // The zero matrix when this one is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;
    bool isIdentity() const;

    // Full projective transform of a point (divides by w).
    Vector3 multiplyPoint(const Vector3& point) const;
    // Affine transform of a point (ignores the bottom row): the fast path for TRS matrices.
    Vector3 multiplyPoint3x4(const Vector3& point) const;
    // Transforms a direction (no translation).
    Vector3 multiplyVector(const Vector3& vector) const;

    // The translation column and the rotation of an unskewed TRS matrix.
    Vector3 getPosition() const { return Vector3(m_[12], m_[13], m_[14]); }
    Quaternion rotation() const;
    // Column lengths of the upper 3x3 block.
    Vector3 lossyScale() const;

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend Vector4 operator*(const Matrix4x4& a, const Vector4& v);
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
    friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

  private:
    struct IdentityTag {};
    constexpr explicit Matrix4x4(IdentityTag)
        : m_{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
             0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}

    float m_[16] = {};
};

inline constexpr Matrix4x4 Matrix4x4::identity{Matrix4x4::IdentityTag{}};
inline constexpr Matrix4x4 Matrix4x4::zero{};

}  // namespace engine
