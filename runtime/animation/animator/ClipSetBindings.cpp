// Building the merged value table of a controller's clips.
#include "runtime/animation/animator/ClipSetBindings.h"

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/tavrine/AnimationSet.h"
#include "runtime/animation/tavrine/ClipCurves.h"
#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/animation/tavrine/ControllerData.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/serialize/StreamHashes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

namespace
{
// Merges the curve bindings of a controller's clips into one table of values and gives each clip
// maps from those values to its own curves. BuildAnimationSetForClips turns clip pointers into
// sources for BuildAnimationSetForSources, which merges the bindings in a sorted map, numbers the
// values with animated ones first, fills the clip maps, and then builds the value constant, layer
// masks and parameter map. The maps and the value constant rely on that numbering, so the steps
// can't be swapped. The result comes from the caller's allocator and is released by
// DestroyClipSetBindings.
constexpr uint16_t kClassTransformID = 4;
constexpr uint16_t kClassAnimatorID = 95;
constexpr uint8_t kMuscleCustomType = 8;
// Scratch pointers per clip stay on the stack up to this many clips.
constexpr uint32_t kStackScratchClips = 496;

// A record only moves upwards: new to constant or animated, constant to animated. Once animated it
// stays so, whatever later clips hold.
enum BindingState : uint8_t
{
    kNew = 0,
    kConstant = 2,
    kAnimated = 3
};

// One merged binding. The type is 1 for a float, 3 for an object reference, 6, 7 and 8 for
// position, rotation and scale, and 10 for a binding without a value, whose index stays -1. The
// index counts within its type, and count is the number of curves the binding takes up in a clip.
struct BindingRecord
{
    uint32_t type = 10;
    int32_t index = -1;
    int32_t count = -1;
    uint8_t state = kNew;
    float constant[4] = {};
};

struct BindingOrder
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const { return GenericBindingLess(a, b); }
};

// Bindings don't store where their curves are, so a clip's curve positions come from adding up
// these counts in binding order. A wrong count would shift every binding after it.
uint32_t CurveCountOf(const GenericBinding& binding)
{
    return binding.classID == kClassTransformID ? TransformAttributeValueCount(binding.attribute) : 1u;
}

// Null means either an empty list or failed memory, so the caller has to compare with the list's
// size. The bytes are copied as they are, which suits only plain records.
template<class T>
T* CopyList(const DynamicArray<T>& list, tavrine::memory::Allocator& allocator)
{
    if (list.size() == 0)
        return nullptr;
    T* copy = tavrine::CreateRecords<T>(allocator, list.size());
    if (copy != nullptr)
        std::memcpy((void*)copy, list.data(), list.size() * sizeof(T));
    return copy;
}
} // namespace

uint32_t TransformAttributeValueCount(uint32_t attribute)
{
    return attribute == 1 || attribute == 3 ? 3u : attribute == 2 ? 4u : 1u;
}

// The order of the merged map, and so of the values. Transforms come first through the key -1,
// grouped by attribute and then by path; their other fields are ignored, so two transform bindings
// that differ only there share one record. Other classes compare all the fields below, and a field
// left out would merge distinct bindings.
bool GenericBindingLess(const GenericBinding& a, const GenericBinding& b)
{
    const int ka = a.classID == kClassTransformID ? -1 : (int)a.classID;
    const int kb = b.classID == kClassTransformID ? -1 : (int)b.classID;
    if (ka != kb)
        return ka < kb;
    if (ka == -1)
        return a.attribute != b.attribute ? a.attribute < b.attribute : a.path < b.path;
    if (a.isObjectReference != b.isObjectReference)
        return a.isObjectReference < b.isObjectReference;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script != b.script)
        return a.script < b.script;
    return a.attribute < b.attribute;
}

// Such bindings get no value in the merged table, but their curves still count when a clip's curve
// positions are added up.
bool IsMuscleBinding(const GenericBinding& binding)
{
    return binding.classID == kClassAnimatorID && binding.customType == kMuscleCustomType;
}

