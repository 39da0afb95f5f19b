// Building an animator's skeleton and curve sets, keeping them valid when
// bound objects die, and writing evaluated values through them.
#include "runtime/animation/animator/AnimatorBindings.h"

#include "runtime/animation/animator/AvatarRootSearch.h"
#include "runtime/animation/animator/ClipSetBindings.h"
#include "runtime/animation/animator/GenericCurveBinding.h"
#include "runtime/animation/tavrine/AnimationSet.h"
#include "runtime/animation/tavrine/AvatarConstant.h"
#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tavrine/ValueArray.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/HierarchyWalkStack.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/Object.h"

#include <algorithm>
#include <cmath>

using namespace tavrine;

namespace
{
// One tolerance serves two tests: how far a constant may lie from the current value and still
// count as equal, and the smallest squared length a rotation may have and still be normalized.
constexpr float kConstantTolerance = 1e-5f;

// An absent avatar and an avatar without a skeleton both come back as null, so callers need a
// single test.
const Skeleton* AvatarSkeleton(const AvatarConstant* avatar)
{
    return avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

// The result is a position in the avatar's name list, not a skeleton node index as SkeletonNodeOf
// returns. The scan takes the first match; -1 stands for no avatar, no list or no such hash.
int32_t NameListIndex(const AvatarConstant* avatar, uint32_t hash)
{
    if (avatar == nullptr || avatar->m_SkeletonNameIDArray.IsNull())
        return -1;
    for (uint32_t i = 0; i < avatar->m_SkeletonNameIDCount; ++i)
        if (avatar->m_SkeletonNameIDArray[i] == hash)
            return (int32_t)i;
    return -1;
}

// Returns -1 without an avatar or skeleton, so callers can treat a missing skeleton like a path it
// does not contain.
int32_t SkeletonNodeOf(const AvatarConstant* avatar, uint32_t pathHash)
{
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    return skeleton != nullptr ? Skeleton::IndexOfNodeID(*skeleton, pathHash) : -1;
}

// This test draws the border between animators: CollectPathEntries leaves such transforms out, and
// ClaimOwnTransforms uses it to find whose transform a target is. Both must keep using the same
// test, or targets could be bound that are then judged differently. A transform without a
// GameObject carries none.
bool CarriesAnimator(Transform& transform)
{
    Qorta::GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->FindComponentDerivedFrom(kClassAnimator) != nullptr;
}

// Rotations as written into Transforms: the reciprocal length; a rotation
// without length becomes the identity rather than a NaN.
Quaternionf NormalizedRotation(const math::float4& q)
{
    // The threshold applies to the squared length, so rotations shorter than about 0.0032 become
    // the identity. The test is written negated because a NaN fails every comparison and so takes
    // the identity branch as well.
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(lengthSquared >= kConstantTolerance))
        return Quaternionf::Identity();
    const float r = 1.0f / std::sqrt(lengthSquared);
    return Quaternionf(q.x * r, q.y * r, q.z * r, q.w * r);
}

Vector3f ToVector(const math::float4& v) { return Vector3f(v.x, v.y, v.z); }

// --- destroy callbacks

void SkeletonSetObjectEvent(void* userData, Object* object, int eventCode)
{
    // Object events other than the coming destruction leave the set as it is.
    if (eventCode != kWillDestroyEvent)
        return;
    // The set is registered as user data, so its address has to stay the same while any callback
    // is in place. Both arrays are searched to the end because one transform can be a skeleton
    // node and a skinned root at once, yet is registered once for this set.
    SkeletonTransformSet& set = *static_cast<SkeletonTransformSet*>(userData);
    for (uint32_t i = 0; i < set.nodeCount; ++i)
        if (set.nodeTransforms[i] == object)
            set.nodeTransforms[i] = nullptr;
    for (uint32_t i = 0; i < set.rootCount; ++i)
        if (set.skinnedRoots[i].transform == object)
            set.skinnedRoots[i].transform = nullptr;
}

// Resetting the whole target also clears boundKind, which the apply functions test before they
// write. Float and reference values are addressed by slot number, so an emptied slot shifts no
// other value.
void ZeroTargetsOf(CurveTarget* targets, uint32_t count, const Object* object)
{
    for (uint32_t i = 0; i < count; ++i)
        if (targets[i].targetObject == object)
            targets[i] = CurveTarget();
}

// Clears every slot that points at the dying object, since one object may be the target of many
// curves but has a single registration per set. Counts and array positions stay as they were, so
// value indices remain valid.
void CurveSetObjectEvent(void* userData, Object* object, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    GenericCurveSet& set = *static_cast<GenericCurveSet*>(userData);
    // A transform target keeps its kind: the writes count the values by kind,
    // and a slot that lost it would shift every later value of its type.
    for (uint32_t i = 0; i < set.transformTargetCount; ++i)
        if (set.transformTargets[i].targetObject == object)
            set.transformTargets[i].targetObject = nullptr;
    ZeroTargetsOf(set.floatTargets, set.floatTargetCount, object);
    ZeroTargetsOf(set.referenceTargets, set.referenceTargetCount, object);
}

// A registration is identified by callback and set together. The check keeps an object that is
// bound by several curves from being registered several times; one call is enough because the
// callbacks search all slots. Null objects are passed over.
void Listen(Object* object, ObjectEventCallback callback, void* set)
{
    if (object != nullptr && !Object::HasEventCallback(object, callback, set))
        Object::AddEventCallback(object, callback, set);
}

// The check makes repeated calls harmless: when position, rotation and scale curves share one
// transform, the first call removes the registration and the next two find none. Slots nulled by a
// destroy callback are passed over.
void StopListening(Object* object, ObjectEventCallback callback, void* set)
{
    if (object != nullptr && Object::HasEventCallback(object, callback, set))
        Object::RemoveEventCallback(object, callback, set);
}

// Slots that no curve was bound to have kind 0 and are not listened to.
void ListenToTargets(const CurveTarget* targets, uint32_t count, GenericCurveSet& set)
{
    for (uint32_t i = 0; i < count; ++i)
        if (targets[i].boundKind != 0)
            Listen(targets[i].targetObject, CurveSetObjectEvent, &set);
}

// The kind is not tested here as it is when registering, because StopListening already ignores
// objects that are null or not registered.
void StopListeningToTargets(const CurveTarget* targets, uint32_t count, GenericCurveSet& set)
{
    for (uint32_t i = 0; i < count; ++i)
        StopListening(targets[i].targetObject, CurveSetObjectEvent, &set);
}

// --- curve set construction

int32_t FirstEntryWithHash(const TransformPathEntries& entries, uint32_t hash)
{
    // Entries are in pre-order, so when siblings share a name and thus a path hash, the one met
    // first is bound and the others get no curve.
    for (size_t e = 0; e < entries.size(); ++e)
        if (entries[e].pathHash == hash)
            return (int32_t)e;
    return -1;
}

int32_t FirstEntryWithSkeletonIndex(const TransformPathEntries& entries, int32_t index)
{
    for (size_t e = 0; e < entries.size(); ++e)
        if (entries[e].skeletonIndex == index)
            return (int32_t)e;
    return -1;
}

// The current value of a transform binding as three or four floats; false
// when it has no place to read from.
bool CurrentTransformValue(const TransformBinding& binding, int32_t entry, const TransformPathEntries& entries,
                           const AvatarConstant* avatar, int mode, float out[4])
{
    // In mode 1 the value comes from the live Transform that the binding's path resolved to. A
    // path without an entry has nothing to read, which the caller must not take for a difference.
    if (mode == 1)
    {
        if (entry < 0)
            return false;
        const Transform& t = *entries[(size_t)entry].transform;
        if (binding.attribute == 2)
        {
            const Quaternionf& q = t.GetLocalRotation();
            out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
            return true;
        }
        // Position and scale fill three floats and leave out[3] unset, so a caller may read no
        // more than the attribute's own value count.
        const Vector3f v = binding.attribute == 1 ? t.GetLocalPosition() : t.GetLocalScale();
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
        return true;
    }
    // In the other mode no Transform is consulted: the value comes from the avatar's default pose
    // at the node with the binding's path hash. It fails when there is no pose or the pose does
    // not hold that node.
    const int32_t node = SkeletonNodeOf(avatar, binding.path);
    const SkeletonPose* pose = avatar != nullptr ? avatar->m_DefaultPose.Get() : nullptr;
    if (pose == nullptr || !SkeletonPose::Holds(*pose, node))
        return false;
    const math::xform& x = pose->m_X[(uint32_t)node];
    const math::float4& v = binding.attribute == 1 ? x.t : binding.attribute == 2 ? x.q : x.s;
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
    return true;
}

// Constant transform bindings after the last one whose value differs from
// the scene already hold their value there: they are dropped.
uint32_t TrimMatchingConstantBindings(const ClipSetBindings& bindings, const TransformPathEntries& entries,
                                      const int32_t* entryOfBinding, const AvatarConstant* avatar, int mode)
{
    // Animated bindings come first and are kept whatever their values, so the search begins behind
    // them. The clamp keeps a negative count from turning into a huge unsigned one.
    uint32_t n = (uint32_t)std::max(bindings.animatedTransformCount, 0);
    uint32_t p = 0;
    // Only a tail can be cut, because later code addresses bindings by their position among the
    // first n. With 3 animated bindings and constants at 3 to 6 of which only 4 differs, n goes
    // from 3 to 5: bindings 5 and 6 are dropped, while 3 stays although it matches.
    for (uint32_t b = n; b < bindings.transformBindingCount; ++b)
    {
        const TransformBinding& binding = bindings.transformBindings[b];
        const uint32_t count = TransformAttributeValueCount(binding.attribute);
        float current[4];
        // Constant values that would run past the array, and bindings whose current value cannot
        // be read, do not raise n. They survive only if a later constant differs.
        if (p + count <= bindings.constantValueCount &&
            CurrentTransformValue(binding, entryOfBinding[b], entries, avatar, mode, current))
        {
            // A NaN on either side fails the less-than test and so counts as a difference, which
            // keeps the binding. Rotations are compared by component, so a quaternion and its
            // negation also count as different although they turn the same way.
            for (uint32_t c = 0; c < count; ++c)
                if (!(std::fabs(current[c] - bindings.constantValues[p + c]) < kConstantTolerance))
                {
                    n = b + 1;
                    break;
                }
        }
        // The constants are packed without gaps, so the offset must advance even for a binding
        // that could not be read. A position, a rotation and a scale in this order start at 0, 3
        // and 7.
        p += count;
    }
    return n;
}

// Clones the value layout, creates a default value array from it, and prepares the node-to-value
// table and the per-layer root flags. The table and the defaults are filled in later by
// MapSkeletonToValueIndices and InitialiseDefaultValues. Null is returned if any needed allocation
// fails, after the parts already made have been released.
AnimatorValueBinding* CreateValueBinding(const ControllerConstant* controller, const AnimationSet* animationSet,
                                         uint32_t valueCount, const AvatarConstant* avatar, memory::Allocator& allocator)
{
    AnimatorValueBinding* binding = CreateRecords<AnimatorValueBinding>(allocator, 1);
    if (binding == nullptr)
        return nullptr;
    // These three are borrowed: DestroyValueBinding does not free them, so they have to outlive
    // the binding.
    binding->avatar = avatar;
    binding->controller = controller;
    binding->animationSet = animationSet;
    const ValueArrayConstant* source = animationSet != nullptr ? animationSet->m_ValuesConstant : nullptr;
    bool built = true;
    // Without a value layout the binding is still valid; it simply has no default values, and
    // InitialiseDefaultValues then returns at once.
    if (source != nullptr)
    {
        binding->valueConstant = ValueArrayConstant::CloneFirst(*source, valueCount, allocator);
        binding->defaultValues =
            binding->valueConstant != nullptr ? ValueArrayConstant::InstantiateValueArray(*binding->valueConstant, allocator)
                                              : nullptr;
        built = binding->defaultValues != nullptr;
    }
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    if (built && skeleton != nullptr && skeleton->m_Count != 0)
    {
        binding->skeletonNodeCount = skeleton->m_Count;
        // Three slots per skeleton node hold the value indices of its position, rotation and
        // scale. They start at -1, which means that no curve drives that part of the node.
        binding->skeletonValueIndices = CreateRecords<int32_t>(allocator, (size_t)skeleton->m_Count * 3);
        if (binding->skeletonValueIndices != nullptr)
            std::fill(binding->skeletonValueIndices, binding->skeletonValueIndices + skeleton->m_Count * 3, -1);
        else
            built = false;
    }
    const uint32_t layers = controller != nullptr ? controller->LayerCount() : 0;
    if (built && layers != 0)
    {
        binding->layerCount = layers;
        binding->layerMovesRoot = CreateRecords<uint8_t>(allocator, layers);
        built = binding->layerMovesRoot != nullptr;
        // The hash stays 0 when the avatar names no valid root motion bone. That is also the hash
        // CollectPathEntries gives the binding root, whose path is empty.
        uint32_t rootID = 0;
        if (skeleton != nullptr && avatar->m_RootMotionBoneIndex >= 0 && (uint32_t)avatar->m_RootMotionBoneIndex < skeleton->m_Count)
            rootID = skeleton->m_ID[(uint32_t)avatar->m_RootMotionBoneIndex];
        for (uint32_t l = 0; l < layers && built; ++l)
        {
            const SkeletonMask* mask = controller->Layer(l).m_SkeletonMask.Get();
            // A layer without a mask weighs every node fully.
            bool moves = mask == nullptr || mask->m_Data.size() == 0;
            // The first mask entry with the root's hash decides, and its weight must be above
            // zero. A mask that has entries but none for the root leaves the layer marked as not
            // moving it.
            for (uint32_t e = 0; !moves && e < mask->m_Data.size(); ++e)
                if (mask->m_Data[e].m_PathHash == rootID)
                {
                    moves = mask->m_Data[e].m_Weight > 0.0f;
                    break;
                }
            binding->layerMovesRoot[l] = moves ? 1 : 0;
        }
    }
    if (!built)
    {
        ValueArray::Destroy(binding->defaultValues, allocator);
        ValueArrayConstant::Destroy(binding->valueConstant, allocator);
        allocator.Deallocate(binding->skeletonValueIndices);
        allocator.Deallocate(binding->layerMovesRoot);
        allocator.Deallocate(binding);
        return nullptr;
    }
    return binding;
}

// Frees what CreateValueBinding allocated for the binding; the avatar, controller and animation
// set it points to are left alone.
void DestroyValueBinding(AnimatorValueBinding* binding, memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    ValueArray::Destroy(binding->defaultValues, allocator);
    ValueArrayConstant::Destroy(binding->valueConstant, allocator);
    allocator.Deallocate(binding->skeletonValueIndices);
    allocator.Deallocate(binding->layerMovesRoot);
    allocator.Deallocate(binding);
}

// Per-type index of transform binding b among the first n: positions,
// rotations and scales are counted apart.
void PerTypeIndices(const ClipSetBindings& bindings, uint32_t n, int32_t* perType)
{
    int32_t counters[4] = { 0, 0, 0, 0 };
    for (uint32_t b = 0; b < n; ++b)
    {
        // The clamp keeps an attribute above 3 inside the four counters. Attributes 1, 2, 1, 3, 1
        // yield the indices 0, 0, 1, 0, 2, which is how the value arrays are addressed, one array
        // per type.
        const uint32_t attribute = std::min(bindings.transformBindings[b].attribute, 3u);
        perType[b] = counters[attribute]++;
    }
}

// Fills the table that leads from a skeleton node to its values. InitialiseDefaultValues reads it
// in the mode without transforms, so this has to run first. If two bindings name the same node and
// attribute, the later one stays.
void MapSkeletonToValueIndices(const ClipSetBindings& bindings, uint32_t n, const int32_t* perType,
                               const int32_t* entryOfBinding, const TransformPathEntries& entries,
                               AnimatorValueBinding& valueBinding, int mode)
{
    if (valueBinding.skeletonValueIndices == nullptr)
        return;
    for (uint32_t b = 0; b < n; ++b)
    {
        const TransformBinding& binding = bindings.transformBindings[b];
        int32_t node = -1;
        // In mode 1 the node was already looked up when the path entries were collected; otherwise
        // the path hash is searched in the avatar's skeleton directly, with no need for a matching
        // Transform in the scene.
        if (mode == 1)
            node = entryOfBinding[b] >= 0 ? entries[(size_t)entryOfBinding[b]].skeletonIndex : -1;
        else
            node = SkeletonNodeOf(valueBinding.avatar, binding.path);
        if (node < 0 || (uint32_t)node >= valueBinding.skeletonNodeCount || binding.attribute < 1 || binding.attribute > 3)
            continue;
        // Attributes 1 to 3 take the three slots of their node: the rotation of node 4 goes to 4 *
        // 3 + 2 - 1 = 13.
        valueBinding.skeletonValueIndices[(uint32_t)node * 3 + binding.attribute - 1] = perType[b];
    }
}

void StoreDefault(ValueArray& defaults, uint32_t attribute, int32_t index, const math::float4& value)
{
    // A negative index marks a skeleton part without a curve, and an index past the end has no
    // place in the array. Both are ignored, so callers can pass table entries unchecked.
    if (index < 0)
        return;
    OffsetArray<math::float4>& group =
        attribute == 1 ? defaults.m_PositionValues : attribute == 2 ? defaults.m_QuaternionValues : defaults.m_ScaleValues;
    if ((uint32_t)index < group.size())
        group[(uint32_t)index] = value;
}

// Gives the default array its starting values in three steps: transforms, then float and reference
// curves, then parameters. It reads the bound targets and the node table, so it must follow both
// the binding of the curves and MapSkeletonToValueIndices.
void InitialiseDefaultValues(const GenericCurveSet& set, uint32_t n,
                             const int32_t* perType, int mode, AnimatorValueBinding& valueBinding)
{
    ValueArray* defaults = valueBinding.defaultValues;
    if (defaults == nullptr)
        return;
    // With bound transforms the defaults are what the scene holds now, so the result depends on
    // when the set is built.
    if (mode == 1)
    {
        for (uint32_t t = 0; t < set.transformTargetCount && t < n; ++t)
        {
            const CurveTarget& target = set.transformTargets[t];
            // The path of this binding matched no transform, so its default keeps the value it was
            // instantiated with.
            if (target.targetObject == nullptr)
                continue;
            const Transform& transform = *static_cast<Transform*>(target.targetObject);
            math::float4 value;
            if (target.boundKind == 2)
            {
                const Quaternionf& q = transform.GetLocalRotation();
                value = { q.x, q.y, q.z, q.w };
            }
            else
            {
                const Vector3f v = target.boundKind == 1 ? transform.GetLocalPosition() : transform.GetLocalScale();
                value = { v.x, v.y, v.z, 0.0f };
            }
            StoreDefault(*defaults, (uint32_t)target.boundKind, perType[t], value);
        }
    }
    else if (valueBinding.skeletonValueIndices != nullptr && valueBinding.avatar != nullptr)
    {
        // Without bound transforms the defaults are the avatar's default pose, written through the
        // three slots of each node. The loop ends at the first node the pose does not hold.
        const SkeletonPose* pose = valueBinding.avatar->m_DefaultPose.Get();
        for (uint32_t node = 0; pose != nullptr && node < valueBinding.skeletonNodeCount; ++node)
        {
            if (!SkeletonPose::Holds(*pose, (int32_t)node))
                break;
            const math::xform& x = pose->m_X[node];
            const int32_t* slots = valueBinding.skeletonValueIndices + node * 3;
            StoreDefault(*defaults, 1, slots[0], x.t);
            StoreDefault(*defaults, 2, slots[1], x.q);
            StoreDefault(*defaults, 3, slots[2], x.s);
        }
    }
    // Float and reference defaults are likewise taken from the bound objects as they are now. Slot
    // f of the targets and slot f of the values belong together, and unbound curves keep their
    // instantiated value.
    for (uint32_t f = 0; f < set.floatTargetCount && f < defaults->m_FloatValues.size(); ++f)
        if (set.floatTargets[f].boundKind != 0)
            defaults->m_FloatValues[f] = GetBoundFloatValue(set.floatTargets[f]);
    for (uint32_t r = 0; r < set.referenceTargetCount && r < defaults->m_IntValues.size(); ++r)
        if (set.referenceTargets[r].boundKind != 0)
            defaults->m_IntValues[r] = GetBoundObjectReference(set.referenceTargets[r]);

    // Parameters that float curves drive start at the controller's defaults.
    const AnimationSet* animationSet = valueBinding.animationSet;
    // This step comes after the bound floats are read, so for a slot both could fill, the
    // controller's default is the one that stays.
    const ControllerConstant* controller = valueBinding.controller;
    const ValueArrayConstant* parameters = controller != nullptr ? controller->m_Values.Get() : nullptr;
    const ValueArray* parameterDefaults = controller != nullptr ? controller->m_DefaultValues.Get() : nullptr;
    if (animationSet == nullptr || animationSet->m_ControllerValueMap == nullptr || parameters == nullptr ||
        parameterDefaults == nullptr)
        return;
    for (uint32_t p = 0; p < animationSet->m_ControllerValueCount && p < parameters->m_ValueArray.size(); ++p)
    {
        // The map leads from parameter p to the float value its curve writes; a negative entry
        // means no curve drives it. Two indices are in play: f addresses this set's floats, while
        // m_Index addresses the controller's own float defaults.
        const int32_t f = animationSet->m_ControllerValueMap[p];
        const ValueConstant& parameter = parameters->m_ValueArray[p];
        // Parameters that are not floats are passed over here, even when the map has an entry for
        // them.
        if (f < 0 || (uint32_t)f >= defaults->m_FloatValues.size() || parameter.m_Type != kFloatType ||
            parameter.m_Index >= parameterDefaults->m_FloatValues.size())
            continue;
        defaults->m_FloatValues[(uint32_t)f] = parameterDefaults->m_FloatValues[parameter.m_Index];
    }
}

// Common builder behind both public functions. Mode 1 binds transform curves to Transforms below
// the root; mode 0 creates no transform targets and reaches transform values through the skeleton
// table. The order matters: paths are collected, constants trimmed, memory allocated, targets
// bound, callbacks registered, and defaults read last.
GenericCurveSet* CreateCurveSet(const ClipSetBindings& bindings, Transform& bindingRoot, const AvatarConstant* avatar,
                                const ControllerConstant* controller, bool allowConstantOptimization, int mode,
                                memory::Allocator& allocator)
{
    // The entries hold plain Transform pointers and are used only while the set is being built.
    // What has to last is copied into the targets, which the destroy callbacks then keep valid.
    TransformPathEntries entries;
    CollectPathEntries(bindingRoot, 0xFFFFFFFFu, entries, avatar, mode);

    const uint32_t transformCount = bindings.transformBindingCount;
    std::vector<int32_t, StlAllocator<int32_t, kMemTempAlloc>> entryOfBinding(transformCount, -1);
    // In mode 0 every element stays -1, as transform bindings are resolved through the skeleton
    // there.
    if (mode == 1)
        for (uint32_t b = 0; b < transformCount; ++b)
            entryOfBinding[b] = FirstEntryWithHash(entries, bindings.transformBindings[b].path);
    // From here on n is the number of transform bindings kept. Dropped constants get no target and
    // no per-type index, and are never written.
    const uint32_t n = allowConstantOptimization
                           ? TrimMatchingConstantBindings(bindings, entries, entryOfBinding.data(), avatar, mode)
                           : transformCount;
    // At least one element is created so that the array has storage even when no transform binding
    // is left.
    std::vector<int32_t, StlAllocator<int32_t, kMemTempAlloc>> perType(std::max(n, 1u), -1);
    PerTypeIndices(bindings, n, perType.data());

    GenericCurveSet* set = CreateRecords<GenericCurveSet>(allocator, 1);
    if (set == nullptr)
        return nullptr;
    bool built = true;
    if (mode == 1 && n != 0)
    {
        set->transformTargetCount = n;
        set->transformTargets = CreateRecords<CurveTarget>(allocator, n);
        built = set->transformTargets != nullptr;
    }
    if (built && bindings.floatBindingCount != 0)
    {
        set->floatTargetCount = bindings.floatBindingCount;
        set->floatTargets = CreateRecords<CurveTarget>(allocator, bindings.floatBindingCount);
        built = set->floatTargets != nullptr;
    }
    if (built && bindings.objectReferenceBindingCount != 0)
    {
        set->referenceTargetCount = bindings.objectReferenceBindingCount;
        set->referenceTargets = CreateRecords<CurveTarget>(allocator, bindings.objectReferenceBindingCount);
        built = set->referenceTargets != nullptr;
    }
    const uint32_t valueCount = bindings.animationSet != nullptr && bindings.animationSet->m_ValuesConstant != nullptr
                                    ? bindings.animationSet->m_ValuesConstant->m_ValueArray.size()
                                    : 0;
    if (built)
    {
        // The layout shrinks by the number of dropped transform bindings: of 15 values with 10
        // transform bindings cut to n = 7, 12 remain. The minimum keeps the unsigned subtraction
        // from wrapping when there are fewer values than bindings.
        set->valueBinding = CreateValueBinding(controller, bindings.animationSet,
                                               n + (valueCount - std::min(valueCount, transformCount)), avatar, allocator);
        built = set->valueBinding != nullptr;
    }
    if (!built)
    {
        AnimatorBindings::DestroyGenericCurveSet(set, allocator);
        return nullptr;
    }

    for (uint32_t t = 0; t < set->transformTargetCount; ++t)
    {
        const TransformBinding& binding = bindings.transformBindings[t];
        CurveTarget& target = set->transformTargets[t];
        // The kind is stored even when no transform was found, because
        // ApplyAnimatedTransformValues counts values by kind and must count this one too.
        target.boundKind = (int)binding.attribute;
        Transform* transform = entryOfBinding[t] >= 0 ? entries[(size_t)entryOfBinding[t]].transform : nullptr;
        target.targetObject = transform;
        if (transform == nullptr)
            continue;
        // A single RectTransform among the targets switches the whole set to the writes that
        // compare first.
        if (transform->GetClassID() == kClassRectTransform)
            set->rectTransform = true;
        // The mask collects what kinds of change the set can cause: position and rotation add 3,
        // scale adds 11, which is the same bits plus 8. It is filled at binding time and says
        // nothing about whether a value changed in a given frame.
        set->changeMask |= binding.attribute == 3 ? 11u : 3u;
        // Curves on the binding root are remembered by their per-type index, so that
        // ApplyRootTransformValues can write them apart from the rest.
        if (transform == &bindingRoot)
        {
            int32_t& root = binding.attribute == 1 ? set->rootPositionIndex
                            : binding.attribute == 2 ? set->rootRotationIndex
                                                     : set->rootScaleIndex;
            root = perType[t];
        }
    }

    AnimationBindingRegistry& registry = AnimationBindingRegistryInstance();
    // Float and reference curves need an actual Transform in both modes. Mode 1 matches the path
    // hash; the other mode first finds the skeleton node and then the entry carrying that index.
    // With -1 the curve's target is left as it was created.
    const auto entryForCurve = [&](const GenericBinding& binding) -> int32_t {
        if (mode == 1)
            return FirstEntryWithHash(entries, binding.path);
        const int32_t node = SkeletonNodeOf(avatar, binding.path);
        return node >= 0 ? FirstEntryWithSkeletonIndex(entries, node) : -1;
    };
    for (uint32_t f = 0; f < set->floatTargetCount; ++f)
    {
        const int32_t entry = entryForCurve(bindings.floatBindings[f]);
        if (entry >= 0)
            BindFloatCurve(registry, bindings.floatBindings[f], *entries[(size_t)entry].transform, set->floatTargets[f]);
    }
    for (uint32_t r = 0; r < set->referenceTargetCount; ++r)
    {
        const int32_t entry = entryForCurve(bindings.objectReferenceBindings[r]);
        if (entry >= 0)
            BindObjectReferenceCurve(registry, bindings.objectReferenceBindings[r], *entries[(size_t)entry].transform,
                                     set->referenceTargets[r]);
    }

    // The table is filled before the defaults are read through it, and the callbacks are
    // registered once the targets have their final objects.
    MapSkeletonToValueIndices(bindings, n, perType.data(), entryOfBinding.data(), entries, *set->valueBinding, mode);
    ListenToTargets(set->transformTargets, set->transformTargetCount, *set);
    ListenToTargets(set->floatTargets, set->floatTargetCount, *set);
    ListenToTargets(set->referenceTargets, set->referenceTargetCount, *set);
    InitialiseDefaultValues(*set, n, perType.data(), mode, *set->valueBinding);
    // True when no constant transform binding was kept, which includes the case that there were
    // none to begin with.
    set->allConstantsDropped = allowConstantOptimization && n == (uint32_t)std::max(bindings.animatedTransformCount, 0);
    return set;
}

// A changed write remembers its target; the remembered one's object is told
// when a later change goes elsewhere, and at the end. Being told runs the
// object's script, which may destroy any animated object: the target is
// read again each time, and one the destroy callback zeroed is not told.
struct MergedNotifications
{
    // Borrowed from the curve set, which must outlive this object. Storing an index rather than
    // the object's pointer is what lets a target zeroed in the meantime be noticed.
    const CurveTarget* targets;
    int32_t remembered = -1;
    explicit MergedNotifications(const CurveTarget* targets) : targets(targets) {}
    void Notify() const
    {
        if (remembered >= 0 && targets[remembered].targetObject != nullptr)
            NotifyAnimatedTarget(*targets[remembered].targetObject);
    }
    void Changed(uint32_t index)
    {
        // Consecutive changes to the same object are merged. For changed targets on A, A, B,
        // nothing is sent at the second, A is told at the third, and B when this goes out of
        // scope. With the order A, B, A, the object A is told twice.
        if (remembered >= 0 && targets[remembered].targetObject != targets[index].targetObject)
            Notify();
        remembered = (int32_t)index;
    }
    // The last remembered object has no later change to trigger its notification, so it is sent on
    // leaving the apply function.
    ~MergedNotifications() { Notify(); }
};

// A RectTransform takes the deferred setters' comparison; no write, even
// one of a job, touches the Transforms below its own (another job may be
// writing a nested animator's hierarchy there).
void WriteTransformValue(Transform& transform, int kind, const math::float4& value, bool checked)
{
    // Only rotations are adjusted on the way: blended values need not have unit length, so they
    // are normalized here. A kind outside 1 to 3 writes nothing.
    if (kind == 1)
    {
        if (checked)
            transform.WriteAnimatedLocalPositionIfMoved(ToVector(value));
        else
            transform.WriteAnimatedLocalPosition(ToVector(value));
    }
    else if (kind == 2)
    {
        const Quaternionf q = NormalizedRotation(value);
        if (checked)
            transform.WriteAnimatedLocalRotationIfMoved(q);
        else
            transform.WriteAnimatedLocalRotation(q);
    }
    else if (kind == 3)
    {
        if (checked)
            transform.WriteAnimatedLocalScaleIfMoved(ToVector(value));
        else
            transform.WriteAnimatedLocalScale(ToVector(value));
    }
}
} // namespace

