// Creation and destruction of the evaluation records. Every destroy accepts
// null and frees children before the record.
#include "runtime/animation/tavrine/ControllerData.h"

#include <algorithm>

namespace tavrine
{
namespace
{
// Allocates and frees the records an evaluation works on: the animation set, the clip memories,
// the avatar's input, memory, workspace and output, and the controller's memory and workspace. The
// create functions with children store the counts, allocate the children, and on a failure they
// detect hand the half-built record to the matching destroy, which therefore has to cope with
// children that were never made. The animation set comes first, because the clip memories and the
// controller workspace are sized from it. The controller workspace also carries plans, lookup
// tables worked out once from the set and the controller, which keep pointers into both.
template<class T>
T* New(memory::Allocator& allocator, uint32_t count = 1)
{
    // A count of 0 yields null without allocating, so callers must not read null as a failure
    // unless the count was above 0.
    return count == 0 ? nullptr : CreateRecords<T>(allocator, count);
}

// Lets the destroy functions pass optional children, such as motion outputs that were never
// needed, without testing each one.
void Free(memory::Allocator& allocator, void* pointer)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}

// Decides whether motion outputs are allocated. A human avatar gets them even when it names no
// root motion bone.
bool HasMotion(const AvatarConstant* avatar) { return AvatarHasHuman(avatar) || AvatarHasRootMotion(avatar); }

// A clip's float map holds one entry per animated float value (`entries`).
bool MakeLayerPlan(ControllerWorkspace& workspace, const AnimationSet& set, uint32_t entries,
                   memory::Allocator& allocator)
{
    // The plan borrows from the set: it keeps the set's address, its clips' float maps and its
    // layer masks. The set must outlive the plan, and the counts worked out below do not follow
    // later changes to those maps and masks.
    workspace.m_PlanSet = &set;
    const uint32_t clips = set.m_ClipArray != nullptr ? set.m_ClipCount : 0;
    workspace.m_PlanFloatMaps = New<const int16_t*>(allocator, clips);
    workspace.m_PlanStraightFloats = New<uint32_t>(allocator, clips);
    // With no clips both arrays are null by design, so only a nonzero count makes null a failure.
    if (clips != 0 && (workspace.m_PlanFloatMaps == nullptr || workspace.m_PlanStraightFloats == nullptr))
        return false;
    workspace.m_PlanClipCount = clips;
    for (uint32_t k = 0; k < clips; ++k)
    {
        const AnimationSetClip& clip = set.m_ClipArray[k];
        const int16_t* map = clip.m_FloatCurves;
        workspace.m_PlanFloatMaps[k] = map;
        // Length of the leading run in which the map sends each value to the curve of the same
        // number. A map of 0, 1, 2, 5, 4 gives 3; a null map gives 0.
        uint32_t straight = 0;
        while (map != nullptr && straight < entries && map[straight] == (int16_t)straight)
            ++straight;
        workspace.m_PlanStraightFloats[k] = straight;
    }
    const uint32_t layers = set.m_LayerMaskArray != nullptr ? set.m_LayerCount : 0;
    // The widest float mask sets the row length, so that every layer's list of selected values
    // fits in a row of the same size.
    uint32_t stride = 0;
    for (uint32_t l = 0; l < layers; ++l)
        if (set.m_LayerMaskArray[l] != nullptr)
            stride = std::max(stride, set.m_LayerMaskArray[l]->m_FloatValues.size());
    workspace.m_PlanLayerMasks = New<const ValueArrayMask*>(allocator, layers);
    workspace.m_PlanSelectedCounts = New<uint32_t>(allocator, layers);
    // One block holds all rows, layer l starting at l * stride. With 3 layers and a stride of 4 it
    // has 12 entries and layer 2 starts at 8. A stride of 0 leaves it null, which the test below
    // accepts.
    workspace.m_PlanSelectedFloats = New<uint32_t>(allocator, layers * stride);
    if (layers != 0 && (workspace.m_PlanLayerMasks == nullptr || workspace.m_PlanSelectedCounts == nullptr ||
                        (stride != 0 && workspace.m_PlanSelectedFloats == nullptr)))
        return false;
    workspace.m_PlanLayerCount = layers;
    workspace.m_PlanFloatStride = stride;
    for (uint32_t l = 0; l < layers; ++l)
    {
        const ValueArrayMask* mask = set.m_LayerMaskArray[l];
        workspace.m_PlanLayerMasks[l] = mask;
        // Packs the indices of the nonzero mask entries to the front of the layer's row. A mask of
        // 1, 0, 1, 1 stores 0, 2, 3 and a count of 3; the rest of the row is not written, so
        // readers must stop at the count. A null mask selects nothing.
        uint32_t count = 0;
        for (uint32_t i = 0; mask != nullptr && i < mask->m_FloatValues.size(); ++i)
            if (mask->m_FloatValues[i] != 0)
                workspace.m_PlanSelectedFloats[l * stride + count++] = i;
        workspace.m_PlanSelectedCounts[l] = count;
    }
    const ValueArrayMask* first = layers != 0 ? set.m_LayerMaskArray[0] : nullptr;
    // Counts the leading entries of the first layer's mask that are exactly 1: 1, 1, 0, 1 gives 2.
    // This is stricter than the selection above, which takes every nonzero entry.
    uint32_t ones = 0;
    while (first != nullptr && ones < first->m_FloatValues.size() && first->m_FloatValues[ones] == 1)
        ++ones;
    workspace.m_PlanFirstMaskOnes = ones;
    return true;
}

// Needs the workspace's machine count and motion set count.
bool MakeControllerPlan(ControllerWorkspace& workspace, const ControllerConstant& controller,
                        memory::Allocator& allocator)
{
    const uint32_t layers = controller.LayerCount(), machines = workspace.m_StateMachineCount;
    workspace.m_LayerPlans = New<LayerPlan>(allocator, layers);
    workspace.m_PlanMachines = New<const StateMachineConstant*>(allocator, machines);
    workspace.m_PlanTimingLayers = New<uint32_t>(allocator, layers);
    // One more start than there are machines, so machine i's layers always lie between start i and
    // start i + 1, the last machine included. The size is never 0, hence null here is a failure
    // without a count test.
    workspace.m_PlanTimingStart = New<uint32_t>(allocator, machines + 1);
    if ((layers != 0 && (workspace.m_LayerPlans == nullptr || workspace.m_PlanTimingLayers == nullptr)) ||
        (machines != 0 && workspace.m_PlanMachines == nullptr) || workspace.m_PlanTimingStart == nullptr)
        return false;
    for (uint32_t l = 0; l < layers; ++l)
    {
        const LayerConstant& layer = controller.Layer(l);
        LayerPlan& plan = workspace.m_LayerPlans[l];
        // Copied unchecked, so a layer without a machine keeps kNoStateMachine here and matches no
        // machine in the loop below.
        plan.m_MachineIndex = layer.m_StateMachineIndex;
        plan.m_MotionSet = layer.m_StateMachineMotionSetIndex;
        plan.m_AffectsTiming = layer.m_SyncedLayerAffectsTiming;
    }
    // Groups the layers by machine in one flat list. If layers 0, 1 and 2 play machines 0, 1 and
    // 0, the list is 0, 2, 1 and the starts are 0, 2, 3. A layer matches at most one machine, so
    // the list never outgrows the layer count.
    uint32_t listed = 0;
    for (uint32_t i = 0; i < machines; ++i)
    {
        workspace.m_PlanMachines[i] = controller.m_StateMachineArray[i].Get();
        workspace.m_PlanTimingStart[i] = listed;
        // The motion set test keeps out layers whose set lies past the workspace's motion set
        // count, which is also the length of m_MotionSetTimingWeights.
        for (uint32_t l = 0; l < layers; ++l)
            if (workspace.m_LayerPlans[l].m_MachineIndex == i &&
                workspace.m_LayerPlans[l].m_MotionSet < workspace.m_MotionSetCount)
                workspace.m_PlanTimingLayers[listed++] = l;
    }
    // Closes the last machine's range. Without machines this is the only start, and it is 0.
    workspace.m_PlanTimingStart[machines] = listed;
    // Set last, so the pointer names the controller only once the tables are complete.
    workspace.m_PlanController = &controller;
    return true;
}
} // namespace

