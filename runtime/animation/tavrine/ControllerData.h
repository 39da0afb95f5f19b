// The records one animator's evaluation reads and writes: the persistent
// controller and avatar memories, the scratch workspaces, the input and the
// output, the leaf blend slots and the per-animator clip memories. All are
// created once through an allocator and reused every frame; evaluating
// allocates nothing. Creation tests the avatar: it "has a human" when its
// human's skeleton has a node, "has root motion" when its root-motion bone
// index is not −1; motion records exist only for either, poses only for a
// human. The creators expect a controller constant that passed
// ValidateControllerConstant.
#pragma once

#include "runtime/animation/tavrine/AnimationSet.h"
#include "runtime/animation/tavrine/AvatarConstant.h"
#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/ClipCurves.h"
#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/MotionOutput.h"
#include "runtime/animation/tavrine/Skeleton.h"

#include <cstdint>

namespace tavrine
{
bool AvatarHasHuman(const AvatarConstant* avatar);
bool AvatarHasRootMotion(const AvatarConstant* avatar);

// The snapshot of a layer's interrupted transition.
struct BlendingState
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<MotionOutput> m_MotionBlending;
    OffsetPtr<HumanPose> m_HumanPoseBlending;
    float m_BlendFactor = 0.0f;

    static const char* GetTypeString() { return "BlendingState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_DynamicValuesBlending, "m_DynamicValuesBlending");
        transfer.Transfer(m_DynamicValuesBlendingMask, "m_DynamicValuesBlendingMask");
        transfer.Transfer(m_MotionBlending, "m_MotionBlending");
        transfer.Transfer(m_HumanPoseBlending, "m_HumanPoseBlending");
        transfer.Transfer(m_BlendFactor, "m_BlendFactor");
    }
};

// Stored by the animator under these field names (the misspelt one too).
struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<BlendingState> m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;

    // The blob form only (the memory is never stored in a file).
    static const char* GetTypeString() { return "ControllerMemory"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_StateMachineCount, m_StateMachineMemory, "m_StateMachineMemory");
        TransferBlobArray(transfer, m_LayerCount, m_InteruptedTransitionsBlendingStateArray,
                          "m_InteruptedTransitionsBlendingStateArray");
        TransferBlobArray(transfer, m_LayerCount, m_LayerWeights, "m_LayerWeights", false);
        transfer.Transfer(m_Values, "m_Values");
    }
};

// A clip evaluated this update. Besides its clip time it keeps the state's
// normalized times before and after the update and the leaf's whole cycle
// offset, so the clip's events can fire over what the update passed
// (LeafEventClipTimes) without the evaluation mapping a second time per leaf.
struct ClipInfo
{
    int32_t m_ClipIndex = -1;
    int32_t m_LayerIndex = -1;
    float m_Weight = 0.0f;
    float m_NormalizedTime = 0.0f;
    float m_ClipTime = 0.0f;
    uint8_t m_Reverse = 0;
    float m_PreviousStateTime = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_StateTime = 0.0f;
};

// The leaf's clip times where the update began (from) and ended (to), both
// inside the clip's range: a looping clip counts its cycles down from zero
// too, so a state time below zero lies that far back from the clip's end.
// Answers the loop boundaries crossed, +1 or -1 by the direction of the
// state's time however many there were, 0 for a clip that does not loop and
// for times that are not finite.
int32_t LeafEventClipTimes(const ClipInfo& info, const ClipMuscleConstant& clip, float& from, float& to);

struct LeafBlendSlots
{
    uint32_t m_Capacity = 0;
    uint32_t m_Count = 0;
    ValueArray** m_Values = nullptr;
    MotionOutput** m_Motions = nullptr;
    HumanPose** m_Poses = nullptr;
    float* m_Weights = nullptr;
    // Scratch for the value blend: the slots' arrays, the first one possibly
    // the output it was written into.
    const ValueArray** m_BlendInputs = nullptr;
};