// Lists the root and its descendants in pre-order with their path hashes. The given transform is
// always included, even though it may carry an animator itself; that test is applied to
// descendants only.
void CollectPathEntries(Transform& transform, uint32_t pathRegister, TransformPathEntries& entries,
                        const AvatarConstant* avatar, int mode)
{
    const auto append = [&](Transform& at, uint32_t state) {
        // The walk carries the running hash register and the finished hash is its complement. With
        // the start value 0xFFFFFFFF the root gets hash 0. The register, not the finished hash,
        // must be passed on, or the children's hashes would come out wrong.
        const uint32_t hash = ~state;
        // The mode decides what skeletonIndex means: a skeleton node in mode 1, a position in the
        // avatar's name list otherwise.
        const int32_t index = mode == 1 ? SkeletonNodeOf(avatar, hash) : NameListIndex(avatar, hash);
        entries.push_back({ hash, &at, index });
    };
    append(transform, pathRegister);
    // Stored hierarchies can be far deeper than the thread's stack.
    WalkDescendantsPreOrder(&transform, pathRegister, [&](Transform* child, const uint32_t& parentState, uint32_t& state) {
        // A nested animator's transform is not appended, since that animator drives its own
        // hierarchy.
        if (CarriesAnimator(*child))
            return false;
        state = AppendPathHash(parentState, child->GetObjectName());
        append(*child, state);
        return true;
    });
}

