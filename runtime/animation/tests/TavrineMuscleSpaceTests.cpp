// Joint rotations to and from muscle values, and the joint axes set up from
// the default records and a reference pose.
#include "runtime/animation/tavrine/HumanTables.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tavrine/Xform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace tavrine;
using math::float4;

namespace
{
// Two nodes, the second one turned by the muscles; axesId −1 for none.
struct Joint
{
    // Members are initialised in the order of declaration, and the later ones use the earlier: the
    // skeleton needs the allocator, the pose needs the skeleton, and axes refers into the
    // skeleton. Reordering these lines breaks the setup.
    memory::ChainedAllocator allocator{ 4096 };
    Skeleton* skeleton = Skeleton::Create(2, 1, allocator);
    SkeletonPose* pose = SkeletonPose::Create(*skeleton, allocator);
    // A reference into the skeleton's own array, so what a test writes here is what the
    // conversions read. With axesId −1 the entry still exists, but node 1 no longer points to it.
    Axes& axes = skeleton->m_AxesArray[0];
    explicit Joint(int32_t axesId = 0)
    {
        skeleton->m_Node[1].m_ParentId = 0;
        skeleton->m_Node[1].m_AxesId = axesId;
    }
    // Gives access to the rotation inside the pose: tests write the input here and read the
    // converted result from the same place.
    float4& Rotation() { return pose->m_X[1].q; }
};

// The axis may have any length other than zero, and its w lane does not enter the result. {1, 1,
// 0, 0} turns about the diagonal between x and y.
float4 Turn(float4 axis, float radians)
{
    const float4 unit = math::normalize3(axis);
    const float s = std::sin(radians / 2);
    return { unit.x * s, unit.y * s, unit.z * s, std::cos(radians / 2) };
}

// The angle between two rotations, in double so that it is exact below 1e-6.
double AngleBetween(const float4& a, const float4& b)
{
    // Widening comes before the products, so these are not rounded to float. The sine is used
    // because the cosine is flat near zero: for an angle of 1e-6 the cosine of its half differs
    // from 1 by about 1.25e-13, while the sine is 5e-7.
    const double ax = a.x, ay = a.y, az = a.z, aw = a.w;
    const double bx = b.x, by = b.y, bz = b.z, bw = b.w;
    // b ⊗ conj(a): its vector length is sin(half the angle between).
    const double x = -bw * ax + aw * bx - (by * az - bz * ay);
    const double y = -bw * ay + aw * by - (bz * ax - bx * az);
    const double z = -bw * az + aw * bz - (bx * ay - by * ax);
    // The cap keeps asin in its domain when rounding lifts the length above 1. The length has no
    // sign, so q and −q measure as the same rotation. A NaN length gives π, because std::min then
    // returns its first argument, and the comparisons with 1e-6 fail.
    return 2.0 * std::asin(std::min(1.0, std::sqrt(x * x + y * y + z * z)));
}

// The w lane must be exactly 0, whatever tolerance the other three lanes are given.
void ExpectMuscles(const float4& got, const float4& expected, const std::string& what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
    EXPECT_NEAR(got.z, expected.z, tolerance) << what;
    EXPECT_EQ(got.w, 0.0f) << what;
}

// Rejects NaN and infinity in the four lanes. It serves the degenerate inputs, for which no
// particular value is expected.
bool FiniteLanes(const float4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }
} // namespace