// A human description alone is not enough: its skeleton must exist and have at least one bone,
// because the workspace poses are created from it. Null avatars count as not human.
bool AvatarHasHuman(const AvatarConstant* avatar)
{
    return avatar != nullptr && !avatar->m_Human.IsNull() && !avatar->m_Human->m_Skeleton.IsNull() &&
           avatar->m_Human->m_Skeleton->m_Count > 0;
}

// A bone index of -1 means that no bone drives root motion.
bool AvatarHasRootMotion(const AvatarConstant* avatar) { return avatar != nullptr && avatar->m_RootMotionBoneIndex != -1; }

// Leaves the clips' curve maps and the layer masks to be filled in by the caller. They belong to
// the set from then on, since DestroyAnimationSet frees them.
AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount, memory::Allocator& allocator)
{
    AnimationSet* set = New<AnimationSet>(allocator);
    if (set == nullptr)
        return nullptr;
    uint32_t largest = 0;
    // Layers without a machine are passed over; the largest leaf count of any machine a layer
    // plays decides.
    for (uint32_t l = 0; l < controller.LayerCount(); ++l)
        if (const StateMachineConstant* machine = controller.StateMachineOf(controller.Layer(l)))
            largest = std::max(largest, StateMachineMaxActiveLeaves(*machine));
    // Twice the largest leaf count, and at least 2 when no layer has active leaves: 3 leaves give
    // 6 slots. CreateControllerWorkspace allocates this many leaf slots.
    set->m_MaxSlotCount = largest == 0 ? 2 : largest * 2;
    // The counts are stored before the arrays exist, so DestroyAnimationSet tests each array for
    // null before it loops by count.
    set->m_LayerCount = controller.LayerCount();
    set->m_ClipCount = clipCount;
    set->m_ClipArray = New<AnimationSetClip>(allocator, clipCount);
    set->m_LayerMaskArray = New<ValueArrayMask*>(allocator, set->m_LayerCount);
    if ((clipCount != 0 && set->m_ClipArray == nullptr) || (set->m_LayerCount != 0 && set->m_LayerMaskArray == nullptr))
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; set->m_ClipArray != nullptr && i < set->m_ClipCount; ++i)
    {
        AnimationSetClip& clip = set->m_ClipArray[i];
        // The five curve maps are freed with the set, but m_Clip is not: the clip itself is only
        // borrowed.
        for (int16_t* map : { clip.m_PositionCurves, clip.m_QuaternionCurves, clip.m_ScaleCurves, clip.m_FloatCurves,
                              clip.m_IntCurves })
            Free(allocator, map);
    }
    Free(allocator, set->m_ClipArray);
    Free(allocator, set->m_ControllerValueMap);
    ValueArrayConstant::Destroy(set->m_ValuesConstant, allocator);
    // The masks go before the array that holds their pointers.
    for (uint32_t l = 0; set->m_LayerMaskArray != nullptr && l < set->m_LayerCount; ++l)
        ValueArrayMask::Destroy(set->m_LayerMaskArray[l], allocator);
    Free(allocator, set->m_LayerMaskArray);
    allocator.Deallocate(set);
}