namespace AnimatorBindings
{
// Builds an array parallel to the skeleton's nodes, with a Transform for each marked node that was
// found and null elsewhere. Without a skeleton the result is an empty set, not null; null means
// that memory ran out. The caller releases the set with DestroySkeletonTransformSet.
SkeletonTransformSet* BindSkeletonTransforms(Transform& bindingRoot, const AvatarConstant* avatar,
                                             memory::Allocator& allocator)
{
    SkeletonTransformSet* set = CreateRecords<SkeletonTransformSet>(allocator, 1);
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    if (set == nullptr || skeleton == nullptr || skeleton->m_Count == 0)
        return set;
    TransformPathEntries entries;
    CollectPathEntries(bindingRoot, 0xFFFFFFFFu, entries, avatar, 1);
    set->nodeCount = skeleton->m_Count;
    set->nodeTransforms = CreateRecords<Transform*>(allocator, skeleton->m_Count);
    if (set->nodeTransforms == nullptr)
    {
        allocator.Deallocate(set);
        return nullptr;
    }
    // The human's bones, and every node from the first bone up to the root.
    std::vector<uint8_t, StlAllocator<uint8_t, kMemTempAlloc>> marked(skeleton->m_Count, 0);
    bool first = true;
    for (uint32_t h = 0; h < avatar->m_HumanSkeletonIndexCount && !avatar->m_HumanSkeletonIndexArray.IsNull(); ++h)
    {
        // Human bones without a valid node are skipped and do not use up the walk to the root,
        // which waits for the first valid one.
        int32_t node = avatar->m_HumanSkeletonIndexArray[h];
        if (node < 0 || (uint32_t)node >= skeleton->m_Count)
            continue;
        if (first)
        {
            first = false;
            // Climbs from the first bone through its parents, so for node 5 with parent 2 and
            // grandparent 0 it marks 5, 2 and 0. The guard ends the climb if the parent indices
            // form a loop.
            for (uint32_t guard = 0; node >= 0 && (uint32_t)node < skeleton->m_Count && guard <= skeleton->m_Count; ++guard)
            {
                marked[(uint32_t)node] = 1;
                node = skeleton->m_Node[(uint32_t)node].m_ParentId;
            }
        }
        else
            marked[(uint32_t)node] = 1;
    }
    for (const TransformPathEntry& entry : entries)
    {
        // A node that already has a transform keeps it, so among equal paths the first in
        // pre-order is used.
        if (entry.skeletonIndex < 0 || marked[(uint32_t)entry.skeletonIndex] == 0 ||
            set->nodeTransforms[(uint32_t)entry.skeletonIndex] != nullptr)
            continue;
        set->nodeTransforms[(uint32_t)entry.skeletonIndex] = entry.transform;
        set->changeFlags = 3;
    }
    // Null slots are ignored by Listen. Registering comes after the last step that can fail, so
    // the error path above has no callbacks to remove.
    for (uint32_t i = 0; i < set->nodeCount; ++i)
        Listen(set->nodeTransforms[i], SkeletonSetObjectEvent, set);
    return set;
}

// Pairs the root's direct children with the bone each is to follow; PlaceSkinnedMeshRoots later
// moves them there. Indices are positions in the avatar's name list, since entries are collected
// in mode 0.
SkeletonTransformSet* BindSkinnedMeshRoots(Transform& bindingRoot, const AvatarConstant* avatar,
                                           memory::Allocator& allocator)
{
    SkeletonTransformSet* set = CreateRecords<SkeletonTransformSet>(allocator, 1);
    if (set == nullptr)
        return nullptr;
    TransformPathEntries entries;
    CollectPathEntries(bindingRoot, 0xFFFFFFFFu, entries, avatar, 0);
    std::vector<SkinnedRootEntry, StlAllocator<SkinnedRootEntry, kMemTempAlloc>> kept;
    for (const TransformPathEntry& entry : entries)
    {
        // The whole hierarchy was collected, but only direct children of the binding root qualify,
        // which leaves out the root itself too.
        if (entry.transform->GetParent() != &bindingRoot)
            continue;
        int32_t root = entry.skeletonIndex;
        Qorta::GameObject* gameObject = entry.transform->GetGameObjectPtr();
        Object* component = gameObject != nullptr ? gameObject->FindComponentDerivedFrom(kClassSkinnedMeshRenderer) : nullptr;
        SkinnedMeshRenderer* renderer = dynamic_cast<SkinnedMeshRenderer*>(component);
        Mesh* mesh = renderer != nullptr ? renderer->GetSharedMesh() : nullptr;
        // The root bone named by the mesh takes precedence over the child's own entry. If the mesh
        // names none, or the avatar's list does not have it, the child's own index stays in use.
        if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0)
        {
            const int32_t bone = NameListIndex(avatar, mesh->GetRootBoneNameHash());
            if (bone != -1)
                root = bone;
        }
        // A child with neither a known root bone nor a name list entry has nothing to follow and
        // is left out.
        if (root != -1)
            kept.push_back({ entry.transform, entry.skeletonIndex, root });
    }
    // With nothing kept, the set is returned with no roots and no array rather than as a failure.
    if (!kept.empty())
    {
        set->skinnedRoots = CreateRecords<SkinnedRootEntry>(allocator, kept.size());
        if (set->skinnedRoots == nullptr)
        {
            allocator.Deallocate(set);
            return nullptr;
        }
        std::copy(kept.begin(), kept.end(), set->skinnedRoots);
        set->rootCount = (uint32_t)kept.size();
    }
    for (uint32_t i = 0; i < set->rootCount; ++i)
        Listen(set->skinnedRoots[i].transform, SkeletonSetObjectEvent, set);
    return set;
}

