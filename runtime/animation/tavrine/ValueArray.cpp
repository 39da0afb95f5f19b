// Value array constants, arrays and masks: creation, lookups, copies between
// layouts, mask set operations and the in-place blends.
#include "runtime/animation/tavrine/ValueArray.h"

#include "runtime/animation/tavrine/Xform.h"

#include <algorithm>
#include <cstring>

namespace tavrine
{
namespace
{
// Turns lists of typed entries into tightly packed arrays, one per group of types, then copies and
// blends those arrays. A constant gives each entry a type and an index into its group; value
// arrays and masks are sized by counting that constant's entries, so the constant has to be filled
// first. The copies between layouts go entry by entry through two constants, while the blends walk
// whole groups and use no constant. A mask holds one byte per value, non-zero meaning selected,
// and a null mask selects everything in the blends that accept one. Layers are applied one after
// another onto the same output, and the mask of untouched values carries over which of them still
// need their default as a base.
enum Group
{
    kBoolGroup,
    kIntGroup,
    kFloatGroup,
    kPositionGroup,
    kQuaternionGroup,
    kScaleGroup,
    kGroupCount,
    // Negative, so it can never be a valid slot in a counts array; code that indexes by group has
    // to test for it first.
    kNoGroup = -1,
};

// Triggers are stored among the bools, so a bool and a trigger listed in one constant take
// successive indices of the same byte array.
int GroupOfType(uint32_t type)
{
    switch (type)
    {
    case kBoolType:
    case kTriggerType: return kBoolGroup;
    case kIntType: return kIntGroup;
    case kFloatType: return kFloatGroup;
    case kPositionType: return kPositionGroup;
    case kQuaternionType: return kQuaternionGroup;
    case kScaleType: return kScaleGroup;
    default: return kNoGroup;
    }
}

// Entries of an unknown type are left out and get no storage. For the types float, int, float the
// counts are 2 floats and 1 int, with 0 for every other group.
void CountGroups(const ValueArrayConstant& constant, uint32_t counts[kGroupCount])
{
    std::fill(counts, counts + kGroupCount, 0u);
    for (const ValueConstant& value : constant.m_ValueArray)
    {
        const int group = GroupOfType(value.m_Type);
        if (group != kNoGroup)
            ++counts[group];
    }
}

// The stored count follows the allocation, not the request: a refused block leaves an empty array.
// Callers find the failure by comparing size() with the count they asked for.
template<class T>
void CreateGroup(OffsetArray<T>& array, uint32_t count, const T& initial, memory::Allocator& allocator)
{
    T* elements = CreateRecords<T>(allocator, count);
    array.count = elements != nullptr ? count : 0;
    array.data.Set(elements);
    for (uint32_t i = 0; i < array.count; ++i)
        elements[i] = initial;
}

// Leaves the array empty with a null pointer, so nothing can reach the released block through it.
template<class T>
void DestroyGroup(OffsetArray<T>& array, memory::Allocator& allocator)
{
    allocator.Deallocate(array.data.Get());
    array.count = 0;
    array.data.Set(nullptr);
}

// Values past the end of a mask's bytes count as unselected, so a short mask narrows an operation
// and is never read beyond its end.
bool Selected(const ValueArrayMask* mask, const OffsetArray<uint8_t> ValueArrayMask::*group, uint32_t i)
{
    if (mask == nullptr)
        return true;
    const OffsetArray<uint8_t>& bytes = mask->*group;
    return i < bytes.size() && bytes[i] != 0;
}

// Only the length both arrays share is copied; further destination values keep what they held.
template<class T>
void CopyGroup(const OffsetArray<T>& source, OffsetArray<T>& destination)
{
    const uint32_t count = std::min(source.size(), destination.size());
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = source[i];
}

// Copies one value between two entries of the same type.
void CopyValue(const ValueConstant& from, const ValueArray& source, const ValueConstant& to, ValueArray& destination)
{
    // An index outside either group drops the copy and leaves the destination as it was. The group
    // is chosen from the source entry alone, so callers compare the two types first.
    auto copy = [&](const auto& in, auto& out) {
        if (from.m_Index < in.size() && to.m_Index < out.size())
            out[to.m_Index] = in[from.m_Index];
    };
    switch (GroupOfType(from.m_Type))
    {
    case kBoolGroup: copy(source.m_BoolValues, destination.m_BoolValues); break;
    case kIntGroup: copy(source.m_IntValues, destination.m_IntValues); break;
    case kFloatGroup: copy(source.m_FloatValues, destination.m_FloatValues); break;
    case kPositionGroup: copy(source.m_PositionValues, destination.m_PositionValues); break;
    case kQuaternionGroup: copy(source.m_QuaternionValues, destination.m_QuaternionValues); break;
    case kScaleGroup: copy(source.m_ScaleValues, destination.m_ScaleValues); break;
    default: break;
    }
}

// The groups that the mask-wide operations walk. The bool group is not among them, so fill, copy,
// or, and and invert leave a mask's bool bytes alone, and Destroy releases them separately.
OffsetArray<uint8_t> ValueArrayMask::*const kMaskGroups[] = {
    &ValueArrayMask::m_IntValues, &ValueArrayMask::m_FloatValues, &ValueArrayMask::m_PositionValues,
    &ValueArrayMask::m_QuaternionValues, &ValueArrayMask::m_ScaleValues,
};
} // namespace

// ---- constants -------------------------------------------------------------

ValueArrayConstant* ValueArrayConstant::Create(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = CreateRecords<ValueArrayConstant>(allocator, 1);
    if (constant == nullptr)
        return nullptr;
    // Only the type and index of the entries are written here; their ids are left for the caller
    // to set before any lookup by id.
    ValueConstant* entries = CreateRecords<ValueConstant>(allocator, count);
    constant->m_ValueArray.count = entries != nullptr ? count : 0;
    constant->m_ValueArray.data.Set(entries);
    Fill(*constant, type);
    return constant;
}

// The index is simply the position in the list. That equals the index within the group only
// because all entries share one type; a mixed list has to be numbered per group, as
// CreateFromTypes does.
void ValueArrayConstant::Fill(ValueArrayConstant& constant, uint32_t type)
{
    uint32_t index = 0;
    for (ValueConstant& entry : constant.m_ValueArray)
    {
        entry.m_Type = type;
        entry.m_Index = index++;
    }
}

ValueArrayConstant* ValueArrayConstant::CreateFromTypes(const uint32_t* types, uint32_t count, memory::Allocator& allocator)
{
    // The type 0 is only a placeholder, since the loop below overwrites the type and index of each
    // entry.
    ValueArrayConstant* constant = Create(0, count, allocator);
    if (constant == nullptr)
        return nullptr;
    uint32_t counts[kGroupCount] = {};
    // The loop is bounded by the stored size rather than by count, because the size is 0 when the
    // entry block was refused.
    for (uint32_t i = 0; i < constant->m_ValueArray.size(); ++i)
    {
        ValueConstant& entry = constant->m_ValueArray[i];
        entry.m_Type = types[i];
        const int group = GroupOfType(types[i]);
        // Each group numbers its own entries in list order, without gaps. The types float, int,
        // float get the indices 0, 0, 1, which fit the counts that InstantiateValueArray finds. An
        // unknown type gets index 0 and uses up no slot.
        entry.m_Index = group != kNoGroup ? counts[group]++ : 0;
    }
    return constant;
}

// Indices are carried over unchanged. When each group of the source is numbered in list order,
// every prefix is also free of gaps: float, int, float cut to two entries keeps float 0 and int 0,
// and arrays made from the clone hold exactly those. Asking for more entries than the source has
// gives them all.
ValueArrayConstant* ValueArrayConstant::CloneFirst(const ValueArrayConstant& source, uint32_t count, memory::Allocator& allocator)
{
    count = std::min(count, source.m_ValueArray.size());
    ValueArrayConstant* constant = Create(0, count, allocator);
    if (constant == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < constant->m_ValueArray.size(); ++i)
        constant->m_ValueArray[i] = source.m_ValueArray[i];
    return constant;
}

void ValueArrayConstant::Destroy(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_ValueArray.data.Get());
    allocator.Deallocate(constant);
}

