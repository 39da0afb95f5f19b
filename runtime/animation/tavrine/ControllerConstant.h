// The compiled controller: its layers (which state machine and motion set
// each plays, under which body and transform masks, how it blends), its
// state machines, and its parameters' description and defaults. Stored in
// the controller asset; read in place by the evaluation.
#pragma once

#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/StateMachine.h"
#include "runtime/animation/tavrine/ValueArray.h"

#include <cstdint>

namespace tavrine
{
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0f;

    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    static constexpr size_t kMinStoredSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

struct SkeletonMask
{
    OffsetArray<SkeletonMaskElement> m_Data;

    static const char* GetTypeString() { return "SkeletonMask"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Data, "m_Data");
    }
};

enum LayerBlendingMode : int32_t
{
    kLayerBlendOverride = 0,
    kLayerBlendAdditive = 1,
};

const uint32_t kNoStateMachine = 0xFFFFFFFFu;

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineMotionSetIndex = 0;
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = kLayerBlendOverride;
    float m_DefaultWeight = 0.0f;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    bool IsAdditive() const { return m_LayerBlendingMode == kLayerBlendAdditive; }

    // Indices, masks and weights 0, an IK pass, not affecting timing.
    static LayerConstant* Create(memory::Allocator& allocator);
    static LayerConstant* CreateFor(uint32_t stateMachineIndex, uint32_t motionSetIndex, memory::Allocator& allocator);

    static const char* GetTypeString() { return "LayerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
        transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
        transfer.Transfer(m_BodyMask, "m_BodyMask");
        transfer.Transfer(m_SkeletonMask, "m_SkeletonMask");
        transfer.Transfer(m_Binding, "m_Binding");
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
        transfer.Transfer(m_IKPass, "m_IKPass");
        transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
        transfer.AlignTo4();
    }
};

struct ControllerConstant
{
    OffsetArray<OffsetPtr<LayerConstant>> m_LayerArray;
    OffsetArray<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    uint32_t LayerCount() const { return m_LayerArray.size(); }
    uint32_t StateMachineCount() const { return m_StateMachineArray.size(); }
    const LayerConstant& Layer(uint32_t i) const { return *m_LayerArray[i]; }
    // The layer's state machine, or null when it has none.
    const StateMachineConstant* StateMachineOf(const LayerConstant& layer) const
    {
        return layer.m_StateMachineIndex < m_StateMachineArray.size() ? m_StateMachineArray[layer.m_StateMachineIndex].Get()
                                                                      : nullptr;
    }
    // The number of leaf clips over every layer's state machine and motion
    // set: the size of the controller's clip list.
    uint32_t LeafCount() const;

    static const char* GetTypeString() { return "ControllerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LayerArray, "m_LayerArray");
        transfer.Transfer(m_StateMachineArray, "m_StateMachineArray");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_DefaultValues, "m_DefaultValues");
    }
};

// Layers and machines are referenced, not copied. Each state's leaf
// offsets for its layer's motion set are numbered on across states and
// layers in order.
ControllerConstant* CreateControllerConstant(LayerConstant* const* layers, uint32_t layerCount,
                                             StateMachineConstant* const* machines, uint32_t machineCount,
                                             ValueArrayConstant* values, ValueArray* defaultValues,
                                             memory::Allocator& allocator);

// A stored controller is used only after this holds for the whole of it:
// layers and machines present, each layer's machine index (or none) and
// motion set inside its machine, every machine sound, leaf offsets inside
// the clip list, the parameters' description and defaults present and
// consistent. False names the fault.
bool ValidateControllerConstant(const ControllerConstant& constant, const char** fault = nullptr);
// The check as a load refusal: a failed check is logged with its fault.
bool AcceptControllerConstant(const ControllerConstant& constant);

// Older files call the layer list by its human-only name.
void RegisterControllerConstantFieldRenames();
} // namespace tavrine
