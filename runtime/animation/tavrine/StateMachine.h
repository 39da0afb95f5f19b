// State machines of a controller layer: the constant (states, transitions,
// conditions) read in place, and the run-time records of one animator. One
// update advances the current state, tests transitions in priority order
// (any-state first, then the state's own), starts, advances, interrupts and
// completes transitions, honours a goto request, and lists the weighted leaf
// clips of the current and next state per motion set.
#pragma once

#include "runtime/animation/tavrine/BlendTree.h"

#include <cstdint>

namespace tavrine
{
enum ConditionMode : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionExitTime = 5,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

// Transition ids relative to the current state: its own transitions below
// 20000, any-state transitions from 20000, the goto transition 30000.
const uint32_t kAnyStateTransitionBase = 20000;
const uint32_t kGotoTransitionId = 30000;
const uint32_t kNoStateIndex = 0xFFFFFFFFu;

struct ConditionConstant
{
    uint32_t m_ConditionMode = 0;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0.0f;
    float m_ExitTime = 0.0f;

    static const char* GetTypeString() { return "ConditionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConditionMode, "m_ConditionMode");
        transfer.Transfer(m_EventID, "m_EventID");
        transfer.Transfer(m_EventThreshold, "m_EventThreshold");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
    }
};

struct TransitionConstant
{
    OffsetArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_Atomic = false;
    bool m_CanTransitionToSelf = false;

    static const char* GetTypeString() { return "TransitionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConditionConstantArray, "m_ConditionConstantArray");
        transfer.Transfer(m_DestinationState, "m_DestinationState");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_UserID, "m_UserID");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_Atomic, "m_Atomic");
        transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
        transfer.AlignTo4();
    }
};

struct LeafInfoConstant
{
    OffsetArray<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;

    static const char* GetTypeString() { return "LeafInfoConstant"; }
    static constexpr size_t kMinStoredSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_IDArray, "m_IDArray");
        transfer.Transfer(m_IndexOffset, "m_IndexOffset");
    }
};

struct StateConstant
{
    OffsetArray<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    OffsetArray<int32_t> m_BlendTreeConstantIndexArray;
    OffsetArray<LeafInfoConstant> m_LeafInfoArray;
    OffsetArray<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_TagID = 0;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0.0f;
    bool m_IKOnFeet = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "StateConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_TransitionConstantArray, "m_TransitionConstantArray");
        transfer.Transfer(m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexArray");
        transfer.Transfer(m_LeafInfoArray, "m_LeafInfoArray");
        transfer.Transfer(m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
        transfer.Transfer(m_NameID, "m_NameID");
        transfer.Transfer(m_PathID, "m_PathID");
        transfer.Transfer(m_TagID, "m_TagID");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
        transfer.Transfer(m_Loop, "m_Loop");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.AlignTo4();
    }

    // The tree of a motion set, or null.
    // (inline: each state step asks it per motion set)
    const BlendTreeConstant* BlendTreeOf(uint32_t motionSet) const
    {
        if (motionSet >= m_BlendTreeConstantIndexArray.size())
            return nullptr;
        const int32_t index = m_BlendTreeConstantIndexArray[motionSet];
        if (index < 0 || (uint32_t)index >= m_BlendTreeConstantArray.size() || m_BlendTreeConstantArray[index].IsNull())
            return nullptr;
        return m_BlendTreeConstantArray[index].Get();
    }
};

struct StateMachineConstant
{
    OffsetArray<OffsetPtr<StateConstant>> m_StateConstantArray;
    OffsetArray<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 1;

    static const char* GetTypeString() { return "StateMachineConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateConstantArray, "m_StateConstantArray");
        transfer.Transfer(m_AnyStateTransitionConstantArray, "m_AnyStateTransitionConstantArray");
        transfer.Transfer(m_DefaultState, "m_DefaultState");
        transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
    }

    // The first state whose path hash, else name hash, is id; −1 for none.
    static int32_t IndexOfState(const StateMachineConstant& machine, uint32_t id);
    static const TransitionConstant* GetTransitionConstant(const StateMachineConstant& machine,
                                                           const StateConstant& state, uint32_t transitionId);
    // The largest node count of any tree of any state.
    static uint32_t LargestNodeCount(const StateMachineConstant& machine);
};

// ---- run-time records ---------------------------------------------------------------

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_TransitionId = 0;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_ActiveGotoState = false;
    // The running transition began while the state played backwards: it
    // advances on backward steps and winds back on forward ones.
    bool m_TransitionRunsBackward = false;

    static const char* GetTypeString() { return "StateMachineMemory"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_MotionSetCount, m_MotionSetAutoWeightArray, "m_MotionSetAutoWeightArray");
        transfer.Transfer(m_CurrentStateIndex, "m_CurrentStateIndex");
        transfer.Transfer(m_NextStateIndex, "m_NextStateIndex");
        transfer.Transfer(m_TransitionId, "m_TransitionId");
        transfer.Transfer(m_CurrentStatePreviousTime, "m_CurrentStatePreviousTime");
        transfer.Transfer(m_NextStatePreviousTime, "m_NextStatePreviousTime");
        transfer.Transfer(m_CurrentStateDuration, "m_CurrentStateDuration");
        transfer.Transfer(m_NextStateDuration, "m_NextStateDuration");
        transfer.Transfer(m_ExitStateDuration, "m_ExitStateDuration");
        transfer.Transfer(m_TransitionTime, "m_TransitionTime");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_InInterruptedTransition, "m_InInterruptedTransition");
        transfer.Transfer(m_InTransition, "m_InTransition");
        transfer.Transfer(m_ActiveGotoState, "m_ActiveGotoState");
        transfer.Transfer(m_TransitionRunsBackward, "m_TransitionRunsBackward");
        transfer.AlignTo4();
    }
};