// What the state machines' timing reads of one controller layer, taken
// when the workspace is made.
struct LayerPlan
{
    uint32_t m_MachineIndex = 0;
    uint32_t m_MotionSet = 0;
    bool m_AffectsTiming = false;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspaces = nullptr;
    StateMachineOutput** m_StateMachineOutputs = nullptr;
    uint32_t m_StateMachineCount = 0;
    float* m_MotionSetTimingWeights = nullptr;
    uint32_t m_MotionSetCount = 0;
    LeafBlendSlots* m_LeafSlots = nullptr;
    ValueArray* m_LayerValues = nullptr;
    MotionOutput* m_LayerMotion = nullptr;
    HumanPose* m_LayerPose = nullptr;
    uint32_t m_ClipInfoCount = 0;
    uint32_t m_ClipInfoCapacity = 0;
    ClipInfo* m_ClipInfos = nullptr;
    ValueArray* m_StartValues = nullptr;
    ValueArray* m_StopValues = nullptr;
    ValueArrayMask* m_LeafMask = nullptr;
    ValueArrayMask* m_LayerMask = nullptr;
    ValueArrayMask* m_UnwrittenMask = nullptr;
    // One byte per bool or trigger parameter; none without such parameters.
    uint8_t* m_TriggerConsumed = nullptr;
    uint32_t m_TriggerCount = 0;
    // Taken from the animation set when the workspace is made (a set's curve
    // maps and layer masks stay as built; the animator makes new records for
    // a new set), so a frame skips the map and mask scans: per clip, how many
    // leading float values read the curve of their own number; per layer, the
    // float values its mask selects, in order. Each is used only while the
    // set, the clip's map and the layer's mask are the ones it was taken from.
    const AnimationSet* m_PlanSet = nullptr;
    uint32_t m_PlanClipCount = 0;
    const int16_t** m_PlanFloatMaps = nullptr;
    uint32_t* m_PlanStraightFloats = nullptr;
    uint32_t m_PlanLayerCount = 0;
    const ValueArrayMask** m_PlanLayerMasks = nullptr;
    uint32_t* m_PlanSelectedFloats = nullptr; // layer l's from l × m_PlanFloatStride
    uint32_t* m_PlanSelectedCounts = nullptr;
    uint32_t m_PlanFloatStride = 0;
    uint32_t m_PlanFirstMaskOnes = 0; // leading float bytes of layer 0's mask that are 1
    // Whether the output (or the layer array) and the defaults are long
    // enough for the straight reads, whether the layer mask has float bytes
    // only, as many as the output (or the layer array) has floats, and the
    // values no vector groups, and whether the layer array can be blended
    // straight into the output: taken at the first frame for the output and
    // defaults arrays it was given and used while they are the ones (the
    // animator makes and drops them with the workspace).
    const ValueArray* m_PlanOutput = nullptr;
    const ValueArray* m_PlanDefaults = nullptr;
    bool m_PlanDirectFirst = false;
    bool m_PlanDirectLater = false;
    bool m_PlanFloatMaskFirst = false;
    bool m_PlanFloatMaskLater = false;
    bool m_PlanIntoOutput = false;
    // The controller's machines and the layers that time them, taken from
    // the controller the workspace was made for and used only with it (a
    // controller is not edited in place; the animator makes new records for
    // another): per layer its plan; per machine the machine and the layers
    // that time it (their motion set inside the workspace's), in layer
    // order, machine i's from m_PlanTimingStart[i] to m_PlanTimingStart[i + 1].
    const ControllerConstant* m_PlanController = nullptr;
    LayerPlan* m_LayerPlans = nullptr;
    const StateMachineConstant** m_PlanMachines = nullptr;
    uint32_t* m_PlanTimingLayers = nullptr;
    uint32_t* m_PlanTimingStart = nullptr;
};

// Target index: −1 none, 0 root, 1 body, 2..5 the feet and hands.
struct AvatarInput
{
    GotoStateInfo* m_GotoStateInfos = nullptr; // one per layer, or none
    float m_DeltaTime = 0.0f;
    int32_t m_TargetIndex = -1;
    float m_TargetNormalizedTime = 1.0f;
    float m_FeetPivotActive = 1.0f;
    bool m_StabilizeFeet = false;
    bool m_LayersAffectMassCenter = false;
};

