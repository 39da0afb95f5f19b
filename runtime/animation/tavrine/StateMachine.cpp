// State machine creation, the per-update step with its transition search,
// and the check of stored machines.
#include "runtime/animation/tavrine/StateMachine.h"

#include "runtime/transfer/FieldRenameTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrine
{
namespace
{
// A state time this far from zero has lost most of its fraction: a step of
// a frame no longer moves it, and a huge step would leave the state there
// for good. Such a time is folded back to one cycle from zero with its
// phase, which is all a looping clip reads (a clip that does not loop reads
// the same end).
const float kStateTimeFoldLimit = 65536.0f;

float FoldedStateTime(float time)
{
    if (std::fabs(time) < kStateTimeFoldLimit)
        return time;
    float phase = std::fmod(time, 1.0f);
    if (!std::isfinite(phase))
        phase = 0.0f;
    return phase + (time < 0.0f ? -1.0f : 1.0f);
}

// Fills the array with references to the caller's items. The items themselves are not copied, so
// they have to live as long as the record that holds the array.
template<class T>
bool ReferenceAll(OffsetArray<OffsetPtr<T>>& array, T* const* items, uint32_t count, memory::Allocator& allocator)
{
    if (!CreateBlobArray(array, count, allocator))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        array[i].Set(items[i]);
    return true;
}

// Gives null both for an index past the end and for an empty entry, so callers need a single test
// for either.
const StateConstant* StateAt(const StateMachineConstant& machine, uint32_t index)
{
    if (index >= machine.m_StateConstantArray.size() || machine.m_StateConstantArray[index].IsNull())
        return nullptr;
    return machine.m_StateConstantArray[index].Get();
}

const TransitionConstant* TransitionAt(const OffsetArray<OffsetPtr<TransitionConstant>>& array, uint32_t index)
{
    if (index >= array.size() || array[index].IsNull())
        return nullptr;
    return array[index].Get();
}

// The bit pattern serves as a cache key. Unlike a float comparison it matches a NaN with the same
// NaN and tells 0 from −0, and memcpy reads it without breaking the aliasing rules.
uint32_t MachineFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Without a weight array the first motion set alone decides a state's duration.
float TimingWeight(const StateMachineInput& input, uint32_t set)
{
    if (input.m_MotionSetTimingWeightArray != nullptr)
        return input.m_MotionSetTimingWeightArray[set];
    return set == 0 ? 1.0f : 0.0f;
}

// A parameter's value as the condition modes read it; false when it cannot
// be read.
bool ReadNumber(const ValueConstant& value, const ValueArray& values, float& number)
{
    // The type picks the array and the index is checked against that array, so a parameter that is
    // neither float nor int is reported as unreadable and its comparison fails.
    if (value.m_Type == kFloatType && value.m_Index < values.m_FloatValues.size())
    {
        number = values.m_FloatValues[value.m_Index];
        return true;
    }
    if (value.m_Type == kIntType && value.m_Index < values.m_IntValues.size())
    {
        // Int parameters are compared as floats, so values beyond 2^24 in magnitude may be rounded
        // before they meet the threshold.
        number = (float)values.m_IntValues[value.m_Index];
        return true;
    }
    return false;
}

// A backward step from p down to c crosses the exit time e (above 1 as it
// stands, else any of its cycles e + k) when c <= e + k < p; the overshoot is
// how far below the last crossing the step ends (one that folded, ending
// above where it began, crosses nothing). Doubles keep the cycle of a far
// time exact enough to compare.
bool BackwardStepCrossesExitTime(float p, float c, float e, float& overshoot)
{
    double crossing = e;
    // Rounding up picks the lowest cycle of e that is not below c. For e = 0.9 and a step from 2.1
    // down to 1.85, ceil(0.95) is 1, the crossing is 1.9 and the overshoot 0.05.
    if (e <= 1.0f)
        crossing += std::ceil(double(c) - double(e));
    overshoot = float(crossing - double(c));
    if (!std::isfinite(overshoot))
    {
        overshoot = 0.0f; // an endless step crosses nothing it can measure
        return false;
    }
    // The end c counts as crossed and the start p does not, so a step that lands exactly on the
    // exit time fires and the next one, starting there, does not fire again.
    return double(c) <= crossing && crossing < double(p);
}

// Tests one condition against the source state's time or a parameter. An unknown mode, a missing
// parameter or an unreadable value makes it false, so it holds its transition back. The exit time
// branch also reports by how much the time went past the exit.
bool EvaluateCondition(const ConditionConstant& condition, const TransitionInput& input, TransitionOutput& output,
                       const ValueArrayConstant* parameters)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (mode == kConditionExitTime)
    {
        const float p = input.m_PreviousTime;
        const float c = input.m_CurrentTime;
        const float e = condition.m_ExitTime;
        // Played backwards (a negative speed), the time crosses the exit time
        // going down; the fraction rule below would read every backward step
        // as a wrap and fire at once.
        if (input.m_Backward)
            return BackwardStepCrossesExitTime(p, c, e, output.m_Overshoot);
        // Above 1 the exit time is an absolute state time, passed once rather than in each cycle:
        // for e = 2.5 a step from 2.4 to 2.6 fires with overshoot 0.1, and a step from 3.4 to 3.6
        // does not.
        if (e > 1.0f)
        {
            output.m_Overshoot = c - e;
            return p < e && c >= e;
        }
        // From here only the phase within a cycle counts, so an exit time of 0.9 can fire in every
        // loop.
        const float fp = std::fmod(p, 1.0f);
        const float fc = std::fmod(c, 1.0f);
        float fpWrapped = fp, fcWrapped = fc;
        // A phase that went down means the step passed a cycle boundary. The pair is then seen in
        // two ways: the start moved one cycle back, or the end moved one cycle on.
        if (fp > fc)
        {
            fpWrapped = fp - 1.0f;
            fcWrapped = fc + 1.0f;
        }
        // Catches an exit time behind the boundary: for e = 0.1 and a step from 0.95 to 1.15, the
        // start counts as −0.05 and the end as 0.15, which gives an overshoot of 0.05. Without a
        // wrap this is the plain crossing test.
        if (fpWrapped < e && fc >= e)
        {
            output.m_Overshoot = fc - e;
            return true;
        }
        // Catches an exit time ahead of the boundary: for e = 0.9 and a step from 0.85 to 1.05,
        // the end phase 0.05 counts as 1.05 and the overshoot is 0.15. An exit time of exactly 1
        // can be met only here, as a phase stays below 1.
        if (fp < e && fcWrapped >= e)
        {
            output.m_Overshoot = fcWrapped - e;
            return true;
        }
        return false;
    }
    // The parameter modes are taken as one unbroken range from kConditionIf to kConditionNotEqual.
    // The switch relies on this: its default case stands for the two equality modes alone.
    if (mode < kConditionIf || mode > kConditionNotEqual)
        return false;
    const int32_t index = ValueArrayConstant::IndexOfValueID(parameters, condition.m_EventID);
    if (index < 0 || input.m_Values == nullptr)
        return false;
    const ValueConstant& value = parameters->m_ValueArray[index];
    const ValueArray& values = *input.m_Values;
    switch (mode)
    {
        // Triggers are read here like bools. Reading does not consume them; a transition that
        // completes flags them for reset.
        case kConditionIf:
        case kConditionIfNot:
        {
            if (value.m_Index >= values.m_BoolValues.size())
                return false;
            const bool set = values.m_BoolValues[value.m_Index] != 0;
            return mode == kConditionIf ? set : !set;
        }
        case kConditionGreater:
        case kConditionLess:
        {
            float number = 0.0f;
            if (!ReadNumber(value, values, number))
                return false;
            return mode == kConditionGreater ? number > condition.m_EventThreshold : number < condition.m_EventThreshold;
        }
        default:
        {
            // Equality reads the int group; a float parameter is compared as
            // it is, so a NaN never equals and always differs.
            float number = 0.0f;
            // An unreadable parameter fails the not-equal mode as well, rather than counting as
            // different.
            if (!ReadNumber(value, values, number))
                return false;
            return mode == kConditionEquals ? number == condition.m_EventThreshold
                                            : number != condition.m_EventThreshold;
        }
    }
}

// The state's weighted leaves of one motion set from its tree's output,
// appended to the list; a list made from nothing keeps what it came from.
void FillStateLeaves(const StateConstant& state, const LeafInfoConstant& info, const BlendTreeWorkspace& treeWorkspace,
                     float weight, uint32_t weightBits, MotionSetBlending& blending)
{
    // Only a list that starts empty belongs to a single state and can be recognised and reused on
    // a later update.
    const bool fresh = blending.m_Count == 0;
    // Everything the walk reads is held in locals: its stores may alias
    // them as far as the compiler can tell.
    const BlendTreeLeafOutput* leaves = treeWorkspace.m_Output.m_Leaves;
    const uint32_t leafCapacity = treeWorkspace.m_Output.m_Capacity;
    const uint32_t* ids = info.m_IDArray.begin();
    const uint32_t idCount = info.m_IDArray.size();
    const uint32_t indexOffset = info.m_IndexOffset;
    const bool reversed = state.m_Speed < 0.0f, mirrored = state.m_Mirror;
    const float cycleOffset = state.m_CycleOffset;
    uint32_t count = blending.m_Count;
    const uint32_t room = blending.m_Capacity;
    uint32_t scan = 0;
    for (uint32_t e = 0; e < leafCapacity; ++e)
    {
        // A clip id of −1 marks the end of the tree's active leaves.
        const BlendTreeLeafOutput leaf = leaves[e];
        if (leaf.m_ClipID == -1)
            break;
        // The leaves are expected in the order of the id list, so each search resumes behind the
        // last match. This gives repeated clips their own positions: with ids {7, 9, 7}, two
        // leaves of clip 7 take positions 0 and 2.
        uint32_t position = scan;
        while (position < idCount && ids[position] != (uint32_t)leaf.m_ClipID)
            ++position;
        // An id that is not found ends the walk, since no position is left from which later leaves
        // could be matched.
        if (position >= idCount)
            break;
        scan = position + 1;
        // Leaves beyond the list's capacity are dropped, and the arrays are never written past
        // their end.
        if (count >= room)
            continue;
        const uint32_t n = count++;
        blending.m_WeightArray[n] = leaf.m_Weight * weight;
        // Two reversals cancel: a reversed leaf in a state with negative speed plays forwards.
        // Mirroring combines in the same way.
        blending.m_ReverseArray[n] = leaf.m_Reverse != reversed;
        blending.m_MirrorArray[n] = mirrored != leaf.m_Mirror;
        blending.m_CycleOffsetArray[n] = leaf.m_CycleOffset + cycleOffset;
        // Positions count within this state's leaves and the offset moves them to the state's
        // place in the clip list: offset 10 and position 2 give clip index 12.
        blending.m_ClipIndexArray[n] = (int32_t)(indexOffset + position);
    }
    blending.m_Count = count;
    // After an append the list mixes entries from more than one fill, so it is marked as belonging
    // to no state and cannot be taken for a reusable one.
    if (!fresh)
    {
        blending.m_ListState = nullptr;
        return;
    }
    // These fields are the key that EvaluateStateMotions compares. The count is kept apart because
    // m_Count is set to 0 at the start of each update.
    blending.m_ListState = &state;
    blending.m_ListTree = &treeWorkspace;
    blending.m_ListGeneration = treeWorkspace.m_OutputGeneration;
    blending.m_ListWeightBits = weightBits;
    blending.m_ListCount = count;
}

// `trees` and `infos`: the state's row of the workspace's plan, or null to
// read the state itself.
float EvaluateStateMotions(const StateConstant& state, StateMotionOutput& result, StateMachineWorkspace& workspace,
                           const StateMachineInput& input, float weight, uint32_t motionSetCount,
                           const AnimationSet* clipContext, const BlendTreeConstant* const* trees,
                           const LeafInfoConstant* const* infos)
{
    // (the plan's row holds null past the state's sets: the same sets count)
    const uint32_t sets = trees != nullptr ? std::min(motionSetCount, workspace.m_PlanSetCount)
                                           : std::min(state.m_BlendTreeConstantIndexArray.size(), motionSetCount);
    // Reads the plan's row when there is one and the state itself otherwise; both give null for a
    // set without a tree.
    const auto treeOf = [&](uint32_t i) { return trees != nullptr ? trees[i] : state.BlendTreeOf(i); };
    float duration = 0.0f;
    for (uint32_t i = 0; i < sets; ++i)
    {
        const BlendTreeConstant* tree = treeOf(i);
        const LeafInfoConstant* info =
            infos != nullptr ? infos[i] : i < state.m_LeafInfoArray.size() ? &state.m_LeafInfoArray[i] : nullptr;
        // A set without a tree or leaf info adds neither leaves nor duration, and its count stays
        // at 0.
        if (tree == nullptr || info == nullptr || workspace.m_BlendTreeWorkspaces == nullptr)
            continue;
        // One tree workspace per motion set serves both the current and the next state, so its
        // output has to be copied into the result before the other state is evaluated.
        BlendTreeWorkspace& treeWorkspace = workspace.m_BlendTreeWorkspaces[i];
        treeWorkspace.m_Input.m_ValuesConstant = workspace.m_ValuesConstant;
        treeWorkspace.m_Input.m_Values = input.m_Values;
        EvaluateBlendTreeInWorkspace(*tree, treeWorkspace, clipContext, info->m_IndexOffset);
        MotionSetBlending& blending = result.m_MotionSetArray[i];
        const uint32_t weightBits = MachineFloatBits(weight);
        // The arrays still hold the last fill, as the update resets only the count. If state, tree
        // workspace, output generation and weight are all unchanged, restoring the count brings
        // the list back without a walk. This depends on the generation changing whenever the
        // tree's output does.
        if (blending.m_Count == 0 && blending.m_ListState == &state && blending.m_ListTree == &treeWorkspace &&
            blending.m_ListGeneration == treeWorkspace.m_OutputGeneration && blending.m_ListWeightBits == weightBits)
            blending.m_Count = blending.m_ListCount;
        else
            FillStateLeaves(state, *info, treeWorkspace, weight, weightBits, blending);
        // Each later set with a tree takes its share of the timing away from the earlier ones.
        // With weights 1 and 0.25 and durations 2 and 4, set 0 adds 0.75 × 2 and set 1 adds 4 ×
        // 0.25, giving 2.5 seconds.
        float g = 1.0f;
        for (uint32_t f = i + 1; f < sets; ++f)
            if (treeOf(f) != nullptr)
                g *= 1.0f - TimingWeight(input, f);
        duration += g * (treeWorkspace.m_Output.m_Duration * TimingWeight(input, i));
    }
    return duration;
}

// Fills the state's record, whose counts the machine's step has set to 0
// for its sets, and returns its duration in seconds. A state of speed 0
// stays where it is; a duration that is not finite keeps the last one that was.
// (inline: the current state's step runs in every machine every update, and
// its record picks the current state's fields without a test)
inline __attribute__((always_inline)) float EvaluateState(const StateConstant& state, uint32_t stateIndex, const StateMachineInput& input,
                    StateMachineMemory& memory, StateMotionOutput& result, StateMachineWorkspace& workspace,
                    bool current, uint32_t motionSetCount, const AnimationSet* clipContext, bool planned)
{
    result.m_IKOnFeet = state.m_IKOnFeet;
    // The plan is stored row by row, one row per state. The product is formed in size_t so it is
    // not cut to 32 bits where size_t is wider.
    const size_t row = (size_t)stateIndex * workspace.m_PlanSetCount;
    const float motion = EvaluateStateMotions(state, result, workspace, input, 1.0f, motionSetCount, clipContext,
                                              planned ? workspace.m_PlanTrees + row : nullptr,
                                              planned ? workspace.m_PlanLeafInfos + row : nullptr);
    const float speed = state.m_Speed;
    // The same code serves both roles; this reference picks the duration field that is read as a
    // fallback here and written at the end.
    float& storedDuration = current ? memory.m_CurrentStateDuration : memory.m_NextStateDuration;
    // (a division by 1 gives its dividend bit for bit: the usual speed costs none)
    const float magnitude = std::fabs(speed);
    // Speed shortens the duration by its size alone, while its sign only reverses the leaves: a
    // motion of 3 seconds at speed −1.5 lasts 2. Speed 0 keeps the plain motion length and avoids
    // the division.
    float duration = speed != 0.0f && magnitude != 1.0f ? motion / magnitude : motion;
    if (!std::isfinite(duration))
        duration = std::isfinite(storedDuration) ? storedDuration : 0.0f;
    // A state without length advances its normalised time by one per second instead of dividing by
    // zero.
    const float divisor = duration != 0.0f ? duration : 1.0f;
    float step = 0.0f;
    if (speed != 0.0f)
    {
        // The same delta time over the same duration as last update gives the same step.
        uint32_t* bits = workspace.m_StepBits[current ? 0 : 1];
        float& kept = workspace.m_Step[current ? 0 : 1];
        const uint32_t dtBits = MachineFloatBits(input.m_DeltaTime), divisorBits = MachineFloatBits(divisor);
        if (bits[0] != dtBits || bits[1] != divisorBits)
        {
            kept = input.m_DeltaTime / divisor;
            bits[0] = dtBits;
            bits[1] = divisorBits;
        }
        step = kept;
    }
    float previous, time;
    GotoStateInfo* request = input.m_GotoStateInfo;
    // A request with state id 0 places whichever state is being evaluated instead of naming
    // another. The transition search uses this to hand the destination its start time.
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID == 0)
    {
        // The denormalised offset is in seconds and is brought to cycles first: a normalised time
        // of 0.25 with an offset of 0.1 seconds in a state of 2 seconds gives 0.3.
        time = request->m_NormalizedTime + request->m_DenormalizedTimeOffset / divisor;
        // The previous time is set one step back, so the reported interval has this update's
        // length and does not reach back to the place the state was moved from.
        previous = time - step;
        // Clearing the flag makes the request count once; otherwise the state would be put back to
        // the same time on each update.
        memory.m_ActiveGotoState = false;
        request->m_DenormalizedTimeOffset = 0.0f;
    }
    else
    {
        // The stored "previous" time is where the state stood after its last update, and it is
        // replaced by the new time below.
        previous = current ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        time = previous + step;
    }
    const float folded = FoldedStateTime(time);
    if (folded != time)
    {
        // A step of less than a cycle keeps its stretch (and the boundary its
        // events see it cross): the previous time moves with it. A longer
        // step passes the clip once from where it was, as before the fold.
        if (std::fabs(time - previous) < 1.0f)
            previous = folded - (time - previous);
        time = folded;
    }
    result.m_NormalizedTime = time;
    result.m_PreviousNormalizedTime = previous;
    (current ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime) = time;
    // Kept for the next update as the fallback for a duration that is not finite; the current
    // state's value also scales a fired transition's overshoot to seconds.
    storedDuration = duration;
    return duration;
}

