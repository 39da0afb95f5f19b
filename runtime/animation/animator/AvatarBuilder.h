// Builds an avatar's constant at run time from a game object's transform
// hierarchy: a generic avatar from the hierarchy (and an optional root-motion
// transform), a human one from a description naming the transforms of the
// human bones. The first problem found is reported as one message and leaves
// the avatar as it was.
#pragma once

#include "runtime/animation/tavrine/Xform.h"

#include <cstdint>
#include <string>
#include <vector>

class Avatar;
namespace Qorta
{
class GameObject;
}

struct HumanLimit
{
    float m_Min[3] = { 0, 0, 0 };
    float m_Max[3] = { 0, 0, 0 };
    float m_Center[3] = { 0, 0, 0 };
    float m_AxisLength = 0.0f;
    // Set: minimum and maximum replace the bone's default limits.
    uint8_t m_UseDefaultValues = 0;
};

struct HumanBoneDescription
{
    std::string m_BoneName;  // the transform's name
    std::string m_HumanName; // one of the 54 human bone names
    HumanLimit m_Limit;
};

struct SkeletonBoneDescription
{
    std::string m_Name;
    math::float4 m_Position{ 0, 0, 0, 0 };
    math::float4 m_Rotation{ 0, 0, 0, 1 };
    math::float4 m_Scale{ 1, 1, 1, 0 };
    int32_t m_TransformModified = 0;
};

struct HumanDescription
{
    std::vector<HumanBoneDescription> m_Human;
    std::vector<SkeletonBoneDescription> m_Skeleton;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    std::string m_RootMotionBoneName;
};

namespace AvatarBuilder
{
enum BuildKind
{
    kGeneric = 2,
    kHuman = 3,
};
enum BuildFlags
{
    kUseCurrentPose = 1,       // the reference pose from the transforms' local values
    kFilterBySkeleton = 256,   // only transforms named among the skeleton bones
};

// Empty on success, else "AvatarBuilder '<root name>': <problem>".
std::string BuildAvatar(Avatar& avatar, Qorta::GameObject& root, const HumanDescription& description, int kind,
                        int flags);
} // namespace AvatarBuilder