// Removes the callbacks but keeps the pointers. From then on the set no longer learns when a
// transform dies, so its pointers must not be relied on afterwards.
void UnregisterCallbacks(SkeletonTransformSet& set)
{
    for (uint32_t i = 0; i < set.nodeCount; ++i)
        StopListening(set.nodeTransforms[i], SkeletonSetObjectEvent, &set);
    for (uint32_t i = 0; i < set.rootCount; ++i)
        StopListening(set.skinnedRoots[i].transform, SkeletonSetObjectEvent, &set);
}

void DestroySkeletonTransformSet(SkeletonTransformSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // The callbacks go first, while the arrays that say where they are registered still exist. One
    // left behind would later be called with a freed set.
    UnregisterCallbacks(*set);
    allocator.Deallocate(set->nodeTransforms);
    allocator.Deallocate(set->skinnedRoots);
    allocator.Deallocate(set->foreign);
    allocator.Deallocate(set);
}

GenericCurveSet* CreateGenericBindingsWithTransforms(const ClipSetBindings& bindings, Transform& bindingRoot,
                                                     const AvatarConstant* avatar, const ControllerConstant* controller,
                                                     bool allowConstantOptimization, memory::Allocator& allocator)
{
    return CreateCurveSet(bindings, bindingRoot, avatar, controller, allowConstantOptimization, 1, allocator);
}

