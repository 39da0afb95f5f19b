// 3x3 float matrix, column-major (element (row r, column c) at index r + 3c):
// rotations, normal matrices and the rotation-and-scale part of transforms.
#pragma once

#include "runtime/core/math/Vector3f.h"

#include <type_traits>

struct Matrix4x4f;
struct Quaternionf;

struct Matrix3x3f
{
    float m_Data[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    Matrix3x3f() = default;
    static Matrix3x3f FromMatrix4x4f(const Matrix4x4f& m);
    static Matrix3x3f FromAxisAngle(const Vector3f& axis, float angle);

    float& Get(int row, int column) { return m_Data[row + 3 * column]; }
    const float& Get(int row, int column) const { return m_Data[row + 3 * column]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    void SetIdentity();
    void SetBasisRows(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    void SetScale(const Vector3f& s);
    // Rotation about a unit axis; the axis is used as given, not normalised.
    void SetAxisAngle(const Vector3f& axis, float angle);
    // Rotation taking the unit vector from onto the unit vector to.
    void SetFromToRotation(const Vector3f& from, const Vector3f& to);

    Matrix3x3f& operator*=(const Matrix3x3f& other);
    // In place; false and all zeros for a singular matrix.
    bool Invert();
    // The normal matrix: inverse then transpose (of the zeros when the inverse fails).
    bool InvertTranspose();
    void Transpose();

    Vector3f MultiplyVector3(const Vector3f& v) const;
    Quaternionf ToQuaternion() const;
};

static_assert(sizeof(Matrix3x3f) == 36 && std::is_standard_layout_v<Matrix3x3f> && std::is_trivially_copyable_v<Matrix3x3f>);