ClipSetBindings* BuildAnimationSetForSources(const tavrine::ControllerConstant* controller, const ClipSetSource* clips,
                                             uint32_t clipCount, tavrine::memory::Allocator& allocator)
{
    using namespace tavrine;
    if (controller == nullptr)
        return nullptr;

    // Per clip: its constant and binding list, or nulls.
    const void* stackScratch[2 * kStackScratchClips];
    DynamicArray<const void*> heapScratch(kMemTempAlloc);
    const void** scratch = stackScratch;
    if (clipCount > kStackScratchClips)
    {
        heapScratch.resize(2 * (size_t)clipCount);
        if (heapScratch.size() != 2 * (size_t)clipCount)
            return nullptr;
        scratch = heapScratch.data();
    }
    // One block holds both arrays: with 3 clips, slots 0 to 2 are the constants and 3 to 5 the
    // binding lists.
    const ClipMuscleConstant** constants = reinterpret_cast<const ClipMuscleConstant**>(scratch);
    const ClipBindingConstant** lists = reinterpret_cast<const ClipBindingConstant**>(scratch + clipCount);

    AnimationSet* set = CreateAnimationSet(*controller, clipCount, allocator);
    if (set == nullptr)
        return nullptr;
    set->m_IntegerTableStride = 4;
    static_assert(sizeof(PPtr<Object>) == sizeof(int32_t), "object references index int values by instance id");
    for (uint32_t k = 0; k < clipCount; ++k)
    {
        AnimationSetClip& entry = set->m_ClipArray[k];
        // A stored constant whose value table names curves the clip lacks
        // (logged) plays as a clip without one.
        const ClipMuscleConstant* constant = clips[k].constant;
        if (constant != nullptr && !constant->m_Clip.IsNull() && !AcceptClipMuscleConstant(*constant))
            constant = nullptr;
        entry.m_Clip = constant;
        entry.m_ClipIndex = (int32_t)k;
        // Both arrays are filled together or not at all, so the loops below test only the constant
        // before they use the list. A clip with a constant but no bindings still keeps its
        // constant in the set's entry.
        const bool has = constant != nullptr && clips[k].bindings != nullptr;
        constants[k] = has ? constant : nullptr;
        lists[k] = has ? clips[k].bindings : nullptr;
        if (has && clips[k].bindings->pptrCurveMapping.size() != 0)
        {
            // The table is not copied: it points into the clip's own bindings, as m_Clip points to
            // the clip's constant, so both have to outlive the set.
            entry.m_IntegerTable = reinterpret_cast<const int32_t*>(clips[k].bindings->pptrCurveMapping.data());
            entry.m_IntegerTableCount = (uint32_t)clips[k].bindings->pptrCurveMapping.size();
        }
    }

    // Merge every clip's bindings; transform curves in a clip's constant
    // part stay constants while every clip agrees on their values.
    std::map<GenericBinding, BindingRecord, BindingOrder> merged;
    for (uint32_t k = 0; k < clipCount; ++k)
    {
        if (constants[k] == nullptr || lists[k]->genericBindings.size() == 0)
            continue;
        const Clip* data = constants[k]->m_Clip.Get();
        // Curves are numbered streamed first, then dense, then constant. With 10 streamed and 5
        // dense curves, curve 17 is entry 2 of the constant data.
        const uint32_t animatedCurves =
            data != nullptr ? data->m_StreamedClip.curveCount + data->m_DenseClip.m_CurveCount : 0;
        const uint32_t constantCount = data != nullptr ? data->m_ConstantClip.data.size() : 0;
        uint32_t i = 0;
        for (const GenericBinding& binding : lists[k]->genericBindings)
        {
            BindingRecord& record = merged[binding];
            const uint32_t count = CurveCountOf(binding);
            // Only transform curves can stay constant; a binding of another class counts as
            // animated even when it lies in the clip's constant part.
            if (i < animatedCurves || binding.classID != kClassTransformID)
                record.state = kAnimated;
            else if (record.state != kAnimated)
            {
                float values[4] = {};
                const uint32_t at = i - animatedCurves;
                // Values past the end of the constant data read as 0, so a binding list longer
                // than the data doesn't read beyond it.
                for (uint32_t v = 0; v < count && v < 4; ++v)
                    values[v] = at + v < constantCount ? data->m_ConstantClip.data[at + v] : 0.0f;
                // The first clip to name the binding sets the value and later ones have to match
                // it bit for bit, so 0.0 against -0.0 already makes the record animated. Clips
                // without the binding have no say.
                if (record.state == kNew)
                {
                    record.state = kConstant;
                    std::memcpy(record.constant, values, sizeof(values));
                }
                else if (std::memcmp(record.constant, values, count * sizeof(float)) != 0)
                    record.state = kAnimated;
            }
            i += count;
        }
    }

    // Values: animated records first, then the constants, each in map order.
    DynamicArray<GenericBinding> floats(kMemTempAlloc), references(kMemTempAlloc);
    DynamicArray<TransformBinding> transforms(kMemTempAlloc);
    DynamicArray<float> constantValues(kMemTempAlloc);
    DynamicArray<uint32_t> transformTypes(kMemTempAlloc);
    int animatedTransforms = 0;
    uint32_t positions = 0, rotations = 0, scales = 0;
    // Two passes give animated values the lower indices in each kind. With two animated positions
    // and one constant one, the animated get 0 and 1 and the constant gets 2, so the constant
    // transforms form the tail of the list.
    for (const uint8_t pass : { (uint8_t)kAnimated, (uint8_t)kConstant })
        for (auto& [binding, record] : merged)
        {
            if (record.state != pass)
                continue;
            if (binding.classID == kClassTransformID)
            {
                const uint32_t attribute = binding.attribute;
                if (attribute < 1 || attribute > 3)
                {
                    // Not a transform curve a valid clip has: no value.
                    record.type = 10;
                    record.index = -1;
                    // One curve, as CurveCountOf counted it during the merge, which keeps the
                    // positions of the following curves in step.
                    record.count = 1;
                    continue;
                }
                uint32_t& next = attribute == 3 ? scales : attribute == 2 ? rotations : positions;
                record.type = attribute == 3 ? 8u : attribute == 2 ? 7u : 6u;
                record.index = (int32_t)next++;
                record.count = (int32_t)TransformAttributeValueCount(attribute);
                // Packed without padding in the order of the constant transforms: a position
                // followed by a rotation takes floats 0 to 2 and 3 to 6. A reader has to step by
                // each attribute's own count.
                if (pass == kConstant)
                    for (int32_t v = 0; v < record.count; ++v)
                        constantValues.push_back(record.constant[v]);
                transforms.push_back({ binding.path, attribute });
                transformTypes.push_back(record.type);
                // The last animated transform leaves the length of the animated part here, since
                // the constant pass comes afterwards and doesn't touch it.
                if (pass == kAnimated)
                    animatedTransforms = (int)transforms.size();
                continue;
            }
            if (binding.isObjectReference)
            {
                record.type = 3;
                record.index = (int32_t)references.size();
                references.push_back(binding);
            }
            else if (IsMuscleBinding(binding))
                record.type = 10, record.index = -1;
            else
            {
                record.type = 1;
                record.index = (int32_t)floats.size();
                floats.push_back(binding);
            }
            record.count = 1;
        }
    // The limit holds for each kind alone: 40000 positions with 40000 rotations pass, 65536 floats
    // do not.
    const uint32_t kMapLimit = std::numeric_limits<uint16_t>::max();
    if (floats.size() > kMapLimit || references.size() > kMapLimit || positions > kMapLimit ||
        rotations > kMapLimit || scales > kMapLimit)
    {
        LogStringFormat(kLogModeError, 0, "Controller clips refused: more than %u values of one kind", kMapLimit);
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }

    // Each clip's maps from values to its curves.
    bool complete = true;
    for (uint32_t k = 0; k < clipCount && complete; ++k)
    {
        if (constants[k] == nullptr)
            continue;
        AnimationSetClip& entry = set->m_ClipArray[k];
        // A map has one slot for each merged value of its kind, not for each curve of the clip,
        // and -1 marks a value the clip has no curve for. A kind without values gives null without
        // counting as a failure; failed memory clears the complete flag.
        auto map = [&](uint32_t count) -> int16_t* {
            if (count == 0)
                return nullptr;
            int16_t* m = CreateRecords<int16_t>(allocator, count);
            if (m == nullptr)
                complete = false;
            else
                std::fill(m, m + count, (int16_t)-1);
            return m;
        };
        entry.m_PositionCurves = map(positions);
        entry.m_QuaternionCurves = map(rotations);
        entry.m_ScaleCurves = map(scales);
        entry.m_FloatCurves = map((uint32_t)floats.size());
        entry.m_IntCurves = map((uint32_t)references.size());
        if (!complete)
            break;
        uint32_t i = 0, evaluated = 0;
        for (const GenericBinding& binding : lists[k]->genericBindings)
        {
            // The merge has already visited this binding, so the lookup finds its record and adds
            // none.
            const BindingRecord& record = merged[binding];
            // Checked before the position is narrowed to 16 bits: 32767 still fits, while 32768
            // would turn negative and read as a missing curve.
            if (i > (uint32_t)std::numeric_limits<int16_t>::max())
            {
                LogStringFormat(kLogModeError, 0, "Controller clips refused: clip %u has more curves than its maps index",
                                k);
                complete = false;
                break;
            }
            int16_t* target = record.type == 1   ? entry.m_FloatCurves
                              : record.type == 3 ? entry.m_IntCurves
                              : record.type == 6 ? entry.m_PositionCurves
                              : record.type == 7 ? entry.m_QuaternionCurves
                              : record.type == 8 ? entry.m_ScaleCurves
                                                 : nullptr;
            // Only the first curve's position is stored; a rotation at 7 also covers 8, 9 and 10.
            if (target != nullptr && record.index >= 0)
                target[record.index] = (int16_t)i;
            i += (uint32_t)(record.count < 0 ? 1 : record.count);
            // Ends up one past the last curve whose merged record is animated. An animated
            // position followed by a constant rotation gives 3, not 7. The state is shared by all
            // the clips, so a curve that is constant here but differs in another clip is counted
            // too.
            if (record.state == kAnimated)
                evaluated = i;
        }
        // Curves named by the muscle constant have to be covered as well, wherever they lie: an
        // index of 9 raises the count to at least 10.
        for (int v = 0; v < ClipMuscleConstant::kIndexArrayCapacity; ++v)
            if (constants[k]->m_IndexArray[(size_t)v] >= 0)
                evaluated = std::max(evaluated, (uint32_t)constants[k]->m_IndexArray[(size_t)v] + 1u);
        entry.m_BoundCurveCount = evaluated;
    }
    if (!complete)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }

    // The value constant: floats, object references, then transforms.
    const uint32_t valueCount = (uint32_t)(floats.size() + references.size() + transforms.size());
    // The types are listed in the order in which the ids are written below: floats, references,
    // transforms. Changing one order without the other would give values the ids of different
    // bindings.
    DynamicArray<uint32_t> types(kMemTempAlloc);
    for (size_t f = 0; f < floats.size(); ++f)
        types.push_back(1);
    for (size_t r = 0; r < references.size(); ++r)
        types.push_back(3);
    for (size_t t = 0; t < transforms.size(); ++t)
        types.push_back(transformTypes[t]);
    if (valueCount != 0)
    {
        set->m_ValuesConstant = ValueArrayConstant::CreateFromTypes(types.data(), valueCount, allocator);
        // (a constant whose entries could not be made comes back empty)
        if (set->m_ValuesConstant == nullptr || set->m_ValuesConstant->m_ValueArray.size() != valueCount)
        {
            DestroyAnimationSet(set, allocator);
            return nullptr;
        }
        // Floats and references are identified by their attribute, transforms by their path.
        // Position, rotation and scale of one transform therefore share an id and differ only in
        // type.
        ValueConstant* values = set->m_ValuesConstant->m_ValueArray.begin();
        uint32_t v = 0;
        for (const GenericBinding& b : floats)
            values[v++].m_ID = b.attribute;
        for (const GenericBinding& b : references)
            values[v++].m_ID = b.attribute;
        for (const TransformBinding& t : transforms)
            values[v++].m_ID = t.path;
    }
    else
        set->m_ValuesConstant = ValueArrayConstant::Create(1, 0, allocator);
    // Every part below is needed by the animators: running out of memory
    // for any of them refuses the set rather than leaving a part out.
    bool built = set->m_ValuesConstant != nullptr;

    // Layer masks: a layer with a skeleton mask writes the floats and only
    // the values its mask weighs above 0.
    for (uint32_t l = 0; l < set->m_LayerCount && set->m_ValuesConstant != nullptr; ++l)
    {
        ValueArrayMask* mask = ValueArrayMask::Create(*set->m_ValuesConstant, allocator);
        set->m_LayerMaskArray[l] = mask;
        if (mask == nullptr)
        {
            built = false;
            break;
        }
        const SkeletonMask* skeletonMask = controller->Layer(l).m_SkeletonMask.Get();
        const uint32_t entries = skeletonMask != nullptr ? skeletonMask->m_Data.size() : 0;
        for (uint32_t v = 0; v < valueCount; ++v)
        {
            const ValueConstant& value = set->m_ValuesConstant->m_ValueArray[v];
            // A missing or empty skeleton mask lets every value through. Otherwise a value needs
            // one entry with its id and a weight above 0; as the id of a transform value is its
            // path, position, rotation and scale are let through or held back together.
            bool allowed = entries == 0 || value.m_Type == 1;
            for (uint32_t e = 0; e < entries && !allowed; ++e)
                allowed = skeletonMask->m_Data[e].m_Weight > 0.0f && skeletonMask->m_Data[e].m_PathHash == value.m_ID;
            const uint8_t bit = allowed ? 1 : 0;
            switch (value.m_Type)
            {
            case 1: mask->m_FloatValues[value.m_Index] = bit; break;
            case 3: mask->m_IntValues[value.m_Index] = bit; break;
            case 6: mask->m_PositionValues[value.m_Index] = bit; break;
            case 7: mask->m_QuaternionValues[value.m_Index] = bit; break;
            case 8: mask->m_ScaleValues[value.m_Index] = bit; break;
            default: break;
            }
        }
    }

    // Parameters driven by Animator float curves.
    const ValueArrayConstant* parameters = controller->m_Values.Get();
    const uint32_t parameterCount = parameters != nullptr ? parameters->m_ValueArray.size() : 0;
    set->m_ControllerValueCount = parameterCount;
    if (parameterCount != 0)
    {
        // Maps each controller parameter to the index of the float value that drives it, with -1
        // for a parameter no curve drives.
        set->m_ControllerValueMap = CreateRecords<int32_t>(allocator, parameterCount);
        if (set->m_ControllerValueMap != nullptr)
            std::fill(set->m_ControllerValueMap, set->m_ControllerValueMap + parameterCount, -1);
        else
            built = false;
    }
    // Gathers the failures of the value constant, the layer masks and the parameter map, so they
    // share one clean-up.
    if (!built)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    // Matches on the attribute alone. If several Animator floats carry the same one, the last in
    // the list wins.
    for (uint32_t f = 0; f < floats.size() && set->m_ControllerValueMap != nullptr; ++f)
    {
        if (floats[f].classID != kClassAnimatorID)
            continue;
        const int32_t parameter = ValueArrayConstant::IndexOfValueID(parameters, floats[f].attribute);
        if (parameter >= 0)
            set->m_ControllerValueMap[parameter] = (int32_t)f;
    }

    // Hashed like a path of one name, with all ones at the start and a complement at the end; 13
    // is the length of the text.
    const uint32_t gravityHash = ~Crc32Update(0xFFFFFFFFu, "GravityWeight", 13);
    const int32_t gravity = ValueArrayConstant::IndexOfValueID(set->m_ValuesConstant, gravityHash);
    // The search gives a place in the whole value list, while the set stores the index within the
    // value's own type. Without such a value it is -1.
    set->m_GravityValueIndex = gravity >= 0 ? (int32_t)set->m_ValuesConstant->m_ValueArray[(uint32_t)gravity].m_Index : -1;

    ClipSetBindings* result = CreateRecords<ClipSetBindings>(allocator, 1);
    if (result == nullptr)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    result->floatBindingCount = (uint32_t)floats.size();
    result->floatBindings = CopyList(floats, allocator);
    result->objectReferenceBindingCount = (uint32_t)references.size();
    result->objectReferenceBindings = CopyList(references, allocator);
    result->animatedTransformCount = animatedTransforms;
    result->transformBindingCount = (uint32_t)transforms.size();
    result->transformBindings = CopyList(transforms, allocator);
    result->constantValueCount = (uint32_t)constantValues.size();
    result->constantValues = CopyList(constantValues, allocator);
    // From here on the result holds the set, so the failure path below releases both with one
    // call. Before this point the set has to be destroyed on its own.
    result->animationSet = set;
    if ((floats.size() != 0 && result->floatBindings == nullptr) ||
        (references.size() != 0 && result->objectReferenceBindings == nullptr) ||
        (transforms.size() != 0 && result->transformBindings == nullptr) ||
        (constantValues.size() != 0 && result->constantValues == nullptr))
    {
        DestroyClipSetBindings(result, allocator);
        return nullptr;
    }
    return result;
}

