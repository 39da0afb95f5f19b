// The internal calls of the math value types and Mathf: what needs trigonometry,
// a matrix or the engine's box and noise code. Value types arrive by address and
// go back by value; every number is single precision.
#include "runtime/bindings/InternalCallTable.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/MathConstants.h"
#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/PerlinNoise.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Ray.h"
#include "runtime/core/math/RotationHelpers.h"
#include "runtime/core/math/Vector3f.h"

#include <cmath>
#include <cstdint>

namespace
{
// Lengths below this are treated as zero: a quaternion this short becomes the identity, and a look
// direction must be longer than this to be divided by its length.
constexpr float kLengthEpsilon = 1e-5f;
// Used in two units: as the shortest usable axis length in AxisAngleQuaternion, and as the
// smallest angle in radians for which Quaternion_ToAxisAngleRad works out an axis.
constexpr float kAxisEpsilon = 1e-6f;
// Passed to the matrix's own identity test, so a matrix with small rounding errors can still count
// as the identity.
constexpr float kIdentityTolerance = 1e-5f;
constexpr const char* kLookRotationZeroMessage = "Look rotation viewing vector is zero";

// Limits t to 0..1. Both comparisons are false for a NaN, so a NaN comes out as 1.
float ClampInterpolation(float t)
{
    if (t < 0.0f)
        return 0.0f;
    return t < 1.0f ? t : 1.0f;
}

// The identity for a quaternion too short to normalise.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < kLengthEpsilon)
        return Quaternionf::Identity();
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// Takes half the rotation angle, since a quaternion holds the sine and cosine of the half angle;
// both callers halve it first. The axis may have any usable length.
Quaternionf AxisAngleQuaternion(const Vector3f& axis, float halfAngle)
{
    const float length = Magnitude(axis);
    // Written as a negated "greater than" so that a NaN length also gives the identity instead of
    // spreading into the result.
    if (!(length > kAxisEpsilon))
        return Quaternionf::Identity();
    // One factor both normalises the axis and scales it by the sine. Axis (0, 2, 0) with a half
    // angle of pi/4 gives s = 0.7071 / 2 = 0.3536, so y = 0.7071 and w = 0.7071, a quarter turn
    // about y.
    const float s = std::sin(halfAngle) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

// Integer arithmetic on the 32-bit pattern, wrapping as the device does.
std::int32_t Wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// The smallest power of two not below value, found by copying the highest set bit of value - 1
// into every lower bit and adding one. For 5: 4 is filled to 7, giving 8. The initial subtraction
// keeps exact powers as they are: 8 becomes 7 and then 8 again. Zero wraps to all ones and back to
// 0, and values above 2^30 come out as the negative number with only the top bit set.
std::int32_t NextPowerOfTwo(std::int32_t value)
{
    std::uint32_t v = static_cast<std::uint32_t>(value) - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return Wrap(v + 1u);
}

// --- Vector3 ---

Vector3f Vector3_Slerp(const Vector3f* a, const Vector3f* b, float t)
{
    return SlerpVectors(*a, *b, ClampInterpolation(t));
}

// Works in place: the script's own vectors are passed by address and overwritten.
void Vector3_OrthoNormalize2(Vector3f* a, Vector3f* b) { OrthoNormalizeVectors(*a, *b); }

void Vector3_OrthoNormalize3(Vector3f* a, Vector3f* b, Vector3f* c) { OrthoNormalizeVectors3(*a, *b, *c); }

// Neither limit is clamped here; both step sizes go to the shared helper as the script gave them.
Vector3f Vector3_RotateTowards(const Vector3f* current, const Vector3f* target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    return RotateTowards(*current, *target, maxRadiansDelta, maxMagnitudeDelta);
}

// --- Quaternion ---

Quaternionf Quaternion_AngleAxis(float degrees, const Vector3f* axis)
{
    // 90 degrees becomes 0.25 of a turn, then 0.5, then 1.5708 radians; the next line halves that
    // again for the quaternion.
    const float radians = degrees / 360.0f * 2.0f * kPI;
    return AxisAngleQuaternion(*axis, radians * 0.5f);
}

Quaternionf Quaternion_AxisAngle(const Vector3f* axis, float radians) { return AxisAngleQuaternion(*axis, radians * 0.5f); }

Quaternionf Quaternion_FromToRotation(const Vector3f* from, const Vector3f* to) { return FromToQuaternion(*from, *to); }

// Tries the full forward and up rotation first, then a rotation that ignores up, and falls back to
// the identity with a logged message when forward has no usable length.
Quaternionf Quaternion_LookRotation(const Vector3f* forward, const Vector3f* upwards)
{
    Quaternionf q = Quaternionf::Identity();
    if (LookRotationToQuaternion(*forward, *upwards, q))
        return q;
    // Up parallel to forward (or zero): any rotation that looks along forward.
    const float length = Magnitude(*forward);
    if (length > kLengthEpsilon)
    {
        // The shortest way to a rotation with no usable up: turn the z axis onto the normalised
        // forward. The roll about forward is then whatever that turn leaves.
        Matrix3x3f m;
        m.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), *forward / length);
        return m.ToQuaternion();
    }
    LogString(kLogModeMessage, kLookRotationZeroMessage);
    return Quaternionf::Identity();
}