// A linear search that returns the position in the entry list, not the index within a group. Where
// ids repeat the first match wins; a null constant or an unknown id gives -1.
int32_t ValueArrayConstant::IndexOfValueID(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    for (uint32_t i = 0; i < constant->m_ValueArray.size(); ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return (int32_t)i;
    return -1;
}

ValueArray* ValueArrayConstant::InstantiateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArray* array = CreateRecords<ValueArray>(allocator, 1);
    if (array == nullptr)
        return nullptr;
    // Sizes come from counting entries, and m_Index is not consulted. An entry whose index is not
    // below its group's count therefore has no slot, and copies through it are skipped.
    uint32_t counts[kGroupCount];
    CountGroups(constant, counts);
    CreateGroup<uint8_t>(array->m_BoolValues, counts[kBoolGroup], 0, allocator);
    CreateGroup<int32_t>(array->m_IntValues, counts[kIntGroup], 0, allocator);
    CreateGroup<float>(array->m_FloatValues, counts[kFloatGroup], 0.0f, allocator);
    // The transform groups start neutral: no translation, no rotation and a scale of 1, so an
    // array that nothing has written yet still describes an unchanged pose.
    CreateGroup<math::float4>(array->m_PositionValues, counts[kPositionGroup], math::zero4(), allocator);
    CreateGroup<math::float4>(array->m_QuaternionValues, counts[kQuaternionGroup], math::quatIdentity(), allocator);
    CreateGroup<math::float4>(array->m_ScaleValues, counts[kScaleGroup], math::splat(1.0f), allocator);
    // A group the allocator refused would leave a shorter array that passes
    // for whole: nothing is given instead.
    if (array->m_BoolValues.size() != counts[kBoolGroup] || array->m_IntValues.size() != counts[kIntGroup] ||
        array->m_FloatValues.size() != counts[kFloatGroup] || array->m_PositionValues.size() != counts[kPositionGroup] ||
        array->m_QuaternionValues.size() != counts[kQuaternionGroup] || array->m_ScaleValues.size() != counts[kScaleGroup])
    {
        ValueArray::Destroy(array, allocator);
        return nullptr;
    }
    return array;
}

