// Direction and rotation helpers built on the matrix and quaternion operations.
#include "runtime/core/math/RotationHelpers.h"

#include "runtime/core/math/MathConstants.h"

#include <cmath>

namespace
{
// Lengths below this count as zero. The helpers test against it before dividing by a length, and
// fall back to the identity, a substitute axis or a linear step.
constexpr float kTinyLength = 1e-5f;

Vector3f LerpComponents(const Vector3f& a, const Vector3f& b, float t)
{
    // Weighting both ends, rather than adding a scaled difference, gives exactly a at t = 0 and
    // exactly b at t = 1 for finite input.
    const float s = 1.0f - t;
    return Vector3f(s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z);
}

// Treats a component within 1e-5 of zero as zero.
float CleanComponent(float c)
{
    if (c < 0.0f)
        return c > -kTinyLength ? 0.0f : c;
    return c < kTinyLength ? 0.0f : c;
}
} // namespace

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    // Written so that NaN lengths also give the identity.
    if (!(fromLength >= kTinyLength) || !(toLength >= kTinyLength))
        return Quaternionf::Identity();
    Matrix3x3f m;
    m.SetFromToRotation(from / fromLength, to / toLength);
    return m.ToQuaternion();
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out)
{
    const float viewLength = Magnitude(view);
    if (viewLength < kTinyLength)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;
    // The order matters: up (0, 1, 0) and z (0, 0, 1) give x = (1, 0, 0), so looking along +z
    // yields the identity. up need not be unit length or perpendicular to view, but if it is zero
    // or parallel to view the product vanishes and no x axis exists.
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < kTinyLength)
    {
        out.SetIdentity();
        return false;
    }
    x = x / xLength;
    const Vector3f y = Cross(z, x);
    // z and x are perpendicular unit vectors, so y should be unit length too; this confirms it
    // before anything is written.
    if (std::fabs(SqrMagnitude(y) - 1.0f) < 1e-6f)
    {
        for (int r = 0; r < 3; ++r)
        {
            // The axes become columns, so the matrix turns +z onto the view direction.
            out.Get(r, 0) = x[r];
            out.Get(r, 1) = y[r];
            out.Get(r, 2) = z[r];
        }
        return true;
    }
    // Unlike the two earlier failures, this one leaves out untouched. NaN input ends here, because
    // every comparison with it is false.
    return false;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out)
{
    // A local matrix keeps the caller's quaternion unchanged when the look rotation fails.
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, m))
        return false;
    out = m.ToQuaternion();
    return true;
}

void OrthoNormalizeVectors(Vector3f& u, Vector3f& v)
{
    const float uLength = Magnitude(u);
    u = uLength > kTinyLength ? u / uLength : Vector3f(1.0f, 0.0f, 0.0f);
    // Removes the part of v along u, which needs u at unit length already: with u = (1, 0, 0), v =
    // (3, 4, 0) becomes (0, 4, 0) and then (0, 1, 0). If v was parallel to u nothing remains, and
    // a perpendicular is made up from u.
    v = v - u * Dot(u, v);
    const float vLength = Magnitude(v);
    v = vLength < kTinyLength ? OrthoNormalVectorFast(u) : v / vLength;
}

