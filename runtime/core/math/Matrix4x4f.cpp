// Construction, products, inverses and projections of 4x4 matrices. The
// operation order of every sum is the one the engine's results depend on.
#include "runtime/core/math/Matrix4x4f.h"

#include "runtime/core/math/MathConstants.h"
#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/core/math/Quaternionf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace
{
// SetScale and the projection setters start from this and then write just their nonzero elements.
Matrix4x4f Zero()
{
    Matrix4x4f m;
    std::fill(std::begin(m.m_Data), std::end(m.m_Data), 0.0f);
    return m;
}

// The flag chooses at compile time between points, which receive the translation, and directions,
// which do not. Each element is read completely before its result is written, so in and out may be
// the same buffer with equal strides. Bytes between the vectors of the output are left untouched,
// and a count of zero or less does nothing.
template<bool kAddTranslation>
void TransformStrided(const Matrix4x4f& m, const void* in, std::size_t inStride, void* out, std::size_t outStride, int count)
{
    const unsigned char* src = static_cast<const unsigned char*>(in);
    unsigned char* dst = static_cast<unsigned char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // Strided streams need not be float aligned; go through copies.
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        const Vector3f r = kAddTranslation ? m.MultiplyPoint3(v) : m.MultiplyVector3(v);
        std::memcpy(dst, &r, sizeof(r));
    }
}
} // namespace

Matrix4x4f Matrix4x4f::FromMatrix3x3f(const Matrix3x3f& m)
{
    Matrix4x4f r;
    for (int c = 0; c < 3; ++c)
    {
        for (int row = 0; row < 3; ++row)
            r.Get(row, c) = m.Get(row, c);
        r.Get(3, c) = 0.0f;
    }
    return r;
}

Matrix4x4f Matrix4x4f::FromTranslation(const Vector3f& t)
{
    Matrix4x4f r;
    r.SetPosition(t);
    return r;
}

Matrix4x4f Matrix4x4f::FromRotationTranslation(const Vector3f& position, const Quaternionf& rotation)
{
    Matrix4x4f r = rotation.ToMatrix4x4f();
    r.SetPosition(position);
    return r;
}

Matrix4x4f Matrix4x4f::FromRotationTranslationScale(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix4x4f r = rotation.ToMatrix4x4f();
    // Scaling the columns puts the scale before the rotation, along the object's own axes. The
    // position is set afterwards and is therefore not scaled.
    for (int row = 0; row < 3; ++row)
    {
        r.Get(row, 0) *= scale.x;
        r.Get(row, 1) *= scale.y;
        r.Get(row, 2) *= scale.z;
    }
    r.SetPosition(position);
    return r;
}

Matrix4x4f Matrix4x4f::FromInverseRotationTranslation(const Vector3f& position, const Quaternionf& rotation)
{
    // The conjugate is the inverse rotation only for a unit quaternion. Translate applies
    // -position ahead of that rotation, so the point at position lands on the origin.
    Matrix4x4f r = Conjugate(rotation).ToMatrix4x4f();
    r.Translate(-position);
    return r;
}

void Matrix4x4f::SetBasisRows(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    // Resets the translation and bottom row, which the loop below does not write.
    SetIdentity();
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = xAxis[c];
        Get(1, c) = yAxis[c];
        Get(2, c) = zAxis[c];
    }
}

void Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    // Here the axes become columns, the reverse of SetBasisRows: local x is carried onto xAxis.
    // The axes are used as given, without being normalised or made perpendicular.
    const Vector3f axes[3] = {xAxis, yAxis, zAxis};
    for (int c = 0; c < 3; ++c)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, c) = axes[c][row];
        Get(3, c) = 0.0f;
    }
    SetPosition(position);
    Get(3, 3) = 1.0f;
}

void Matrix4x4f::SetScale(const Vector3f& s)
{
    *this = Zero();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    Get(3, 3) = 1.0f;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    Matrix4x4f temp;
    MultiplyMatrices4x4(this, &other, &temp);
    CopyMatrix4x4(&temp, this);
    return *this;
}

void Matrix4x4f::Scale(const Vector3f& s)
{
    // Multiplies by the scale on the right, so it acts before the existing transform. The bottom
    // row is included to keep the product correct for projective matrices too.
    for (int row = 0; row < 4; ++row)
    {
        Get(row, 0) *= s.x;
        Get(row, 1) *= s.y;
        Get(row, 2) *= s.z;
    }
}