bool HasEntries(const StateMotionOutput& output, uint32_t set) { return output.m_MotionSetArray[set].m_Count != 0; }

// The next state's index, time and duration are left alone on purpose: a completing transition
// calls this first and then copies them into the current state.
void ClearTransition(StateMachineMemory& memory)
{
    memory.m_InTransition = false;
    memory.m_InInterruptedTransition = false;
    memory.m_TransitionTime = 0.0f;
    // Leaving the goto id here would keep the transition search switched off.
    memory.m_TransitionId = 0;
    memory.m_TransitionDuration = 0.0f;
    memory.m_TransitionOffset = 0.0f;
    memory.m_TransitionRunsBackward = false;
}

// Per state its record, per state and motion set its tree and leaf info, as
// EvaluateStateMotions would find them.
bool MakeStatePlan(StateMachineWorkspace& workspace, const StateMachineConstant& machine, memory::Allocator& allocator)
{
    // Resolves the machine's nested references once, so an update can find a state's trees with
    // one index. The plan holds pointers into the machine, which therefore has to stay in place
    // while the workspace is used. After a failure the arrays made so far stay in the workspace
    // for the caller to free.
    const uint32_t states = machine.m_StateConstantArray.size(), sets = machine.m_MotionSetCount;
    const size_t cells = (size_t)states * sets;
    if (states != 0)
    {
        workspace.m_PlanStates = CreateRecords<const StateConstant*>(allocator, states);
        if (workspace.m_PlanStates == nullptr)
            return false;
    }
    if (cells != 0)
    {
        workspace.m_PlanTrees = CreateRecords<const BlendTreeConstant*>(allocator, cells);
        workspace.m_PlanLeafInfos = CreateRecords<const LeafInfoConstant*>(allocator, cells);
        if (workspace.m_PlanTrees == nullptr || workspace.m_PlanLeafInfos == nullptr)
            return false;
    }
    for (uint32_t s = 0; s < states; ++s)
    {
        const StateConstant* state = StateAt(machine, s);
        workspace.m_PlanStates[s] = state;
        for (uint32_t i = 0; i < sets; ++i)
        {
            // Missing states and sets become null cells, so every row has the same length and
            // needs no count of its own.
            const bool has = state != nullptr && i < state->m_BlendTreeConstantIndexArray.size();
            // With 3 motion sets, state 2 and set 1 use cell 2 × 3 + 1 = 7.
            workspace.m_PlanTrees[(size_t)s * sets + i] = has ? state->BlendTreeOf(i) : nullptr;
            workspace.m_PlanLeafInfos[(size_t)s * sets + i] =
                has && i < state->m_LeafInfoArray.size() ? &state->m_LeafInfoArray[i] : nullptr;
        }
    }
    workspace.m_PlanStateCount = states;
    workspace.m_PlanSetCount = sets;
    // Set last, so the plan is tied to this machine only once it is complete; the update compares
    // this address before it uses the plan.
    workspace.m_PlanMachine = &machine;
    return true;
}