// A play or cross-fade request of one layer. State id 0 names no state: the
// record then carries the start offset a fired transition left for its
// destination.
struct GotoStateInfo
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_DenormalizedTimeOffset = 0.0f;
};

struct StateMachineInput
{
    float m_DeltaTime = 0.0f;
    const ValueArray* m_Values = nullptr;
    const float* m_MotionSetTimingWeightArray = nullptr;
    GotoStateInfo* m_GotoStateInfo = nullptr;
};

struct MotionSetBlending
{
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
    int32_t* m_ClipIndexArray = nullptr;
    float* m_WeightArray = nullptr;
    bool* m_ReverseArray = nullptr;
    bool* m_MirrorArray = nullptr;
    float* m_CycleOffsetArray = nullptr;
    // What the arrays were last filled from (the state, its tree's workspace
    // and output walk, the state weight's bits) and how many entries that
    // gave: an unchanged tree output gives the same list again.
    const void* m_ListState = nullptr;
    const void* m_ListTree = nullptr;
    uint64_t m_ListGeneration = 0;
    uint32_t m_ListWeightBits = 0;
    uint32_t m_ListCount = 0;
};

struct StateMotionOutput
{
    MotionSetBlending* m_MotionSetArray = nullptr;
    float m_NormalizedTime = 0.0f;
    float m_PreviousNormalizedTime = 0.0f;
    bool m_IKOnFeet = false;
};

// Blend factor 0 plays only the current state, 1 only the next.
struct StateMachineOutput
{
    float m_BlendFactor = 0.0f;
    StateMotionOutput m_Current;
    StateMotionOutput m_Next;
    uint32_t m_MotionSetCount = 0;
};

struct StateMachineWorkspace
{
    BlendTreeWorkspace* m_BlendTreeWorkspaces = nullptr;
    // The last step of the current (0) and next (1) state: the delta time's
    // and divisor's bits and the quotient, so an unchanged frame skips the division.
    uint32_t m_StepBits[2][2] = {};
    float m_Step[2] = {};
    // Taken from the machine the workspace was made for and used only with
    // it: per state its record, and per state and motion set (state s's from
    // s × m_PlanSetCount) its tree (null for none) and leaf info (null when
    // the state has none for that set).
    const StateMachineConstant* m_PlanMachine = nullptr;
    uint32_t m_PlanStateCount = 0;
    uint32_t m_PlanSetCount = 0;
    const StateConstant** m_PlanStates = nullptr;
    const BlendTreeConstant** m_PlanTrees = nullptr;
    const LeafInfoConstant** m_PlanLeafInfos = nullptr;
    uint32_t m_MotionSetCount = 0;
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    // One byte per entry of the parameters' bool group; set for a trigger
    // the completed transition consumed, applied by the caller.
    uint8_t* m_TriggerResetFlags = nullptr;
    uint32_t m_TriggerResetCount = 0;
};

struct TransitionInput
{
    const ValueArray* m_Values = nullptr;
    float m_CurrentTime = 0.0f;
    float m_PreviousTime = 0.0f;
    // The step played backwards (a negative delta time). Its direction is not
    // the times' order: a long forward step across the fold ends lower.
    bool m_Backward = false;
};

struct TransitionOutput
{
    bool m_Passed = false;
    float m_Overshoot = 0.0f;
};

// ---- creation --------------------------------------------------------------------------

ConditionConstant* CreateConditionConstant(uint32_t mode, uint32_t eventID, float threshold, float exitTime,
                                           memory::Allocator& allocator);
TransitionConstant* CreateTransitionConstant(ConditionConstant* const* conditions, uint32_t conditionCount,
                                             uint32_t destinationState, float duration, float offset, bool atomic,
                                             memory::Allocator& allocator);
// One motion set per entry of trees (null entries have no motion in that set).
StateConstant* CreateStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount, float speed,
                                   bool ikOnFeet, bool mirror, float cycleOffset, BlendTreeConstant* const* trees,
                                   uint32_t treeCount, uint32_t nameID, uint32_t pathID, uint32_t tagID, bool loop,
                                   memory::Allocator& allocator);
StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, uint32_t stateCount,
                                                 uint32_t defaultState, TransitionConstant* const* anyState,
                                                 uint32_t anyStateCount, uint32_t motionSetCount,
                                                 memory::Allocator& allocator);

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& machine, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& machine, uint32_t leafCapacity,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& machine, uint32_t leafCapacity,
                                             memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);

// The largest leaf count any tree of the machine can weigh at once.
uint32_t StateMachineMaxActiveLeaves(const StateMachineConstant& machine);

// ---- evaluation ---------------------------------------------------------------------------

void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionOutput& output,
                        const ValueArrayConstant* parameters);
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                          const AnimationSet* clipContext);

// Stored machines come from outside: the default and every destination state
// must exist, every state's blend tree indices name its trees, it has one
// leaf info per motion set (as many as the machine has), and every tree is
// sound. False names the fault.
bool ValidateStateMachineConstant(const StateMachineConstant& machine, const char** fault);

// Older files call the state's path hash "m_ID".
void RegisterStateConstantFieldRenames();
} // namespace tavrine
