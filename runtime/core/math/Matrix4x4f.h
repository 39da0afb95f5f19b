// 4x4 float matrix, column-major (element (row r, column c) at index r + 4c):
// columns 0-2 are the x, y and z axes, column 3 the translation, row 3 the
// projective row. Points are column vectors, so A * B applies B first.
#pragma once

#include "runtime/core/math/Vector3f.h"

#include <cstddef>
#include <type_traits>

struct Matrix3x3f;
struct Quaternionf;

struct Matrix4x4f
{
    float m_Data[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                        0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    Matrix4x4f() = default;
    explicit Matrix4x4f(const Matrix3x3f& m) : Matrix4x4f(FromMatrix3x3f(m)) {}
    static Matrix4x4f Identity() { return Matrix4x4f(); }
    static Matrix4x4f FromMatrix3x3f(const Matrix3x3f& m);
    static Matrix4x4f FromTranslation(const Vector3f& t);
    static Matrix4x4f FromRotationTranslation(const Vector3f& position, const Quaternionf& rotation);
    static Matrix4x4f FromRotationTranslationScale(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // The exact inverse of FromRotationTranslation for a unit rotation.
    static Matrix4x4f FromInverseRotationTranslation(const Vector3f& position, const Quaternionf& rotation);

    float& Get(int row, int column) { return m_Data[row + 4 * column]; }
    const float& Get(int row, int column) const { return m_Data[row + 4 * column]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }
    Vector3f GetAxis(int column) const { return Vector3f(Get(0, column), Get(1, column), Get(2, column)); }
    Vector3f GetPosition() const { return GetAxis(3); }
    void SetPosition(const Vector3f& p) { Get(0, 3) = p.x; Get(1, 3) = p.y; Get(2, 3) = p.z; }

    void SetIdentity() { *this = Matrix4x4f(); }
    void Assign(const Matrix4x4f& source) { *this = source; }
    Matrix4x4f& operator=(const Matrix3x3f& m) { return *this = FromMatrix3x3f(m); }
    void SetBasisRows(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    void SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    void SetScale(const Vector3f& s);

    // this = this * other; other may be this.
    Matrix4x4f& operator*=(const Matrix4x4f& other);
    // this = this * S(s)
    void Scale(const Vector3f& s);
    // this = this * T(t)
    void Translate(const Vector3f& t);
    void Transpose();

    // out = a * b for affine matrices (rows 3 ignored, row 3 of out = 0 0 0 1).
    static void MultiplyAffine(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
    // Full inverse by Gauss-Jordan elimination; false and all zeros when a pivot is
    // exactly zero. out may be source.
    static bool InvertGeneral(const Matrix4x4f& source, Matrix4x4f& out);
    // Inverse of the upper 3x4; false and all zeros when nearly singular. out may be source.
    static bool InvertAffinePart(const Matrix4x4f& source, Matrix4x4f& out);
    double Determinant() const;
    bool IsIdentity(float threshold) const;
    static bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float distance);
    // 0: unscaled within epsilon; 1: uniform scale (written to outScale); 2: non-uniform.
    static int ClassifyScale(const Matrix4x4f& m, float& outScale, float epsilon);

    void SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar);
    void SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    void SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);
    void SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // (((m00 x + m01 y) + m02 z) + m03): the translation is added last.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(((Get(0, 0) * p.x + Get(0, 1) * p.y) + Get(0, 2) * p.z) + Get(0, 3),
                        ((Get(1, 0) * p.x + Get(1, 1) * p.y) + Get(1, 2) * p.z) + Get(1, 3),
                        ((Get(2, 0) * p.x + Get(2, 1) * p.y) + Get(2, 2) * p.z) + Get(2, 3));
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f((Get(0, 0) * v.x + Get(0, 1) * v.y) + Get(0, 2) * v.z,
                        (Get(1, 0) * v.x + Get(1, 1) * v.y) + Get(1, 2) * v.z,
                        (Get(2, 0) * v.x + Get(2, 1) * v.y) + Get(2, 2) * v.z);
    }

    // Arrays may be the same array; a count of zero or less does nothing.
    static void TransformPoints(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
    static void TransformDirections(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
    static void TransformPointsStrided(const Matrix4x4f& m, const void* in, std::size_t inStride, void* out, std::size_t outStride, int count);
    static void TransformDirectionsStrided(const Matrix4x4f& m, const void* in, std::size_t inStride, void* out, std::size_t outStride, int count);
};

static_assert(sizeof(Matrix4x4f) == 64 && std::is_standard_layout_v<Matrix4x4f> && std::is_trivially_copyable_v<Matrix4x4f>);