// On failure the arrays that were made stay in the record, and the caller's cleanup frees them.
// With capacity 0 nothing is allocated and every leaf is dropped when the list is filled.
bool AllocateBlending(MotionSetBlending& blending, uint32_t capacity, memory::Allocator& allocator)
{
    blending.m_Capacity = capacity;
    if (capacity == 0)
        return true;
    blending.m_ClipIndexArray = CreateRecords<int32_t>(allocator, capacity);
    blending.m_WeightArray = CreateRecords<float>(allocator, capacity);
    blending.m_ReverseArray = CreateRecords<bool>(allocator, capacity);
    blending.m_MirrorArray = CreateRecords<bool>(allocator, capacity);
    blending.m_CycleOffsetArray = CreateRecords<float>(allocator, capacity);
    return blending.m_ClipIndexArray != nullptr && blending.m_WeightArray != nullptr &&
           blending.m_ReverseArray != nullptr && blending.m_MirrorArray != nullptr &&
           blending.m_CycleOffsetArray != nullptr;
}

void FreeBlending(MotionSetBlending& blending, memory::Allocator& allocator)
{
    allocator.Deallocate(blending.m_ClipIndexArray);
    allocator.Deallocate(blending.m_WeightArray);
    allocator.Deallocate(blending.m_ReverseArray);
    allocator.Deallocate(blending.m_MirrorArray);
    allocator.Deallocate(blending.m_CycleOffsetArray);
}

