// One animator's controller evaluation for a frame: the state machines
// advance (consumed triggers cleared once all have run), every layer blends
// the leaves of its current and next state (and the snapshot of an
// interrupted transition) into values, motion and pose, the layers blend by
// override or additively under their masks into the output, the foot pivot
// moves, and the frame's motion accumulates into the avatar's world xform.
#pragma once

#include "runtime/animation/tavrine/ControllerData.h"

namespace tavrine
{
// Step 1. Does nothing without a controller.
void EvaluateStateMachines(const ControllerConstant* controller, const AvatarInput& input, AvatarMemory& memory,
                           AvatarWorkspace& workspace, const AnimationSet* clipContext);
// Step 2: fills the output values (and, for avatars with root motion or a
// human, the motion; for human avatars the poses).
void EvaluateControllerLayers(const ControllerBindings& bindings, const AvatarInput& input, AvatarOutput& output,
                              AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& clips);
// Step 3: the avatar's world xform takes the frame's motion.
void AccumulateAvatarMotion(const AvatarConstant* avatar, const AvatarOutput& output, AvatarMemory& memory);

// Steps 1 to 3 in order, as the animator's first pass runs them.
void EvaluateController(const ControllerBindings& bindings, const AvatarInput& input, AvatarOutput& output,
                        AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& clips);

// The evaluated curves of one clip into a value array through the clip's
// curve maps; values without a curve take the defaults and mask byte 0.
// Bound values also set their byte in `bound` when given (the layer's mask
// gathers its leaves' masks this way in the same pass).
void ValuesFromClip(const AnimationSetClip& clip, const ClipOutput& curves, const ValueArray& defaults,
                    ValueArray& values, ValueArrayMask* mask, ValueArrayMask* bound = nullptr);

// Generic avatars with a root-motion bone: each of the slot's motion frames
// (start, stop, current) becomes the chain root's xform and the bone's local
// xform is adjusted so the bone keeps its world place; the chain is then
// written back into the matching value array with its root at identity.
void ApplyRootMotionToValues(const ControllerBindings& bindings, AvatarWorkspace& workspace,
                             const MotionOutput& motion, ValueArray& values, ValueArray* startValues,
                             ValueArray* stopValues);
} // namespace tavrine
