// Retargeting a human pose onto the human skeleton, limb twist sharing and
// the human IK (look-at, limb reach and end rotations).
#include "runtime/animation/tavrine/HumanRetarget.h"

#include "runtime/animation/tavrine/Human.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tavrine/Xform.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace tavrine
{
namespace
{
using math::float4;
using math::xform;

// Per goal: end, top and middle bone.
const int kLimbs[kIKGoalCount][3] = {
    { kLeftFoot, kLeftUpperLeg, kLeftLowerLeg },
    { kRightFoot, kRightUpperLeg, kRightLowerLeg },
    { kLeftHand, kLeftUpperArm, kLeftLowerArm },
    { kRightHand, kRightUpperArm, kRightLowerArm },
};

// A NaN comes back unchanged because both comparisons are false; the look-at tests for a weight
// above zero then fail too, so that step is skipped.
float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

float Length3(const float4& v)
{
    const float square = math::dot3(v, v);
    return square > 0.0f ? std::sqrt(square) : 0.0f;
}

// The rotation taking direction a onto b; none for a direction shorter than
// the normalising epsilon.
float4 FromTo(const float4& a, const float4& b)
{
    // The test is on the product of the two lengths, and its negated form also sends a NaN to the
    // identity.
    const float lengths = Length3(a) * Length3(b);
    if (!(lengths >= math::kNormalizeEpsilon))
        return math::quatIdentity();
    const float4 axis = math::cross3(a, b);
    // Cross product and |a||b| + a·b are in the ratio of sine to cosine of half the angle, so
    // normalising gives the rotation without trigonometry. For a = (1,0,0) and b = (0,1,0) this is
    // (0,0,1,1), which normalises to 90 degrees about z.
    return math::normalizeQuat({ axis.x, axis.y, axis.z, lengths + math::dot3(a, b) });
}

// A parent index counts only when it is lower than the node's own; otherwise the node is treated
// as having no parent and the callers use the identity as its parent rotation.
int32_t ParentNode(const Skeleton& skeleton, int32_t node)
{
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    return parent >= 0 && parent < node ? parent : -1;
}

// Scale comes first, then rotation, then translation.
float4 TransformPoint(const xform& x, const float4& p) { return x.t + math::quatMulVec(x.q, x.s * p); }

// The poses are held by reference, so the const methods still write to the caller's data. Apply
// changes a single node in both poses; the nodes below it keep their old global values until
// Refresh rebuilds them from local.
struct IKContext
{
    const Human& human;
    const Skeleton& skeleton;
    SkeletonPose& local;
    SkeletonPose& global;

    // Gives -1 unless both poses hold the bone's node, so one test for a negative index covers a
    // missing bone and a pose that is too small. G does no check of its own and relies on this.
    int32_t Node(int bone) const
    {
        const int32_t node = Human::BoneNode(human, bone);
        return SkeletonPose::Holds(local, node) && SkeletonPose::Holds(global, node) ? node : -1;
    }
    xform& G(int32_t node) const { return global.m_X[node]; }
    // Goal rotations and look directions are compared in this frame, not with the node's raw
    // global rotation.
    float4 AxesRotation(int32_t node) const { return Human::ApplyPostRotation(human, node, G(node).q); }
    void Apply(int32_t node, const float4& r) const
    {
        // r is multiplied on the left, so it acts about the global axes.
        G(node).q = math::normalizeQuat(math::quatMul(r, G(node).q));
        SkeletonPose::GlobalToLocalChainRotations(skeleton, global, local, node, node);
    }
    void Refresh(int32_t node, int32_t stop) const { SkeletonPose::LocalToGlobalChain(skeleton, local, global, node, stop); }
};
} // namespace

void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* musclePose, const xform& rootX,
                         HumanPose& work, SkeletonPose& local, SkeletonPose& global)
{
    // The scale goes onto the translations before rootX is applied, so rootX's own translation is
    // not multiplied by it. The same order is used for each goal below.
    HumanPose::Copy(work, pose);
    work.m_RootX.t = work.m_RootX.t * human.m_Scale;
    work.m_RootX = math::mul(rootX, work.m_RootX);
    const HumanPose& goals = musclePose != nullptr ? *musclePose : pose;
    for (int i = 0; i < kIKGoalCount; ++i)
    {
        xform goal = goals.m_GoalArray[(size_t)i].m_X;
        goal.t = goal.t * human.m_Scale;
        goal = math::mul(rootX, goal);
        // Goals 0 and 1 are the feet, in the order of kLimbs; i == 0 picks the left one. The
        // offset is multiplied on the right, so it follows the foot's own orientation.
        if (i < 2)
        {
            // From the sole up to the ankle, along the goal's own −x.
            xform ankle;
            ankle.t = { -HumanFootBottomHeight(human, i == 0), 0, 0, 0 };
            goal = math::mul(goal, ankle);
        }
        work.m_GoalArray[(size_t)i].m_X = goal;
    }

    const Skeleton* skeleton = human.m_Skeleton.Get();
    const SkeletonPose* defaults = human.m_SkeletonPose.Get();
    // By now work already has its root and goals, so they are valid output even when the skeleton
    // pose can't be built.
    if (skeleton == nullptr || defaults == nullptr || local.m_Count == 0 || local.m_X.IsNull())
        return;
    // Starting from the default pose gives a defined transform to every node that the muscles
    // don't drive.
    SkeletonPose::CopyFrom(*defaults, local);
    HumanPose::FoldMissingBoneMuscles(human, work);
    Human::MusclesToSkeletonPose(human, work, local);
    SkeletonPose::LocalToGlobal(*skeleton, local, global);

    const int32_t hips = Human::BoneNode(human, kHips);
    // The hips are re-expressed relative to the body frame, whose origin is the centre of mass and
    // whose orientation is the body rotation. Once the root carries the body transform, the centre
    // of mass lands on it. With hips at height 0.9, a centre at 1.0 and no body rotation, the hips
    // get a local height of -0.1; a root at 2.0 then puts them at 1.9.
    if (SkeletonPose::Holds(local, hips) && SkeletonPose::Holds(global, hips))
    {
        const float4 centre = Human::CentreOfMass(human, global);
        const float4 inverse = math::quatConj(Human::BodyRotation(human, global));
        const xform& g = global.m_X[hips];
        local.m_X[hips].t = math::quatMulVec(inverse, g.t - centre);
        local.m_X[hips].q = math::normalizeQuat(math::quatMul(inverse, g.q));
        local.m_X[hips].s = g.s;
    }
    // This runs after the hips are placed, so the centre of mass and body rotation come from
    // pose's muscles alone. global is not recomputed for the new muscles.
    if (musclePose != nullptr)
    {
        HumanPose::Copy(work, *musclePose, true);
        HumanPose::FoldMissingBoneMuscles(human, work);
        Human::MusclesToSkeletonPose(human, work, local);
    }
    // The root is written last because the body frame above was measured with the root at its
    // default.
    local.m_X[0] = work.m_RootX;
}

void DistributeBoneTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int parentBone, int childBone,
                         const float4& weight)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    const int32_t p = Human::BoneNode(human, parentBone), c = Human::BoneNode(human, childBone);
    if (skeleton == nullptr || !SkeletonPose::Holds(local, p) || !SkeletonPose::Holds(local, c) || !SkeletonPose::Holds(global, p) || !SkeletonPose::Holds(global, c))
        return;
    // The child's global rotation must be current before the parent changes, since it is the value
    // restored at the end. The parent goes first because the child builds on it.
    SkeletonPose::LocalToGlobalChainRotations(*skeleton, local, global, p, p);
    SkeletonPose::LocalToGlobalChainRotations(*skeleton, local, global, c, c);
    const float4 before = local.m_X[p].q;
    float4 muscles;
    Skeleton::RotationToMuscles(muscles, *skeleton, local, p);
    // Lane x is the twist. With a weight of 0.25, a twist of 0.8 becomes 0.2 in the parent, and
    // the child's local rotation takes up the difference; a weight of 1 changes nothing.
    muscles.x *= weight.x;
    Skeleton::MusclesToRotation(*skeleton, local, muscles, p);
    float4 twisted = local.m_X[p].q;
    // Rebuilding the rotation from altered muscles can also swing the bone, so its axis is brought
    // back to where it pointed before and only the roll differs.
    Skeleton::AlignBoneAxis(*skeleton, before, twisted, p);
    local.m_X[p].q = twisted;
    SkeletonPose::LocalToGlobalChainRotations(*skeleton, local, global, p, p);
    // The child's global rotation was not touched, so converting it back against the new parent
    // yields a local rotation that hides the change from everything below.
    SkeletonPose::GlobalToLocalChainRotations(*skeleton, global, local, c, c);
}