void FreeMotionOutput(StateMotionOutput& output, uint32_t sets, memory::Allocator& allocator)
{
    if (output.m_MotionSetArray == nullptr)
        return;
    // The count must be the one the output was allocated with, as the array does not carry its own
    // length.
    for (uint32_t i = 0; i < sets; ++i)
        FreeBlending(output.m_MotionSetArray[i], allocator);
    allocator.Deallocate(output.m_MotionSetArray);
    output.m_MotionSetArray = nullptr;
}

// A failure part of the way leaves the finished sets in place; CreateStateMachineOutput then
// releases the whole output.
bool AllocateMotionOutput(StateMotionOutput& output, uint32_t sets, uint32_t capacity, memory::Allocator& allocator)
{
    if (sets == 0)
        return true;
    output.m_MotionSetArray = CreateRecords<MotionSetBlending>(allocator, sets);
    if (output.m_MotionSetArray == nullptr)
        return false;
    for (uint32_t i = 0; i < sets; ++i)
        if (!AllocateBlending(output.m_MotionSetArray[i], capacity, allocator))
            return false;
    return true;
}
} // namespace

// A state matches by path or by name, and the lowest index wins, so an earlier state's name is
// found before a later state's path when both have the same id.
int32_t StateMachineConstant::IndexOfState(const StateMachineConstant& machine, uint32_t id)
{
    for (uint32_t i = 0; i < machine.m_StateConstantArray.size(); ++i)
    {
        const StateConstant* state = StateAt(machine, i);
        if (state != nullptr && (state->m_PathID == id || state->m_NameID == id))
            return (int32_t)i;
    }
    return -1;
}

const TransitionConstant* StateMachineConstant::GetTransitionConstant(const StateMachineConstant& machine,
                                                                      const StateConstant& state, uint32_t transitionId)
{
    // The id's range tells where a transition lives: below kAnyStateTransitionBase it indexes the
    // state's own list, from there up to kGotoTransitionId the machine's any-state list. The goto
    // id has no record behind it and gives null.
    if (transitionId < kAnyStateTransitionBase)
        return TransitionAt(state.m_TransitionConstantArray, transitionId);
    if (transitionId < kGotoTransitionId)
        return TransitionAt(machine.m_AnyStateTransitionConstantArray, transitionId - kAnyStateTransitionBase);
    return nullptr;
}

