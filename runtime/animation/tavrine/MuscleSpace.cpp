// Joint rotations to and from muscle values through a node's Axes, and the
// set-up of those Axes from a default record and a reference pose.
#include "runtime/animation/tavrine/HumanTables.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tavrine/Xform.h"

#include <cmath>

namespace tavrine
{
namespace
{
using math::float4;

// Reads the sign bit, so the result is never 0 and a negative zero counts as −1.
float SignOf(float lane) { return std::signbit(lane) ? -1.0f : 1.0f; }

// A zero scalar part stands in as 0.000001 so the half-angle tangents stay finite.
float NonZeroW(float w) { return w == 0.0f ? 0.000001f : w; }

// Maps min to −1 and max to 1, each side scaled by its own limit: −0.5 with a min of −1 gives
// −0.5. A limit of 0 locks its side to 0, and one of the wrong sign passes the angle through
// unscaled. Nothing is clamped, so an angle past its limit goes beyond ±1.
float NormalizeByLimit(float angle, float min, float max)
{
    if (angle < 0.0f)
        return min < 0.0f ? -angle / min : (min > 0.0f ? angle : 0.0f);
    return max > 0.0f ? angle / max : (max < 0.0f ? angle : 0.0f);
}

// The inverse of NormalizeByLimit, with the same three cases for each side. An angle on a locked
// side is not recovered, since both directions give 0 there.
float DenormalizeByLimit(float muscle, float min, float max)
{
    if (muscle < 0.0f)
        return min < 0.0f ? -min * muscle : (min > 0.0f ? muscle : 0.0f);
    return max > 0.0f ? max * muscle : (max < 0.0f ? muscle : 0.0f);
}

// The half angle of a joint angle, rounded onto the grid of π/2 and kept just
// inside the tangent's poles.
float HalfAngle(float angle)
{
    const float halfPi = 1.57079637f;
    // Adding and subtracting the constant is what drops the low bits; floating-point settings that
    // let the compiler reorder sums could remove the step.
    const float magnitude = (std::fabs(angle) * 0.5f + halfPi) - halfPi;
    const float signed_ = std::copysign(magnitude, angle);
    return std::fmin(std::fmax(signed_, -1.57079542f), 1.57079732f);
}

// A ratio of polynomials close to tan(h): 0.5 gives about 0.5463. It is odd in h, so a negative
// half angle needs no case of its own.
float TangentApproximation(float h)
{
    const float h2 = h * h;
    return h * (1.0f + -0.0957823023f * h2) / (1.0f + -0.429116189f * h2 + 0.00970993657f * h2 * h2);
}

// A unit quaternion for a turn in radians about axis 0, 1 or 2; a 3 would overwrite the scalar
// part.
float4 AxisRotation(int axis, float angle)
{
    float4 q = { 0, 0, 0, std::cos(angle * 0.5f) };
    (&q.x)[axis] = std::sin(angle * 0.5f);
    return q;
}

} // namespace

// Null means that the node has no joint frame, which the two conversions handle with a plain
// half-angle form. The pointer leads into the skeleton's own array, and SetupAxes writes through
// it.
const Axes* Skeleton::NodeAxes(const Skeleton& skeleton, int32_t node)
{
    if (node < 0 || (uint32_t)node >= skeleton.m_Count || skeleton.m_Node.IsNull())
        return nullptr;
    const int32_t id = skeleton.m_Node[node].m_AxesId;
    if (id < 0 || (uint32_t)id >= skeleton.m_AxesCount || skeleton.m_AxesArray.IsNull())
        return nullptr;
    return &skeleton.m_AxesArray[id];
}

void Skeleton::RotationToMuscles(float4& result, const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    result = math::zero4();
    if (!SkeletonPose::Holds(pose, node))
        return;
    const float4 q = pose.m_X[node].q;
    const Axes* axes = Skeleton::NodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        // The lanes are tangents of half angles here: a quarter turn about x gives 1 in the first
        // lane. MusclesToRotation rebuilds the rotation by normalising the lanes with a scalar
        // part of 1.
        const float w = NonZeroW(q.w);
        result = { q.x / w, q.y / w, q.z / w, 0.0f };
        return;
    }
    // Takes the joint frame off again: MusclesToRotation builds q as pre · qa · conjugate(post),
    // so qa is conjugate(pre) · q · post. The formulas below need it at unit length.
    const float4 qa = math::normalizeQuat(math::quatMul(math::quatMul(math::quatConj(axes->m_PreQ), q), axes->m_PostQ));
    float ax, ay, az;
    if (axes->m_Type == 3)
    {
        const float x = qa.x, y = qa.y, z = qa.z, w = qa.w;
        // For a turn about x, then y, then z, t is minus half the sine of the y angle. Within
        // about 0.12 degrees of ±90 degrees the x and z turns share one line, so z is set to 0 and
        // x carries the whole turn.
        const float t = x * z - y * w;
        if (t >= 0.499998987f)
        {
            ax = std::atan2(x * w - y * z, -x * z - y * w);
            ay = -1.57079637f;
            az = 0.0f;
        }
        else if (t <= -0.499998987f)
        {
            ax = std::atan2(x * y - z * w, w * w + y * y - 0.5f);
            ay = 1.57079637f;
            az = 0.0f;
        }
        else
        {
            ax = std::atan2(x * w + y * z, w * w + z * z - 0.5f);
            // The guards above keep 2t inside the range of asin, with the product taken in double.
            ay = (float)-std::asin(2.0 * (double)t);
            az = std::atan2(x * y + z * w, w * w + x * x - 0.5f);
        }
    }
    else
    {
        const float w = NonZeroW(qa.w);
        // Dividing by the scalar part makes X the tangent of half the twist.
        const float X = qa.x / w, Y = qa.y / w, Z = qa.z / w;
        const float sx = SignOf(axes->m_Sgn.x), sy = SignOf(axes->m_Sgn.y), sz = SignOf(axes->m_Sgn.z);
        const float twist = 1.0f + X * X;
        ax = 2.0f * std::atan(sx * X);
        if (axes->m_Type == 1)
        {
            // Swing times twist mixes the lanes into Y = ty + tx·tz and Z = tz − tx·ty, which
            // these lines solve for ty and tz. With tx 0.5, ty 0.2 and tz 0.1, Y is 0.25 and Z is
            // 0, and 0.25 / 1.25 gives back 0.2.
            ay = 2.0f * std::atan(sy * (Y - X * Z) / twist);
            az = 2.0f * std::atan(sz * (Z + X * Y) / twist);
        }
        else if (axes->m_Type == 2)
        {
            // Twist times swing reverses the sign of the mixed terms, hence the opposite signs
            // here.
            ay = 2.0f * std::atan(sy * (Y + X * Z) / twist);
            az = 2.0f * std::atan(sz * (Z - X * Y) / twist);
        }
        else
        {
            ay = 2.0f * std::atan(sy * Y);
            az = 2.0f * std::atan(sz * Z);
        }
    }
    const Limit& limit = axes->m_Limit;
    result = { NormalizeByLimit(ax, limit.m_Min.x, limit.m_Max.x), NormalizeByLimit(ay, limit.m_Min.y, limit.m_Max.y),
               NormalizeByLimit(az, limit.m_Min.z, limit.m_Max.z), 0.0f };
}