void Matrix4x4f::Translate(const Vector3f& t)
{
    // t is measured in the matrix's local space. With an x scale of 2 and an x position of 3,
    // translating by (1,0,0) moves the position to 3 + 2 = 5.
    for (int row = 0; row < 4; ++row)
        Get(row, 3) = Get(row, 3) + ((Get(row, 0) * t.x + Get(row, 1) * t.y) + Get(row, 2) * t.z);
}

void Matrix4x4f::Transpose()
{
    // Source and destination are the same matrix, so the kernel has to work in place.
    TransposeMatrix4x4Neon(this, this);
}

void Matrix4x4f::MultiplyAffine(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Built in a temporary so that out may alias a or b.
    Matrix4x4f r;
    // Both bottom rows are taken to be 0, 0, 0, 1 and are never read, so perspective terms in a or
    // b would be ignored.
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            r.Get(i, j) = (a.Get(i, 0) * b.Get(0, j) + a.Get(i, 1) * b.Get(1, j)) + a.Get(i, 2) * b.Get(2, j);
        r.Get(i, 3) = a.Get(i, 3) + ((a.Get(i, 0) * b.Get(0, 3) + a.Get(i, 1) * b.Get(1, 3)) + a.Get(i, 2) * b.Get(2, 3));
        r.Get(3, i) = 0.0f;
    }
    r.Get(3, 3) = 1.0f;
    out = r;
}