// The maximum over single trees, not a sum: a tree workspace holds one tree at a time, so sizing
// it for the largest lets it serve every state.
uint32_t StateMachineConstant::LargestNodeCount(const StateMachineConstant& machine)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < machine.m_StateConstantArray.size(); ++s)
        if (const StateConstant* state = StateAt(machine, s))
            for (uint32_t t = 0; t < state->m_BlendTreeConstantArray.size(); ++t)
                if (!state->m_BlendTreeConstantArray[t].IsNull())
                    largest = std::max(largest, BlendTreeNodeCount(*state->m_BlendTreeConstantArray[t]));
    return largest;
}

// Takes the largest count of any one tree, since each motion set's list receives the leaves of a
// single tree per update.
uint32_t StateMachineMaxActiveLeaves(const StateMachineConstant& machine)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < machine.m_StateConstantArray.size(); ++s)
        if (const StateConstant* state = StateAt(machine, s))
            for (uint32_t t = 0; t < state->m_BlendTreeConstantArray.size(); ++t)
                if (!state->m_BlendTreeConstantArray[t].IsNull())
                    largest = std::max(largest, CountMaxActiveLeaves(*state->m_BlendTreeConstantArray[t]));
    return largest;
}

ConditionConstant* CreateConditionConstant(uint32_t mode, uint32_t eventID, float threshold, float exitTime,
                                           memory::Allocator& allocator)
{
    ConditionConstant* condition = CreateRecords<ConditionConstant>(allocator, 1);
    if (condition != nullptr)
        *condition = ConditionConstant{ mode, eventID, threshold, exitTime };
    return condition;
}

// The conditions are referenced and not copied, so they have to outlive the transition.
TransitionConstant* CreateTransitionConstant(ConditionConstant* const* conditions, uint32_t conditionCount,
                                             uint32_t destinationState, float duration, float offset, bool atomic,
                                             memory::Allocator& allocator)
{
    TransitionConstant* transition = CreateRecords<TransitionConstant>(allocator, 1);
    if (transition == nullptr ||
        !ReferenceAll(transition->m_ConditionConstantArray, conditions, conditionCount, allocator))
        return nullptr;
    transition->m_DestinationState = destinationState;
    transition->m_TransitionDuration = duration;
    transition->m_TransitionOffset = offset;
    transition->m_Atomic = atomic;
    return transition;
}

// Trees are given one per motion set, with null for a set without motion, and stored without gaps.
// Trees {A, null, B} become the array {A, B} with indices {0, −1, 1}. Leaf infos keep one entry
// per motion set, empty where there is no tree. The transitions and trees are referenced, not
// copied.
StateConstant* CreateStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount, float speed,
                                   bool ikOnFeet, bool mirror, float cycleOffset, BlendTreeConstant* const* trees,
                                   uint32_t treeCount, uint32_t nameID, uint32_t pathID, uint32_t tagID, bool loop,
                                   memory::Allocator& allocator)
{
    StateConstant* state = CreateRecords<StateConstant>(allocator, 1);
    if (state == nullptr || !ReferenceAll(state->m_TransitionConstantArray, transitions, transitionCount, allocator) ||
        !CreateBlobArray(state->m_BlendTreeConstantIndexArray, treeCount, allocator) ||
        !CreateBlobArray(state->m_LeafInfoArray, treeCount, allocator))
        return nullptr;
    // Counting first gives the tree array its exact size, as the arrays here are created at full
    // length and not grown.
    uint32_t present = 0;
    for (uint32_t i = 0; i < treeCount; ++i)
        if (trees[i] != nullptr)
            ++present;
    if (!CreateBlobArray(state->m_BlendTreeConstantArray, present, allocator))
        return nullptr;
    // From here the counter is the next free slot in the gapless tree array.
    present = 0;
    for (uint32_t i = 0; i < treeCount; ++i)
    {
        if (trees[i] == nullptr)
        {
            state->m_BlendTreeConstantIndexArray[i] = -1;
            continue;
        }
        state->m_BlendTreeConstantIndexArray[i] = (int32_t)present;
        state->m_BlendTreeConstantArray[present++].Set(trees[i]);
        LeafInfoConstant& info = state->m_LeafInfoArray[i];
        if (!CreateBlobArray(info.m_IDArray, CountBlendTreeLeaves(*trees[i]), allocator))
            return nullptr;
        // The ids are collected in the tree's own leaf order, which FillStateLeaves relies on when
        // it turns clip ids into positions.
        CollectBlendTreeLeafIDs(*trees[i], info.m_IDArray.begin(), info.m_IDArray.size());
    }
    state->m_Speed = speed;
    state->m_IKOnFeet = ikOnFeet;
    state->m_Mirror = mirror;
    state->m_CycleOffset = cycleOffset;
    state->m_NameID = nameID;
    state->m_PathID = pathID;
    state->m_TagID = tagID;
    state->m_Loop = loop;
    return state;
}