// Writes only the node's local rotation; its translation stays. Without axes, zero muscles give
// the identity.
void Skeleton::MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& m, int32_t node)
{
    if (!SkeletonPose::Holds(pose, node))
        return;
    float4& q = pose.m_X[node].q;
    const Axes* axes = Skeleton::NodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        q = math::normalizeQuat({ m.x, m.y, m.z, 1.0f });
        return;
    }
    float4 qa;
    // Turns about x first, then y, then z, the order that the type 3 branch of RotationToMuscles
    // takes apart.
    if (axes->m_Type == 3)
        qa = math::quatMul(math::quatMul(AxisRotation(2, m.z), AxisRotation(1, m.y)), AxisRotation(0, m.x));
    else
    {
        const Limit& limit = axes->m_Limit;
        // A muscle of 0.5 with a max of 1.6 radians is an angle of 0.8, so the lane holds
        // tan(0.4), about 0.42. The sign is its own inverse, so reading the muscle back multiplies
        // by it again.
        const float tx = SignOf(axes->m_Sgn.x) * TangentApproximation(HalfAngle(DenormalizeByLimit(m.x, limit.m_Min.x, limit.m_Max.x)));
        const float ty = SignOf(axes->m_Sgn.y) * TangentApproximation(HalfAngle(DenormalizeByLimit(m.y, limit.m_Min.y, limit.m_Max.y)));
        const float tz = SignOf(axes->m_Sgn.z) * TangentApproximation(HalfAngle(DenormalizeByLimit(m.z, limit.m_Min.z, limit.m_Max.z)));
        const float4 twist = { tx, 0, 0, 1 }, swing = { 0, ty, tz, 1 };
        if (axes->m_Type == 1)
            qa = math::normalizeQuat(math::quatMul(swing, twist));
        else if (axes->m_Type == 2)
            qa = math::normalizeQuat(math::quatMul(twist, swing));
        else
            qa = math::normalizeQuat({ tx, ty, tz, 1.0f });
    }
    q = math::normalizeQuat(math::quatMul(math::quatMul(axes->m_PreQ, qa), math::quatConj(axes->m_PostQ)));
}