ClipSetBindings* BuildAnimationSetForClips(const tavrine::ControllerConstant* controller,
                                           const PPtr<AnimationClip>* clips, uint32_t clipCount,
                                           tavrine::memory::Allocator& allocator)
{
    DynamicArray<ClipSetSource> sources(kMemTempAlloc);
    sources.resize(clipCount);
    if (sources.size() != clipCount)
        return nullptr;
    for (uint32_t k = 0; k < clipCount; ++k)
    {
        AnimationClip* clip = clips[k].Resolve();
        // A clip that can't be resolved or has no constant is passed over but keeps its slot, so
        // the clip indices of the set still match the controller's list.
        if (clip == nullptr || clip->GetMuscleClipConstant() == nullptr)
            continue;
        sources[k].constant = clip->GetMuscleClipConstant();
        // Only addresses are taken, so the clips have to stay loaded for as long as the set built
        // from them is used.
        sources[k].bindings = &clip->GetBindingConstant();
    }
    return BuildAnimationSetForSources(controller, sources.data(), clipCount, allocator);
}

// Needs the allocator the bindings were built with. Null lists are skipped, which lets it also
// release a result whose copies failed halfway. The record itself goes last because the lists and
// the set are reached through it.
void DestroyClipSetBindings(ClipSetBindings* bindings, tavrine::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    for (void* list : { (void*)bindings->floatBindings, (void*)bindings->objectReferenceBindings,
                        (void*)bindings->transformBindings, (void*)bindings->constantValues })
        if (list != nullptr)
            allocator.Deallocate(list);
    tavrine::DestroyAnimationSet(bindings->animationSet, allocator);
    allocator.Deallocate(bindings);
}