// Reads the clips and, in mode 1, their bound curve counts, so both must be in place in the set
// beforehand.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, int32_t mode, memory::Allocator& allocator)
{
    AnimationSetMemory* memory = New<AnimationSetMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    memory->m_ClipCount = set.m_ClipCount;
    memory->m_ClipMemories = New<ClipMemory*>(allocator, set.m_ClipCount);
    if (set.m_ClipCount != 0 && memory->m_ClipMemories == nullptr)
    {
        DestroyAnimationSetMemory(memory, allocator);
        return nullptr;
    }
    uint32_t largest = 0;
    for (uint32_t i = 0; i < set.m_ClipCount; ++i)
    {
        const ClipMuscleConstant* constant = set.m_ClipArray[i].m_Clip;
        // A clip slot without data gets no memory and does not count towards the output size.
        if (constant == nullptr || constant->m_Clip.IsNull())
            continue;
        const Clip& clip = *constant->m_Clip;
        // Mode 1 sizes the clip's memory by its bound curves; every other mode takes all curves of
        // the clip.
        const uint32_t curves = mode == 1 ? set.m_ClipArray[i].m_BoundCurveCount : ClipCurveCount(clip);
        memory->m_ClipMemories[i] = CreateClipMemory(clip, curves, allocator);
        // One output serves all clips, so it takes the largest need, and the clip's full curve
        // count is included even in mode 1. With 10 bound curves out of 40, the memory is made for
        // 10 and the output for 40.
        largest = std::max(largest, std::max(curves, ClipCurveCount(clip)));
    }
    // Made after the loop, when the largest curve count is known. It is requested even for a set
    // without clips, with a size of 0, and null is then still a failure.
    memory->m_ClipOutput = CreateClipOutput(largest, allocator);
    if (memory->m_ClipOutput == nullptr)
    {
        DestroyAnimationSetMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    for (uint32_t i = 0; memory->m_ClipMemories != nullptr && i < memory->m_ClipCount; ++i)
        DestroyClipMemory(memory->m_ClipMemories[i], allocator);
    Free(allocator, memory->m_ClipMemories);
    DestroyClipOutput(memory->m_ClipOutput, allocator);
    allocator.Deallocate(memory);
}

// The avatar input and memory have no children to free here, so each is a single allocation and a
// single Free.
AvatarInput* CreateAvatarInput(memory::Allocator& allocator) { return New<AvatarInput>(allocator); }
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator) { Free(allocator, input); }
AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator) { return New<AvatarMemory>(allocator); }
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator) { Free(allocator, memory); }

