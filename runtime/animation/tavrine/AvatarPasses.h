// The second pass of an animator's evaluation, after the controller's
// layers: the human pose onto the human skeleton with the feet held against
// where they were last frame, the IK, the human skeleton onto the avatar's
// own skeleton, and the remaining nodes from the animated values.
#pragma once

#include "runtime/animation/tavrine/AvatarConstant.h"
#include "runtime/animation/tavrine/ControllerData.h"

#include <cstdint>

namespace tavrine
{
struct ControllerConstant;

// Does nothing without a controller or a human.
void AnimatorEvaluateHumanPass(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                               AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller);
// foot 0 left, 1 right: the output pose's foot goal gets full weights, is
// held back toward the foot of the last IK pass when it moved faster than
// the body allows (only with stabilisation on, after the first evaluation and
// for a non-zero delta time), and is set the human's feet spacing apart.
void StabilizeFootGoal(int foot, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                       AvatarWorkspace& workspace, AvatarOutput& output);
// Solves the IK when any look-at or goal weight asks for it, stores the foot
// goals for the next frame's stabilisation and clears every IK weight.
void EvaluateAvatarIK(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                      AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller);
// Human avatars: the human skeleton's pose (with limb twist shared out)
// placed into the avatar's default pose under avatarX.
void AvatarPrepareSkeletonPoses(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                                const math::xform& avatarX, AvatarWorkspace& workspace);
// Every node from firstNode on that is not a human bone (humanIndexMap entry
// −1, or no map) from the values' position, quaternion and scale groups by
// its binding triple, each part from the default pose where its index is −1.
void SkeletonPoseFromValues(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                            const int32_t* bindings, SkeletonPose& pose, const int32_t* humanIndexMap,
                            int32_t firstNode);
} // namespace tavrine
