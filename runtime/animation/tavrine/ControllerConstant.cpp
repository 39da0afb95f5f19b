// Controller constant creation, the check of stored controllers and their
// renames.
#include "runtime/animation/tavrine/ControllerConstant.h"

#include "runtime/core/log/Log.h"
#include "runtime/transfer/FieldRenameTable.h"

namespace tavrine
{
namespace
{
// Builds a controller constant from layers, state machines and parameter values, checks a stored
// one, and registers older names for two of its fields. Creation numbers the leaf offsets layer by
// layer and state by state, LeafCount adds up the leaves over the same layers and states, and
// validation holds every stored offset against that total, so the three walks have to agree on
// which leaves count. Validation stops at the first fault and passes its message out through a
// pointer, which AcceptControllerConstant turns into a log line.
bool ControllerFault(const char** fault, const char* what)
{
    // The pointer is null when a caller of ValidateControllerConstant wants only the yes or no.
    if (fault != nullptr)
        *fault = what;
    return false;
}

// Per value group, how many values the description places there.
void ParameterGroupCounts(const ValueArrayConstant& values, uint32_t counts[6])
{
    for (int g = 0; g < 6; ++g)
        counts[g] = 0;
    for (const ValueConstant& value : values.m_ValueArray)
        switch (value.m_Type)
        {
            // Bools and triggers share group 0: two bools and one trigger give counts[0] = 3, so
            // their indices may run from 0 to 2.
            case kBoolType:
            case kTriggerType: ++counts[0]; break;
            case kIntType: ++counts[1]; break;
            case kFloatType: ++counts[2]; break;
            case kPositionType: ++counts[3]; break;
            case kQuaternionType: ++counts[4]; break;
            case kScaleType: ++counts[5]; break;
            default: break;
        }
}

// Has to sort types exactly as ParameterGroupCounts does, because validation uses the result to
// pick one of those counts. A type outside the six groups gives -1; it is counted nowhere and its
// index is passed over.
int ParameterGroupOf(uint32_t type)
{
    switch (type)
    {
        case kBoolType:
        case kTriggerType: return 0;
        case kIntType: return 1;
        case kFloatType: return 2;
        case kPositionType: return 3;
        case kQuaternionType: return 4;
        case kScaleType: return 5;
        default: return -1;
    }
}
} // namespace

LayerConstant* LayerConstant::Create(memory::Allocator& allocator) { return CreateRecords<LayerConstant>(allocator, 1); }

// All other fields keep what Create gives them, among them a default weight of 0, which
// CreateControllerMemory copies as the layer's starting weight. Null when the allocation fails.
LayerConstant* LayerConstant::CreateFor(uint32_t stateMachineIndex, uint32_t motionSetIndex,
                                        memory::Allocator& allocator)
{
    LayerConstant* layer = Create(allocator);
    if (layer != nullptr)
    {
        layer->m_StateMachineIndex = stateMachineIndex;
        layer->m_StateMachineMotionSetIndex = motionSetIndex;
    }
    return layer;
}

uint32_t ControllerConstant::LeafCount() const
{
    // Summed in 64 bits and clamped on return, so a huge total becomes UINT32_MAX instead of
    // wrapping to a small number.
    uint64_t count = 0;
    for (uint32_t l = 0; l < m_LayerArray.size(); ++l)
    {
        if (m_LayerArray[l].IsNull())
            continue;
        const LayerConstant& layer = *m_LayerArray[l];
        // A machine played by two layers is counted once for each of them, with the motion set
        // that layer names.
        const StateMachineConstant* machine = StateMachineOf(layer);
        if (machine == nullptr)
            continue;
        for (uint32_t s = 0; s < machine->m_StateConstantArray.size(); ++s)
        {
            const StateConstant* state = machine->m_StateConstantArray[s].Get();
            if (state != nullptr && layer.m_StateMachineMotionSetIndex < state->m_LeafInfoArray.size())
                count += state->m_LeafInfoArray[layer.m_StateMachineMotionSetIndex].m_IDArray.size();
        }
    }
    return count > UINT32_MAX ? UINT32_MAX : (uint32_t)count;
}

// Every entry of `layers`, and every state of a machine that a layer plays, must be non-null,
// since the numbering dereferences them untested. The offsets are written into the caller's own
// state records.
ControllerConstant* CreateControllerConstant(LayerConstant* const* layers, uint32_t layerCount,
                                             StateMachineConstant* const* machines, uint32_t machineCount,
                                             ValueArrayConstant* values, ValueArray* defaultValues,
                                             memory::Allocator& allocator)
{
    ControllerConstant* constant = CreateRecords<ControllerConstant>(allocator, 1);
    if (constant == nullptr || !CreateBlobArray(constant->m_LayerArray, layerCount, allocator) ||
        !CreateBlobArray(constant->m_StateMachineArray, machineCount, allocator))
        return nullptr;
    for (uint32_t i = 0; i < layerCount; ++i)
        constant->m_LayerArray[i].Set(layers[i]);
    for (uint32_t i = 0; i < machineCount; ++i)
        constant->m_StateMachineArray[i].Set(machines[i]);
    constant->m_Values.Set(values);
    constant->m_DefaultValues.Set(defaultValues);
    // Running total of the leaves numbered so far. With states of 2, 3 and 1 leaves, the offsets
    // become 0, 2 and 5, and the total ends at 6, which is what LeafCount returns.
    uint32_t offset = 0;
    for (uint32_t l = 0; l < layerCount; ++l)
    {
        const StateMachineConstant* machine = constant->StateMachineOf(*layers[l]);
        if (machine == nullptr)
            continue;
        const uint32_t set = layers[l]->m_StateMachineMotionSetIndex;
        for (uint32_t s = 0; s < machine->m_StateConstantArray.size(); ++s)
        {
            StateConstant* state = machine->m_StateConstantArray[s].Get();
            if (set >= state->m_LeafInfoArray.size())
                continue;
            state->m_LeafInfoArray[set].m_IndexOffset = offset;
            offset += state->m_LeafInfoArray[set].m_IDArray.size();
        }
    }
    return constant;
}

bool ValidateControllerConstant(const ControllerConstant& constant, const char** fault)
{
    // Comes first because everything below dereferences both pointers.
    if (constant.m_Values.IsNull() || constant.m_DefaultValues.IsNull())
        return ControllerFault(fault, "the controller has no parameter description or defaults");
    uint32_t counts[6];
    ParameterGroupCounts(*constant.m_Values, counts);
    const ValueArray& defaults = *constant.m_DefaultValues;
    const uint32_t sizes[6] = { defaults.m_BoolValues.size(),     defaults.m_IntValues.size(),
                                defaults.m_FloatValues.size(),    defaults.m_PositionValues.size(),
                                defaults.m_QuaternionValues.size(), defaults.m_ScaleValues.size() };
    for (const ValueConstant& value : constant.m_Values->m_ValueArray)
    {
        const int group = ParameterGroupOf(value.m_Type);
        if (group >= 0 && value.m_Index >= counts[group])
            return ControllerFault(fault, "a parameter's index lies past its value group");
    }
    // Group by group, the defaults must hold exactly as many values as the description; three
    // described floats with two defaults is a fault.
    for (int g = 0; g < 6; ++g)
        if (sizes[g] != counts[g])
            return ControllerFault(fault, "the default values do not match the parameter description");
    // Machines are checked before the layers, whose loop dereferences the states of a machine
    // without testing them.
    for (uint32_t m = 0; m < constant.m_StateMachineArray.size(); ++m)
    {
        if (constant.m_StateMachineArray[m].IsNull())
            return ControllerFault(fault, "a state machine is missing");
        if (!ValidateStateMachineConstant(*constant.m_StateMachineArray[m], fault))
            return false;
    }
    const uint32_t leaves = constant.LeafCount();
    for (uint32_t l = 0; l < constant.m_LayerArray.size(); ++l)
    {
        if (constant.m_LayerArray[l].IsNull())
            return ControllerFault(fault, "a layer is missing");
        const LayerConstant& layer = *constant.m_LayerArray[l];
        // Tested before the lookup, since StateMachineOf returns null both for a layer that has no
        // machine on purpose and for an index past the array; only the second is a fault.
        if (layer.m_StateMachineIndex == kNoStateMachine)
            continue;
        const StateMachineConstant* machine = constant.StateMachineOf(layer);
        if (machine == nullptr)
            return ControllerFault(fault, "a layer names a state machine that does not exist");
        if (layer.m_StateMachineMotionSetIndex >= machine->m_MotionSetCount)
            return ControllerFault(fault, "a layer names a motion set its state machine lacks");
        for (uint32_t s = 0; s < machine->m_StateConstantArray.size(); ++s)
        {
            const StateConstant& state = *machine->m_StateConstantArray[s];
            if (layer.m_StateMachineMotionSetIndex >= state.m_LeafInfoArray.size())
                continue;
            const LeafInfoConstant& info = state.m_LeafInfoArray[layer.m_StateMachineMotionSetIndex];
            // The sum is taken in 64 bits: an offset of 0xFFFFFFFF plus 2 leaves would wrap to 1
            // in 32 bits and pass. An end equal to the total is allowed, as the last numbered
            // state reaches it.
            if ((uint64_t)info.m_IndexOffset + info.m_IDArray.size() > leaves)
                return ControllerFault(fault, "a state's leaf offset lies past the controller's clips");
        }
    }
    return true;
}

bool AcceptControllerConstant(const ControllerConstant& constant)
{
    const char* fault = nullptr;
    if (ValidateControllerConstant(constant, &fault))
        return true;
    LogStringFormat(kLogModeError, 0, "Controller constant refused: %s", fault);
    return false;
}

void RegisterControllerConstantFieldRenames()
{
    // The old name comes first, then the current one; m_LayerArray is the name that
    // ControllerConstant::Transfer uses.
    RegisterFieldRename("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldRename("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
}
} // namespace tavrine
