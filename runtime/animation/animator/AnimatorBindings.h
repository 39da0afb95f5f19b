// What connects an animator's evaluated values to its live objects, and the
// per-frame writes through it. The skeleton set holds the Transforms of the
// avatar skeleton's nodes (or, in an optimised hierarchy, the skinned-mesh
// objects placed at their root bones); the curve set holds one bound target
// per transform, float and object-reference value of the controller's clip
// set, with the defaults and the skeleton's value slots.
//
// Threads: building, destroying and every write except the evaluation
// step's run on the main thread. The evaluation step (WritePoseToBoundTransforms
// and ApplyAnimatedTransformValues) runs on a job thread, one animator per
// job, and stores straight into the local values of its own hierarchy's
// Transforms, marking only their pending change bits; FlushTransformsIfAnimated
// announces them on the main thread once the batch is done, then the float
// and reference writes follow.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/animation/AnimationBinding.h"

#include <cstdint>
#include <vector>

class Transform;
struct ClipSetBindings;
namespace math
{
struct xform;
}
namespace tavrine
{
struct AnimationSet;
struct AvatarConstant;
struct ControllerConstant;
struct ValueArray;
struct ValueArrayConstant;
namespace memory
{
class Allocator;
}
} // namespace tavrine

struct TransformPathEntry
{
    uint32_t pathHash;
    Transform* transform;
    int32_t skeletonIndex; // -1 when the avatar has no such node
};

typedef std::vector<TransformPathEntry, StlAllocator<TransformPathEntry, kMemTempAlloc>> TransformPathEntries;

struct SkinnedRootEntry
{
    Transform* transform;
    int32_t skeletonIndex;
    int32_t rootBoneIndex;
};

struct SkeletonTransformSet
{
    uint32_t nodeCount = 0;
    Transform** nodeTransforms = nullptr; // null where unbound
    uint32_t changeFlags = 0;             // 3 when a node Transform is bound
    uint32_t rootCount = 0;
    SkinnedRootEntry* skinnedRoots = nullptr;
    // Per node, then per skinned root: 1 where another animator's hierarchy
    // holds the Transform now, so this set leaves it alone (null: none).
    uint8_t* foreign = nullptr;
};

struct AnimatorValueBinding
{
    tavrine::ValueArrayConstant* valueConstant = nullptr;
    tavrine::ValueArray* defaultValues = nullptr;
    // Per avatar skeleton node: position, rotation and scale value indices
    // (-1 for none); null without a skeleton.
    int32_t* skeletonValueIndices = nullptr;
    uint32_t skeletonNodeCount = 0;
    // Per controller layer: whether its skeleton mask weighs the root-motion
    // node above 0.
    uint8_t* layerMovesRoot = nullptr;
    uint32_t layerCount = 0;
    const tavrine::AvatarConstant* avatar = nullptr;
    const tavrine::ControllerConstant* controller = nullptr;
    const tavrine::AnimationSet* animationSet = nullptr;
};

struct GenericCurveSet
{
    uint32_t transformTargetCount = 0;
    CurveTarget* transformTargets = nullptr; // bound kind: 1 position, 2 rotation, 3 scale
    uint32_t floatTargetCount = 0;
    CurveTarget* floatTargets = nullptr;
    uint32_t referenceTargetCount = 0;
    CurveTarget* referenceTargets = nullptr;
    uint32_t changeMask = 0;
    bool rectTransform = false;
    AnimatorValueBinding* valueBinding = nullptr;
    bool allConstantsDropped = false;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
    // Per transform target: 1 where another animator's hierarchy holds the
    // Transform now, so this set leaves it alone (null: none).
    uint8_t* foreignTransforms = nullptr;
};

// Mode 1 finds skeleton indices among the avatar skeleton's node ids, mode 0
// in its skeleton name-id list. A Transform that carries an animator of its
// own is left out with its subtree: that animator writes it, and no
// Transform may have two writers in one batch.
void CollectPathEntries(Transform& transform, uint32_t pathRegister, TransformPathEntries& entries,
                        const tavrine::AvatarConstant* avatar, int mode);

namespace AnimatorBindings
{
// The skeleton set of an animator that keeps its Transform hierarchy.
SkeletonTransformSet* BindSkeletonTransforms(Transform& bindingRoot, const tavrine::AvatarConstant* avatar,
                                             tavrine::memory::Allocator& allocator);
// The skeleton set of an optimised animator: its skinned-mesh children.
SkeletonTransformSet* BindSkinnedMeshRoots(Transform& bindingRoot, const tavrine::AvatarConstant* avatar,
                                           tavrine::memory::Allocator& allocator);
void DestroySkeletonTransformSet(SkeletonTransformSet* set, tavrine::memory::Allocator& allocator);
void UnregisterCallbacks(SkeletonTransformSet& set);

// Null when the records cannot be made (or without clip set bindings).
GenericCurveSet* CreateGenericBindingsWithTransforms(const ClipSetBindings& bindings, Transform& bindingRoot,
                                                     const tavrine::AvatarConstant* avatar,
                                                     const tavrine::ControllerConstant* controller,
                                                     bool allowConstantOptimization,
                                                     tavrine::memory::Allocator& allocator);
GenericCurveSet* CreateGenericBindings(const ClipSetBindings& bindings, Transform& bindingRoot,
                                       const tavrine::AvatarConstant* avatar,
                                       const tavrine::ControllerConstant* controller, bool allowConstantOptimization,
                                       tavrine::memory::Allocator& allocator);
void DestroyGenericCurveSet(GenericCurveSet* set, tavrine::memory::Allocator& allocator);
void ReleaseCurveTargets(GenericCurveSet& set);

// Main thread, before a batch's evaluation step whenever transforms changed
// parents or animators came or went since the sets were last claimed: marks
// as foreign every Transform whose nearest animator (itself or the first
// ancestor carrying one) is not the animator at own, so that in every
// batch each Transform has one writer, the animator whose hierarchy holds it.
void ClaimOwnTransforms(const Transform& own, GenericCurveSet* curves, SkeletonTransformSet* skeleton,
                        tavrine::memory::Allocator& allocator);

// --- per frame, in this order
// Main thread, before the evaluation step, when root motion is not applied.
bool HasRootTransformCurves(const GenericCurveSet& set);
void ApplyRootTransformValues(const GenericCurveSet& set, const tavrine::ValueArray& values, Transform& root);
// The evaluation step (a job thread). skipped may be null (a single clip
// sampled through the animator writes every curve).
void WritePoseToBoundTransforms(const SkeletonTransformSet& set, const math::xform* localPose, uint32_t poseCount);
void ApplyAnimatedTransformValues(const GenericCurveSet& set, const tavrine::ValueArray& values,
                                  const Transform* skipped);
// Main thread, after the batch.
void FlushTransformsIfAnimated(Transform& root, const GenericCurveSet* set, const SkeletonTransformSet* skeletonSet);
void PlaceSkinnedMeshRoots(const SkeletonTransformSet& set, const math::xform* globalPose, uint32_t poseCount);
void ApplyAnimatedFloatValues(const GenericCurveSet& set, const tavrine::ValueArray& values);
void ApplyAnimatedObjectReferences(const GenericCurveSet& set, const tavrine::ValueArray& values);
} // namespace AnimatorBindings