// Human and root motion poses exclude each other: a human avatar takes the first branch even if it
// also names a root motion bone. An avatar with neither, or a null one, gets a workspace without
// poses.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* avatar, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = New<AvatarWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    bool complete = true;
    if (AvatarHasHuman(avatar))
    {
        // The loop variable is a reference to the pointer, so each new pose lands in the
        // workspace's array, where the destroy function finds it. The &= does not short-circuit:
        // later poses are still attempted after one fails.
        for (SkeletonPose*& pose : workspace->m_BodySkeletonPoses)
            complete &= (pose = SkeletonPose::Create(*avatar->m_Human->m_Skeleton, allocator)) != nullptr;
        complete &= (workspace->m_HumanPose = New<HumanPose>(allocator)) != nullptr;
    }
    else if (AvatarHasRootMotion(avatar) && !avatar->m_RootMotionSkeleton.IsNull())
        for (SkeletonPose*& pose : workspace->m_RootMotionSkeletonPoses)
            complete &= (pose = SkeletonPose::Create(*avatar->m_RootMotionSkeleton, allocator)) != nullptr;
    if (!complete)
    {
        DestroyAvatarWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // Both pose arrays are walked whatever kind of avatar the workspace was made for, so the
    // avatar is not needed again here.
    for (SkeletonPose* pose : workspace->m_BodySkeletonPoses)
        SkeletonPose::Destroy(pose, allocator);
    for (SkeletonPose* pose : workspace->m_RootMotionSkeletonPoses)
        SkeletonPose::Destroy(pose, allocator);
    Free(allocator, workspace->m_HumanPose);
    allocator.Deallocate(workspace);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant* avatar, bool hasTransformHierarchy, memory::Allocator& allocator)
{
    AvatarOutput* output = New<AvatarOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    bool complete = true;
    // A skeleton pose is made when there is no transform hierarchy, or when the avatar is human. A
    // non-human avatar with a hierarchy gets none.
    if (avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() && (!hasTransformHierarchy || AvatarHasHuman(avatar)))
        complete &= (output->m_SkeletonPoseOutput = SkeletonPose::Create(*avatar->m_AvatarSkeleton, allocator)) != nullptr;
    // Follows HasMotion, the same test that gives the controller's memory and workspace their
    // motion outputs, so the records agree on whether motion exists.
    if (HasMotion(avatar))
        complete &= (output->m_MotionOutput = New<MotionOutput>(allocator)) != nullptr;
    if (AvatarHasHuman(avatar))
    {
        complete &= (output->m_HumanPoseBaseOutput = New<HumanPose>(allocator)) != nullptr;
        complete &= (output->m_HumanPoseOutput = New<HumanPose>(allocator)) != nullptr;
    }
    if (!complete)
    {
        DestroyAvatarOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    SkeletonPose::Destroy(output->m_SkeletonPoseOutput, allocator);
    Free(allocator, output->m_MotionOutput);
    Free(allocator, output->m_HumanPoseBaseOutput);
    Free(allocator, output->m_HumanPoseOutput);
    allocator.Deallocate(output);
}

// Allocates only the arrays of pointers and weights. The values, motions and poses they point to
// are made slot by slot in CreateControllerWorkspace.
LeafBlendSlots* CreateLeafBlendSlots(uint32_t count, bool motion, bool human, memory::Allocator& allocator)
{
    LeafBlendSlots* slots = New<LeafBlendSlots>(allocator);
    if (slots == nullptr)
        return nullptr;
    // Stored first, because DestroyControllerWorkspace walks the slots by this capacity.
    slots->m_Capacity = count;
    slots->m_Values = New<ValueArray*>(allocator, count);
    slots->m_Weights = New<float>(allocator, count);
    slots->m_BlendInputs = New<const ValueArray*>(allocator, count);
    // Null arrays are expected for 0 slots, so only a nonzero count can fail here and in the two
    // steps below.
    bool complete =
        count == 0 || (slots->m_Values != nullptr && slots->m_Weights != nullptr && slots->m_BlendInputs != nullptr);
    // Without motion the array is not allocated, and code that walks the slots has to test it for
    // null, as DestroyControllerWorkspace does.
    if (motion)
        complete &= count == 0 || (slots->m_Motions = New<MotionOutput*>(allocator, count)) != nullptr;
    if (human)
        complete &= count == 0 || (slots->m_Poses = New<HumanPose*>(allocator, count)) != nullptr;
    if (!complete)
    {
        DestroyLeafBlendSlots(slots, allocator);
        return nullptr;
    }
    return slots;
}

void DestroyLeafBlendSlots(LeafBlendSlots* slots, memory::Allocator& allocator)
{
    if (slots == nullptr)
        return;
    // Frees the arrays alone. Whatever the slots point to must be destroyed before this call, or
    // its pointers are lost.
    Free(allocator, slots->m_Values);
    Free(allocator, slots->m_Weights);
    Free(allocator, slots->m_BlendInputs);
    Free(allocator, slots->m_Motions);
    Free(allocator, slots->m_Poses);
    allocator.Deallocate(slots);
}

// Every state machine and layer of the controller must be non-null, as both are dereferenced
// untested; ValidateControllerConstant refuses a controller that lacks one.
ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant* avatar,
                                         const AnimationSet&, const ValueArrayConstant& animatedValues,
                                         memory::Allocator& allocator)
{
    ControllerMemory* memory = New<ControllerMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    bool complete = true;
    memory->m_StateMachineCount = controller.StateMachineCount();
    memory->m_LayerCount = controller.LayerCount();
    if (memory->m_StateMachineCount != 0)
    {
        OffsetPtr<StateMachineMemory>* machines = New<OffsetPtr<StateMachineMemory>>(allocator, memory->m_StateMachineCount);
        // Attached to the record before the null test, so a failure further on still finds the
        // array through the record. The states, weights and values below follow the same order.
        memory->m_StateMachineMemory.Set(machines);
        complete &= machines != nullptr;
        for (uint32_t i = 0; machines != nullptr && i < memory->m_StateMachineCount; ++i)
        {
            StateMachineMemory* machine = CreateStateMachineMemory(*controller.m_StateMachineArray[i], allocator);
            machines[i].Set(machine);
            complete &= machine != nullptr;
        }
    }
    if (memory->m_LayerCount != 0)
    {
        BlendingState* states = New<BlendingState>(allocator, memory->m_LayerCount);
        float* weights = New<float>(allocator, memory->m_LayerCount);
        memory->m_InteruptedTransitionsBlendingStateArray.Set(states);
        memory->m_LayerWeights.Set(weights);
        complete &= states != nullptr && weights != nullptr;
        // Runs only when both arrays exist; if one is missing, `complete` is already false and the
        // other is freed on the way out.
        for (uint32_t l = 0; states != nullptr && weights != nullptr && l < memory->m_LayerCount; ++l)
        {
            // Each layer starts at the weight stored in the controller.
            weights[l] = controller.Layer(l).m_DefaultWeight;
            BlendingState& state = states[l];
            // Every layer has its own copy of the animated values and mask, made from the same
            // description, so the blending state of one layer cannot overwrite another's.
            ValueArray* values = ValueArrayConstant::InstantiateValueArray(animatedValues, allocator);
            ValueArrayMask* mask = ValueArrayMask::Create(animatedValues, allocator);
            state.m_DynamicValuesBlending.Set(values);
            state.m_DynamicValuesBlendingMask.Set(mask);
            complete &= values != nullptr && mask != nullptr;
            if (HasMotion(avatar))
            {
                MotionOutput* motion = New<MotionOutput>(allocator);
                state.m_MotionBlending.Set(motion);
                complete &= motion != nullptr;
            }
            if (AvatarHasHuman(avatar))
            {
                HumanPose* pose = New<HumanPose>(allocator);
                state.m_HumanPoseBlending.Set(pose);
                complete &= pose != nullptr;
            }
        }
    }
    // These are the controller's parameters, described by the controller itself, unlike the
    // animated values above. They start as copies of the defaults, whose group sizes
    // ValidateControllerConstant holds to the same description.
    if (!controller.m_Values.IsNull())
    {
        ValueArray* values = ValueArrayConstant::InstantiateValueArray(*controller.m_Values, allocator);
        memory->m_Values.Set(values);
        complete &= values != nullptr;
        if (values != nullptr && !controller.m_DefaultValues.IsNull())
            ValueArray::Copy(*controller.m_DefaultValues, *values);
    }
    if (!complete)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The pointer array is tested first because a failed creation can arrive here with the count
    // set and no array. Each machine memory is destroyed before the array.
    if (OffsetPtr<StateMachineMemory>* machines = memory->m_StateMachineMemory.Get())
    {
        for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
            DestroyStateMachineMemory(machines[i].Get(), allocator);
        allocator.Deallocate(machines);
    }
    if (BlendingState* states = memory->m_InteruptedTransitionsBlendingStateArray.Get())
    {
        for (uint32_t l = 0; l < memory->m_LayerCount; ++l)
        {
            ValueArray::Destroy(states[l].m_DynamicValuesBlending.Get(), allocator);
            ValueArrayMask::Destroy(states[l].m_DynamicValuesBlendingMask.Get(), allocator);
            Free(allocator, states[l].m_MotionBlending.Get());
            Free(allocator, states[l].m_HumanPoseBlending.Get());
        }
        allocator.Deallocate(states);
    }
    // The weights are plain floats, so one Free is enough.
    Free(allocator, memory->m_LayerWeights.Get());
    ValueArray::Destroy(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory);
}