TEST(TavrineMuscleSpace, RotationsRoundTripThroughMuscles)
{
    // A fixed seed repeats the same sequence on each run, so a failing trial can be reproduced.
    uint32_t state = 99;
    auto next = [&state](float low, float high) {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. Divided by 2^24 they
        // give a fraction from 0 to just below 1.
        return low + (high - low) * (float)(state >> 8) / 16777216.0f;
    };
    for (uint32_t type : { 1u, 2u, 0u, 7u })
        for (int trial = 0; trial < 40; ++trial)
        {
            Joint joint;
            joint.axes.m_Type = type;
            // With w held at 2 the length is at least 2, so normalising never divides by something
            // near zero. The half angle stays below atan(√3 / 2) ≈ 41°.
            joint.axes.m_PreQ = math::normalizeQuat({ next(-1, 1), next(-1, 1), next(-1, 1), 2 });
            joint.axes.m_PostQ = math::normalizeQuat({ next(-1, 1), next(-1, 1), next(-1, 1), 2 });
            // The x sign follows the parity of the trial and y turns to −0.5 on multiples of 3, so
            // six trials in a row meet the four combinations. Trial 3, for example, uses (−1,
            // −0.5, −1). The 0.5 also checks that the size of the lane is undone on the way back.
            joint.axes.m_Sgn = { trial % 2 ? -1.0f : 1.0f, trial % 3 ? 1.0f : -0.5f, -1, 1 };
            // Min and Max differ in size on each axis, so scaling with one and unscaling with the
            // other would show as a wrong angle.
            joint.axes.m_Limit.m_Min = { -1.5f, -1.2f, -2.0f, 0 };
            joint.axes.m_Limit.m_Max = { 1.0f, 0.8f, 1.7f, 0 };
            // A joint rotation of at most 90°, seen in the joint frame.
            const float4 qa = Turn({ next(-1, 1), next(-1, 1), next(-1, 1), 0 }, next(-1.5707f, 1.5707f));
            // q = pre · qa · conj(post), so conj(pre) · q · post gives back qa. The random pre-
            // and post-rotations therefore do not push the joint angle beyond the range chosen
            // above.
            const float4 q = math::normalizeQuat(
                math::quatMul(math::quatMul(joint.axes.m_PreQ, qa), math::quatConj(joint.axes.m_PostQ)));
            joint.Rotation() = q;
            float4 muscles;
            Skeleton::RotationToMuscles(muscles, *joint.skeleton, *joint.pose, 1);
            muscles.w = 123.0f; // ignored on the way back
            // Resetting the joint keeps the check from passing on the rotation that was stored for
            // the first conversion.
            joint.Rotation() = { 0, 0, 0, 1 };
            Skeleton::MusclesToRotation(*joint.skeleton, *joint.pose, muscles, 1);
            EXPECT_LT(AngleBetween(joint.Rotation(), q), 1e-6) << "type " << type << " trial " << trial;
        }
}

TEST(TavrineMuscleSpace, KnownValues)
{
    struct Case
    {
        const char* name;
        uint32_t type;
        float4 sgn, min, max, rotation;
        int32_t axesId;
        float4 expected;
    };
    const float4 kUnit = { 1, 1, 1, 1 };
    // Under this pair the rows below expect plain radians: −90° about y comes out as −1.5708,
    // neither scaled nor clamped.
    const float4 kDefaultMin = { 1, 1, 1, 1 }, kDefaultMax = { -1, -1, -1, -1 };
    // An angle is divided by the size of the limit on its own side: −1 against Min −2 gives −0.5,
    // and 0.25 against Max 0.5 gives 0.5. The sign lane multiplies the result, so 0.5 with sign −1
    // gives −0.5. Without axes the values are x, y, z over w: 0.5 / 0.5 = 1.
    const Case cases[] = {
        { "identity, type 1", 1, kUnit, kDefaultMin, kDefaultMax, { 0, 0, 0, 1 }, 0, { 0, 0, 0, 0 } },
        { "identity, type 2", 2, kUnit, kDefaultMin, kDefaultMax, { 0, 0, 0, 1 }, 0, { 0, 0, 0, 0 } },
        { "identity, type 3", 3, kUnit, kDefaultMin, kDefaultMax, { 0, 0, 0, 1 }, 0, { 0, 0, 0, 0 } },
        { "identity, type 5", 5, kUnit, kDefaultMin, kDefaultMax, { 0, 0, 0, 1 }, 0, { 0, 0, 0, 0 } },
        { "0.5 about x", 1, kUnit, { -1, -1, -1, 0 }, { 1, 1, 1, 0 }, Turn({ 1, 0, 0, 0 }, 0.5f), 0, { 0.5f, 0, 0, 0 } },
        { "0.5 about x, x sign negative", 1, { -1, 1, 1, 1 }, { -1, -1, -1, 0 }, { 1, 1, 1, 0 }, Turn({ 1, 0, 0, 0 }, 0.5f), 0,
          { -0.5f, 0, 0, 0 } },
        { "-1 within Min -2", 1, kUnit, { -2, -1, -1, 0 }, { 0.5f, 1, 1, 0 }, Turn({ 1, 0, 0, 0 }, -1.0f), 0, { -0.5f, 0, 0, 0 } },
        { "0.25 within Max 0.5", 1, kUnit, { -2, -1, -1, 0 }, { 0.5f, 1, 1, 0 }, Turn({ 1, 0, 0, 0 }, 0.25f), 0, { 0.5f, 0, 0, 0 } },
        { "a zero limit gives 0", 1, kUnit, { 0, -1, -1, 0 }, { 0, 1, 1, 0 }, Turn({ 1, 0, 0, 0 }, 0.25f), 0, { 0, 0, 0, 0 } },
        { "type 3 singular at -90 about y", 3, kUnit, kDefaultMin, kDefaultMax, Turn({ 0, 1, 0, 0 }, -1.5707964f), 0,
          { 0, -1.57079637f, 0, 0 } },
        { "type 3 singular at +90 about y", 3, kUnit, kDefaultMin, kDefaultMax, Turn({ 0, 1, 0, 0 }, 1.5707964f), 0,
          { 0, 1.57079637f, 0, 0 } },
        { "no axes", 1, kUnit, kDefaultMin, kDefaultMax, { 0, 0, 0.5f, 0.5f }, -1, { 0, 0, 1, 0 } },
        { "no axes, w 0", 1, kUnit, kDefaultMin, kDefaultMax, { 0, 0, 1e-6f, 0 }, -1, { 0, 0, 1, 0 } },
    };
    for (const Case& c : cases)
    {
        Joint joint(c.axesId);
        joint.axes.m_Type = c.type;
        joint.axes.m_Sgn = c.sgn;
        joint.axes.m_Limit.m_Min = c.min;
        joint.axes.m_Limit.m_Max = c.max;
        joint.Rotation() = c.rotation;
        float4 muscles;
        Skeleton::RotationToMuscles(muscles, *joint.skeleton, *joint.pose, 1);
        // The tolerance is wider than the default. Near ±90° the sine is flat, and a change of
        // 1e-8 in it corresponds to about 1.4e-4 in the angle.
        ExpectMuscles(muscles, c.expected, c.name, 2e-4f);
    }
    // Without axes the muscle values come back as the normalised rotation.
    Joint bare(-1);
    // (0, 0, 1) with w = 1 normalises to a quarter turn about z.
    Skeleton::MusclesToRotation(*bare.skeleton, *bare.pose, { 0, 0, 1, 0 }, 1);
    EXPECT_LT(AngleBetween(bare.Rotation(), math::normalizeQuat({ 0, 0, 0.5f, 0.5f })), 1e-6);

    // A zero rotation gives finite muscles; muscles past a half turn a finite rotation.
    Joint zero;
    zero.Rotation() = { 0, 0, 0, 0 };
    float4 muscles;
    Skeleton::RotationToMuscles(muscles, *zero.skeleton, *zero.pose, 1);
    EXPECT_TRUE(FiniteLanes(muscles));
    zero.axes.m_Type = 1;
    Skeleton::MusclesToRotation(*zero.skeleton, *zero.pose, { 9, -9, 9, 0 }, 1);
    EXPECT_TRUE(FiniteLanes(zero.Rotation()));
}

