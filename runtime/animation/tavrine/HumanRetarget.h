// From a human pose to the human skeleton's pose: retargeting the muscles
// and root onto the skeleton with the hips placed by centre of mass and body
// rotation, sharing limb twist between bones, and the look-at and limb IK.
#pragma once

#include "runtime/animation/tavrine/Blob.h"

#include <cstdint>

namespace tavrine
{
struct Human;
struct HumanPose;
struct SkeletonPose;

// The local pose of the human skeleton for pose (limb muscles and goals from
// musclePose when given), with the root and goals brought into rootX's space
// and the human's scale into work. global is left as the intermediate global
// pose (its root node at the default).
void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* musclePose, const math::xform& rootX,
                         HumanPose& work, SkeletonPose& local, SkeletonPose& global);

// Hands part of the parent bone's twist about its own axis down to the child,
// keeping the child's global rotation; weight is the share the parent keeps.
void DistributeBoneTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int parentBone, int childBone,
                         const math::float4& weight);
// Lower arms to hands, upper arms to lower arms, then the legs likewise, by
// the human's four twist parameters.
void DistributeLimbTwist(const Human& human, SkeletonPose& local, SkeletonPose& global);

// The world rotation that turns a bone so the eye at eyePosition, looking
// along −axis of its axes rotation, looks at the target; weight lane z.
math::float4 LookAtBoneRotation(const math::xform& bone, const math::float4& eyePosition, const math::float4& eyeAxes,
                                const math::float4& axis, const math::float4& target, const math::float4& weight);
// The middle bone takes over the end bone's roll about its own axis; the end
// keeps its global rotation. scratch receives the global rotations it needs.
void ShiftEndTwistToParent(const Human& human, SkeletonPose& local, SkeletonPose& scratch, int middleBone, int endBone);
void SetGoalEndRotation(const Human& human, const math::float4& rotation, int goal, SkeletonPose& local,
                        const SkeletonPose& global, SkeletonPose& work);
// Look-at, then the goals' positions and rotations, by the pose's weights.
// global must be up to date on entry; afterwards callers recompute it.
void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global, SkeletonPose& work);
} // namespace tavrine