void DistributeLimbTwist(const Human& human, SkeletonPose& local, SkeletonPose& global)
{
    // Within a limb the lower bone comes first. Twist that the upper bone then hands down stays in
    // the lower bone; in the reverse order part of it would be passed on again to the hand or
    // foot.
    const struct
    {
        int parent, child;
        float weight;
    } steps[] = {
        { kLeftLowerArm, kLeftHand, human.m_ForeArmTwist },    { kLeftUpperArm, kLeftLowerArm, human.m_ArmTwist },
        { kRightLowerArm, kRightHand, human.m_ForeArmTwist },  { kRightUpperArm, kRightLowerArm, human.m_ArmTwist },
        { kLeftLowerLeg, kLeftFoot, human.m_LegTwist },        { kLeftUpperLeg, kLeftLowerLeg, human.m_UpperLegTwist },
        { kRightLowerLeg, kRightFoot, human.m_LegTwist },      { kRightUpperLeg, kRightLowerLeg, human.m_UpperLegTwist },
    };
    for (const auto& step : steps)
        DistributeBoneTwist(human, local, global, step.parent, step.child, math::splat(step.weight));
}

float4 LookAtBoneRotation(const xform& bone, const float4& eyePosition, const float4& eyeAxes, const float4& axis,
                          const float4& target, const float4& weight)
{
    const float distance = Length3(target - eyePosition);
    // This is the point the eye looks at now, at the same distance as the target. Both points are
    // then seen from the bone's pivot, which may lie away from the eye, so one turn can leave a
    // small error.
    const float4 look = eyePosition - math::quatMulVec(eyeAxes, axis * distance);
    const float4 r = FromTo(look - bone.t, target - bone.t);
    // Scaling only x, y and z scales the tangent of the half angle, giving a partial turn. For a
    // 90 degree turn at weight 0.5 the tangent goes from 1 to 0.5, which is about 53 degrees;
    // weight 0 gives no turn.
    return math::normalizeQuat({ weight.z * r.x, weight.z * r.y, weight.z * r.z, r.w });
}

void ShiftEndTwistToParent(const Human& human, SkeletonPose& local, SkeletonPose& scratch, int middleBone, int endBone)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    const int32_t m = Human::BoneNode(human, middleBone), e = Human::BoneNode(human, endBone);
    if (skeleton == nullptr || !SkeletonPose::Holds(local, m) || !SkeletonPose::Holds(local, e) || !SkeletonPose::Holds(scratch, m) || !SkeletonPose::Holds(scratch, e) ||
        (uint32_t)std::max(m, e) >= skeleton->m_Count)
        return;
    SkeletonPose::LocalToGlobalChainRotations(*skeleton, local, scratch, e, m);
    const Axes* end = Skeleton::NodeAxes(*skeleton, e);
    const float4 post = end != nullptr ? end->m_PostQ : math::quatIdentity();
    const float4 pre = end != nullptr ? end->m_PreQ : math::quatIdentity();
    // With this as the middle bone's rotation, the end bone's local rotation would be exactly pre
    // · conj(post), so b carries the end's roll. The next step puts the middle bone's axis back in
    // its old direction and leaves just that roll.
    float4 b = math::normalizeQuat(math::quatMul(math::quatMul(scratch.m_X[e].q, post), math::quatConj(pre)));
    Skeleton::AlignBoneAxis(*skeleton, scratch.m_X[m].q, b, m);
    const int32_t parent = ParentNode(*skeleton, m);
    const float4 parentRotation = parent >= 0 && SkeletonPose::Holds(scratch, parent) ? scratch.m_X[parent].q : math::quatIdentity();
    const float4 endRotation = scratch.m_X[e].q;
    scratch.m_X[m].q = b;
    local.m_X[m].q = math::normalizeQuat(math::quatMul(math::quatConj(parentRotation), b));
    // b cancels between the two local rotations, so the end bone, as the middle's child, keeps its
    // global rotation.
    local.m_X[e].q = math::normalizeQuat(math::quatMul(math::quatConj(b), endRotation));
}