GenericCurveSet* CreateGenericBindings(const ClipSetBindings& bindings, Transform& bindingRoot,
                                       const AvatarConstant* avatar, const ControllerConstant* controller,
                                       bool allowConstantOptimization, memory::Allocator& allocator)
{
    return CreateCurveSet(bindings, bindingRoot, avatar, controller, allowConstantOptimization, 0, allocator);
}

// Ends the tracking of bound objects without clearing the targets. After this call a destroyed
// object leaves a dangling pointer, so the set should not be written through any more.
void ReleaseCurveTargets(GenericCurveSet& set)
{
    StopListeningToTargets(set.transformTargets, set.transformTargetCount, set);
    StopListeningToTargets(set.floatTargets, set.floatTargetCount, set);
    StopListeningToTargets(set.referenceTargets, set.referenceTargetCount, set);
}

void DestroyGenericCurveSet(GenericCurveSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // Has to precede the freeing of the target arrays, which are needed to find the objects that
    // still hold a callback to this set.
    ReleaseCurveTargets(*set);
    DestroyValueBinding(set->valueBinding, allocator);
    allocator.Deallocate(set->transformTargets);
    allocator.Deallocate(set->floatTargets);
    allocator.Deallocate(set->referenceTargets);
    allocator.Deallocate(set->foreignTransforms);
    allocator.Deallocate(set);
}