struct alignas(16) AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    math::xform m_AvatarX;
    math::xform m_LeftFootX;
    math::xform m_RightFootX;
    math::float4 m_Pivot;
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;

    static const char* GetTypeString() { return "AvatarMemory"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ControllerMemory, "m_ControllerMemory");
        transfer.Transfer(m_AvatarX, "m_AvatarX");
        transfer.Transfer(m_LeftFootX, "m_LeftFootX");
        transfer.Transfer(m_RightFootX, "m_RightFootX");
        transfer.Transfer(m_Pivot, "m_Pivot");
        transfer.Transfer(m_PivotWeight, "m_PivotWeight");
        transfer.Transfer(m_FirstEval, "m_FirstEval");
        transfer.Transfer(m_SkeletonPoseOutputReady, "m_SkeletonPoseOutputReady");
        transfer.AlignTo4();
    }
};

struct alignas(16) AvatarWorkspace
{
    SkeletonPose* m_BodySkeletonPoses[3] = {};
    SkeletonPose* m_RootMotionSkeletonPoses[2] = {};
    HumanPose* m_HumanPose = nullptr;
    ControllerWorkspace* m_ControllerWorkspace = nullptr;
    math::xform m_AvatarX;
    float m_LeftFootSpeedT = 0.0f;
    float m_LeftFootSpeedQ = 0.0f;
    float m_RightFootSpeedT = 0.0f;
    float m_RightFootSpeedQ = 0.0f;
    uint8_t m_IKOnFeet = 0;
};

struct AvatarOutput
{
    ValueArray* m_DynamicValuesOutput = nullptr; // supplied by the animator
    SkeletonPose* m_SkeletonPoseOutput = nullptr;
    MotionOutput* m_MotionOutput = nullptr;
    HumanPose* m_HumanPoseBaseOutput = nullptr;
    HumanPose* m_HumanPoseOutput = nullptr;
};

// Per animator: a clip memory per clip that has one, and one output buffer
// for the largest curve count.
struct AnimationSetMemory
{
    uint32_t m_ClipCount = 0;
    ClipMemory** m_ClipMemories = nullptr;
    ClipOutput* m_ClipOutput = nullptr;
};

// What the clip-binding builder made for one controller and avatar: the
// animated values with their defaults, per layer whether it moves the
// root-motion bone, and the constants they were bound from.
struct ControllerBindings
{
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    const ValueArray* m_DefaultValues = nullptr;
    const uint8_t* m_LayerMovesRootMotion = nullptr; // one per layer, or none
    // Per avatar skeleton node, the position, quaternion and scale value
    // indices that animate it (−1 for none); or none at all.
    const int32_t* m_SkeletonBindings = nullptr;
    const AvatarConstant* m_Avatar = nullptr;
    const ControllerConstant* m_Controller = nullptr;
    const AnimationSet* m_AnimationSet = nullptr;
};

// ---- creation ---------------------------------------------------------------------

// An empty set of clipCount clips with the controller's slot count (twice
// its largest active leaf count, at least 2).
AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount, memory::Allocator& allocator);
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);
// Mode 1 sizes each clip's output by its bound curves, any other mode by all.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, int32_t mode, memory::Allocator& allocator);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator);

AvatarInput* CreateAvatarInput(memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* avatar, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
AvatarOutput* CreateAvatarOutput(const AvatarConstant* avatar, bool hasTransformHierarchy, memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);

LeafBlendSlots* CreateLeafBlendSlots(uint32_t count, bool motion, bool human, memory::Allocator& allocator);
void DestroyLeafBlendSlots(LeafBlendSlots* slots, memory::Allocator& allocator);

ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant* avatar,
                                         const AnimationSet& set, const ValueArrayConstant& animatedValues,
                                         memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant* avatar,
                                               const AnimationSet& set, const ValueArrayConstant& animatedValues,
                                               memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
} // namespace tavrine