TEST(TavrineJointAxes, SetupFromDefaultRecords)
{
    // A root (node 0) and a child 1 to the side along x, a reference node 2 up on y.
    memory::ChainedAllocator allocator(4096);
    // A chain 0, 1, 2 in which each node has an axes entry of its own, so one setup call leaves
    // the others' entries to compare against.
    Skeleton* skeleton = Skeleton::Create(3, 3, allocator);
    skeleton->m_Node[1].m_ParentId = 0;
    skeleton->m_Node[2].m_ParentId = 1;
    for (int i = 0; i < 3; ++i)
        skeleton->m_Node[i].m_AxesId = i;
    SkeletonPose* global = SkeletonPose::Create(*skeleton, allocator);
    global->m_X[0].q = Turn({ 0, 0, 1, 0 }, 0.4f);
    global->m_X[1].t = { 1, 0, 0, 0 };
    global->m_X[1].q = Turn({ 1, 1, 0, 0 }, 0.7f);
    global->m_X[2].t = { 1, 2, 0, 0 };
    global->m_X[2].q = Turn({ 0, 1, 1, 0 }, -0.3f);

    const DefaultAxes& hips = HumanBoneDefaultAxes(0);
    // No reference node (−1), so there is no distance to measure and the length is the size of the
    // factor: −3 gives 3.
    Skeleton::SetupAxes(*skeleton, *global, hips, 0, -1, 1, -3.0f);
    const Axes& root = skeleton->m_AxesArray[0];
    EXPECT_FLOAT_EQ(root.m_Length, 3.0f);
    // For the root, the post-rotation alone undoes the global rotation and the pre-rotation stays
    // the identity.
    EXPECT_LT(AngleBetween(root.m_PostQ, math::quatConj(global->m_X[0].q)), 1e-6);
    EXPECT_LT(AngleBetween(root.m_PreQ, { 0, 0, 0, 1 }), 1e-6);
    EXPECT_NEAR(root.m_Limit.m_Min.x, -0.6981317f, 1e-6f);
    EXPECT_EQ(root.m_Limit.m_Min.w, 0.0f);

    // Mirroring negates the x and z signs, sets w to -1 and conjugates the pre-rotation.
    const DefaultAxes& arm = HumanBoneDefaultAxes(13);
    Skeleton::SetupAxes(*skeleton, *global, arm, 1, 2, 1, 1.0f);
    // A copy, not a reference: the next call writes the same entry, and a reference would compare
    // the mirrored axes with themselves.
    const Axes straight = skeleton->m_AxesArray[1];
    Skeleton::SetupAxes(*skeleton, *global, arm, 1, 2, 0, -1.0f);
    const Axes& mirrored = skeleton->m_AxesArray[1];
    EXPECT_EQ(mirrored.m_Sgn.x, -arm.sgn[0]);
    EXPECT_EQ(mirrored.m_Sgn.y, arm.sgn[1]);
    EXPECT_EQ(mirrored.m_Sgn.z, -arm.sgn[2]);
    EXPECT_EQ(mirrored.m_Sgn.w, -1.0f);
    EXPECT_EQ(straight.m_Sgn.w, 1.0f);
    EXPECT_FLOAT_EQ(mirrored.m_Length, straight.m_Length) << "a negative factor measures the same length";
    // Node 1 is at (1, 0, 0) and node 2 at (1, 2, 0), so the distance is 2, times the factor 1.
    EXPECT_FLOAT_EQ(straight.m_Length, 2.0f);
    EXPECT_EQ(mirrored.m_Type, straight.m_Type);

    // With an identity pre-rotation the reference pose lies at zero muscles,
    // for every axis code, with and without a reference node.
    SkeletonPose* local = SkeletonPose::Create(*skeleton, allocator);
    // The axes are set up from global rotations but the muscles are read from local ones, so the
    // same pose is needed in both spaces.
    SkeletonPose::GlobalToLocal(*skeleton, *global, *local);
    for (int32_t code : { 0, 1, -1, 2, -2, 3, 4, -3 })
        for (int32_t reference : { 2, -1 })
        {
            DefaultAxes record = HumanBoneDefaultAxes(10);
            record.axisCode = code;
            // A post vector along none of the coordinate axes, so it is not parallel to (0, 0,
            // −1), the direction used by codes 4 and −3.
            record.postQ[0] = 0.3f, record.postQ[1] = -0.2f, record.postQ[2] = 0.9f;
            Skeleton::SetupAxes(*skeleton, *global, record, 1, reference, 1, 1.0f);
            float4 muscles;
            Skeleton::RotationToMuscles(muscles, *skeleton, *local, 1);
            ExpectMuscles(muscles, { 0, 0, 0, 0 }, "axis code " + std::to_string(code) + " reference " + std::to_string(reference));
        }

    // Codes 4 and -3 both use (0, 0, -1): the same frame.
    DefaultAxes record = HumanBoneDefaultAxes(10);
    record.axisCode = 4;
    Skeleton::SetupAxes(*skeleton, *global, record, 1, -1, 1, 1.0f);
    // Kept by value, since the setup with code −3 overwrites this entry.
    const float4 four = skeleton->m_AxesArray[1].m_PostQ;
    record.axisCode = -3;
    Skeleton::SetupAxes(*skeleton, *global, record, 1, -1, 1, 1.0f);
    EXPECT_LT(AngleBetween(skeleton->m_AxesArray[1].m_PostQ, four), 1e-6);

    // A bone of no length, or a post vector along the bone, gives a finite frame.
    global->m_X[2].t = global->m_X[1].t;
    record.axisCode = 0;
    Skeleton::SetupAxes(*skeleton, *global, record, 1, 2, 1, 1.0f);
    EXPECT_TRUE(FiniteLanes(skeleton->m_AxesArray[1].m_PostQ) && FiniteLanes(skeleton->m_AxesArray[1].m_PreQ));
    record.axisCode = 1;
    // Parallel vectors have a zero cross product, so they do not fix a plane for the frame.
    record.postQ[0] = 2.0f, record.postQ[1] = 0.0f, record.postQ[2] = 0.0f;
    Skeleton::SetupAxes(*skeleton, *global, record, 1, -1, 1, 1.0f);
    EXPECT_TRUE(FiniteLanes(skeleton->m_AxesArray[1].m_PostQ) && FiniteLanes(skeleton->m_AxesArray[1].m_PreQ));

    // A node without axes is left alone.
    skeleton->m_Node[2].m_AxesId = -1;
    // Entry 2 still exists after node 2 stops pointing to it. Comparing its bytes would reveal a
    // write that used the node's number in place of its axes index.
    const Axes before = skeleton->m_AxesArray[2];
    Skeleton::SetupAxes(*skeleton, *global, arm, 2, 1, 1, 1.0f);
    EXPECT_EQ(std::memcmp(&before, &skeleton->m_AxesArray[2], sizeof(Axes)), 0);
}