bool HasRootTransformCurves(const GenericCurveSet& set)
{
    return set.rootPositionIndex != -1 || set.rootRotationIndex != -1 || set.rootScaleIndex != -1;
}

// Writes the root's own curves through the indices stored at binding time; an index of -1 or one
// beyond the values is skipped. Unlike ApplyAnimatedTransformValues, it flushes the root itself.
void ApplyRootTransformValues(const GenericCurveSet& set, const ValueArray& values, Transform& root)
{
    if (set.rootPositionIndex >= 0 && (uint32_t)set.rootPositionIndex < values.m_PositionValues.size())
        WriteTransformValue(root, 1, values.m_PositionValues[(uint32_t)set.rootPositionIndex], set.rectTransform);
    if (set.rootRotationIndex >= 0 && (uint32_t)set.rootRotationIndex < values.m_QuaternionValues.size())
        WriteTransformValue(root, 2, values.m_QuaternionValues[(uint32_t)set.rootRotationIndex], set.rectTransform);
    if (set.rootScaleIndex >= 0 && (uint32_t)set.rootScaleIndex < values.m_ScaleValues.size())
        WriteTransformValue(root, 3, values.m_ScaleValues[(uint32_t)set.rootScaleIndex], set.rectTransform);
    root.FlushPendingChanges();
}