Quaternionf Quaternion_Slerp(const Quaternionf* a, const Quaternionf* b, float t)
{
    return Quaternionf::Slerp(*a, *b, ClampInterpolation(t));
}

// Interpolates each component and then normalises, which follows the same path as a slerp but not
// at constant speed. The inputs are expected to be unit quaternions.
Quaternionf Quaternion_Lerp(const Quaternionf* a, const Quaternionf* bIn, float t)
{
    t = ClampInterpolation(t);
    Quaternionf b = *bIn;
    // q and -q are the same rotation, so b is negated when it lies in the opposite half, which
    // takes the shorter way round. It also keeps the length below away from zero: halfway between
    // w = 1 and w = -1 the unflipped sum would be zero.
    if (Dot(*a, b) < 0.0f)
        b = -b;
    const Quaternionf r(a->x + t * (b.x - a->x), a->y + t * (b.y - a->y), a->z + t * (b.z - a->z), a->w + t * (b.w - a->w));
    const float length = Magnitude(r);
    return Quaternionf(r.x / length, r.y / length, r.z / length, r.w / length);
}

// Here t is passed on as it is, so values outside 0..1 reach the slerp.
Quaternionf Quaternion_UnclampedSlerp(const Quaternionf* a, const Quaternionf* b, float t) { return Quaternionf::Slerp(*a, *b, t); }

// The conjugate: the inverse of a unit quaternion, without dividing by the squared length.
Quaternionf Quaternion_Inverse(const Quaternionf* q) { return Conjugate(*q); }

Vector3f Quaternion_ToEulerRad(const Quaternionf* q) { return EulerAnglesOfQuaternion(NormalizeOrIdentity(*q)); }

Quaternionf Quaternion_FromEulerRad(const Vector3f* euler) { return Quaternionf::FromEulerRadians(*euler); }

// Returns through two addresses. For a quarter turn about y, w = 0.7071, so the angle is 2 *
// acos(w) = pi/2, and dividing y = 0.7071 by the half angle's sine, 0.7071, gives the axis (0, 1,
// 0).
void Quaternion_ToAxisAngleRad(const Quaternionf* rotation, Vector3f* axis, float* angle)
{
    const Quaternionf q = NormalizeOrIdentity(*rotation);
    // Normalising can leave w a rounding step past 1, where acos has no value.
    const float w = q.w > 1.0f ? 1.0f : (q.w < -1.0f ? -1.0f : q.w);
    *angle = 2.0f * std::acos(w);
    // With almost no rotation the vector part is too small to give a direction, so a fixed x axis
    // is reported with the tiny angle.
    if (std::fabs(*angle) < kAxisEpsilon)
    {
        *axis = Vector3f(1.0f, 0.0f, 0.0f);
        return;
    }
    // The sine of the half angle, taken from w without another trigonometric call.
    const float s = std::sqrt(1.0f - w * w);
    *axis = Vector3f(q.x / s, q.y / s, q.z / s);
}