// The default state and the motion set count are stored as given; ValidateStateMachineConstant is
// where their ranges are tested.
StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, uint32_t stateCount,
                                                 uint32_t defaultState, TransitionConstant* const* anyState,
                                                 uint32_t anyStateCount, uint32_t motionSetCount,
                                                 memory::Allocator& allocator)
{
    StateMachineConstant* machine = CreateRecords<StateMachineConstant>(allocator, 1);
    if (machine == nullptr || !ReferenceAll(machine->m_StateConstantArray, states, stateCount, allocator) ||
        !ReferenceAll(machine->m_AnyStateTransitionConstantArray, anyState, anyStateCount, allocator))
        return nullptr;
    machine->m_DefaultState = defaultState;
    machine->m_MotionSetCount = motionSetCount;
    return machine;
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& machine, memory::Allocator& allocator)
{
    StateMachineMemory* memory = CreateRecords<StateMachineMemory>(allocator, 1);
    if (memory == nullptr)
        return nullptr;
    // A new memory starts in the default state; a bad index is replaced on the first update.
    memory->m_CurrentStateIndex = machine.m_DefaultState;
    memory->m_MotionSetCount = machine.m_MotionSetCount;
    if (machine.m_MotionSetCount != 0)
    {
        float* weights = CreateRecords<float>(allocator, machine.m_MotionSetCount);
        if (weights == nullptr)
        {
            // The record is freed by hand here because nothing else refers to it yet.
            allocator.Deallocate(memory);
            return nullptr;
        }
        memory->m_MotionSetAutoWeightArray.Set(weights);
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    allocator.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& machine, uint32_t leafCapacity,
                                                   memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = CreateRecords<StateMachineWorkspace>(allocator, 1);
    if (workspace == nullptr)
        return nullptr;
    // Stored before the steps that can fail, because the cleanup reads the set count from the
    // workspace.
    workspace->m_MotionSetCount = machine.m_MotionSetCount;
    if (!MakeStatePlan(*workspace, machine, allocator))
    {
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    if (machine.m_MotionSetCount != 0)
    {
        // Sized by the largest tree of any state, because each of these workspaces is reused for
        // every state the machine enters.
        workspace->m_BlendTreeWorkspaces = CreateBlendTreeWorkspaces(
            machine.m_MotionSetCount, StateMachineConstant::LargestNodeCount(machine), leafCapacity, allocator);
        if (workspace->m_BlendTreeWorkspaces == nullptr)
        {
            DestroyStateMachineWorkspace(workspace, allocator);
            return nullptr;
        }
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroyBlendTreeWorkspaces(workspace->m_BlendTreeWorkspaces, workspace->m_MotionSetCount, allocator);
    // Frees only the plan's pointer tables; the states, trees and leaf infos they point to belong
    // to the machine. Tables that were never made are null and skipped, so a workspace whose plan
    // failed half-way can be passed in.
    for (const void* plan : { (const void*)workspace->m_PlanStates, (const void*)workspace->m_PlanTrees,
                              (const void*)workspace->m_PlanLeafInfos })
        if (plan != nullptr)
            allocator.Deallocate(const_cast<void*>(plan));
    allocator.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& machine, uint32_t leafCapacity,
                                             memory::Allocator& allocator)
{
    StateMachineOutput* output = CreateRecords<StateMachineOutput>(allocator, 1);
    if (output == nullptr)
        return nullptr;
    // Set before the allocations so that the cleanup below knows how many sets to walk.
    output->m_MotionSetCount = machine.m_MotionSetCount;
    // The current and the next state get lists of their own, since both are read together while a
    // transition blends.
    if (!AllocateMotionOutput(output->m_Current, machine.m_MotionSetCount, leafCapacity, allocator) ||
        !AllocateMotionOutput(output->m_Next, machine.m_MotionSetCount, leafCapacity, allocator))
    {
        DestroyStateMachineOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    FreeMotionOutput(output->m_Current, output->m_MotionSetCount, allocator);
    FreeMotionOutput(output->m_Next, output->m_MotionSetCount, allocator);
    allocator.Deallocate(output);
}

// All conditions must pass, and the first that does not ends the test. A transition without
// conditions does not pass. Exit time conditions report through the one overshoot field, so when
// several pass, the last one's value remains.
void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionOutput& output,
                        const ValueArrayConstant* parameters)
{
    const uint32_t count = transition.m_ConditionConstantArray.size();
    output.m_Passed = count != 0;
    output.m_Overshoot = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Cleared ahead of each test so the early return reports failure even after earlier
        // conditions have passed.
        output.m_Passed = false;
        const OffsetPtr<ConditionConstant>& condition = transition.m_ConditionConstantArray[i];
        if (condition.IsNull() || !EvaluateCondition(*condition, input, output, parameters))
            return;
        output.m_Passed = true;
    }
}

// Runs one update: advance the current state, take a goto request or search for a transition,
// advance the transition, evaluate the destination, and finish the transition once its time
// reaches 1. The order matters, because exit times are tested against the interval the current
// state has just covered, and the destination needs the start time a fired transition leaves in
// the request.
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                          const AnimationSet* clipContext)
{
    // The three records may have been made for different set counts, so only the sets they all
    // have are used.
    const uint32_t sets = std::min({ output.m_MotionSetCount, memory.m_MotionSetCount, workspace.m_MotionSetCount });
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    output.m_BlendFactor = 0.0f;
    for (uint32_t i = 0; i < sets; ++i)
    {
        // Only the counts are reset; the contents and their key stay, so an unchanged state can
        // take its list back.
        output.m_Current.m_MotionSetArray[i].m_Count = 0;
        output.m_Next.m_MotionSetArray[i].m_Count = 0;
    }
    const uint32_t stateCount = machine.m_StateConstantArray.size();
    if (stateCount == 0)
    {
        for (uint32_t i = 0; i < memory.m_MotionSetCount && autoWeights != nullptr; ++i)
            autoWeights[i] = 0.0f;
        return;
    }
    // A plan made for another machine would give the wrong states, so in that case the states are
    // read from the machine itself.
    const bool planned = workspace.m_PlanMachine == &machine;
    const auto stateAt = [&](uint32_t index) {
        if (!planned)
            return StateAt(machine, index);
        return index < workspace.m_PlanStateCount ? workspace.m_PlanStates[index] : nullptr;
    };
    // A memory read from outside may name a state the machine lacks.
    if (stateAt(memory.m_CurrentStateIndex) == nullptr)
    {
        // A transition id is an index into its source state's list and means nothing after the
        // state is replaced, so the transition is dropped too.
        memory.m_CurrentStateIndex = stateAt(machine.m_DefaultState) != nullptr ? machine.m_DefaultState : 0;
        ClearTransition(memory);
    }
    if (memory.m_InTransition && stateAt(memory.m_NextStateIndex) == nullptr)
        ClearTransition(memory);
    const StateConstant* current = stateAt(memory.m_CurrentStateIndex);
    if (current == nullptr)
        return;
    // Recorded before a request or a candidate can start a transition below, since both need to
    // know whether they interrupt one.
    const bool wasInTransition = memory.m_InTransition;
    const ValueArrayConstant* parameters = workspace.m_ValuesConstant;

    const float currentDuration = EvaluateState(*current, memory.m_CurrentStateIndex, input, memory, output.m_Current,
                                                workspace, true, sets, clipContext, planned);
    // Sets with leaves start at full weight; during a transition the value is adjusted below for
    // sets that only one of the two states fills.
    for (uint32_t i = 0; i < sets && autoWeights != nullptr; ++i)
        autoWeights[i] = HasEntries(output.m_Current, i) ? 1.0f : 0.0f;

    // Null also for a goto transition, which has no record; the search below tests for that one by
    // its id.
    const TransitionConstant* running =
        wasInTransition ? StateMachineConstant::GetTransitionConstant(machine, *current, memory.m_TransitionId) : nullptr;

    // Stands in when the caller supplied no request, so that a fired transition always has
    // somewhere to write the destination's start time.
    GotoStateInfo fallback;
    GotoStateInfo& request = input.m_GotoStateInfo != nullptr ? *input.m_GotoStateInfo : fallback;
    // The copy makes the destination's evaluation see that same request while the caller's input
    // stays as it was.
    StateMachineInput nextInput = input;
    nextInput.m_GotoStateInfo = &request;

    bool fired = false;
    float firedOvershoot = 0.0f;
    bool skipSearch = false;
    // A request with an id other than 0 starts a transition straight away, even over a running
    // atomic one. If no state has the id, nothing starts here and the search below goes on as
    // usual.
    if (memory.m_ActiveGotoState && request.m_StateID != 0)
    {
        const int32_t found = StateMachineConstant::IndexOfState(machine, request.m_StateID);
        if (found >= 0)
        {
            // With the flag cleared, the destination advances from the time set below instead of
            // being placed a second time by EvaluateState.
            memory.m_ActiveGotoState = false;
            memory.m_InTransition = true;
            memory.m_NextStateIndex = (uint32_t)found;
            memory.m_TransitionId = kGotoTransitionId;
            memory.m_TransitionDuration = request.m_TransitionDuration;
            memory.m_TransitionOffset = request.m_NormalizedTime;
            memory.m_TransitionTime = request.m_TransitionTime;
            // The destination starts as far past its offset as the request has the transition
            // advanced: 0.2 with a transition time of 0.1 starts at 0.3.
            memory.m_NextStatePreviousTime = request.m_NormalizedTime + request.m_TransitionTime;
            memory.m_InInterruptedTransition = wasInTransition;
            memory.m_TransitionRunsBackward = input.m_DeltaTime < 0.0f;
            skipSearch = true;
        }
    }

    // (a state with no transitions of its own in a machine without any-state
    // ones has nothing to search)
    const bool anyCandidate =
        machine.m_AnyStateTransitionConstantArray.size() != 0 || current->m_TransitionConstantArray.size() != 0;
    // A running goto transition and an atomic one cannot be interrupted by candidates, so the
    // search is skipped until they are finished.
    if (anyCandidate && !skipSearch && memory.m_TransitionId != kGotoTransitionId &&
        !(running != nullptr && running->m_Atomic))
    {
        // Even while a transition runs, exit times are tested against the source state's interval,
        // not the destination's.
        TransitionInput transitionInput{ input.m_Values, output.m_Current.m_NormalizedTime,
                                         output.m_Current.m_PreviousNormalizedTime, input.m_DeltaTime < 0.0f };
        const uint32_t runningId = wasInTransition ? memory.m_TransitionId : 0;
        // Any-state transitions are tried before the state's own, and the first in list order that
        // passes wins, so a position in a list is also a priority.
        for (int pass = 0; pass < 2 && !fired; ++pass)
        {
            const OffsetArray<OffsetPtr<TransitionConstant>>& candidates =
                pass == 0 ? machine.m_AnyStateTransitionConstantArray : current->m_TransitionConstantArray;
            uint32_t limit = candidates.size();
            // Only candidates of higher priority may interrupt a running transition. While the
            // state's transition 2 runs, every any-state one and its own 0 and 1 are tried; while
            // any-state transition 1 runs, only any-state 0 is. The running one is never its own
            // candidate.
            if (wasInTransition)
            {
                const bool runningIsAnyState = runningId >= kAnyStateTransitionBase && runningId < kGotoTransitionId;
                if (pass == 0 && runningIsAnyState)
                    limit = std::min(limit, runningId - kAnyStateTransitionBase);
                else if (pass == 1)
                    limit = runningIsAnyState ? 0 : std::min(limit, runningId);
            }
            for (uint32_t k = 0; k < limit; ++k)
            {
                const TransitionConstant* candidate = TransitionAt(candidates, k);
                if (candidate == nullptr)
                    continue;
                TransitionOutput result;
                EvaluateTransition(*candidate, transitionInput, result, parameters);
                if (!result.m_Passed)
                    continue;
                // Without this test an any-state transition whose condition stays true would keep
                // re-entering the state it leads to.
                if (!candidate->m_CanTransitionToSelf && candidate->m_DestinationState == memory.m_CurrentStateIndex)
                    continue;
                if (stateAt(candidate->m_DestinationState) == nullptr)
                    continue;
                fired = true;
                firedOvershoot = result.m_Overshoot;
                memory.m_InTransition = true;
                memory.m_NextStateIndex = candidate->m_DestinationState;
                // The inverse of the ranges that GetTransitionConstant takes apart, so the record
                // can be found again on later updates.
                memory.m_TransitionId = pass == 1 ? k : kAnyStateTransitionBase + k;
                memory.m_TransitionDuration = candidate->m_TransitionDuration;
                memory.m_TransitionOffset = candidate->m_TransitionOffset;
                // The transition starts at 0 and receives its overshoot further down, together
                // with the regular step.
                memory.m_TransitionTime = 0.0f;
                memory.m_InInterruptedTransition = wasInTransition;
                memory.m_TransitionRunsBackward = input.m_DeltaTime < 0.0f;
                // Leaves a request with state id 0, which EvaluateState consumes for the
                // destination later in this same update. The overshoot becomes seconds by way of
                // the source's duration: 0.1 of a state of 2 seconds starts the destination 0.2
                // seconds in.
                memory.m_ActiveGotoState = true;
                request.m_StateID = 0;
                request.m_NormalizedTime = memory.m_TransitionOffset;
                // Played backwards, the destination starts the overshoot
                // before its offset, as far as the source went below the exit.
                request.m_DenormalizedTimeOffset = memory.m_CurrentStateDuration * firedOvershoot *
                                                   (memory.m_TransitionRunsBackward ? -1.0f : 1.0f);
                break;
            }
        }
    }

    // Outside a transition the blend factor stays 0 and the next state's lists stay empty.
    if (!memory.m_InTransition)
        return;
    // Only the overshoot of the transition that fired carries into the
    // transition; a candidate that passed its exit time and lost adds nothing.
    float step = fired ? 0.0f : input.m_DeltaTime / (currentDuration != 0.0f ? currentDuration : 1.0f);
    // A transition runs the way its source played when it began (a backward
    // one blends on with backward steps); the overshoot already points that way.
    if (memory.m_TransitionRunsBackward)
        step = -step;
    // Steps and transition durations are both in cycles of the source state: 0.1 seconds in a
    // state of 2 seconds is a step of 0.05, which moves a transition of duration 0.25 on by 0.2.
    step += firedOvershoot;
    // A duration that is not above 0 (a negative or NaN one from a stored
    // controller or a request) completes at once like 0, rather than never.
    const float increment = !(memory.m_TransitionDuration > 0.0f) ? 1.0f : step / memory.m_TransitionDuration;
    memory.m_TransitionTime += increment;
    // Played against its way, a transition winds back towards its source and
    // waits there; below 0 it would owe every such step again once play turns.
    if (increment < 0.0f && memory.m_TransitionTime < 0.0f)
        memory.m_TransitionTime = 0.0f;
    output.m_BlendFactor = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);
    // std::clamp lets a NaN through, so the blend falls back to the source state.
    if (std::isnan(memory.m_TransitionTime))
        output.m_BlendFactor = 0.0f;

    // Cannot be null here: a stored index was tested at the top, and a request or candidate is
    // accepted only if its state exists.
    const StateConstant* next = stateAt(memory.m_NextStateIndex);
    EvaluateState(*next, memory.m_NextStateIndex, nextInput, memory, output.m_Next, workspace, false, sets, clipContext,
                  planned);
    for (uint32_t i = 0; i < sets && autoWeights != nullptr; ++i)
    {
        const bool currentHas = HasEntries(output.m_Current, i);
        const bool nextHas = HasEntries(output.m_Next, i);
        // A set that only one state fills fades with the transition. One filled by both keeps the
        // 1 given above, and one filled by neither keeps 0.
        if (currentHas && !nextHas)
            autoWeights[i] = 1.0f - output.m_BlendFactor;
        else if (nextHas && !currentHas)
            autoWeights[i] = output.m_BlendFactor;
    }

    // Written as a negation so that a NaN time returns here instead of completing the transition.
    if (!(memory.m_TransitionTime >= 1.0f))
        return;
    // Triggers are consumed when a transition completes, not when it fires. `current` still points
    // to the source state, whose list the id refers to; a goto transition has no record and
    // consumes none.
    if (const TransitionConstant* completed =
            StateMachineConstant::GetTransitionConstant(machine, *current, memory.m_TransitionId))
    {
        for (uint32_t i = 0; i < completed->m_ConditionConstantArray.size(); ++i)
        {
            const OffsetPtr<ConditionConstant>& condition = completed->m_ConditionConstantArray[i];
            if (condition.IsNull() || condition->m_ConditionMode != kConditionIf)
                continue;
            const int32_t index = ValueArrayConstant::IndexOfValueID(parameters, condition->m_EventID);
            if (index < 0)
                continue;
            const ValueConstant& value = parameters->m_ValueArray[index];
            // Only a flag is raised here; the parameter value itself is left alone, so conditions
            // still read the trigger as set during this update.
            if (value.m_Type == kTriggerType && value.m_Index < workspace.m_TriggerResetCount &&
                workspace.m_TriggerResetFlags != nullptr)
                workspace.m_TriggerResetFlags[value.m_Index] = 1;
        }
    }
    // The destination becomes the current state and carries its time and duration over, so its
    // motion goes on without a jump at the next update.
    ClearTransition(memory);
    memory.m_CurrentStateIndex = memory.m_NextStateIndex;
    memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration;
    // The lists are not swapped: this update's output still has the finished state under m_Next,
    // and a factor of 1 gives it the full blend.
    output.m_BlendFactor = 1.0f;
}