void WritePoseToBoundTransforms(const SkeletonTransformSet& set, const math::xform* localPose, uint32_t poseCount)
{
    // The pose may hold fewer nodes than the set or more; the common part is written.
    const uint32_t count = std::min(set.nodeCount, poseCount);
    // Node 0 is left out. Positions and rotations are written, scale is not, and the pending
    // changes are left for a later flush.
    for (uint32_t i = 1; i < count; ++i)
    {
        Transform* transform = set.nodeTransforms[i];
        if (transform == nullptr || (set.foreign != nullptr && set.foreign[i]))
            continue;
        transform->WriteAnimatedLocalPosition(ToVector(localPose[i].t));
        transform->WriteAnimatedLocalRotation(NormalizedRotation(localPose[i].q));
    }
}

// Goes through the targets in binding order and takes the values from the array of their kind. The
// transform given as skipped is left untouched. Nothing is flushed here; FlushTransformsIfAnimated
// does that.
void ApplyAnimatedTransformValues(const GenericCurveSet& set, const ValueArray& values, const Transform* skipped)
{
    const OffsetArray<math::float4>* groups[4] = { nullptr, &values.m_PositionValues, &values.m_QuaternionValues,
                                                   &values.m_ScaleValues };
    uint32_t counters[4] = { 0, 0, 0, 0 };
    for (uint32_t t = 0; t < set.transformTargetCount; ++t)
    {
        const CurveTarget& target = set.transformTargets[t];
        const int kind = target.boundKind;
        if (kind < 1 || kind > 3)
            continue;
        // The counter advances before any test that can skip the target. If the first of two
        // position targets was destroyed, the second must still read position 1, not 0.
        const uint32_t index = counters[kind]++;
        if (target.targetObject == nullptr || target.targetObject == skipped || index >= groups[kind]->size() ||
            (set.foreignTransforms != nullptr && set.foreignTransforms[t]))
            continue;
        WriteTransformValue(*static_cast<Transform*>(target.targetObject), kind, (*groups[kind])[index], set.rectTransform);
    }
}