// --- Matrix4x4 ---

Matrix4x4f Matrix4x4_Inverse(const Matrix4x4f* m)
{
    Matrix4x4f out;
    Matrix4x4f::InvertGeneral(*m, out); // all zeros when singular
    return out;
}

Matrix4x4f Matrix4x4_Transpose(const Matrix4x4f* m)
{
    // Transpose works in place, so it is done on a copy and the caller's matrix stays as it was.
    Matrix4x4f out = *m;
    out.Transpose();
    return out;
}

// Unlike Matrix4x4_Inverse, this hands the script the success flag and writes the matrix straight
// to the address it gave.
bool Matrix4x4_Invert(const Matrix4x4f* m, Matrix4x4f* result) { return Matrix4x4f::InvertGeneral(*m, *result); }

// An instance property of a value type: the runtime passes the matrix's address.
bool Matrix4x4_get_isIdentity(const Matrix4x4f* self) { return self->IsIdentity(kIdentityTolerance); }

Matrix4x4f Matrix4x4_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale)
{
    return Matrix4x4f::FromRotationTranslationScale(*position, *rotation, *scale);
}

Matrix4x4f Matrix4x4_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetOrtho(left, right, bottom, top, zNear, zFar);
    return m;
}

Matrix4x4f Matrix4x4_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetPerspective(fov, aspect, zNear, zFar);
    return m;
}

// --- Bounds ---

bool Bounds_Contains(const AABB* box, const Vector3f* point) { return AABB::Contains(*box, *point); }

// The helper takes the point first and the box second, the reverse of Bounds_Contains.
float Bounds_SqrDistance(const AABB* box, const Vector3f* point) { return AABB::SquaredDistanceTo(*point, *box); }

bool Bounds_IntersectRay(const Ray* ray, const AABB* box, float* distance) { return AABB::IntersectRay(*ray, *box, *distance); }

// --- Mathf ---

std::int32_t Mathf_ClosestPowerOfTwo(std::int32_t value)
{
    // For 5 the candidates are 8 and 4; the distances 1 and 3 choose 4. For 6 both distances are
    // 2, so 8 is returned.
    const std::int32_t next = NextPowerOfTwo(value);
    const std::int32_t previous = next / 2;
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    // A tie goes to the larger power.
    if (Wrap(v - static_cast<std::uint32_t>(previous)) < Wrap(static_cast<std::uint32_t>(next) - v))
        return previous;
    return next;
}

// The sRGB decoding curve: linear near black, a power curve above it, and a plain power from 1
// upwards. Negative input takes the linear branch, so pow never gets a negative base. 0.5 gives
// about 0.214.
float Mathf_GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}

// The reverse curve, except that negative values become 0. At exactly 1 the third branch gives
// 1.055 - 0.055 = 1, where the plain power also gives 1, so the two meet.
float Mathf_LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value <= 1.0f)
        return 1.055f * std::pow(value, 0.41666666f) - 0.055f;
    return std::pow(value, 0.41666666f);
}

// Clearing the lowest set bit leaves nothing when at most one bit is set: 8 & 7 is 0, while 6 & 5
// is 4. Zero therefore also answers true. The subtraction is unsigned so that the smallest integer
// does not overflow.
bool Mathf_IsPowerOfTwo(std::int32_t value) { return (value & Wrap(static_cast<std::uint32_t>(value) - 1u)) == 0; }

std::int32_t Mathf_NextPowerOfTwo(std::int32_t value) { return NextPowerOfTwo(value); }

// Shifts and scales the noise so that -0.69 maps to 0 and 0.793 maps to 1. The result is not
// clamped.
float Mathf_PerlinNoise(float x, float y) { return (PerlinNoise2D(x, y) + 0.69f) / 1.483f; }