// ---- arrays ----------------------------------------------------------------

void ValueArray::Destroy(ValueArray* array, memory::Allocator& allocator)
{
    if (array == nullptr)
        return;
    // The groups are separate blocks and must go before the record, which holds the only pointers
    // to them.
    DestroyGroup(array->m_BoolValues, allocator);
    DestroyGroup(array->m_IntValues, allocator);
    DestroyGroup(array->m_FloatValues, allocator);
    DestroyGroup(array->m_PositionValues, allocator);
    DestroyGroup(array->m_QuaternionValues, allocator);
    DestroyGroup(array->m_ScaleValues, allocator);
    allocator.Deallocate(array);
}

// Copies by position within each group and knows nothing of entry ids or types, so both arrays
// should share a layout. For differing layouts the index map copies are used.
void ValueArray::Copy(const ValueArray& source, ValueArray& destination)
{
    CopyGroup(source.m_BoolValues, destination.m_BoolValues);
    CopyGroup(source.m_IntValues, destination.m_IntValues);
    CopyGroup(source.m_FloatValues, destination.m_FloatValues);
    CopyGroup(source.m_PositionValues, destination.m_PositionValues);
    CopyGroup(source.m_QuaternionValues, destination.m_QuaternionValues);
    CopyGroup(source.m_ScaleValues, destination.m_ScaleValues);
}

// The map has one element per destination entry, naming the source entry to read. With the map {2,
// -1}, destination entry 0 takes source entry 2 and entry 1 keeps its value. One source entry may
// feed several destinations.
void ValueArray::CopyByIndexMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    const uint32_t sourceCount = sourceConstant.m_ValueArray.size();
    for (uint32_t i = 0; i < destinationConstant.m_ValueArray.size(); ++i)
    {
        const int32_t from = map[i];
        if (from < 0 || (uint32_t)from >= sourceCount)
            continue;
        const ValueConstant& in = sourceConstant.m_ValueArray[from];
        const ValueConstant& out = destinationConstant.m_ValueArray[i];
        // The exact types must match, not just the groups: a trigger does not copy into a bool
        // although both live in the same array.
        if (in.m_Type == out.m_Type)
            CopyValue(in, source, out, destination);
    }
}

// Here the map has one element per source entry, naming the destination entry to write. If two
// source entries name the same destination, the later one wins; destinations that nobody names
// keep their values.
void ValueArray::CopyByReverseIndexMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                       const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                       const int32_t* map)
{
    const uint32_t destinationCount = destinationConstant.m_ValueArray.size();
    for (uint32_t i = 0; i < sourceConstant.m_ValueArray.size(); ++i)
    {
        const int32_t to = map[i];
        if (to < 0 || (uint32_t)to >= destinationCount)
            continue;
        const ValueConstant& in = sourceConstant.m_ValueArray[i];
        const ValueConstant& out = destinationConstant.m_ValueArray[to];
        if (in.m_Type == out.m_Type)
            CopyValue(in, source, out, destination);
    }
}