// Marks targets that now lie under another animator, so that the apply functions leave them alone.
// The marks are a snapshot of the hierarchy and have to be computed again when transforms are
// moved or animators come and go.
void ClaimOwnTransforms(const Transform& own, GenericCurveSet* curves, SkeletonTransformSet* skeleton,
                        memory::Allocator& allocator)
{
    // The nearest animator of t: t itself or its first ancestor carrying one.
    const auto ownedHere = [&own](Transform* t) {
        // The test against own comes first, so its own animator does not end the search as a
        // foreign one. A transform moved out of the hierarchy climbs to a null parent and counts
        // as not owned.
        for (Transform* at = t; at != nullptr; at = at->GetParent())
            if (at == &own || CarriesAnimator(*at))
                return at == &own;
        return false;
    };
    const auto claim = [&](uint8_t*& marks, uint32_t count, auto transformAt) {
        bool anyForeign = false;
        for (uint32_t i = 0; i < count && !anyForeign; ++i)
            if (Transform* t = transformAt(i))
                anyForeign = !ownedHere(t);
        // No marks array at all means that every target is owned. This usual case costs no memory
        // and lets the writes get by with a null test.
        if (!anyForeign)
        {
            allocator.Deallocate(marks);
            marks = nullptr;
            return;
        }
        // An array from an earlier call is reused, which relies on the set's counts staying as
        // they were when it was allocated.
        if (marks == nullptr)
            marks = CreateRecords<uint8_t>(allocator, count);
        if (marks == nullptr)
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            Transform* t = transformAt(i);
            // Every slot is written, including null ones, so no mark from an earlier call
            // survives.
            marks[i] = t != nullptr && !ownedHere(t) ? 1 : 0;
        }
    };
    if (curves != nullptr)
        claim(curves->foreignTransforms, curves->transformTargetCount,
              [&](uint32_t i) { return static_cast<Transform*>(curves->transformTargets[i].targetObject); });
    // Nodes and skinned roots share one array, with the nodes first: with 20 nodes, the mark of
    // root 1 is at 21. PlaceSkinnedMeshRoots relies on the same layout.
    if (skeleton != nullptr)
        claim(skeleton->foreign, skeleton->nodeCount + skeleton->rootCount, [&](uint32_t i) {
            return i < skeleton->nodeCount ? skeleton->nodeTransforms[i] : skeleton->skinnedRoots[i - skeleton->nodeCount].transform;
        });
}

void FlushTransformsIfAnimated(Transform& root, const GenericCurveSet* set, const SkeletonTransformSet* skeletonSet)
{
    // The flags were set when transforms were bound, so this asks whether the sets can move
    // anything, not whether they did this time. Sets without bound transforms cost no flush.
    if ((set != nullptr && set->changeMask != 0) || (skeletonSet != nullptr && skeletonSet->changeFlags != 0))
        root.FlushPendingChanges();
}

// Expects the pose in global space, unlike WritePoseToBoundTransforms, and indexes it by the bone
// chosen in BindSkinnedMeshRoots. The transform gets a world position and rotation; its scale is
// not touched.
void PlaceSkinnedMeshRoots(const SkeletonTransformSet& set, const math::xform* globalPose, uint32_t poseCount)
{
    for (uint32_t i = 0; i < set.rootCount; ++i)
    {
        const SkinnedRootEntry& root = set.skinnedRoots[i];
        if (root.transform == nullptr || root.rootBoneIndex < 0 || (uint32_t)root.rootBoneIndex >= poseCount ||
            (set.foreign != nullptr && set.foreign[set.nodeCount + i]))
            continue;
        const math::xform& x = globalPose[(uint32_t)root.rootBoneIndex];
        root.transform->SetWorldPositionAndRotation(ToVector(x.t), NormalizedRotation(x.q));
    }
}

void ApplyAnimatedFloatValues(const GenericCurveSet& set, const ValueArray& values)
{
    // Declared before the loop so that its destructor runs after the last write and tells the last
    // changed object.
    MergedNotifications notifications(set.floatTargets);
    const uint32_t count = std::min(set.floatTargetCount, values.m_FloatValues.size());
    for (uint32_t f = 0; f < count; ++f)
    {
        // The target is looked up anew in each round, because a notification can run a script that
        // destroys an object. Its slots then have kind 0 and are skipped.
        const CurveTarget& target = set.floatTargets[f];
        if (target.boundKind != 0 && SetBoundFloatValue(target, values.m_FloatValues[f]))
            notifications.Changed(f);
    }
}

void ApplyAnimatedObjectReferences(const GenericCurveSet& set, const ValueArray& values)
{
    // Works like the float version, but takes its values from the integer array, where object
    // references are stored.
    MergedNotifications notifications(set.referenceTargets);
    const uint32_t count = std::min(set.referenceTargetCount, values.m_IntValues.size());
    for (uint32_t r = 0; r < count; ++r)
    {
        const CurveTarget& target = set.referenceTargets[r];
        if (target.boundKind != 0 && SetBoundObjectReference(target, values.m_IntValues[r]))
            notifications.Changed(r);
    }
}
} // namespace AnimatorBindings
