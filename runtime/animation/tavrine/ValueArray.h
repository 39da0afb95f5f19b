// Typed value groups of the animation runtime: a constant says which value of
// which type sits where, by id; masks select values per group; the blends mix
// arrays in place (weighted sums, layers over the layers below, reference
// deltas).
#pragma once

#include "runtime/animation/tavrine/Blob.h"

#include <cstdint>

namespace tavrine
{
struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = 10;
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr size_t kMinStoredSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

// Value types and the group that holds them.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
};

struct ValueArray;

struct ValueArrayConstant
{
    OffsetArray<ValueConstant> m_ValueArray;

    static ValueArrayConstant* Create(uint32_t type, uint32_t count, memory::Allocator& allocator);
    // Entry i gets types[i] and the number of earlier entries of its group.
    static ValueArrayConstant* CreateFromTypes(const uint32_t* types, uint32_t count, memory::Allocator& allocator);
    static ValueArrayConstant* CloneFirst(const ValueArrayConstant& constant, uint32_t count, memory::Allocator& allocator);
    static void Fill(ValueArrayConstant& constant, uint32_t type);
    static void Destroy(ValueArrayConstant* constant, memory::Allocator& allocator);
    static int32_t IndexOfValueID(const ValueArrayConstant* constant, uint32_t id);
    static ValueArray* InstantiateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ValueArray, "m_ValueArray");
    }
};
struct ValueArrayMask;

struct ValueArray
{
    OffsetArray<uint8_t> m_BoolValues;
    OffsetArray<int32_t> m_IntValues;
    OffsetArray<float> m_FloatValues;
    OffsetArray<math::float4> m_PositionValues;
    OffsetArray<math::float4> m_QuaternionValues;
    OffsetArray<math::float4> m_ScaleValues;

    static const char* GetTypeString() { return "ValueArray"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_BoolValues, "m_BoolValues");
        // The bools end on a four-byte boundary before the ints.
        transfer.AlignTo4();
        transfer.AlignTo4();
        transfer.Transfer(m_IntValues, "m_IntValues");
        transfer.Transfer(m_FloatValues, "m_FloatValues");
        transfer.Transfer(m_PositionValues, "m_PositionValues");
        transfer.Transfer(m_QuaternionValues, "m_QuaternionValues");
        transfer.Transfer(m_ScaleValues, "m_ScaleValues");
    }

    static void Destroy(ValueArray* array, memory::Allocator& allocator);
    // Per group the first min(source, destination) values.
    static void Copy(const ValueArray& source, ValueArray& destination);
    // map[i] is the source entry of destination entry i (−1 for none); entries
    // whose types differ, or whose indices lie outside a constant or group,
    // are passed over.
    static void CopyByIndexMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                               const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);
    // map[i] is the destination entry of source entry i.
    static void CopyByReverseIndexMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                      const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                      const int32_t* map);
    static void CopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);

    // A null mask selects every value (bools are never blended). The output
    // may be inputs[0] (the blend then runs in place), never a later input.
    static void BlendWeighted(const ValueArray* defaults, ValueArray& output, const ValueArray* const* inputs,
                              const float* weights, uint32_t inputCount, const ValueArrayMask* mask);
    static void BlendLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask* layerMask,
                           float weight, bool additive, ValueArray& output, ValueArrayMask* untouched);
    static void SubtractReference(const ValueArray& reference, ValueArray& values, const ValueArrayMask* mask);
    static void AddWeightedDelta(const ValueArray& a, const ValueArray& b, ValueArray& output, float weight,
                                 const ValueArrayMask* mask);
};

// How a layer's float joins the value below it, chosen once per layer.
enum class LayerFloatRule
{
    kAdd,     // additive
    kPartial, // override below weight 1
    kReplace, // override at weight 1 or above (or a weight that is not a number)
};
inline LayerFloatRule LayerFloatRuleOf(float weight, bool additive)
{
    return additive ? LayerFloatRule::kAdd : weight < 1.0f ? LayerFloatRule::kPartial : LayerFloatRule::kReplace;
}
template<LayerFloatRule Rule>
inline float BlendLayerFloat(float base, float source, float weight)
{
    if constexpr (Rule == LayerFloatRule::kAdd)
        return base + weight * source;
    else if constexpr (Rule == LayerFloatRule::kPartial)
        return base * (1.0f - weight) + source * weight;
    else
        return source;
}

// One byte per value (1 = selected); masks made from a constant hold no bools.
struct ValueArrayMask
{
    OffsetArray<uint8_t> m_BoolValues;
    OffsetArray<uint8_t> m_IntValues;
    OffsetArray<uint8_t> m_FloatValues;
    OffsetArray<uint8_t> m_PositionValues;
    OffsetArray<uint8_t> m_QuaternionValues;
    OffsetArray<uint8_t> m_ScaleValues;

    static const char* GetTypeString() { return "ValueArrayMask"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_BoolValues, "m_BoolValues");
        transfer.Transfer(m_IntValues, "m_IntValues");
        transfer.Transfer(m_FloatValues, "m_FloatValues");
        transfer.Transfer(m_PositionValues, "m_PositionValues");
        transfer.Transfer(m_QuaternionValues, "m_QuaternionValues");
        transfer.Transfer(m_ScaleValues, "m_ScaleValues");
    }

    static ValueArrayMask* Create(const ValueArrayConstant& constant, memory::Allocator& allocator);
    static void Destroy(ValueArrayMask* mask, memory::Allocator& allocator);
    static void Fill(ValueArrayMask& mask, uint8_t value);
    static void Copy(ValueArrayMask& destination, const ValueArrayMask& source);
    static void Or(ValueArrayMask& destination, const ValueArrayMask& source);
    static void And(ValueArrayMask& destination, const ValueArrayMask& source);
    static void Invert(ValueArrayMask& mask);
};
} // namespace tavrine