void ValueArray::CopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    auto copy = [](const auto& in, auto& out, const OffsetArray<uint8_t>& bytes) {
        // The mask's length limits the copy too, so a group for which the mask has no bytes is not
        // copied at all. Masks from ValueArrayMask::Create have no bool bytes, and with them the
        // bools stay as they are.
        const uint32_t count = std::min({ in.size(), out.size(), bytes.size() });
        const auto* from = in.begin();
        auto* to = out.begin();
        const uint8_t* selected = bytes.begin();
        // Runs of eight unselected entries are passed over whole (after a
        // full layer nothing is left to copy).
        uint32_t i = 0;
        for (; i + 8 <= count; i += 8)
        {
            uint64_t word;
            // Read through memcpy because the bytes need not be aligned to eight. Only a
            // comparison with zero follows, so byte order does not matter.
            std::memcpy(&word, selected + i, 8);
            if (word == 0)
                continue;
            for (uint32_t k = i; k < i + 8; ++k)
                to[k] = selected[k] != 0 ? from[k] : to[k];
        }
        // The remainder that fills no whole word: with 20 values the loop above covers 0 to 15 and
        // this one 16 to 19.
        for (; i < count; ++i)
            to[i] = selected[i] != 0 ? from[i] : to[i];
    };
    copy(source.m_BoolValues, destination.m_BoolValues, mask.m_BoolValues);
    copy(source.m_IntValues, destination.m_IntValues, mask.m_IntValues);
    copy(source.m_FloatValues, destination.m_FloatValues, mask.m_FloatValues);
    copy(source.m_PositionValues, destination.m_PositionValues, mask.m_PositionValues);
    copy(source.m_QuaternionValues, destination.m_QuaternionValues, mask.m_QuaternionValues);
    copy(source.m_ScaleValues, destination.m_ScaleValues, mask.m_ScaleValues);
}

namespace
{
// The selected bytes of one mask group, resolved once per group.
struct MaskBytes
{
    const uint8_t* bytes;
    uint32_t count;
    bool all;
    MaskBytes(const ValueArrayMask* mask, const OffsetArray<uint8_t> ValueArrayMask::*group)
        : bytes(mask != nullptr ? (mask->*group).begin() : nullptr)
        , count(mask != nullptr ? (mask->*group).size() : 0)
        , all(mask == nullptr)
    {
    }
    // A null mask is caught by the flag before the null byte pointer could be read.
    bool operator[](uint32_t i) const { return all || (i < count && bytes[i] != 0); }
};

// out = Σ w_k × v_k (+ rest × default) over the selected entries, one input
// at a time so every array is walked straight through. The first input's
// pass starts each sum from zero, reading an entry before writing it, so the
// output may be the first input.
template<class T, class Add>
void WeightedSum(OffsetArray<T>& output, const OffsetArray<T> ValueArray::*group, const ValueArray* defaults,
                 const ValueArray* const* inputs, const float* weights, uint32_t inputCount, float rest,
                 const MaskBytes& selected, const T& zero, Add&& add)
{
    T* out = output.begin();
    const uint32_t count = output.size();
    {
        const T* first = inputCount != 0 ? (inputs[0]->*group).begin() : nullptr;
        const uint32_t n = inputCount != 0 ? std::min(count, (inputs[0]->*group).size()) : 0;
        const float weight = inputCount != 0 ? weights[0] : 0.0f;
        // Walks the whole output, not just the first input's length: selected values the first
        // input lacks must still be set to zero before later inputs add to them. With no inputs at
        // all, this leaves zeros for the defaults to be added to.
        for (uint32_t i = 0; i < count; ++i)
            if (selected[i])
            {
                T sum = zero;
                if (i < n)
                    add(sum, first[i], weight);
                out[i] = sum;
            }
    }
    // Reads its input after the first pass has overwritten the output. Neither a later input nor
    // the defaults may therefore share memory with the output.
    auto addArray = [&](const OffsetArray<T>& in, float weight) {
        const T* values = in.begin();
        const uint32_t n = std::min(count, in.size());
        if (selected.all)
            for (uint32_t i = 0; i < n; ++i)
                add(out[i], values[i], weight);
        else
        {
            // Only the bytes the mask has are tested; past them nothing is selected.
            const uint8_t* bytes = selected.bytes;
            for (uint32_t i = 0, m = std::min(n, selected.count); i < m; ++i)
                if (bytes[i] != 0)
                    add(out[i], values[i], weight);
        }
    };
    for (uint32_t k = 1; k < inputCount; ++k)
        addArray(inputs[k]->*group, weights[k]);
    // The caller gives a rest above zero only when defaults exist, which is what guards the
    // pointer here.
    if (rest > 0.0f)
        addArray(defaults->*group, rest);
}
} // namespace

