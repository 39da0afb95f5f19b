// The human's records, its set-up from a reference pose (masses, axes,
// root, colliders) and the body measures taken on a global pose.
#include "runtime/animation/tavrine/Human.h"

#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/Xform.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>

namespace tavrine
{
namespace
{
using math::float4;

// The comparison is false for NaN as well as for zero, so both give 0 and no NaN length reaches
// the collider sizes. All four lanes count, w included.
float Distance4(const float4& a, const float4& b)
{
    const float4 d = a - b;
    const float square = math::dot4(d, d);
    return square > 0.0f ? std::sqrt(square) : 0.0f;
}

float4 Mid(const float4& a, const float4& b) { return (a + b) * 0.5f; }

// Positions on a global pose by body bone; a bone without a node (or outside
// the pose) stands at the fallback so the measures stay finite.
struct BonePositions
{
    // Both members are references, so the helper must not outlive the human and pose it was made
    // from.
    const Human& human;
    const SkeletonPose& global;

    bool Has(int bone) const { return SkeletonPose::Holds(global, Human::BoneNode(human, bone)); }
    float4 At(int bone, const float4& fallback) const
    {
        return Has(bone) ? global.m_X[Human::BoneNode(human, bone)].t : fallback;
    }
    float4 At(int bone) const { return At(bone, math::zero4()); }
};
} // namespace

// -1 means no node. The default fill cannot say this, since 0 is a valid node index.
Hand::Hand() { std::fill(m_HandBoneIndex.data, m_HandBoneIndex.data + kHandBoneCount, -1); }

Hand* Hand::Create(memory::Allocator& allocator) { return CreateRecords<Hand>(allocator, 1); }

void Hand::Destroy(Hand* hand, memory::Allocator& allocator)
{
    // Takes the allocator that Create was given; the hand keeps no record of it.
    if (hand != nullptr)
        allocator.Deallocate(hand);
}

void Hand::InitializeAxes(const Hand& hand, Skeleton& skeleton, const SkeletonPose& global, int mirror)
{
    // The range test keeps a neighbour lookup inside its own finger. Without it, phalanx -1 of
    // finger 1 would read the last phalanx of finger 0, and the step past the last finger would
    // leave the array.
    auto node = [&](int finger, int phalanx) {
        return phalanx >= 0 && phalanx < kPhalanxCount ? hand.m_HandBoneIndex[(size_t)(finger * kPhalanxCount + phalanx)] : -1;
    };
    for (int finger = 0; finger < kFingerCount; ++finger)
        for (int phalanx = 0; phalanx < kPhalanxCount; ++phalanx)
        {
            const int32_t bone = node(finger, phalanx);
            if (bone < 0)
                continue;
            int32_t reference = -1;
            float factor = 1.0f;
            const int32_t next = node(finger, phalanx + 1), previous = node(finger, phalanx - 1);
            // The first two phalanges look forward to the next one. A middle phalanx whose next is
            // missing falls through to the backward case, like the last one. A first phalanx
            // without a next keeps reference -1 and factor 1.
            if (phalanx < 2 && next >= 0)
                reference = next;
            else if (phalanx > 0 && previous >= 0)
            {
                // A last phalanx measures back towards the one before it.
                reference = previous;
                factor = -0.75f;
            }
            Skeleton::SetupAxes(skeleton, global, HandBoneDefaultAxes(finger * kPhalanxCount + phalanx), bone, reference,
                                mirror, factor);
        }
}

Human::Human()
{
    std::fill(m_HumanBoneIndex.data, m_HumanBoneIndex.data + kBodyBoneCount, -1);
    std::fill(m_ColliderIndex.data, m_ColliderIndex.data + kBodyBoneCount, -1);
    float total = 0.0f;
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
        total += HumanBoneDefaultMass(bone);
    // Dividing by the total makes the masses fractions that sum to 1: a default of 12 in a total
    // of 80 would become 0.15.
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
        m_HumanBoneMass[(size_t)bone] = HumanBoneDefaultMass(bone) / total;
}

void Human::Init(Human& human)
{
    // Resets in place, so pointers to the human stay valid while its fields return to the
    // constructor's defaults.
    human.~Human();
    new (&human) Human();
}

Human* Human::Create(Skeleton* skeleton, SkeletonPose* pose, uint32_t handleCount, uint32_t colliderCount,
                     memory::Allocator& allocator)
{
    Human* human = CreateRecords<Human>(allocator, 1);
    if (human == nullptr)
        return nullptr;
    // Skeleton and pose are borrowed: Destroy does not free them, so their owner must keep them
    // alive as long as the human is used. The hands are not created here either, but Destroy does
    // free them once they are attached.
    human->m_Skeleton.Set(skeleton);
    human->m_SkeletonPose.Set(pose);
    Handle* handles = CreateRecords<Handle>(allocator, handleCount);
    // The count follows the allocation, so a failed one leaves zero handles and not a count over a
    // null array. The colliders below do the same, and the human is still returned.
    human->m_HandlesCount = handles != nullptr ? handleCount : 0;
    human->m_Handles.Set(handles);
    Collider* colliders = CreateRecords<Collider>(allocator, colliderCount);
    human->m_ColliderCount = colliders != nullptr ? colliderCount : 0;
    human->m_ColliderArray.Set(colliders);
    return human;
}

void Human::Destroy(Human* human, memory::Allocator& allocator)
{
    if (human == nullptr)
        return;
    // The hands and arrays are reached through the human, so its own record has to go last. The
    // hands are released whatever m_HasLeftHand and m_HasRightHand say.
    Hand::Destroy(human->m_LeftHand.Get(), allocator);
    Hand::Destroy(human->m_RightHand.Get(), allocator);
    allocator.Deallocate(human->m_Handles.Get());
    allocator.Deallocate(human->m_ColliderArray.Get());
    allocator.Deallocate(human);
}

int32_t Human::BoneNode(const Human& human, int bone)
{
    // Any bone number outside the range also gives -1, so callers test a single condition for "no
    // node".
    return bone >= 0 && bone < kBodyBoneCount ? human.m_HumanBoneIndex[(size_t)bone] : -1;
}

// Moves the mass of each missing bone into a neighbour, keeping the total unchanged. A second call
// changes nothing, because the moved masses are already 0.
void Human::ApplyMissingBoneDefaults(Human& human)
{
    auto fold = [&](int missing, int into) {
        if (BoneNode(human, missing) >= 0)
            return;
        human.m_HumanBoneMass[(size_t)into] += human.m_HumanBoneMass[(size_t)missing];
        human.m_HumanBoneMass[(size_t)missing] = 0.0f;
    };
    // Neck and shoulders must fold before the chest. If neck and chest are both missing, the
    // neck's mass goes to the chest and then on to the spine; in the other order it would stay on
    // the missing chest, which CentreOfMass skips.
    fold(kNeck, kChest);
    fold(kLeftShoulder, kChest);
    fold(kRightShoulder, kChest);
    fold(kChest, kSpine);
    fold(kLeftToes, kLeftFoot);
    fold(kRightToes, kRightFoot);
}

Axes Human::GetBoneAxes(const Human& human, int bone)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    const Axes* axes = skeleton != nullptr ? Skeleton::NodeAxes(*skeleton, BoneNode(human, bone)) : nullptr;
    // Returns a copy, and default axes when the skeleton, the node or its axes are missing, so
    // callers can read m_Length without a test.
    return axes != nullptr ? *axes : Axes();
}