// Expects the reference pose in global space, and changes nothing for a node without axes. A
// negative reference node means that there is no bone end to measure or aim at.
void Skeleton::SetupAxes(Skeleton& skeleton, const SkeletonPose& global, const DefaultAxes& record, int32_t node,
               int32_t referenceNode, int mirror, float lengthFactor)
{
    Axes* axes = const_cast<Axes*>(Skeleton::NodeAxes(skeleton, node));
    if (axes == nullptr || !SkeletonPose::Holds(global, node))
        return;
    const bool hasReference = referenceNode >= 0 && SkeletonPose::Holds(global, referenceNode);
    const float toRadians = 0.0174532924f;
    axes->m_Limit.m_Min = { record.min[0] * toRadians, record.min[1] * toRadians, record.min[2] * toRadians, 0.0f };
    axes->m_Limit.m_Max = { record.max[0] * toRadians, record.max[1] * toRadians, record.max[2] * toRadians, 0.0f };
    // The other side of the body negates the x and z signs and, further down, conjugates the
    // pre-rotation, so one record serves both sides.
    if (mirror == 1)
        axes->m_Sgn = { record.sgn[0], record.sgn[1], record.sgn[2], 1.0f };
    else
        axes->m_Sgn = { -record.sgn[0], record.sgn[1], -record.sgn[2], -1.0f };
    axes->m_Type = (uint32_t)record.type;

    const float4 position = global.m_X[node].t;
    const float4 towards = hasReference ? global.m_X[referenceNode].t - position : math::zero4();
    // Only the size of the factor scales the length; its sign matters for axis code 0, where a
    // negative factor points x away from the reference node.
    axes->m_Length = std::fabs(lengthFactor) * (hasReference ? std::sqrt(math::dot3(towards, towards)) : 1.0f);

    // The joint frame: x along the bone, y across it from the post vector. A
    // bone of no length or a post vector along the bone leaves the identity
    // frame rather than NaN.
    float4 frame = math::quatIdentity();
    // Code 0 takes its direction from the reference node, so without one the frame stays the
    // identity.
    if (record.axisCode != 0 || hasReference)
    {
        float4 u;
        switch (record.axisCode)
        {
        case 0: u = math::normalize3(towards * lengthFactor); break;
        case 1: u = { 1, 0, 0, 0 }; break;
        case -1: u = { -1, 0, 0, 0 }; break;
        case 2: u = { 0, 1, 0, 0 }; break;
        case -2: u = { 0, -1, 0, 0 }; break;
        case 3: u = { 0, 0, 1, 0 }; break;
        default: u = { 0, 0, -1, 0 }; break;
        }
        const float4 post = { record.postQ[0], record.postQ[1], record.postQ[2], 0.0f };
        // A post vector along z with u along x gives y along y, and the last cross product
        // completes a right-handed frame.
        const float4 y = math::normalize3(math::cross3(post, u));
        if (math::dot3(u, u) > 0.0f && math::dot3(y, y) > 0.0f)
            frame = math::quatFromAxes(u, y, math::cross3(u, y));
    }
    const float4 nodeRotation = global.m_X[node].q;
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    // A node without a usable parent is measured against the identity.
    const float4 parentRotation = parent >= 0 && parent < node && SkeletonPose::Holds(global, parent) ? global.m_X[parent].q : math::quatIdentity();
    float4 pre = { record.preQ[0], record.preQ[1], record.preQ[2], record.preQ[3] };
    if (mirror != 1)
        pre = math::quatConj(pre);
    // Both rotations share the same frame so that the reference pose reads as zero muscles when
    // the record's pre-rotation is the identity; any other pre-rotation moves the zero point away
    // from that pose.
    axes->m_PostQ = math::normalizeQuat(math::quatMul(math::quatConj(nodeRotation), frame));
    axes->m_PreQ = math::normalizeQuat(math::quatMul(math::quatMul(math::quatConj(parentRotation), pre), frame));
}
} // namespace tavrine