void ValueArray::BlendWeighted(const ValueArray* defaults, ValueArray& output, const ValueArray* const* inputs,
                               const float* weights, uint32_t inputCount, const ValueArrayMask* mask)
{
    using namespace math;
    float sum = 0.0f;
    for (uint32_t k = 0; k < inputCount; ++k)
        sum += weights[k];
    // The defaults fill up whatever the weights leave short of 1: weights 0.5 and 0.25 give them
    // 0.25. Nothing is normalised, so weights 1 and 0.5 add vectors and floats up to one and a
    // half times their size, and without defaults a total below 1 shrinks them.
    const float rest = defaults != nullptr && sum < 1.0f ? 1.0f - sum : 0.0f;

    auto addVector = [](float4& acc, const float4& value, float weight) { acc = acc + value * weight; };
    WeightedSum(output.m_PositionValues, &ValueArray::m_PositionValues, defaults, inputs, weights, inputCount, rest,
                MaskBytes(mask, &ValueArrayMask::m_PositionValues), zero4(), addVector);
    WeightedSum(output.m_ScaleValues, &ValueArray::m_ScaleValues, defaults, inputs, weights, inputCount, rest,
                MaskBytes(mask, &ValueArrayMask::m_ScaleValues), zero4(), addVector);
    WeightedSum(output.m_FloatValues, &ValueArray::m_FloatValues, defaults, inputs, weights, inputCount, rest,
                MaskBytes(mask, &ValueArrayMask::m_FloatValues), 0.0f,
                [](float& acc, float value, float weight) { acc += value * weight; });
    // Each rotation joins the sum on the side of what is summed so far, so
    // q and −q add up instead of cancelling.
    const MaskBytes rotations(mask, &ValueArrayMask::m_QuaternionValues);
    WeightedSum(output.m_QuaternionValues, &ValueArray::m_QuaternionValues, defaults, inputs, weights, inputCount, rest,
                rotations, zero4(), [](float4& acc, float4 q, float weight) {
                    // The first rotation meets a zero sum, whose dot product is 0, and keeps its
                    // sign. If q at 0.5 is followed by -q at 0.5, the dot product is negative, the
                    // second is flipped and the sum is q.
                    if (dot4(acc, q) < 0.0f)
                        q = -q;
                    acc = acc + q * weight;
                });
    // Scaling back to unit length makes the result independent of the total weight. Unselected
    // rotations are skipped so that they stay exactly as they were.
    float4* quaternions = output.m_QuaternionValues.begin();
    for (uint32_t i = 0; i < output.m_QuaternionValues.size(); ++i)
        if (rotations[i])
            quaternions[i] = normalizeQuat(quaternions[i]);

    // Ints take the value of the input with the largest weight (the first of equal ones).
    const MaskBytes ints(mask, &ValueArrayMask::m_IntValues);
    for (uint32_t i = 0; i < output.m_IntValues.size(); ++i)
    {
        if (!ints[i])
            continue;
        // Inputs too short to hold this int do not compete. Weights 0.3, 0.4, 0.4 pick the second
        // input, since only a strictly larger weight replaces the best so far. The defaults take
        // no part: if no input has the value, the output keeps its own.
        int best = -1;
        for (uint32_t k = 0; k < inputCount; ++k)
            if (i < inputs[k]->m_IntValues.size() && (best < 0 || weights[k] > weights[best]))
                best = (int)k;
        if (best >= 0)
            output.m_IntValues[i] = inputs[best]->m_IntValues[i];
    }
}