float4 Human::BoneSegmentCentre(const Human& human, const SkeletonPose& global, int bone)
{
    const BonePositions p{ human, global };
    // Passing own as the fallback makes a missing neighbour collapse the segment onto the bone:
    // Mid(own, own) is own. Falling back to the origin would drag the centre towards the floor.
    const float4 own = p.At(bone);
    switch (bone)
    {
    // The hips' own position has no weight unless one of the three neighbours is missing and falls
    // back to it.
    case kHips: return (p.At(kLeftUpperLeg, own) + p.At(kRightUpperLeg, own) + p.At(kSpine, own)) * (1.0f / 3.0f);
    case kLeftUpperLeg: return Mid(own, p.At(kLeftLowerLeg, own));
    case kRightUpperLeg: return Mid(own, p.At(kRightLowerLeg, own));
    case kLeftLowerLeg: return Mid(own, p.At(kLeftFoot, own));
    case kRightLowerLeg: return Mid(own, p.At(kRightFoot, own));
    case kSpine:
        if (p.Has(kChest))
            return Mid(own, p.At(kChest));
        // Without a chest the spine stands for the whole trunk, so its centre moves up towards the
        // arms. The weights sum to 1: a spine at height 1.0 and arms at 1.4 give 0.1 + 1.26 =
        // 1.36.
        return own * 0.1f + (p.At(kLeftUpperArm, own) + p.At(kRightUpperArm, own)) * 0.45f;
    case kChest:
        // All three must be present. A single missing shoulder switches to the upper arms, which
        // need no shoulder nodes.
        if (p.Has(kNeck) && p.Has(kLeftShoulder) && p.Has(kRightShoulder))
            return (p.At(kNeck) + own + p.At(kLeftShoulder) + p.At(kRightShoulder)) * 0.25f;
        return (own + p.At(kLeftUpperArm, own) + p.At(kRightUpperArm, own)) * (1.0f / 3.0f);
    case kNeck: return Mid(own, p.At(kHead, own));
    case kLeftShoulder: return Mid(own, p.At(kLeftUpperArm, own));
    case kRightShoulder: return Mid(own, p.At(kRightUpperArm, own));
    case kLeftUpperArm: return Mid(own, p.At(kLeftLowerArm, own));
    case kRightUpperArm: return Mid(own, p.At(kRightLowerArm, own));
    case kLeftLowerArm: return Mid(own, p.At(kLeftHand, own));
    case kRightLowerArm: return Mid(own, p.At(kRightHand, own));
    // Head, feet, hands, toes, eyes and jaw have no segment end to average with.
    default: return own;
    }
}