bool Matrix4x4f::InvertGeneral(const Matrix4x4f& source, Matrix4x4f& out)
{
    // Four rows of [source row | identity row]; pointers are swapped for pivoting.
    float rows[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            rows[i][j] = source.Get(i, j);
            rows[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
    float* r0 = rows[0];
    float* r1 = rows[1];
    float* r2 = rows[2];
    float* r3 = rows[3];

    // By now source is fully copied into rows, so clearing out is fine even when both are the same
    // matrix.
    auto fail = [&out]() {
        out = Zero();
        return false;
    };

    // Three swaps from the bottom up carry the largest first-column magnitude to r0: 1, 2, 0, 5
    // becomes 5, 1, 2, 0. This keeps the multiplier magnitudes at 1 or below, and a zero pivot
    // means that the whole column is zero. The test is for exact zero, with no tolerance.
    if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
    if (r0[0] == 0.0f)
        return fail();

    float m1 = r1[0] / r0[0];
    float m2 = r2[0] / r0[0];
    float m3 = r3[0] / r0[0];
    // Starts at column 1: the entries under the pivot are not cleared, since no later step reads
    // them.
    for (int j = 1; j < 8; ++j)
    {
        const float s = r0[j];
        // The identity half is sparse: skipping zero entries keeps exact zeros exact.
        if (j >= 4 && s == 0.0f)
            continue;
        r1[j] -= m1 * s;
        r2[j] -= m2 * s;
        r3[j] -= m3 * s;
    }

    if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return fail();

    m2 = r2[1] / r1[1];
    m3 = r3[1] / r1[1];
    for (int j = 2; j < 8; ++j)
    {
        const float s = r1[j];
        if (j >= 4 && s == 0.0f)
            continue;
        r2[j] -= m2 * s;
        r3[j] -= m3 * s;
    }

    if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();

    m3 = r3[2] / r2[2];
    for (int j = 3; j < 8; ++j)
        r3[j] -= m3 * r2[j];

    if (r3[3] == 0.0f)
        return fail();

    // Back substitution runs from the bottom row up and updates just the right half. Each row must
    // be final before it is subtracted from the rows above, so the order of these blocks matters.
    float s = 1.0f / r3[3];
    for (int j = 4; j < 8; ++j)
        r3[j] *= s;

    m2 = r2[3];
    s = 1.0f / r2[2];
    for (int j = 4; j < 8; ++j)
        r2[j] = s * (r2[j] - r3[j] * m2);
    m1 = r1[3];
    for (int j = 4; j < 8; ++j)
        r1[j] -= r3[j] * m1;
    float m0 = r0[3];
    for (int j = 4; j < 8; ++j)
        r0[j] -= r3[j] * m0;

    m1 = r1[2];
    s = 1.0f / r1[1];
    for (int j = 4; j < 8; ++j)
        r1[j] = s * (r1[j] - r2[j] * m1);
    m0 = r0[2];
    for (int j = 4; j < 8; ++j)
        r0[j] -= r2[j] * m0;

    m0 = r0[1];
    s = 1.0f / r0[0];
    for (int j = 4; j < 8; ++j)
        r0[j] = s * (r0[j] - r1[j] * m0);

    // The pointers hold the rows in pivot order; reading rows directly would undo the swaps and
    // scramble the inverse.
    const float* const finalRows[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.Get(i, j) = finalRows[i][4 + j];
    return true;
}

bool Matrix4x4f::InvertAffinePart(const Matrix4x4f& source, Matrix4x4f& out)
{
    // Read from a copy so that out may be the source.
    const Matrix4x4f m = source;
    const float m00 = m.Get(0, 0), m01 = m.Get(0, 1), m02 = m.Get(0, 2), m03 = m.Get(0, 3);
    const float m10 = m.Get(1, 0), m11 = m.Get(1, 1), m12 = m.Get(1, 2), m13 = m.Get(1, 3);
    const float m20 = m.Get(2, 0), m21 = m.Get(2, 1), m22 = m.Get(2, 2), m23 = m.Get(2, 3);

    // Positive and negative terms are summed apart to limit cancellation.
    float positive = 0.0f;
    float negative = 0.0f;
    // The six products of the 3x3 determinant. The bottom row of the source is not looked at, and
    // the result always gets 0, 0, 0, 1 there.
    const float terms[6] = {m00 * m11 * m22, m10 * m21 * m02, m20 * m01 * m12,
                            -(m20 * m11 * m02), -(m10 * m01 * m22), -(m00 * m21 * m12)};
    for (float t : terms)
    {
        if (t >= 0.0f)
            positive += t;
        else
            negative += t;
    }
    const float det = positive + negative;
    // Rejects determinants below roughly 3.2e-13 in magnitude. A uniform scale of 1e-4 has
    // determinant 1e-12 and passes, while 1e-5 gives 1e-15 and fails, although InvertGeneral would
    // still invert it.
    if (double(det * det) < 1e-25)
    {
        out = Zero();
        return false;
    }

    const float inv = 1.0f / det;
    Matrix4x4f r;
    // Transposed cofactors over the determinant: element (0,1) uses the minor of source element
    // (1,0).
    r.Get(0, 0) = inv * (m11 * m22 - m21 * m12);
    r.Get(0, 1) = -inv * (m01 * m22 - m21 * m02);
    r.Get(0, 2) = inv * (m01 * m12 - m11 * m02);
    r.Get(1, 0) = -inv * (m10 * m22 - m20 * m12);
    r.Get(1, 1) = inv * (m00 * m22 - m20 * m02);
    r.Get(1, 2) = -inv * (m00 * m12 - m10 * m02);
    r.Get(2, 0) = inv * (m10 * m21 - m20 * m11);
    r.Get(2, 1) = -inv * (m00 * m21 - m20 * m01);
    r.Get(2, 2) = inv * (m00 * m11 - m10 * m01);
    for (int i = 0; i < 3; ++i)
    {
        // Needs the finished 3x3 part of this row, through which the source translation is taken
        // and negated. A scale of 2 with a translation of 6 gives 0.5 and -3.
        r.Get(i, 3) = -((r.Get(i, 0) * m03 + r.Get(i, 1) * m13) + r.Get(i, 2) * m23);
        r.Get(3, i) = 0.0f;
    }
    r.Get(3, 3) = 1.0f;
    out = r;
    return true;
}

double Matrix4x4f::Determinant() const
{
    // Leibniz expansion over the 24 permutations of the columns, in double.
    int perm[4] = {0, 1, 2, 3};
    double sum = 0.0;
    // next_permutation visits all 24 orders only because perm starts sorted. An odd number of
    // inversions makes a term negative: 1, 0, 2, 3 has one, so its product is subtracted.
    do
    {
        int inversions = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                inversions += perm[i] > perm[j];
        double product = 1.0;
        for (int row = 0; row < 4; ++row)
            product *= double(Get(row, perm[row]));
        sum += (inversions & 1) ? -product : product;
    } while (std::next_permutation(perm, perm + 4));
    return sum;
}

bool Matrix4x4f::IsIdentity(float threshold) const
{
    const Matrix4x4f identity;
    return CompareApproximately(*this, identity, threshold);
}

bool Matrix4x4f::CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float distance)
{
    // distance bounds each element separately and is exclusive, so a distance of 0 rejects even
    // equal matrices.
    for (int i = 0; i < 16; ++i)
    {
        // Written so that a NaN difference fails the comparison.
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < distance))
            return false;
    }
    return true;
}