// Apply layers in order, passing the same untouched mask each time. Its bytes must be non-zero
// before the first layer; each value written clears its byte, so the default serves as base once
// and later layers build on the result. Without that mask the output itself is always the base.
// Bools are not blended.
void ValueArray::BlendLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask* layerMask,
                            float weight, bool additive, ValueArray& output, ValueArrayMask* untouched)
{
    using namespace math;
    // The base is the output so far, or the default where nothing wrote it yet.
    auto blendGroup = [&](const auto& source, auto& out, const auto& fallback, const OffsetArray<uint8_t> ValueArrayMask::*bytes,
                          auto&& combine) {
        // Every array is resolved once: the loop runs over plain memory.
        uint8_t* fresh = untouched != nullptr ? (untouched->*bytes).begin() : nullptr;
        const uint32_t freshCount = untouched != nullptr ? (untouched->*bytes).size() : 0;
        const uint8_t* selected = layerMask != nullptr ? (layerMask->*bytes).begin() : nullptr;
        const uint32_t count = std::min(source.size(), out.size());
        // Past the mask's bytes nothing is selected.
        const uint32_t limit = layerMask != nullptr ? std::min(count, (layerMask->*bytes).size()) : count;
        const uint32_t fallbackCount = fallback.size();
        const auto* from = source.begin();
        const auto* defaultsIn = fallback.begin();
        auto* to = out.begin();
        // When both arrays reach the limit, the loop needs no length checks per value. Any other
        // case, including a null untouched mask, goes through the checked loop below.
        if (fresh != nullptr && freshCount >= limit && fallbackCount >= limit)
        {
            // The usual case, every array as long as the values.
            for (uint32_t i = 0; i < limit; ++i)
                if (selected == nullptr || selected[i] != 0)
                {
                    // The byte must be read before it is cleared. With default 2, layer value 6
                    // and weight 0.25, an untouched value becomes 2 + 4 × 0.25 = 3 and the next
                    // layer starts from 3. A partial blend at weight 0 still writes the default
                    // and marks the value as written.
                    to[i] = combine(fresh[i] != 0 ? defaultsIn[i] : to[i], from[i]);
                    fresh[i] = 0;
                }
            return;
        }
        for (uint32_t i = 0; i < limit; ++i)
        {
            if (selected != nullptr && selected[i] == 0)
                continue;
            // A value without a default falls back to what the output holds, yet its byte is still
            // cleared below.
            const bool useDefault = i < freshCount && fresh[i] != 0 && i < fallbackCount;
            to[i] = combine(useDefault ? defaultsIn[i] : to[i], from[i]);
            if (i < freshCount)
                fresh[i] = 0;
        }
    };
    // The blend rule is chosen once per group rather than per value. A weight
    // that is not a number replaces floats and vectors but blends rotations
    // (which take the layer's rotation only from a weight of 1 up).
    auto byRule = [&](const auto& source, auto& out, const auto& fallback, const OffsetArray<uint8_t> ValueArrayMask::*bytes,
                      auto&& add, auto&& partial, bool replace) {
        // Additive is tested first, so an additive layer at weight 1 or more still adds instead of
        // replacing the base.
        if (additive)
            blendGroup(source, out, fallback, bytes, add);
        else if (!replace)
            blendGroup(source, out, fallback, bytes, partial);
        else
            blendGroup(source, out, fallback, bytes, [](const auto&, const auto& value) { return value; });
    };
    const auto addVector = [&](const float4& base, const float4& source) { return base + source * weight; };
    const auto partialVector = [&](const float4& base, const float4& source) { return base + (source - base) * weight; };
    // From weight 1 up the layer's value is taken as it is, so a weight of 1.5 does not overshoot
    // past it.
    byRule(layer.m_PositionValues, output.m_PositionValues, defaults.m_PositionValues, &ValueArrayMask::m_PositionValues,
           addVector, partialVector, !(weight < 1.0f));
    byRule(layer.m_ScaleValues, output.m_ScaleValues, defaults.m_ScaleValues, &ValueArrayMask::m_ScaleValues, addVector,
           partialVector, !(weight < 1.0f));
    byRule(
        layer.m_FloatValues, output.m_FloatValues, defaults.m_FloatValues, &ValueArrayMask::m_FloatValues,
        [&](float base, float source) { return BlendLayerFloat<LayerFloatRule::kAdd>(base, source, weight); },
        [&](float base, float source) { return BlendLayerFloat<LayerFloatRule::kPartial>(base, source, weight); },
        LayerFloatRuleOf(weight, false) == LayerFloatRule::kReplace);
    byRule(
        layer.m_QuaternionValues, output.m_QuaternionValues, defaults.m_QuaternionValues,
        &ValueArrayMask::m_QuaternionValues,
        [&](const float4& base, const float4& source) { return normalizeQuat(quatMul(base, quatWeight(source, weight))); },
        [&](const float4& base, float4 source) {
            // q and -q are the same rotation; flipping the source to the base's side makes the
            // blend take the shorter way round.
            if (dot4(base, source) < 0.0f)
                source = -source;
            return normalizeQuat(base + (source - base) * weight);
        },
        weight >= 1.0f);
    // Ints cannot be mixed, so they switch over above half weight; at exactly 0.5 the base stays.
    // They bypass byRule, so an additive layer replaces ints in the same way.
    blendGroup(layer.m_IntValues, output.m_IntValues, defaults.m_IntValues, &ValueArrayMask::m_IntValues,
               [&](int32_t base, int32_t source) { return weight > 0.5f ? source : base; });
}