float4 Human::CentreOfMass(const Human& human, const SkeletonPose& global)
{
    const BonePositions p{ human, global };
    float4 sum = math::zero4();
    float mass = 0.0f;
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
    {
        // At would place a missing bone at the origin, so it must add neither position nor mass.
        if (!p.Has(bone))
            continue;
        const float m = human.m_HumanBoneMass[(size_t)bone];
        sum = sum + BoneSegmentCentre(human, global, bone) * m;
        mass += m;
    }
    // Divides by the mass actually counted and not by 1, so missing bones do not pull the result
    // towards the origin.
    return mass > 0.0f ? sum * (1.0f / mass) : math::zero4();
}

// Builds the frame from the line between leg and arm midpoints and the left-to-right direction. Up
// (0,1,0) with side (1,0,0) gives front (0,0,1), the identity. The negated comparison in the guard
// below also catches a NaN front.
float4 Human::BodyRotation(const Human& human, const SkeletonPose& global)
{
    const BonePositions p{ human, global };
    const float4 leftArm = p.At(kLeftUpperArm), rightArm = p.At(kRightUpperArm);
    const float4 leftLeg = p.At(kLeftUpperLeg), rightLeg = p.At(kRightUpperLeg);
    const float4 up = math::normalize3(Mid(leftArm, rightArm) - Mid(leftLeg, rightLeg));
    const float4 side = math::normalize3((rightArm - leftArm) + (rightLeg - leftLeg));
    const float4 front = math::cross3(side, up);
    // A body with no height or width has no frame of its own.
    if (math::dot3(up, up) == 0.0f || !(math::dot3(front, front) >= math::kNormalizeEpsilon * math::kNormalizeEpsilon))
        return math::quatIdentity();
    // The measured side need not be perpendicular to up, so the first axis is taken again from up
    // and front.
    return math::quatFromAxes(math::cross3(up, front), up, front);
}