// Calls that take value types by address are bound under an INTERNAL_CALL_ name; those with plain
// numbers, and the isIdentity getter, are bound under the method's own name. A signature here must
// stay in step with the managed declaration of its row.
const InternalCallRow kMathRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Vector3::INTERNAL_CALL_Slerp", Vector3_Slerp),
    INTERNAL_CALL_ROW("QortaEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2", Vector3_OrthoNormalize2),
    INTERNAL_CALL_ROW("QortaEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3", Vector3_OrthoNormalize3),
    INTERNAL_CALL_ROW("QortaEngine.Vector3::INTERNAL_CALL_RotateTowards", Vector3_RotateTowards),
    INTERNAL_CALL_ROW("QortaEngine.Quaternion::INTERNAL_CALL_AngleAxis", Quaternion_AngleAxis),
    INTERNAL_CALL_ROW("QortaEngine.Quaternion::INTERNAL_CALL_FromToRotation", Quaternion_FromToRotation),
    INTERNAL_CALL_ROW("QortaEngine.Quaternion::INTERNAL_CALL_LookRotation", Quaternion_LookRotation),
    INTERNAL_CALL_ROW("QortaEngine.Quaternion::INTERNAL_CALL_Slerp", Quaternion_Slerp),
    INTERNAL_CALL_ROW("QortaEngine.Quaternion::INTERNAL_CALL_Lerp", Quaternion_Lerp),
    INTERNAL_CALL_ROW("QortaEngine.Quaternion::INTERNAL_CALL_UnclampedSlerp", Quaternion_UnclampedSlerp),
    INTERNAL_CALL_ROW("QortaEngine.Quaternion::INTERNAL_CALL_Inverse", Quaternion_Inverse),
    INTERNAL_CALL_ROW("QortaEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", Quaternion_ToEulerRad),
    INTERNAL_CALL_ROW("QortaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", Quaternion_FromEulerRad),
    INTERNAL_CALL_ROW("QortaEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad", Quaternion_ToAxisAngleRad),
    INTERNAL_CALL_ROW("QortaEngine.Quaternion::INTERNAL_CALL_AxisAngle", Quaternion_AxisAngle),
    INTERNAL_CALL_ROW("QortaEngine.Matrix4x4::INTERNAL_CALL_Inverse", Matrix4x4_Inverse),
    INTERNAL_CALL_ROW("QortaEngine.Matrix4x4::INTERNAL_CALL_Transpose", Matrix4x4_Transpose),
    INTERNAL_CALL_ROW("QortaEngine.Matrix4x4::INTERNAL_CALL_Invert", Matrix4x4_Invert),
    INTERNAL_CALL_ROW("QortaEngine.Matrix4x4::get_isIdentity", Matrix4x4_get_isIdentity),
    INTERNAL_CALL_ROW("QortaEngine.Matrix4x4::INTERNAL_CALL_TRS", Matrix4x4_TRS),
    INTERNAL_CALL_ROW("QortaEngine.Matrix4x4::Ortho", Matrix4x4_Ortho),
    INTERNAL_CALL_ROW("QortaEngine.Matrix4x4::Perspective", Matrix4x4_Perspective),
    INTERNAL_CALL_ROW("QortaEngine.Bounds::INTERNAL_CALL_Internal_Contains", Bounds_Contains),
    INTERNAL_CALL_ROW("QortaEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance", Bounds_SqrDistance),
    INTERNAL_CALL_ROW("QortaEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay", Bounds_IntersectRay),
    INTERNAL_CALL_ROW("QortaEngine.Mathf::ClosestPowerOfTwo", Mathf_ClosestPowerOfTwo),
    INTERNAL_CALL_ROW("QortaEngine.Mathf::GammaToLinearSpace", Mathf_GammaToLinearSpace),
    INTERNAL_CALL_ROW("QortaEngine.Mathf::LinearToGammaSpace", Mathf_LinearToGammaSpace),
    INTERNAL_CALL_ROW("QortaEngine.Mathf::IsPowerOfTwo", Mathf_IsPowerOfTwo),
    INTERNAL_CALL_ROW("QortaEngine.Mathf::NextPowerOfTwo", Mathf_NextPowerOfTwo),
    INTERNAL_CALL_ROW("QortaEngine.Mathf::PerlinNoise", Mathf_PerlinNoise),
};
} // namespace

InternalCallGroup MathBindingRows() { return MakeInternalCallGroup(kMathRows); }