// Turns values into differences from the reference, in place, in the form an additive BlendLayer
// expects. A float of 5 with reference 3 becomes 2, and added back at weight 0.5 it contributes 1.
// Ints and bools are left unchanged.
void ValueArray::SubtractReference(const ValueArray& reference, ValueArray& values, const ValueArrayMask* mask)
{
    using namespace math;
    auto group = [&](const auto& ref, auto& out, const OffsetArray<uint8_t> ValueArrayMask::*bytes, auto&& subtract) {
        const uint32_t count = std::min(ref.size(), out.size());
        for (uint32_t i = 0; i < count; ++i)
            if (Selected(mask, bytes, i))
                out[i] = subtract(out[i], ref[i]);
    };
    auto minus = [](const auto& value, const auto& ref) { return value - ref; };
    group(reference.m_PositionValues, values.m_PositionValues, &ValueArrayMask::m_PositionValues, minus);
    group(reference.m_ScaleValues, values.m_ScaleValues, &ValueArrayMask::m_ScaleValues, minus);
    group(reference.m_FloatValues, values.m_FloatValues, &ValueArrayMask::m_FloatValues, minus);
    group(reference.m_QuaternionValues, values.m_QuaternionValues, &ValueArrayMask::m_QuaternionValues,
          [](const float4& value, const float4& ref) { return normalizeQuat(quatMul(quatConj(ref), value)); });
}

// Adds weight × (a - b) to the output: with output 10, a 4, b 1 and weight 0.5 a float becomes
// 11.5. Values missing from any of the three arrays are skipped, and ints and bools are not
// touched.
void ValueArray::AddWeightedDelta(const ValueArray& a, const ValueArray& b, ValueArray& output, float weight,
                                  const ValueArrayMask* mask)
{
    using namespace math;
    auto group = [&](const auto& ga, const auto& gb, auto& out, const OffsetArray<uint8_t> ValueArrayMask::*bytes, auto&& add) {
        const uint32_t count = std::min({ ga.size(), gb.size(), out.size() });
        for (uint32_t i = 0; i < count; ++i)
            if (Selected(mask, bytes, i))
                out[i] = add(out[i], ga[i], gb[i]);
    };
    auto vector = [weight](const float4& out, const float4& va, const float4& vb) { return out + (va - vb) * weight; };
    group(a.m_PositionValues, b.m_PositionValues, output.m_PositionValues, &ValueArrayMask::m_PositionValues, vector);
    group(a.m_ScaleValues, b.m_ScaleValues, output.m_ScaleValues, &ValueArrayMask::m_ScaleValues, vector);
    group(a.m_FloatValues, b.m_FloatValues, output.m_FloatValues, &ValueArrayMask::m_FloatValues,
          [weight](float out, float va, float vb) { return out + weight * (va - vb); });
    group(a.m_QuaternionValues, b.m_QuaternionValues, output.m_QuaternionValues, &ValueArrayMask::m_QuaternionValues,
          [weight](const float4& out, const float4& qa, const float4& qb) {
              // conj(qb) × qa is the turn that leads from b to a, applied on the right like the
              // additive layers. It has to be weighted before it joins the output, or the output's
              // own rotation would be scaled too.
              return normalizeQuat(quatMul(out, quatWeight(quatMul(quatConj(qb), qa), weight)));
          });
}

// ---- masks -----------------------------------------------------------------

ValueArrayMask* ValueArrayMask::Create(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArrayMask* mask = CreateRecords<ValueArrayMask>(allocator, 1);
    if (mask == nullptr)
        return nullptr;
    uint32_t counts[kGroupCount];
    CountGroups(constant, counts);
    // All bytes start at 0, so a new mask selects nothing until it is filled or combined.
    CreateGroup<uint8_t>(mask->m_IntValues, counts[kIntGroup], 0, allocator);
    CreateGroup<uint8_t>(mask->m_FloatValues, counts[kFloatGroup], 0, allocator);
    CreateGroup<uint8_t>(mask->m_PositionValues, counts[kPositionGroup], 0, allocator);
    CreateGroup<uint8_t>(mask->m_QuaternionValues, counts[kQuaternionGroup], 0, allocator);
    CreateGroup<uint8_t>(mask->m_ScaleValues, counts[kScaleGroup], 0, allocator);
    // A group cut short by a refused allocation would read as unselected without any sign of
    // error, so the whole mask is given up.
    if (mask->m_IntValues.size() != counts[kIntGroup] || mask->m_FloatValues.size() != counts[kFloatGroup] ||
        mask->m_PositionValues.size() != counts[kPositionGroup] ||
        mask->m_QuaternionValues.size() != counts[kQuaternionGroup] || mask->m_ScaleValues.size() != counts[kScaleGroup])
    {
        ValueArrayMask::Destroy(mask, allocator);
        return nullptr;
    }
    return mask;
}

void ValueArrayMask::Destroy(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    // A mask can hold bool bytes even though Create makes none, and the group table below does not
    // cover them.
    DestroyGroup(mask->m_BoolValues, allocator);
    for (auto group : kMaskGroups)
        DestroyGroup(mask->*group, allocator);
    allocator.Deallocate(mask);
}