void Human::InitializeAxes(Human& human, const SkeletonPose& global)
{
    // Reads the bone masses, so ApplyMissingBoneDefaults only affects the root and scale if it has
    // run before.
    const float4 centre = CentreOfMass(human, global);
    human.m_RootX.t = centre;
    human.m_RootX.q = BodyRotation(human, global);
    human.m_RootX.s = math::splat(1.0f);
    // The scale is the height of the centre of mass over y = 0, so it depends on where the
    // reference pose stands. Root and scale are set even when there is no skeleton.
    human.m_Scale = centre.y;

    Skeleton* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr)
        return;
    // The human's own pose is overwritten with the reference pose in local space.
    if (SkeletonPose* local = human.m_SkeletonPose.Get())
        SkeletonPose::GlobalToLocal(*skeleton, global, *local);

    auto node = [&](int bone) { return BoneNode(human, bone); };
    // Takes the first bone in list order that has a node, so a spine without a chest aims at the
    // neck, then at the head.
    auto firstOf = [&](std::initializer_list<int> bones) {
        for (int bone : bones)
            if (node(bone) >= 0)
                return node(bone);
        return -1;
    };
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
    {
        const int32_t self = node(bone);
        // A bone can have a node that this pose does not cover; it then keeps the axes it had.
        if (!SkeletonPose::Holds(global, self))
            continue;
        int32_t reference = -1;
        float factor = 1.0f;
        switch (bone)
        {
        case kHips: reference = node(kSpine); break;
        case kLeftUpperLeg: reference = node(kLeftLowerLeg); break;
        case kRightUpperLeg: reference = node(kRightLowerLeg); break;
        case kLeftLowerLeg: reference = node(kLeftFoot); break;
        case kRightLowerLeg: reference = node(kRightFoot); break;
        case kLeftFoot:
        // No reference bone here. The factor carries the foot node's height over y = 0, negated: a
        // node at 0.09 passes -0.09. HumanFootBottomHeight later reads the length of these axes.
        case kRightFoot: factor = -global.m_X[self].t.y; break;
        case kSpine: reference = firstOf({ kChest, kNeck, kHead }); break;
        case kChest: reference = firstOf({ kNeck, kHead }); break;
        case kNeck: reference = node(kHead); break;
        case kHead:
            // The assignments inside the conditions are intended: each try overwrites reference,
            // and the first node found wins. The factor shrinks as the bone found lies further
            // down the body; with none found, reference stays -1 and factor 1.
            if ((reference = node(kNeck)) >= 0)
                factor = -1.0f;
            else if ((reference = node(kChest)) >= 0)
                factor = -0.5f;
            else if ((reference = node(kSpine)) >= 0)
                factor = -0.25f;
            break;
        case kLeftShoulder: reference = node(kLeftUpperArm); break;
        case kRightShoulder: reference = node(kRightUpperArm); break;
        case kLeftUpperArm: reference = node(kLeftLowerArm); break;
        case kRightUpperArm: reference = node(kRightLowerArm); break;
        case kLeftLowerArm: reference = node(kLeftHand); break;
        case kRightLowerArm: reference = node(kRightHand); break;
        case kLeftHand:
        case kRightHand:
            // A hand measures back along its forearm, hence the negative factor.
            reference = node(bone == kLeftHand ? kLeftLowerArm : kRightLowerArm);
            factor = -0.5f;
            break;
        case kLeftToes:
        case kRightToes:
            reference = node(bone == kLeftToes ? kLeftFoot : kRightFoot);
            factor = 0.5f;
            break;
        default: factor = 0.1f; break; // eyes and jaw
        }
        Skeleton::SetupAxes(*skeleton, global, HumanBoneDefaultAxes(bone), self, reference, 1, factor);
    }
}