// Order matters here: machine count, motion set count and layer values must be set before the
// plans, which read them, and the trigger flags must exist before the machine workspaces are
// pointed at them.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant* avatar,
                                               const AnimationSet& set, const ValueArrayConstant& animatedValues,
                                               memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = New<ControllerWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const bool motion = HasMotion(avatar);
    const bool human = AvatarHasHuman(avatar);
    bool complete = true;
    const uint32_t machines = controller.StateMachineCount();
    // Set before the arrays are allocated, since the destroy function loops by it and tests the
    // arrays themselves for null.
    workspace->m_StateMachineCount = machines;
    workspace->m_StateMachineWorkspaces = New<StateMachineWorkspace*>(allocator, machines);
    workspace->m_StateMachineOutputs = New<StateMachineOutput*>(allocator, machines);
    complete &= machines == 0 || (workspace->m_StateMachineWorkspaces != nullptr && workspace->m_StateMachineOutputs != nullptr);
    uint32_t largestSets = 0;
    // `complete` in the condition keeps the loop from writing into a missing array and ends it
    // after the first machine that fails.
    for (uint32_t i = 0; complete && i < machines; ++i)
    {
        const StateMachineConstant& machine = *controller.m_StateMachineArray[i];
        // The same leaf count sizes the machine's workspace and its output, so the two fit each
        // other.
        const uint32_t leaves = StateMachineMaxActiveLeaves(machine);
        complete &= (workspace->m_StateMachineWorkspaces[i] = CreateStateMachineWorkspace(machine, leaves, allocator)) != nullptr;
        complete &= (workspace->m_StateMachineOutputs[i] = CreateStateMachineOutput(machine, leaves, allocator)) != nullptr;
        // The timing weights are shared by all machines, so they are sized for the one with the
        // most motion sets: machines with 1, 3 and 2 sets give 3 weights.
        largestSets = std::max(largestSets, machine.m_MotionSetCount);
    }
    workspace->m_MotionSetCount = largestSets;
    workspace->m_MotionSetTimingWeights = New<float>(allocator, largestSets);
    const uint32_t slotCount = set.m_MaxSlotCount;
    workspace->m_LeafSlots = CreateLeafBlendSlots(slotCount, motion, human, allocator);
    complete &= workspace->m_LeafSlots != nullptr;
    // Fills the arrays made by CreateLeafBlendSlots. The reference inside is valid because a null
    // m_LeafSlots has already cleared `complete`.
    for (uint32_t s = 0; complete && s < slotCount; ++s)
    {
        LeafBlendSlots& slots = *workspace->m_LeafSlots;
        complete &= (slots.m_Values[s] = ValueArrayConstant::InstantiateValueArray(animatedValues, allocator)) != nullptr;
        if (motion)
            complete &= (slots.m_Motions[s] = New<MotionOutput>(allocator)) != nullptr;
        if (human)
            complete &= (slots.m_Poses[s] = New<HumanPose>(allocator)) != nullptr;
    }
    complete &= (workspace->m_LayerValues = ValueArrayConstant::InstantiateValueArray(animatedValues, allocator)) != nullptr;
    if (motion)
        complete &= (workspace->m_LayerMotion = New<MotionOutput>(allocator)) != nullptr;
    if (human)
        complete &= (workspace->m_LayerPose = New<HumanPose>(allocator)) != nullptr;
    // Room for every layer using all its leaf slots at once: 3 layers with 6 slots give 18 clip
    // infos.
    workspace->m_ClipInfoCapacity = controller.LayerCount() * slotCount;
    workspace->m_ClipInfos = New<ClipInfo>(allocator, workspace->m_ClipInfoCapacity);
    complete &= (workspace->m_StartValues = ValueArrayConstant::InstantiateValueArray(animatedValues, allocator)) != nullptr;
    complete &= (workspace->m_StopValues = ValueArrayConstant::InstantiateValueArray(animatedValues, allocator)) != nullptr;
    complete &= (workspace->m_LeafMask = ValueArrayMask::Create(animatedValues, allocator)) != nullptr;
    complete &= (workspace->m_LayerMask = ValueArrayMask::Create(animatedValues, allocator)) != nullptr;
    complete &= (workspace->m_UnwrittenMask = ValueArrayMask::Create(animatedValues, allocator)) != nullptr;
    // Bools are counted along with triggers because they share one value group; the result equals
    // the group 0 count in ParameterGroupCounts. One bool and two triggers give 3 flags.
    uint32_t triggers = 0;
    if (!controller.m_Values.IsNull())
        for (const ValueConstant& value : controller.m_Values->m_ValueArray)
            if (value.m_Type == kBoolType || value.m_Type == kTriggerType)
                ++triggers;
    workspace->m_TriggerCount = triggers;
    workspace->m_TriggerConsumed = New<uint8_t>(allocator, triggers);
    complete &= triggers == 0 || workspace->m_TriggerConsumed != nullptr;
    // The && guards the call, whose argument reads the layer values' float count. That count is
    // the number of entries a clip's float map is compared over.
    complete &= workspace->m_LayerValues != nullptr &&
                MakeLayerPlan(*workspace, set, workspace->m_LayerValues->m_FloatValues.size(), allocator);
    complete &= MakeControllerPlan(*workspace, controller, allocator);
    // Needs `complete`, since it dereferences every machine workspace.
    for (uint32_t i = 0; complete && i < machines; ++i)
    {
        workspace->m_StateMachineWorkspaces[i]->m_ValuesConstant = controller.m_Values.Get();
        // All machines write to one shared flag array. The controller workspace owns it and frees
        // it once; the machine workspaces only borrow it, as they do the parameter description.
        workspace->m_StateMachineWorkspaces[i]->m_TriggerResetFlags = workspace->m_TriggerConsumed;
        workspace->m_StateMachineWorkspaces[i]->m_TriggerResetCount = triggers;
    }
    if (!complete)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        if (workspace->m_StateMachineWorkspaces != nullptr)
            DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[i], allocator);
        if (workspace->m_StateMachineOutputs != nullptr)
            DestroyStateMachineOutput(workspace->m_StateMachineOutputs[i], allocator);
    }
    Free(allocator, workspace->m_StateMachineWorkspaces);
    Free(allocator, workspace->m_StateMachineOutputs);
    Free(allocator, workspace->m_MotionSetTimingWeights);
    // Slot contents go before DestroyLeafBlendSlots, which would free the arrays holding the only
    // pointers to them. Each array is tested because motions and poses may be absent, or creation
    // may have stopped halfway.
    if (LeafBlendSlots* slots = workspace->m_LeafSlots)
        for (uint32_t s = 0; s < slots->m_Capacity; ++s)
        {
            if (slots->m_Values != nullptr)
                ValueArray::Destroy(slots->m_Values[s], allocator);
            if (slots->m_Motions != nullptr)
                Free(allocator, slots->m_Motions[s]);
            if (slots->m_Poses != nullptr)
                Free(allocator, slots->m_Poses[s]);
        }
    DestroyLeafBlendSlots(workspace->m_LeafSlots, allocator);
    ValueArray::Destroy(workspace->m_LayerValues, allocator);
    Free(allocator, workspace->m_LayerMotion);
    Free(allocator, workspace->m_LayerPose);
    Free(allocator, workspace->m_ClipInfos);
    ValueArray::Destroy(workspace->m_StartValues, allocator);
    ValueArray::Destroy(workspace->m_StopValues, allocator);
    ValueArrayMask::Destroy(workspace->m_LeafMask, allocator);
    ValueArrayMask::Destroy(workspace->m_LayerMask, allocator);
    ValueArrayMask::Destroy(workspace->m_UnwrittenMask, allocator);
    Free(allocator, workspace->m_TriggerConsumed);
    // Of the plans only the tables are freed. The float maps and masks they point to belong to the
    // animation set, and the machines to the controller.
    Free(allocator, workspace->m_PlanFloatMaps);
    Free(allocator, workspace->m_PlanStraightFloats);
    Free(allocator, workspace->m_PlanLayerMasks);
    Free(allocator, workspace->m_PlanSelectedFloats);
    Free(allocator, workspace->m_PlanSelectedCounts);
    Free(allocator, workspace->m_LayerPlans);
    Free(allocator, workspace->m_PlanMachines);
    Free(allocator, workspace->m_PlanTimingLayers);
    Free(allocator, workspace->m_PlanTimingStart);
    allocator.Deallocate(workspace);
}
} // namespace tavrine
