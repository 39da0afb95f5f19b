// The human of an avatar constant: which skeleton node carries each of the 24
// body bones and the 15 finger bones of each hand, the body's masses, root
// frame, scale and twist/stretch parameters, its handles and colliders; the
// set-up that fills them from a reference pose and the body measures (segment
// centres, centre of mass, body rotation) that retargeting relies on.
#pragma once

#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/HumanTables.h"
#include "runtime/animation/tavrine/Skeleton.h"

#include <cstdint>

namespace tavrine
{
struct HumanPose;

// Body bone numbers, in the order of the body bone table.
enum HumanBone : int32_t
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
};

struct Hand
{
    StaticVector<int32_t, kHandBoneCount> m_HandBoneIndex;

    Hand();

    static const char* GetTypeString() { return "Hand"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_HandBoneIndex, "m_HandBoneIndex");
    }

    static Hand* Create(memory::Allocator& allocator);
    static void Destroy(Hand* hand, memory::Allocator& allocator);
    // Finger axes from the human skeleton's global reference pose; mirror as
    // for Skeleton::SetupAxes (1 for the left hand, 0 for the right).
    static void InitializeAxes(const Hand& hand, Skeleton& skeleton, const SkeletonPose& global, int mirror);
};

struct Handle
{
    math::xform m_X;
    uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
    uint32_t m_ID = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "Handle"; }
    static constexpr size_t kMinStoredSize = 56;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
        transfer.Transfer(m_ID, "m_ID");
    }
};

// A box or capsule on a body bone, in the bone's frame: the xform's scale
// lanes hold its size; the limits are in degrees.
struct Collider
{
    math::xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0.0f;
    float m_MaxLimitX = 0.0f;
    float m_MaxLimitY = 0.0f;
    float m_MaxLimitZ = 0.0f;

    static const char* GetTypeString() { return "Collider"; }
    static constexpr size_t kMinStoredSize = 80;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_XMotionType, "m_XMotionType");
        transfer.Transfer(m_YMotionType, "m_YMotionType");
        transfer.Transfer(m_ZMotionType, "m_ZMotionType");
        transfer.Transfer(m_MinLimitX, "m_MinLimitX");
        transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
        transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
        transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
    }
};

struct Human
{
    math::xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    uint32_t m_HandlesCount = 0;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount = 0;
    OffsetPtr<Collider> m_ColliderArray;
    StaticVector<int32_t, kBodyBoneCount> m_HumanBoneIndex;
    StaticVector<float, kBodyBoneCount> m_HumanBoneMass;
    StaticVector<int32_t, kBodyBoneCount> m_ColliderIndex;
    float m_Scale = 1.0f;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;

    // The defaults of a new human: identity root, no bones, no colliders,
    // masses of the body table normalised to sum 1.
    Human();
    static void Init(Human& human);

    static const char* GetTypeString() { return "Human"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static Human* Create(Skeleton* skeleton, SkeletonPose* pose, uint32_t handleCount, uint32_t colliderCount,
                         memory::Allocator& allocator);
    // Frees the human's own arrays and hands (not its skeleton and pose).
    static void Destroy(Human* human, memory::Allocator& allocator);

    // A missing neck or shoulder gives its mass to the chest, then a missing
    // chest to the spine, missing toes to their foot.
    static void ApplyMissingBoneDefaults(Human& human);
    // Root frame, scale, the local human skeleton pose and the body bones'
    // axes, from the human skeleton's global reference pose.
    static void InitializeAxes(Human& human, const SkeletonPose& global);
    static void InitializeColliders(Human& human, const SkeletonPose& global);

    // The node of a body bone in the human skeleton, −1 when absent.
    static int32_t BoneNode(const Human& human, int bone);
    // The axes of a bone's node; a bone without node or axes gives the
    // identity frame with limits that map angles unchanged.
    static Axes GetBoneAxes(const Human& human, int bone);
    static math::float4 BoneSegmentCentre(const Human& human, const SkeletonPose& global, int bone);
    static math::float4 CentreOfMass(const Human& human, const SkeletonPose& global);
    static math::float4 BodyRotation(const Human& human, const SkeletonPose& global);

    // The local rotations of body bones 1 to 23 (never the hips) and of the
    // fingers of each hand the human has, from the pose's muscles.
    static void MusclesToSkeletonPose(const Human& human, const HumanPose& pose, SkeletonPose& local);
    // A node's global rotation into its axes frame (q ⊗ m_PostQ) and back.
    static math::float4 ApplyPostRotation(const Human& human, int32_t node, const math::float4& q);
    static math::float4 RemovePostRotation(const Human& human, int32_t node, const math::float4& q);
};

template<class TransferFunction>
void Human::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_Skeleton, "m_Skeleton");
    transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
    transfer.Transfer(m_LeftHand, "m_LeftHand");
    transfer.Transfer(m_RightHand, "m_RightHand");
    TransferBlobArray(transfer, m_HandlesCount, m_Handles, "m_Handles");
    TransferBlobArray(transfer, m_ColliderCount, m_ColliderArray, "m_ColliderArray");
    transfer.Transfer(m_HumanBoneIndex, "m_HumanBoneIndex");
    transfer.Transfer(m_HumanBoneMass, "m_HumanBoneMass");
    transfer.Transfer(m_ColliderIndex, "m_ColliderIndex");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(m_LegTwist, "m_LegTwist");
    transfer.Transfer(m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(m_LegStretch, "m_LegStretch");
    transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(m_HasRightHand, "m_HasRightHand");
    transfer.AlignTo4();
}
} // namespace tavrine