// Returns 0 for unit column lengths, 1 for a uniform scale, which is stored in outScale, and 2
// otherwise, with outScale left at 1. Lengths carry no sign, so a mirrored matrix is classed like
// its unmirrored form.
int Matrix4x4f::ClassifyScale(const Matrix4x4f& m, float& outScale, float epsilon)
{
    outScale = 1.0f;
    float lengths[3];
    for (int c = 0; c < 3; ++c)
    {
        const float a = m.Get(0, c), b = m.Get(1, c), d = m.Get(2, c);
        lengths[c] = std::sqrt((a * a + b * b) + d * d);
    }
    const float mn = std::min({lengths[0], lengths[1], lengths[2]});
    const float mx = std::max({lengths[0], lengths[1], lengths[2]});
    const double eps = epsilon;
    if (double(mn) >= 1.0 - eps && double(mx) <= 1.0 + eps)
        return 0;
    // The zero check keeps a collapsed axis out of the division and classes it as 2. With epsilon
    // 0.001, lengths 2, 2 and 2.001 give a ratio of 1.0005 and count as uniform with scale 2.
    if (mn != 0.0f && double(mx / mn) < 1.0 + eps)
    {
        outScale = mn;
        return 1;
    }
    return 2;
}

void Matrix4x4f::SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar)
{
    const float half = fovyDegrees * 0.5f;
    const float fraction = half / 360.0f;
    // Half the field of view in radians: 90 degrees gives 45, then 0.125, then a quarter of pi,
    // whose cotangent is 1.
    const float angle = (fraction + fraction) * kPI;
    const float cotangent = std::cos(angle) / std::sin(angle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Must follow SetPerspectiveCotan, which resets the matrix and writes this element without the
    // aspect.
    Get(0, 0) = cotangent / aspect;
}

void Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    *this = Zero();
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    // Depth runs from -1 at z = -zNear to 1 at z = -zFar after the divide. For planes 1 and 3 the
    // terms are -2 and -3: z = -3 gives 3, divided by w = 3. Equal planes would divide by zero.
    Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    Get(2, 3) = ((zNear + zNear) * zFar) / (zNear - zFar);
    Get(3, 2) = -1.0f;
}

// top comes before bottom here, whereas SetOrtho takes bottom first. The four sides are measured
// on the near plane; when they are symmetric, the two off-centre terms become zero.
void Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    *this = Zero();
    Get(0, 0) = (2.0f * zNear) / (right - left);
    Get(0, 2) = (left + right) / (right - left);
    Get(1, 1) = (2.0f * zNear) / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
    Get(2, 3) = -((2.0f * zFar) * zNear) / (zFar - zNear);
    Get(3, 2) = -1.0f;
}

void Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    *this = Zero();
    // Maps each range linearly onto -1..1 with w staying 1. For left 0 and right 800 the scale is
    // 0.0025 and the offset -1, so x = 800 lands on 1.
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
}

void Matrix4x4f::TransformPoints(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformStrided<true>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

// Results are not renormalised, so any scale in m changes their lengths.
void Matrix4x4f::TransformDirections(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformStrided<false>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

// Strides are in bytes from the start of one vector to the next, so positions can be transformed
// inside interleaved vertex data.
void Matrix4x4f::TransformPointsStrided(const Matrix4x4f& m, const void* in, std::size_t inStride, void* out, std::size_t outStride, int count)
{
    TransformStrided<true>(m, in, inStride, out, outStride, count);
}

void Matrix4x4f::TransformDirectionsStrided(const Matrix4x4f& m, const void* in, std::size_t inStride, void* out, std::size_t outStride, int count)
{
    TransformStrided<false>(m, in, inStride, out, outStride, count);
}