namespace
{
const uint64_t kEveryByteOne = 0x0101010101010101ull;

// Goes through memcpy because a group's bytes need not start on an eight-byte boundary. Loading
// and storing keep the same byte order, so each byte returns to its own place.
uint64_t LoadWord(const uint8_t* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

void StoreWord(uint8_t* bytes, uint64_t word) { std::memcpy(bytes, &word, 8); }

// Masks are set and combined every frame: their bytes go eight at a time.
// Bytes of 0 and 1 combine as bits; a word holding any other byte (a stored
// mask may) takes the byte-wise rule, so every byte comes out as that rule
// gives it. Past the source's bytes the source counts as 0.
template<class Words, class Bytes>
void CombineMaskBytes(ValueArrayMask& destination, const ValueArrayMask& source, Words&& words, Bytes&& bytes)
{
    for (auto member : kMaskGroups)
    {
        OffsetArray<uint8_t>& out = destination.*member;
        uint8_t* to = out.begin();
        const uint32_t count = out.size();
        const uint8_t* in = (source.*member).begin();
        const uint32_t shared = std::min(count, (source.*member).size());
        uint32_t i = 0;
        for (; i + 8 <= shared; i += 8)
        {
            const uint64_t a = LoadWord(to + i), b = LoadWord(in + i);
            // Shows that all sixteen bytes are 0 or 1. Otherwise bits and rule can disagree: for
            // And, 2 & 1 is 0 as bits, while both bytes count as selected and the rule gives 1.
            // The two functions passed in must agree for bytes of 0 and 1.
            if (((a | b) & ~kEveryByteOne) == 0)
                StoreWord(to + i, words(a, b));
            else
                for (uint32_t k = i; k < i + 8; ++k)
                    to[k] = bytes(to[k], in[k]);
        }
        for (; i < shared; ++i)
            to[i] = bytes(to[i], in[i]);
        // Destination bytes beyond the source still go through the rule: And clears them, while Or
        // keeps them selected and turns any non-zero byte into 1.
        for (; i < count; ++i)
            to[i] = bytes(to[i], (uint8_t)0);
    }
}
} // namespace

void ValueArrayMask::Fill(ValueArrayMask& mask, uint8_t value)
{
    // Empty groups are skipped because their pointer may be null, which memset does not accept
    // even for a length of 0.
    for (auto member : kMaskGroups)
        if ((mask.*member).size() != 0)
            std::memset((mask.*member).begin(), value, (mask.*member).size());
}
void ValueArrayMask::Copy(ValueArrayMask& destination, const ValueArrayMask& source)
{
    for (auto member : kMaskGroups)
    {
        OffsetArray<uint8_t>& out = destination.*member;
        const uint32_t count = out.size();
        const uint32_t shared = std::min(count, (source.*member).size());
        if (shared != 0)
            std::memmove(out.begin(), (source.*member).begin(), shared);
        // Clears the rest so that no earlier selection survives past the source's end.
        if (count > shared)
            std::memset(out.begin() + shared, 0, count - shared);
    }
}
// A selected destination byte becomes 1, but an unselected one takes the source byte as it is: 3
// with 0 gives 1, and 0 with 3 gives 3. Readers should test for non-zero, not for 1.
void ValueArrayMask::Or(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMaskBytes(
        destination, source, [](uint64_t a, uint64_t b) { return a | b; },
        [](uint8_t out, uint8_t in) { return out != 0 ? (uint8_t)1 : in; });
}
// The source byte passes through where the destination is selected: 2 with 1 gives 1, and 1 with 3
// gives 3.
void ValueArrayMask::And(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMaskBytes(
        destination, source, [](uint64_t a, uint64_t b) { return a & b; },
        [](uint8_t out, uint8_t in) { return out != 0 ? in : (uint8_t)0; });
}
void ValueArrayMask::Invert(ValueArrayMask& mask)
{
    // (a byte-wise xor, whatever the bytes hold)
    for (auto member : kMaskGroups)
    {
        // Flips the lowest bit of each byte, so 0 and 1 trade places and inverting twice restores
        // the mask. A byte of 2 becomes 3 and still reads as selected.
        uint8_t* to = (mask.*member).begin();
        const uint32_t count = (mask.*member).size();
        uint32_t i = 0;
        for (; i + 8 <= count; i += 8)
            StoreWord(to + i, LoadWord(to + i) ^ kEveryByteOne);
        for (; i < count; ++i)
            to[i] ^= 1;
    }
}
} // namespace tavrine