// rotation is the end node's global rotation, without the post rotation. The parent's entry in
// global must be current, as it is used to make the value local; global itself is not updated
// here.
void SetGoalEndRotation(const Human& human, const float4& rotation, int goal, SkeletonPose& local, const SkeletonPose& global,
                        SkeletonPose& work)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr || goal < 0 || goal >= kIKGoalCount)
        return;
    const int32_t end = Human::BoneNode(human, kLimbs[goal][0]);
    if (!SkeletonPose::Holds(local, end) || (uint32_t)end >= skeleton->m_Count)
        return;
    const int32_t parent = ParentNode(*skeleton, end);
    const float4 parentRotation = parent >= 0 && SkeletonPose::Holds(global, parent) ? global.m_X[parent].q : math::quatIdentity();
    local.m_X[end].q = math::normalizeQuat(math::quatMul(math::quatConj(parentRotation), rotation));
    // The new end rotation may hold roll that belongs in the forearm or shin, so the middle bone
    // takes it over.
    ShiftEndTwistToParent(human, local, work, kLimbs[goal][2], kLimbs[goal][0]);
}

void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global, SkeletonPose& work)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr || skeleton->m_Node.IsNull())
        return;
    const IKContext ik{ human, *skeleton, local, global };
    const float4 upAxis = { 0, 1, 0, 0 };

    const int32_t head = ik.Node(kHead);
    // The look-at weights are packed as clamp, body, head and eyes in x, y, z and w. A clamp
    // weight alone does not start the look-at.
    const float clampWeight = Clamp01(pose.m_LookAtWeight.x), body = Clamp01(pose.m_LookAtWeight.y);
    const float headWeight = Clamp01(pose.m_LookAtWeight.z), eyes = Clamp01(pose.m_LookAtWeight.w);
    if (head >= 0 && (body > 0.0f || headWeight > 0.0f || eyes > 0.0f))
    {
        const int32_t leftEye = ik.Node(kLeftEye), rightEye = ik.Node(kRightEye);
        const SkeletonPose* defaults = human.m_SkeletonPose.Get();
        // Evaluated afresh at each call, because the point moves with the head. It is the midpoint
        // of the eyes' default local positions, carried by the head's transform, or the head's own
        // position when an eye is missing.
        auto eyesCentre = [&] {
            if (leftEye >= 0 && rightEye >= 0 && defaults != nullptr && SkeletonPose::Holds(*defaults, leftEye) && SkeletonPose::Holds(*defaults, rightEye))
                return TransformPoint(ik.G(head), (defaults->m_X[leftEye].t + defaults->m_X[rightEye].t) * 0.5f);
            return ik.G(head).t;
        };
        float4 target = pose.m_LookAtPosition;
        if (clampWeight > 0.0f)
        {
            // Keep the target within (1 − clamp) × 180 degrees of where the
            // head looks now.
            const float4 centre = eyesCentre();
            const float distance = Length3(target - centre);
            const float4 a = math::quatMulVec(ik.AxesRotation(head), { 0, -distance, 0, 0 });
            float4 r = FromTo(a, target - centre);
            // q and -q are the same rotation; the positive form makes w the cosine of half the
            // angle. It also means that limit > r.w implies a positive limit, so the division
            // below can't be by zero.
            if (r.w < 0.0f)
                r = -r;
            const float limit = std::cos((1.0f - clampWeight) * 180.0f * 0.017453292f * 0.5f);
            if (limit > r.w)
            {
                // k is 0 at the limit and 1 for a target straight behind, where the clamped
                // rotation becomes the identity. The target thus swings back towards the front as
                // it moves further round, with no jump. With a clamp of 0.5 the limit is 0.707; a
                // target 120 degrees off has w = 0.5, so k is about 0.29 and the result about 75
                // degrees.
                const float k = (limit - r.w) / limit;
                const float4 clamped = { (1 - k) * r.x, (1 - k) * r.y, (1 - k) * r.z, limit + (1 - limit) * k };
                target = centre + math::quatMulVec(clamped, a);
            }
        }
        const int32_t spine = ik.Node(kSpine), chest = ik.Node(kChest), neck = ik.Node(kNeck);
        if (body > 0.0f && spine >= 0)
        {
            // With a chest, the spine does half the work and the chest then turns by the full body
            // weight on what is left. Without one, the spine takes it all.
            const float spineWeight = chest >= 0 ? body * 0.5f : body;
            ik.Apply(spine, LookAtBoneRotation(ik.G(spine), ik.G(head).t, ik.AxesRotation(head), upAxis, target,
                                               math::splat(spineWeight)));
            // The chest step reads the head's global position and rotation, which the spine has
            // just moved.
            ik.Refresh(head, spine);
            if (chest >= 0)
            {
                ik.Apply(chest, LookAtBoneRotation(ik.G(chest), ik.G(head).t, ik.AxesRotation(head), upAxis, target,
                                                   math::splat(body)));
                ik.Refresh(head, spine);
            }
        }
        if (headWeight > 0.0f)
        {
            if (neck >= 0)
                ik.Apply(neck, LookAtBoneRotation(ik.G(neck), eyesCentre(), ik.AxesRotation(head), upAxis, target,
                                                  math::splat(headWeight * 0.5f)));
            // Turning the head also moves the eyes, so the direction is measured again on each
            // pass. The weight is squared for each pass: 0.5 gives 0.25, applied three times,
            // while 1 gives a full turn each time.
            for (int pass = 0; pass < 3; ++pass)
            {
                ik.Apply(head, LookAtBoneRotation(ik.G(head), eyesCentre(), ik.AxesRotation(head), upAxis, target,
                                                  math::splat(headWeight * headWeight)));
                ik.Refresh(head, head);
            }
        }
        if (eyes > 0.0f)
            for (int32_t eye : { leftEye, rightEye })
            {
                if (eye < 0)
                    continue;
                // Brings in the turns of the spine, chest, neck and head before the eye is aimed.
                ik.Refresh(eye, spine);
                // The pivot is the eye itself, so a single turn is enough. LookAtBoneRotation
                // looks along the negated axis, hence (-1, 0, 0) aims the eye's +x.
                ik.Apply(eye, LookAtBoneRotation(ik.G(eye), ik.G(eye).t, ik.AxesRotation(eye), { -1, 0, 0, 0 }, target,
                                                 math::splat(eyes)));
            }
    }

    const int32_t hips = ik.Node(kHips);
    for (int goal = 0; goal < kIKGoalCount; ++goal)
    {
        const HumanGoal& g = pose.m_GoalArray[(size_t)goal];
        const int32_t end = ik.Node(kLimbs[goal][0]), top = ik.Node(kLimbs[goal][1]), middle = ik.Node(kLimbs[goal][2]);
        if (!(g.m_WeightT > 0.0f) || end < 0 || top < 0 || middle < 0)
            continue;
        const float w = Clamp01(g.m_WeightT);
        // The look-at may have turned the spine, which leaves the limb's global transforms out of
        // date.
        ik.Refresh(end, hips);
        // Stretching aims at a point blended by the weight, whereas the two-bone solve gets the
        // full goal position and the weight separately. g.m_X has to be in the same space as
        // global.
        const float4 towards = ik.G(end).t + (g.m_X.t - ik.G(end).t) * w;
        const float stretch = w * (goal < 2 ? human.m_LegStretch : human.m_ArmStretch);
        SkeletonPose::StretchLimb(*skeleton, top, middle, end, towards, math::splat(stretch), local, global);
        // The stretch changes the limb, so its global chain is rebuilt before the solve.
        ik.Refresh(end, top);
        SkeletonPose::SolveTwoBoneIK(*skeleton, top, middle, end, g.m_X.t, w, local, global);
    }
    // Rotations need a pass of their own after the positions, because the position solve turns the
    // bones above the end. A goal with only a rotation weight is handled here as well.
    for (int goal = 0; goal < kIKGoalCount; ++goal)
    {
        const HumanGoal& g = pose.m_GoalArray[(size_t)goal];
        const int32_t end = ik.Node(kLimbs[goal][0]);
        if (!(g.m_WeightR > 0.0f) || end < 0)
            continue;
        const float w = Clamp01(g.m_WeightR);
        ik.Refresh(end, hips);
        const float4 a = ik.AxesRotation(end);
        // Picking the sign nearer to the current rotation makes the blend take the shorter way
        // round.
        const float4 target = math::dot4(a, g.m_X.q) < 0.0f ? -g.m_X.q : g.m_X.q;
        const float4 blended = math::normalizeQuat(a + (target - a) * w);
        // The blend was done in the axes frame, so the post rotation is taken off to get the node
        // rotation that SetGoalEndRotation expects.
        SetGoalEndRotation(human, Human::RemovePostRotation(human, end, blended), goal, local, global, work);
    }
}
} // namespace tavrine