// Checks the indices and references that evaluation follows and reports the first fault found; on
// success the fault text is not touched.
bool ValidateStateMachineConstant(const StateMachineConstant& machine, const char** fault)
{
    auto fail = [&](const char* what) {
        if (fault != nullptr)
            *fault = what;
        return false;
    };
    const uint32_t stateCount = machine.m_StateConstantArray.size();
    if (machine.m_MotionSetCount == 0 || machine.m_MotionSetCount > 0xFFFF)
        return fail("a state machine's motion set count is out of range");
    // A machine without states passes with any default state, as an update returns before reading
    // it.
    if (stateCount != 0 && machine.m_DefaultState >= stateCount)
        return fail("a state machine's default state does not exist");
    auto transitionsSound = [&](const OffsetArray<OffsetPtr<TransitionConstant>>& transitions) {
        for (uint32_t t = 0; t < transitions.size(); ++t)
        {
            const TransitionConstant* transition = TransitionAt(transitions, t);
            if (transition == nullptr || transition->m_DestinationState >= stateCount)
                return false;
            for (uint32_t c = 0; c < transition->m_ConditionConstantArray.size(); ++c)
                if (transition->m_ConditionConstantArray[c].IsNull())
                    return false;
        }
        // A state's own transition uses its list index as its id, so a longer list would run into
        // the any-state range.
        return transitions.size() < kAnyStateTransitionBase;
    };
    if (!transitionsSound(machine.m_AnyStateTransitionConstantArray))
        return fail("an any-state transition names a state that does not exist");
    for (uint32_t s = 0; s < stateCount; ++s)
    {
        const StateConstant* state = StateAt(machine, s);
        if (state == nullptr)
            return fail("a state is missing");
        if (!transitionsSound(state->m_TransitionConstantArray))
            return fail("a transition names a state that does not exist");
        const uint32_t sets = state->m_BlendTreeConstantIndexArray.size();
        // A state may have fewer sets than the machine, in which case the rest count as empty, but
        // not more. Both arrays must have the same length because they are read with one index.
        if (sets > machine.m_MotionSetCount || state->m_LeafInfoArray.size() != sets)
            return fail("a state has not one blend tree index and leaf info per motion set");
        for (uint32_t i = 0; i < sets; ++i)
        {
            const int32_t index = state->m_BlendTreeConstantIndexArray[i];
            if (index < -1 || (index >= 0 && (uint32_t)index >= state->m_BlendTreeConstantArray.size()))
                return fail("a state's blend tree index does not name one of its trees");
        }
        // Every stored tree is checked, including one that no motion set index points to.
        for (uint32_t t = 0; t < state->m_BlendTreeConstantArray.size(); ++t)
        {
            if (state->m_BlendTreeConstantArray[t].IsNull())
                return fail("a state's blend tree is missing");
            // Passing the fault pointer on lets the tree's own check supply the message.
            if (!ValidateBlendTreeConstant(*state->m_BlendTreeConstantArray[t], fault))
                return false;
        }
    }
    return true;
}

// Ties the stored field name m_ID of StateConstant to m_PathID, so it has to run before machines
// that use the name are read.
void RegisterStateConstantFieldRenames() { RegisterFieldRename("StateConstant", "m_ID", "m_PathID"); }
} // namespace tavrine