namespace
{
// A collider measure: a factor of the bone's axes length (L), the shoulder
// width (S) or the hip width (H); kKeep leaves a new collider's value.
enum MeasureBase : uint8_t
{
    // The order is used as an index into the base array in InitializeColliders, so a new entry
    // needs its width at the same position there.
    kKeep,
    kBoneLength,
    kShoulderWidth,
    kHipWidth,
};

struct Measure
{
    float factor;
    MeasureBase base;
};

struct ColliderRow
{
    uint32_t type;
    Measure centreY, sizeX, sizeY, sizeZ;
    uint32_t motion[3];
    float limits[4]; // min x, max x, max y, max z (degrees)
};

// The factor is ignored with kKeep; this leaves the lane at the default, which differs from L(0),
// which would write 0.
constexpr Measure kNone = { 0.0f, kKeep };
// These three keep the table short. S(-0.2125f) with a shoulder width of 0.4 gives -0.085.
constexpr Measure L(float f) { return { f, kBoneLength }; }
constexpr Measure S(float f) { return { f, kShoulderWidth }; }
constexpr Measure H(float f) { return { f, kHipWidth }; }

// Per body bone. Every collider's centre x is half the bone's length (the
// hips' 0) and its size x the length, unless the row says otherwise.
const ColliderRow kColliderRows[kBodyBoneCount] = {
    { 1, kNone, L(1), H(1), H(1.5f), { 0, 0, 0 }, { 0, 0, 0, 0 } },                       // Hips
    { 4, kNone, L(1), L(0.175f), L(0.175f), { 2, 2, 2 }, { -70, 10, 45, 60 } },           // LeftUpperLeg
    { 4, kNone, L(1), L(0.175f), L(0.175f), { 2, 2, 2 }, { -70, 10, 45, 60 } },           // RightUpperLeg
    { 4, kNone, L(1), L(0.175f), L(0.175f), { 2, 1, 2 }, { 0, 130, 0, 10 } },             // LeftLowerLeg
    { 4, kNone, L(1), L(0.175f), L(0.175f), { 2, 1, 2 }, { 0, 130, 0, 10 } },             // RightLowerLeg
    { 1, S(-0.2125f), L(1), S(0.85f), S(0.4f), { 2, 2, 2 }, { -45, 20, 30, 50 } },        // LeftFoot
    { 1, S(-0.2125f), L(1), S(0.85f), S(0.4f), { 2, 2, 2 }, { -45, 20, 30, 50 } },        // RightFoot
    { 2, kNone, L(1), H(0.8f), H(1.2f), { 2, 2, 2 }, { -7, 7, 7, 7 } },                   // Spine
    { 1, kNone, L(1), S(0.6f), S(1), { 2, 2, 2 }, { -11, 11, 11, 11 } },                  // Chest
    { 2, L(0.1f), L(1), L(0.33f), L(0.33f), { 2, 2, 2 }, { -10, 10, 20, 5 } },            // Neck
    { 2, S(0.12f), S(0.6f), S(0.45f), S(0.4f), { 2, 2, 2 }, { -5, 8, 20, 10 } },          // Head
    { 0, kNone, L(1), S(0.2f), S(0.1f), { 0, 0, 0 }, { 0, 0, 0, 0 } },                    // LeftShoulder
    { 0, kNone, L(1), S(0.2f), S(0.1f), { 0, 0, 0 }, { 0, 0, 0, 0 } },                    // RightShoulder
    { 4, kNone, L(1), L(0.25f), L(0.25f), { 2, 2, 2 }, { -100, 100, 20, 45 } },           // LeftUpperArm
    { 4, kNone, L(1), L(0.25f), L(0.25f), { 2, 2, 2 }, { -100, 100, 20, 45 } },           // RightUpperArm
    { 4, kNone, L(1), L(0.25f), L(0.25f), { 2, 1, 2 }, { -130, 0, 5, 20 } },              // LeftLowerArm
    { 4, kNone, L(1), L(0.25f), L(0.25f), { 2, 1, 2 }, { 0, 130, 5, 20 } },               // RightLowerArm
    { 1, kNone, L(1), L(0.2f), L(0.5f), { 2, 2, 2 }, { -30, 30, 40, 25 } },               // LeftHand
    { 1, kNone, L(1), L(0.2f), L(0.5f), { 2, 2, 2 }, { -30, 30, 40, 25 } },               // RightHand
    { 0, S(-0.1f), L(1), S(0.2f), S(0.4f), { 0, 0, 0 }, { 0, 0, 0, 0 } },                 // LeftToes
    { 0, S(-0.1f), L(1), S(0.2f), S(0.4f), { 0, 0, 0 }, { 0, 0, 0, 0 } },                 // RightToes
    { 0, kNone, L(1), kNone, kNone, { 0, 0, 0 }, { 0, 0, 0, 0 } },                        // LeftEye
    { 0, kNone, L(1), kNone, kNone, { 0, 0, 0 }, { 0, 0, 0, 0 } },                        // RightEye
    { 0, kNone, L(1), kNone, kNone, { 0, 0, 0 }, { 0, 0, 0, 0 } },                        // Jaw
};
} // namespace

// Needs the bone lengths that InitializeAxes writes, so it must run after it. Widths come straight
// from the pose, and two missing legs or arms give a width of 0.
void Human::InitializeColliders(Human& human, const SkeletonPose& global)
{
    const BonePositions p{ human, global };
    const float hipWidth = Distance4(p.At(kLeftUpperLeg), p.At(kRightUpperLeg));
    const float shoulderWidth = Distance4(p.At(kLeftUpperArm), p.At(kRightUpperArm));
    uint32_t next = 0;
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
    {
        if (!p.Has(bone))
            continue;
        // Colliders are handed out in bone order without gaps. Once the array is full, the
        // remaining bones get none and their index is left as it was, -1 after construction.
        if (next >= human.m_ColliderCount || human.m_ColliderArray.IsNull())
            break;
        human.m_ColliderIndex[(size_t)bone] = (int32_t)next;
        Collider& c = human.m_ColliderArray[next++];
        // Cleared first, so lanes marked kKeep hold defaults and nothing from an earlier set-up.
        c = Collider();
        const float length = GetBoneAxes(human, bone).m_Length;
        // Picks the base by enum value: with a hip width of 0.2, the hips' H(1.5f) writes 0.3.
        auto set = [&](float& lane, const Measure& measure) {
            const float base[] = { 0.0f, length, shoulderWidth, hipWidth };
            if (measure.base != kKeep)
                lane = measure.factor * base[measure.base];
        };
        const ColliderRow& row = kColliderRows[bone];
        // Half the length centres the shape between the bone's two ends: a length of 0.4 puts it
        // at 0.2.
        c.m_X.t.x = bone == kHips ? 0.0f : 0.5f * length;
        set(c.m_X.t.y, row.centreY);
        set(c.m_X.s.x, row.sizeX);
        set(c.m_X.s.y, row.sizeY);
        set(c.m_X.s.z, row.sizeZ);
        c.m_Type = row.type;
        c.m_XMotionType = row.motion[0];
        c.m_YMotionType = row.motion[1];
        c.m_ZMotionType = row.motion[2];
        c.m_MinLimitX = row.limits[0];
        c.m_MaxLimitX = row.limits[1];
        c.m_MaxLimitY = row.limits[2];
        c.m_MaxLimitZ = row.limits[3];
    }
}