void OrthoNormalizeVectors3(Vector3f& u, Vector3f& v, Vector3f& w)
{
    OrthoNormalizeVectors(u, v);
    // One part at a time, each against the already cleaned w.
    w = w - u * Dot(u, w);
    w = w - v * Dot(v, w);
    const float wLength = Magnitude(w);
    // The fallback completes a right-handed basis. Otherwise w stays on its own side of the u-v
    // plane, so the three vectors may be left-handed.
    w = wLength < kTinyLength ? Cross(u, v) : w / wLength;
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    // For unit n, the pair of components chosen here has a squared length of at least about 0.5,
    // so the root is never near zero. Other lengths lose that guarantee, and a zero vector would
    // divide by zero.
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance)
{
    const Vector3f delta = target - current;
    const float squaredDistance = SqrMagnitude(delta);
    // Returning target itself avoids overshoot and rounding drift. From the origin to (3, 4, 0)
    // with a limit of 2, 25 > 4, so the step goes to (1.2, 1.6, 0).
    if (squaredDistance <= maxDistance * maxDistance)
        return target;
    const float distance = std::sqrt(squaredDistance);
    if (distance > kTinyLength)
        return current + (delta / distance) * maxDistance;
    return current;
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxAngle, float maxLengthChange)
{
    const float currentLength = Magnitude(current);
    const float targetLength = Magnitude(target);
    // The negated tests also send NaN lengths to the linear path.
    if (!(currentLength > kTinyLength) || !(targetLength > kTinyLength))
        return MoveTowards(current, target, maxLengthChange);

    const Vector3f a = current / currentLength;
    const Vector3f b = target / targetLength;
    const float d = Dot(a, b);
    // Within about 0.26 degrees the cross product is too short to give a reliable axis, so the
    // vector moves straight and only maxLengthChange limits it.
    if (d > 0.99999f)
        return MoveTowards(current, target, maxLengthChange);

    Matrix3x3f rotation;
    if (d < -0.99999f)
    {
        // Opposite directions: any perpendicular axis will do.
        rotation.SetAxisAngle(OrthoNormalVectorFast(a), maxAngle);
    }
    else
    {
        const float angle = std::acos(d);
        // Capping the turn at the angle between the vectors stops it at the target direction.
        rotation.SetAxisAngle(Normalize(Cross(a, b)), angle < maxAngle ? angle : maxAngle);
    }
    const Vector3f turned = rotation.MultiplyVector3(a);

    // Length changes independently of direction: from 2 towards 5 with a limit of 1 it becomes 3.
    const float delta = targetLength - currentLength;
    float length;
    if (delta > 0.0f)
        length = currentLength + (delta < maxLengthChange ? delta : maxLengthChange);
    else
        length = currentLength - (-delta < maxLengthChange ? -delta : maxLengthChange);
    return turned * length;
}

Vector3f SlerpVectors(const Vector3f& a, const Vector3f& b, float t)
{
    const float aLength = Magnitude(a);
    const float bLength = Magnitude(b);
    if (aLength < kTinyLength || bLength < kTinyLength)
        return LerpComponents(a, b, t);

    const float k = Dot(a, b) / (aLength * bLength);
    if (k > 0.99999f)
        return LerpComponents(a, b, t);

    // Length and direction are blended separately: (1, 0, 0) and (0, 3, 0) at t = 0.5 give length
    // 2 at 45 degrees, about (1.414, 1.414, 0).
    const float length = (1.0f - t) * aLength + bLength * t;
    const Vector3f aUnit = a / aLength;
    Matrix3x3f rotation;
    // Opposite vectors have no usable cross product, so a half turn about any perpendicular axis
    // is scaled by t.
    if (k < -0.99999f)
        rotation.SetAxisAngle(OrthoNormalVectorFast(aUnit), t * kPI);
    else
        rotation.SetAxisAngle(Normalize(Cross(a, b)), std::acos(k) * t);
    return rotation.MultiplyVector3(aUnit) * length;
}

Vector3f NormalizeRobust(const Vector3f& v, float& outScale, float& outLargest)
{
    const Vector3f c(CleanComponent(v.x), CleanComponent(v.y), CleanComponent(v.z));
    const float ax = std::fabs(c.x), ay = std::fabs(c.y), az = std::fabs(c.z);

    int axis;
    if (ay > ax)
        axis = az > ay ? 2 : 1;
    else
        axis = az > ax ? 2 : 0;
    const float largest = std::fabs(c[axis]);
    if (!(largest > 0.0f))
    {
        outScale = 0.0f;
        // With scale 0, a largest of 1 lets the caller's scale / largest come out as 0 instead of
        // dividing by zero.
        outLargest = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    // Dividing by the largest component first keeps the squares in range for
    // vectors whose plain length would underflow or overflow.
    const int pAxis = (axis + 1) % 3;
    const int qAxis = (axis + 2) % 3;
    // For (3, 0, 4) the axis is z and largest is 4, so p = 0.75, q = 0 and scale = 0.8, giving
    // (0.6, 0, 0.8).
    const float p = c[pAxis] / largest;
    const float q = c[qAxis] / largest;
    const float scale = float(1.0 / std::sqrt(double(1.0f + (p * p + q * q))));

    Vector3f out;
    // The largest component divided by its own magnitude is 1 or -1, so only its sign is needed; p
    // and q already carry theirs.
    out[axis] = c[axis] < 0.0f ? -scale : scale;
    out[pAxis] = p * scale;
    out[qAxis] = q * scale;
    outScale = scale;
    outLargest = largest;
    return out;
}

Vector3f NormalizeRobustWithInverseLength(const Vector3f& v, float& outInverseLength)
{
    float scale = 0.0f;
    float largest = 1.0f;
    const Vector3f out = NormalizeRobust(v, scale, largest);
    // The true length is largest / scale, so this is its inverse: 0.8 / 4 = 0.2 for a vector of
    // length 5.
    outInverseLength = scale / largest;
    return out;
}