void Human::MusclesToSkeletonPose(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr)
        return;
    // Starts at 1: the hips are bone 0 and get no rotation from muscles here.
    for (int bone = 1; bone < kBodyBoneCount; ++bone)
    {
        const int32_t node = BoneNode(human, bone);
        if (node < 0)
            continue;
        // Axes without a muscle stay at 0.
        float4 muscles = math::zero4();
        for (int axis = 0; axis < 3; ++axis)
        {
            const int32_t muscle = BodyBoneAxisToMuscle(bone, axis);
            if (muscle >= 0)
                (&muscles.x)[axis] = pose.m_DoFArray[(size_t)muscle];
        }
        // Writes only to nodes mapped to a bone. Other nodes keep what local already holds, so the
        // caller must fill it beforehand.
        Skeleton::MusclesToRotation(*skeleton, local, muscles, node);
    }
    auto fingers = [&](const Hand* hand, const HandPose& handPose) {
        if (hand == nullptr)
            return;
        for (int bone = 0; bone < kHandBoneCount; ++bone)
        {
            const int32_t node = hand->m_HandBoneIndex[(size_t)bone];
            if (node < 0)
                continue;
            // Fingers read muscles for axes 1 and 2 only; the x lane is a constant 0.
            const int32_t spread = FingerBoneAxisToHandMuscle(bone, 1), stretch = FingerBoneAxisToHandMuscle(bone, 2);
            const float4 muscles = { 0.0f, spread >= 0 ? handPose.m_DoFArray[(size_t)spread] : 0.0f,
                                     stretch >= 0 ? handPose.m_DoFArray[(size_t)stretch] : 0.0f, 0.0f };
            Skeleton::MusclesToRotation(*skeleton, local, muscles, node);
        }
    };
    // Both the flag and the pointer must be set: an attached hand with its flag off leaves the
    // finger nodes untouched.
    if (human.m_HasLeftHand)
        fingers(human.m_LeftHand.Get(), pose.m_LeftHandPose);
    if (human.m_HasRightHand)
        fingers(human.m_RightHand.Get(), pose.m_RightHandPose);
}

namespace
{
// The identity for a node without axes turns both functions below into a plain normalize.
float4 PostQOf(const Human& human, int32_t node)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    const Axes* axes = skeleton != nullptr ? Skeleton::NodeAxes(*skeleton, node) : nullptr;
    return axes != nullptr ? axes->m_PostQ : math::quatIdentity();
}
} // namespace

float4 Human::ApplyPostRotation(const Human& human, int32_t node, const float4& q)
{
    return math::normalizeQuat(math::quatMul(q, PostQOf(human, node)));
}

float4 Human::RemovePostRotation(const Human& human, int32_t node, const float4& q)
{
    // Multiplies by the conjugate on the same side as ApplyPostRotation, so the two cancel: (q *
    // post) * conj(post) is q for unit rotations. Swapping the operands would break that.
    return math::normalizeQuat(math::quatMul(q, math::quatConj(PostQOf(human, node))));
}

float HumanFootBottomHeight(const Human& human, bool left)
{
    // Valid once InitializeAxes has run; a foot without a node gives the length of default axes.
    return Human::GetBoneAxes(human, left ? kLeftFoot : kRightFoot).m_Length;
}
} // namespace tavrine
