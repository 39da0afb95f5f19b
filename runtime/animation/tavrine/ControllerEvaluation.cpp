// The controller evaluation pipeline: state machines, layers, leaf and layer
// blends, the foot pivot and motion accumulation.
#include "runtime/animation/tavrine/ControllerEvaluation.h"

#include "runtime/animation/tavrine/ClipCurves.h"
#include "runtime/animation/tavrine/ControllerLeafSlots.h"
#include "runtime/animation/tavrine/Human.h"
#include "runtime/animation/tavrine/Xform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrine
{
namespace
{
const float kUnitWeightTolerance = 1e-6f;

// What one layer's evaluation reads and writes.
struct LayerContext
{
    const ControllerBindings& bindings;
    const AvatarInput& input;
    AvatarOutput& output;
    AvatarWorkspace& avatarWorkspace;
    ControllerWorkspace& workspace;
    ControllerMemory& memory;
    AnimationSetMemory& clips;
    uint32_t layerIndex;
    const LayerConstant& layer;
    bool human;
    bool rootMotion;
    bool motion;
    bool slot0InOutput;
    float weight = 0.0f; // the layer's blend weight
    // Set when the layer's values were blended into the output already.
    bool blendedIntoOutput = false;
    // How many leading float values a leaf read into the bound bytes with
    // nothing else bound or left out (0: not known), so the unwritten bytes
    // after a first layer can be told without a pass over them.
    uint32_t boundFloats = 0;
};

int32_t Flag(bool value) { return value ? 1 : 0; }

ValueArray& SlotValues(LayerContext& c, uint32_t slot)
{
    return c.slot0InOutput && slot == 0 ? *c.output.m_DynamicValuesOutput : *c.workspace.m_LeafSlots->m_Values[slot];
}

// Start and stop values of a clip, for additive references and loop poses.
void ClipStartStopValues(LayerContext& c, const AnimationSetClip& setClip, ClipMemory& memory)
{
    const ClipMuscleConstant& clip = *setClip.m_Clip;
    ClipOutput& curves = *c.clips.m_ClipOutput;
    EvaluateClip(*clip.m_Clip, clip.m_StartTime, memory, curves);
    ValuesFromClip(setClip, curves, *c.bindings.m_DefaultValues, *c.workspace.m_StartValues, nullptr);
    EvaluateClip(*clip.m_Clip, clip.m_StopTime, memory, curves);
    ValuesFromClip(setClip, curves, *c.bindings.m_DefaultValues, *c.workspace.m_StopValues, nullptr);
}

bool OneFullSlot(const LeafBlendSlots& slots)
{
    return slots.m_Count == 1 && std::fabs(slots.m_Weights[0] - 1.0f) <= kUnitWeightTolerance;
}

// One playing leaf of a state, as the leaf steps read it.
struct StateLeaf
{
    const AnimationSetClip* setClip;
    ClipMemory* memory;
    uint32_t slot;
    ClipFrameInput frame;
};

// Walks the state's leaves that have a clip, while slots last. Before each
// the body runs its steps (it may refuse the leaf: false stops the walk
// with the leaf left out); the slot's weight and the clip's frame record
// follow.
template<class Body>
void ForEachStateLeaf(LayerContext& c, const StateMotionOutput& state, uint32_t motionSet, float stateWeight, Body&& body)
{
    const AnimationSet& set = *c.bindings.m_AnimationSet;
    LeafBlendSlots& slots = *c.workspace.m_LeafSlots;
    const MotionSetBlending& blending = state.m_MotionSetArray[motionSet];
    for (uint32_t n = 0; n < blending.m_Count; ++n)
    {
        const int32_t clipIndex = blending.m_ClipIndexArray[n];
        if (clipIndex < 0 || (uint32_t)clipIndex >= set.m_ClipCount || (uint32_t)clipIndex >= c.clips.m_ClipCount)
            continue;
        const AnimationSetClip& setClip = set.m_ClipArray[clipIndex];
        ClipMemory* memory = c.clips.m_ClipMemories[clipIndex];
        if (setClip.m_Clip == nullptr || setClip.m_Clip->m_Clip.IsNull() || memory == nullptr)
            continue;
        const uint32_t slot = slots.m_Count;
        if (slot >= slots.m_Capacity)
            break;
        StateLeaf leaf{ &setClip, memory, slot, ClipFrameInput() };
        ClipFrameInput& frame = leaf.frame;
        frame.m_Time = state.m_NormalizedTime;
        frame.m_PreviousTime = state.m_PreviousNormalizedTime;
        frame.m_Reverse = blending.m_ReverseArray[n];
        frame.m_Mirror = blending.m_MirrorArray[n];
        frame.m_CycleOffset = blending.m_CycleOffsetArray[n];
        frame.m_TargetIndex = std::clamp(c.input.m_TargetIndex, 0, 5);
        frame.m_TargetTime = c.input.m_TargetNormalizedTime;
        const ClipMuscleConstant& clip = *setClip.m_Clip;
        float normalized = 0.0f, cycles = 0.0f;
        const float clipTime = ClipTimeFromNormalized(state.m_NormalizedTime, clip.m_StartTime, clip.m_StopTime,
                                                      clip.m_CycleOffset + frame.m_CycleOffset, clip.m_LoopTime,
                                                      frame.m_Reverse != 0, normalized, cycles);
        if (!body(leaf, clipTime, cycles))
            return;
        const float weight = blending.m_WeightArray[n] * stateWeight;
        slots.m_Weights[slot] = weight;
        if (c.workspace.m_ClipInfoCount < c.workspace.m_ClipInfoCapacity)
        {
            ClipInfo& info = c.workspace.m_ClipInfos[c.workspace.m_ClipInfoCount++];
            info = ClipInfo{ clipIndex, (int32_t)c.layerIndex, weight, normalized, clipTime, frame.m_Reverse,
                             frame.m_PreviousTime, frame.m_CycleOffset, frame.m_Time };
        }
        ++slots.m_Count;
    }
}

void EvaluateStateLeaves(LayerContext& c, const StateMotionOutput& state, uint32_t motionSet, float stateWeight)
{
    const AnimationSet& set = *c.bindings.m_AnimationSet;
    LeafBlendSlots& slots = *c.workspace.m_LeafSlots;
    const bool additive = c.layer.IsAdditive();
    ForEachStateLeaf(c, state, motionSet, stateWeight, [&](const StateLeaf& leaf, float clipTime, float cycles) {
        const AnimationSetClip& setClip = *leaf.setClip;
        ClipMemory* memory = leaf.memory;
        const uint32_t slot = leaf.slot;
        const ClipFrameInput& frame = leaf.frame;
        const ClipMuscleConstant& clip = *setClip.m_Clip;
        ValueArray& values = SlotValues(c, slot);
        MotionOutput* motion = c.motion ? slots.m_Motions[slot] : nullptr;
        // (the previous frames are read before the clip's curves move on)
        if (motion != nullptr)
        {
            if (c.human)
                SampleClipPreviousFrames(clip, frame, *motion, *memory);
            else
                ComputeGenericClipMotion(clip, frame, *memory, *motion);
        }
        ClipOutput& curves = *c.clips.m_ClipOutput;
        EvaluateClip(*clip.m_Clip, clipTime, *memory, curves);
        ValuesFromClip(setClip, curves, *c.bindings.m_DefaultValues, values, c.workspace.m_LeafMask,
                       c.workspace.m_LayerMask);
        const bool loopBlend = clip.m_LoopTime && clip.m_LoopBlend;
        if (additive || loopBlend)
            ClipStartStopValues(c, setClip, *memory);
        if (motion != nullptr)
        {
            if (c.human)
            {
                HumanPose& pose = *slots.m_Poses[slot];
                const Human* human = c.bindings.m_Avatar->m_Human.Get();
                ComputeClipMotionAndPose(clip, frame, curves, *memory, human, *motion, pose);
                if (additive && c.avatarWorkspace.m_HumanPose != nullptr)
                {
                    HumanPose& start = *c.avatarWorkspace.m_HumanPose;
                    HumanPose::Init(start);
                    HumanPoseFromClipStartValues(clip, start);
                    if (clip.m_Mirror)
                        HumanPoseMirror(start);
                    HumanPoseSub(pose, pose, start);
                    for (int g = 0; g < kIKGoalCount; ++g)
                        pose.m_GoalArray[(size_t)g].m_X = math::xform();
                    MotionOutputReset(*motion);
                }
            }
            else if (additive)
                MotionOutputReset(*motion);
            else
                ApplyRootMotionToValues(c.bindings, c.avatarWorkspace, *motion, values,
                                        loopBlend ? c.workspace.m_StartValues : nullptr,
                                        loopBlend ? c.workspace.m_StopValues : nullptr);
            const int32_t gravity = set.m_GravityValueIndex;
            const ValueArrayMask& layerMask = *c.workspace.m_LayerMask;
            if (gravity >= 0 && (uint32_t)gravity < values.m_FloatValues.size() &&
                (uint32_t)gravity < layerMask.m_FloatValues.size() && layerMask.m_FloatValues[gravity] != 0)
                motion->m_GravityWeight = values.m_FloatValues[gravity];
            else
                motion->m_GravityWeight = 1.0f;
        }
        if (additive)
            ValueArray::SubtractReference(*c.workspace.m_StartValues, values, c.workspace.m_LeafMask);
        else if (loopBlend)
            ValueArray::AddWeightedDelta(*c.workspace.m_StartValues, *c.workspace.m_StopValues, values, cycles,
                                         c.workspace.m_LeafMask);
        return true;
    });
}

// --- leaves read straight into the leaf blend
//
// A layer whose leaves need nothing of their own values afterwards (no
// motion or human pose, no additive reference, no loop blend, no snapshot of
// an interrupted transition) reads each clip's curves straight into the
// blend: the values, sums and mask bits the slots and the weighted blend
// would give, without the clip buffer and the slot arrays in between.

const uint32_t kMaxDirectLeaves = 32;

struct DirectLeaf
{
    const AnimationSetClip* setClip;
    ClipMemory* memory;
    float clipTime;
    uint32_t straightFloats; // leading float values that read the curve of their own number
};

// From the workspace's plan; 0 when the plan is not of this set and map.
uint32_t StraightFloatsOf(const LayerContext& c, const AnimationSetClip& clip)
{
    const ControllerWorkspace& w = c.workspace;
    const AnimationSet& set = *c.bindings.m_AnimationSet;
    if (w.m_PlanSet != &set || set.m_ClipArray == nullptr)
        return 0;
    const size_t k = (size_t)(&clip - set.m_ClipArray);
    return k < w.m_PlanClipCount && w.m_PlanFloatMaps[k] == clip.m_FloatCurves ? w.m_PlanStraightFloats[k] : 0;
}

enum class LeafWrite
{
    kCopy,  // a single full-weight leaf: its values as they are
    kFirst, // the first of a weighted sum
    kAdd,
};

bool Fits(const OffsetArray<uint8_t>& bytes, uint32_t count) { return bytes.size() >= count; }

// The layer mask and defaults cover every value of `out`, which has no ints.
bool ArraysAllowDirect(const ValueArray& out, const ValueArray& defaults, const ValueArrayMask& mask)
{
    // Ints take one leaf's value rather than a sum: they keep the slots.
    return out.m_IntValues.size() == 0 && defaults.m_FloatValues.size() >= out.m_FloatValues.size() &&
           defaults.m_PositionValues.size() >= out.m_PositionValues.size() &&
           defaults.m_QuaternionValues.size() >= out.m_QuaternionValues.size() &&
           defaults.m_ScaleValues.size() >= out.m_ScaleValues.size() && Fits(mask.m_FloatValues, out.m_FloatValues.size()) &&
           Fits(mask.m_PositionValues, out.m_PositionValues.size()) &&
           Fits(mask.m_QuaternionValues, out.m_QuaternionValues.size()) &&
           Fits(mask.m_ScaleValues, out.m_ScaleValues.size());
}

// The workspace's layer array holds floats only, as many as the output, and
// the unwritten bytes cover them.
bool LayerArrayBlendsIntoOutput(const ControllerWorkspace& w, const ValueArray& out)
{
    const ValueArray& layerValues = *w.m_LayerValues;
    return layerValues.m_PositionValues.size() == 0 && layerValues.m_QuaternionValues.size() == 0 &&
           layerValues.m_ScaleValues.size() == 0 && layerValues.m_IntValues.size() == 0 &&
           out.m_FloatValues.size() == layerValues.m_FloatValues.size() &&
           w.m_UnwrittenMask->m_FloatValues.size() >= out.m_FloatValues.size();
}

// The mask's bytes are the float bytes of `out`, which has floats only: a
// read that sets every float byte leaves nothing of the mask as it was.
bool MaskIsFloatsOf(const ValueArrayMask& mask, const ValueArray& out)
{
    return mask.m_IntValues.size() == 0 && mask.m_PositionValues.size() == 0 &&
           mask.m_QuaternionValues.size() == 0 && mask.m_ScaleValues.size() == 0 &&
           mask.m_FloatValues.size() == out.m_FloatValues.size() && out.m_PositionValues.size() == 0 &&
           out.m_QuaternionValues.size() == 0 && out.m_ScaleValues.size() == 0;
}

// The size facts above depend on the arrays only: taken once for an output and defaults pair.
void PlanArrayFacts(ControllerWorkspace& w, const ValueArray& out, const ValueArray& defaults)
{
    if (w.m_PlanOutput == &out && w.m_PlanDefaults == &defaults)
        return;
    w.m_PlanDirectFirst = ArraysAllowDirect(out, defaults, *w.m_LayerMask);
    w.m_PlanDirectLater = w.m_LayerValues != nullptr && ArraysAllowDirect(*w.m_LayerValues, defaults, *w.m_LayerMask);
    w.m_PlanFloatMaskFirst = MaskIsFloatsOf(*w.m_LayerMask, out);
    w.m_PlanFloatMaskLater = w.m_LayerValues != nullptr && MaskIsFloatsOf(*w.m_LayerMask, *w.m_LayerValues);
    w.m_PlanIntoOutput = w.m_LayerValues != nullptr && LayerArrayBlendsIntoOutput(w, out);
    w.m_PlanOutput = &out;
    w.m_PlanDefaults = &defaults;
}

bool DirectLeavesAllowed(const LayerContext& c)
{
    if (c.motion || c.human || c.layer.IsAdditive())
        return false;
    return c.layerIndex == 0 ? c.workspace.m_PlanDirectFirst : c.workspace.m_PlanDirectLater;
}

// False when a leaf needs its own values (a loop blend) or there are too many.
// (out of line: inlined into the layer loop, it made the frame slower)
__attribute__((noinline)) bool CollectDirectLeaves(LayerContext& c, const StateMotionOutput& state, uint32_t motionSet,
                                                   float stateWeight, DirectLeaf* leaves, uint32_t& count)
{
    bool allowed = true;
    ForEachStateLeaf(c, state, motionSet, stateWeight, [&](const StateLeaf& leaf, float clipTime, float) {
        const ClipMuscleConstant& clip = *leaf.setClip->m_Clip;
        if ((clip.m_LoopTime && clip.m_LoopBlend) || count >= kMaxDirectLeaves)
            return allowed = false;
        leaves[count++] = DirectLeaf{ leaf.setClip, leaf.memory, clipTime, StraightFloatsOf(c, *leaf.setClip) };
        return true;
    });
    return allowed;
}

// One leaf's float curves as the float pass reads them.
struct FloatLeaf
{
    const ClipReader* reader;
    const int16_t* map; // not null
    float weight;
};

// A value past the streamed curves: the reader's, or the default when unbound.
float UnstreamedFloat(const ClipReader& reader, int32_t curve, uint32_t room, float fallback)
{
    return curve >= 0 && (uint32_t)curve < room ? reader.Value((uint32_t)curve) : fallback;
}

// The floats of one or two leaves in one pass over the values; the sum is
// taken leaf after leaf, as a pass per leaf would. Streamed curves, the
// usual kind, are read without the reader's range tests (its streamed count
// is within the room); the bound bytes follow in a pass of their own, a
// single fill when every value had a streamed curve.
// Every value reading the streamed curve of its own number, as the plan
// finds for the usual clip: the same sums without the maps.
template<LeafWrite Mode, uint32_t Leaves>
void ReadStraightFloatLeaves(const FloatLeaf* leaves, float* to, uint8_t* any, uint32_t n)
{
    const StreamedKeyQuad* const keys0 = leaves[0].reader->keys;
    const StreamedKeyQuad* const keys1 = leaves[Leaves - 1].reader->keys;
    const float time0 = leaves[0].reader->time, time1 = leaves[Leaves - 1].reader->time;
    const float weight0 = leaves[0].weight, weight1 = leaves[Leaves - 1].weight;
    uint32_t i = 0;
#if defined(__SSE2__)
    // Four values a step, each lane summed as the single pass below sums it.
    const __m128 at0 = _mm_set1_ps(time0), at1 = _mm_set1_ps(time1);
    const __m128 by0 = _mm_set1_ps(weight0), by1 = _mm_set1_ps(weight1);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 a = StreamedValues4(keys0[i / 4], at0);
        __m128 sum;
        if constexpr (Mode == LeafWrite::kCopy)
            sum = a;
        else if constexpr (Mode == LeafWrite::kFirst)
            sum = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(a, by0));
        else
            sum = _mm_add_ps(_mm_loadu_ps(to + i), _mm_mul_ps(a, by0));
        if constexpr (Leaves == 2)
            sum = _mm_add_ps(sum, _mm_mul_ps(StreamedValues4(keys1[i / 4], at1), by1));
        _mm_storeu_ps(to + i, sum);
    }
#endif
    for (; i < n; ++i)
    {
        const float a = StreamedValue(keys0, i, time0);
        float sum;
        if constexpr (Mode == LeafWrite::kCopy)
            sum = a;
        else if constexpr (Mode == LeafWrite::kFirst)
            sum = 0.0f + a * weight0;
        else
            sum = to[i] + a * weight0;
        if constexpr (Leaves == 2)
            sum += StreamedValue(keys1, i, time1) * weight1;
        to[i] = sum;
    }
    if (n != 0)
        std::memset(any, 1, n);
}

template<LeafWrite Mode, uint32_t Leaves>
void ReadFloatLeaves(const FloatLeaf* leaves, uint32_t room, const float* fallback, float* to, uint8_t* any, uint32_t n)
{
    static_assert((Leaves == 1 || Leaves == 2) && (Leaves == 1 || Mode != LeafWrite::kCopy));
    // Every leaf's reading state sits in locals, so the pass keeps it in registers.
    const ClipReader& reader0 = *leaves[0].reader;
    const ClipReader& reader1 = *leaves[Leaves - 1].reader;
    const StreamedKeyQuad* const keys0 = reader0.keys;
    const StreamedKeyQuad* const keys1 = reader1.keys;
    const int16_t* const map0 = leaves[0].map;
    const int16_t* const map1 = leaves[Leaves - 1].map;
    const uint32_t streamed0 = reader0.streamedCount, streamed1 = reader1.streamedCount;
    const float time0 = reader0.time, time1 = reader1.time;
    const float weight0 = leaves[0].weight, weight1 = leaves[Leaves - 1].weight;
    uint32_t misses = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const int32_t curve0 = map0[i];
        float a;
        if ((uint32_t)curve0 < streamed0)
            a = StreamedValue(keys0, (uint32_t)curve0, time0);
        else
        {
            a = UnstreamedFloat(reader0, curve0, room, fallback[i]);
            ++misses;
        }
        float sum;
        if constexpr (Mode == LeafWrite::kCopy)
            sum = a;
        else if constexpr (Mode == LeafWrite::kFirst)
            sum = 0.0f + a * weight0;
        else
            sum = to[i] + a * weight0;
        if constexpr (Leaves == 2)
        {
            const int32_t curve1 = map1[i];
            float b;
            if ((uint32_t)curve1 < streamed1)
                b = StreamedValue(keys1, (uint32_t)curve1, time1);
            else
            {
                b = UnstreamedFloat(reader1, curve1, room, fallback[i]);
                ++misses;
            }
            sum += b * weight1;
        }
        to[i] = sum;
    }
    if (n == 0)
        return;
    if (misses == 0)
    {
        std::memset(any, 1, n);
        return;
    }
    for (uint32_t l = 0; l < Leaves; ++l)
    {
        const int16_t* map = l == 0 ? map0 : map1;
        for (uint32_t i = 0; i < n; ++i)
            any[i] |= map[i] >= 0 && (uint32_t)map[i] < room ? 1 : 0;
    }
}

template<LeafWrite Mode>
void ReadFloats(const ClipReader& reader, const int16_t* map, uint32_t room, const OffsetArray<float>& defaults,
                OffsetArray<float>& out, OffsetArray<uint8_t>& bound, float weight)
{
    float* to = out.begin();
    const float* fallback = defaults.begin();
    const uint32_t n = out.size();
    if (map == nullptr)
    {
        for (uint32_t i = 0; i < n; ++i)
            if constexpr (Mode == LeafWrite::kCopy)
                to[i] = fallback[i];
            else if constexpr (Mode == LeafWrite::kFirst)
                to[i] = 0.0f + fallback[i] * weight;
            else
                to[i] += fallback[i] * weight;
        return;
    }
    const FloatLeaf leaf{ &reader, map, weight };
    ReadFloatLeaves<Mode, 1>(&leaf, room, fallback, to, bound.begin(), n);
}

template<LeafWrite Mode, uint32_t Width, bool Rotation>
void ReadVectors(const ClipReader& reader, const int16_t* map, uint32_t room, const OffsetArray<math::float4>& defaults,
                 OffsetArray<math::float4>& out, OffsetArray<uint8_t>& bound, float fourth, float weight)
{
    using namespace math;
    float4* to = out.begin();
    const float4* fallback = defaults.begin();
    uint8_t* any = bound.begin();
    for (uint32_t i = 0, n = out.size(); i < n; ++i)
    {
        const int32_t curve = map != nullptr ? map[i] : -1;
        const bool isBound = curve >= 0 && (uint32_t)curve + Width <= room;
        float4 v = fallback[i];
        if (isBound)
        {
            const uint32_t k = (uint32_t)curve;
            v = { reader.Value(k), reader.Value(k + 1), reader.Value(k + 2), Width == 4 ? reader.Value(k + 3) : fourth };
        }
        if constexpr (Mode == LeafWrite::kCopy)
            to[i] = v;
        else if constexpr (Mode == LeafWrite::kFirst)
            to[i] = zero4() + v * weight;
        else
        {
            // Each rotation joins the sum on the side of what is summed so far.
            if (Rotation && dot4(to[i], v) < 0.0f)
                v = -v;
            to[i] = to[i] + v * weight;
        }
        any[i] |= isBound ? 1 : 0;
    }
}

template<LeafWrite Mode>
void ReadLeafVectors(const ClipReader& reader, const AnimationSetClip& clip, uint32_t room, const ValueArray& defaults,
                     ValueArray& out, ValueArrayMask& bound, float weight)
{
    ReadVectors<Mode, 3, false>(reader, clip.m_PositionCurves, room, defaults.m_PositionValues, out.m_PositionValues,
                                bound.m_PositionValues, 0.0f, weight);
    ReadVectors<Mode, 4, true>(reader, clip.m_QuaternionCurves, room, defaults.m_QuaternionValues,
                               out.m_QuaternionValues, bound.m_QuaternionValues, 0.0f, weight);
    ReadVectors<Mode, 3, false>(reader, clip.m_ScaleCurves, room, defaults.m_ScaleValues, out.m_ScaleValues,
                                bound.m_ScaleValues, 1.0f, weight);
}

template<LeafWrite Mode>
void ReadLeaf(const ClipReader& reader, const AnimationSetClip& clip, uint32_t room, const ValueArray& defaults,
              ValueArray& out, ValueArrayMask& bound, float weight)
{
    ReadLeafVectors<Mode>(reader, clip, room, defaults, out, bound, weight);
    ReadFloats<Mode>(reader, clip.m_FloatCurves, room, defaults.m_FloatValues, out.m_FloatValues, bound.m_FloatValues,
                     weight);
}

// Whether two leaves read through one clip memory (a clip in both states of
// a transition): their readers must then be begun and read one after the other.
bool LeavesShareMemory(const DirectLeaf* leaves, uint32_t count)
{
    for (uint32_t a = 0; a < count; ++a)
        for (uint32_t b = a + 1; b < count; ++b)
            if (leaves[a].memory == leaves[b].memory)
                return true;
    return false;
}

// A weighted sum of leaves whose clip memories are their own: two readers
// are begun at a time and their floats go in one pass.
// Returns the float count the first pair's straight read bound whole when
// there are no vector groups (every float bound, nothing else), else 0.
// The mask is cleared before the first write to it, unless the first pair's
// straight read sets every byte of it (`floatMask`: the mask's bytes are the
// floats of `out`, which has floats only).
uint32_t SumLeavesInPairs(const DirectLeaf* leaves, uint32_t count, const float* weights, uint32_t room,
                          const ValueArray& defaults, ValueArray& out, ValueArrayMask& bound, bool floatMask)
{
    uint32_t boundFloats = 0;
    const float* fallback = defaults.m_FloatValues.begin();
    float* to = out.m_FloatValues.begin();
    uint8_t* any = bound.m_FloatValues.begin();
    const uint32_t n = out.m_FloatValues.size();
    // (values of floats only, the usual generic kind, have no vector groups to pass)
    const bool vectors = out.m_PositionValues.size() != 0 || out.m_QuaternionValues.size() != 0 ||
                         out.m_ScaleValues.size() != 0;
    bool cleared = vectors || !floatMask;
    if (cleared)
        ValueArrayMask::Fill(bound, 0);
    for (uint32_t k = 0; k < count; k += 2)
    {
        const bool pair = k + 1 < count;
        ClipReader readers[2];
        for (uint32_t j = 0; j < (pair ? 2u : 1u); ++j)
        {
            const DirectLeaf& leaf = leaves[k + j];
            BeginClipReader(*leaf.setClip->m_Clip->m_Clip, leaf.clipTime, *leaf.memory, room, readers[j]);
            if (!vectors)
                continue;
            if (k + j == 0)
                ReadLeafVectors<LeafWrite::kFirst>(readers[j], *leaf.setClip, room, defaults, out, bound, weights[0]);
            else
                ReadLeafVectors<LeafWrite::kAdd>(readers[j], *leaf.setClip, room, defaults, out, bound, weights[k + j]);
        }
        const int16_t* first = leaves[k].setClip->m_FloatCurves;
        const int16_t* second = pair ? leaves[k + 1].setClip->m_FloatCurves : nullptr;
        if (first != nullptr && second != nullptr)
        {
            const FloatLeaf both[2] = { { &readers[0], first, weights[k] }, { &readers[1], second, weights[k + 1] } };
            const bool straight = leaves[k].straightFloats >= n && leaves[k + 1].straightFloats >= n &&
                                  readers[0].streamedCount >= n && readers[1].streamedCount >= n;
            // (a straight first pair sets every float byte, all the mask has)
            if (!cleared && !straight)
                ValueArrayMask::Fill(bound, 0);
            cleared = true;
            if (straight && k == 0)
            {
                ReadStraightFloatLeaves<LeafWrite::kFirst, 2>(both, to, any, n);
                boundFloats = vectors ? 0 : n;
            }
            else if (straight)
                ReadStraightFloatLeaves<LeafWrite::kAdd, 2>(both, to, any, n);
            else if (k == 0)
                ReadFloatLeaves<LeafWrite::kFirst, 2>(both, room, fallback, to, any, n);
            else
                ReadFloatLeaves<LeafWrite::kAdd, 2>(both, room, fallback, to, any, n);
            continue;
        }
        if (!cleared)
            ValueArrayMask::Fill(bound, 0);
        cleared = true;
        for (uint32_t j = 0; j < (pair ? 2u : 1u); ++j)
        {
            const int16_t* map = leaves[k + j].setClip->m_FloatCurves;
            if (k + j == 0)
                ReadFloats<LeafWrite::kFirst>(readers[j], map, room, defaults.m_FloatValues, out.m_FloatValues,
                                              bound.m_FloatValues, weights[0]);
            else
                ReadFloats<LeafWrite::kAdd>(readers[j], map, room, defaults.m_FloatValues, out.m_FloatValues,
                                            bound.m_FloatValues, weights[k + j]);
        }
    }
    return boundFloats;
}

// A layer above the first whose one full-weight leaf animates floats only
// is blended straight into the output: the values and untouched bytes that
// reading the leaf into the layer's array, masking it and the layer blend
// would give, without the layer's array and mask in between. A value the
// mask leaves out is not read at all.
bool LeafBlendsIntoOutput(const LayerContext& c, bool inTransition)
{
    return c.layerIndex != 0 && !inTransition && c.workspace.m_PlanIntoOutput && OneFullSlot(*c.workspace.m_LeafSlots);
}

template<LayerFloatRule Rule, bool Masked>
void BlendLeafFloatsOver(const ClipReader& reader, const int16_t* map, uint32_t room, const float* fallback,
                         const uint8_t* layerMask, float weight, float* to, uint8_t* fresh, uint32_t n)
{
    const StreamedKeyQuad* keys = reader.keys;
    const uint32_t streamed = reader.streamedCount;
    const float time = reader.time;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (Masked && layerMask[i] == 0)
            continue;
        const int32_t curve = map[i];
        if (curve < 0 || (uint32_t)curve >= room)
            continue;
        const float v = (uint32_t)curve < streamed ? StreamedValue(keys, (uint32_t)curve, time) : reader.Value((uint32_t)curve);
        to[i] = BlendLayerFloat<Rule>(fresh[i] != 0 ? fallback[i] : to[i], v, weight);
        fresh[i] = 0;
    }
}

// Values past the mask's bytes are outside it: the masked pass stops there.
template<LayerFloatRule Rule>
void BlendLeafFloats(const ClipReader& reader, const int16_t* map, uint32_t room, const float* fallback,
                     const uint8_t* layerMask, uint32_t layerMaskCount, float weight, float* to, uint8_t* fresh,
                     uint32_t n)
{
    if (layerMask == nullptr)
        BlendLeafFloatsOver<Rule, false>(reader, map, room, fallback, nullptr, weight, to, fresh, n);
    else
        BlendLeafFloatsOver<Rule, true>(reader, map, room, fallback, layerMask, weight, to, fresh,
                                        std::min(n, layerMaskCount));
}

// The masked pass over the plan's list of the values the mask selects
// (ascending, all below the mask's byte count): the same writes without
// visiting the values it leaves out. `Straight`: every listed value reads
// the streamed curve of its own number.
template<LayerFloatRule Rule, bool Straight>
void BlendLeafFloatsSelected(const ClipReader& reader, const int16_t* map, uint32_t room, const float* fallback,
                             const uint32_t* selected, uint32_t selectedCount, float weight, float* to, uint8_t* fresh,
                             uint32_t n)
{
    const StreamedKeyQuad* keys = reader.keys;
    const uint32_t streamed = reader.streamedCount;
    const float time = reader.time;
    uint32_t j = 0;
#if defined(__SSE2__)
    if constexpr (Straight)
    {
        // Four listed values a step where they are the four curves of one
        // key entry; such a run already written (the usual case after the
        // first layer) blends in the register too.
        const __m128 at = _mm_set1_ps(time), by = _mm_set1_ps(weight);
        const __m128 keep = _mm_set1_ps(1.0f - weight);
        const auto blendQuad = [&](uint32_t first, __m128 v) {
            __m128 blended;
            if constexpr (Rule == LayerFloatRule::kAdd)
                blended = _mm_add_ps(_mm_loadu_ps(to + first), _mm_mul_ps(by, v));
            else if constexpr (Rule == LayerFloatRule::kPartial)
                blended = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(to + first), keep), _mm_mul_ps(v, by));
            else
                blended = v;
            _mm_storeu_ps(to + first, blended);
        };
        // The list ascends without repeats, so a last entry of count - 1
        // means it lists 0 .. count - 1 (a mask over the leading values, the
        // usual kind): its written runs of four need no look at the list.
        if (selectedCount != 0 && selected[selectedCount - 1] == selectedCount - 1)
        {
            const uint32_t run = std::min(selectedCount, n);
            for (; j + 4 <= run; j += 4)
            {
                uint32_t freshWord = 0;
                std::memcpy(&freshWord, fresh + j, 4);
                if (freshWord != 0)
                    break;
                blendQuad(j, StreamedValues4(keys[j / 4], at));
            }
        }
        for (; j + 4 <= selectedCount; j += 4)
        {
            const uint32_t* i = selected + j;
            if (i[3] >= n)
                break;
            float lanes[4];
            if (i[3] != i[0] + 3 || i[0] % 4 != 0)
            {
                for (uint32_t l = 0; l < 4; ++l)
                {
                    lanes[l] = StreamedValue(keys, i[l], time);
                    to[i[l]] = BlendLayerFloat<Rule>(fresh[i[l]] != 0 ? fallback[i[l]] : to[i[l]], lanes[l], weight);
                    fresh[i[l]] = 0;
                }
                continue;
            }
            const __m128 v = StreamedValues4(keys[i[0] / 4], at);
            uint32_t freshWord = 0;
            std::memcpy(&freshWord, fresh + i[0], 4);
            if (freshWord == 0)
            {
                blendQuad(i[0], v);
                continue;
            }
            _mm_storeu_ps(lanes, v);
            for (uint32_t l = 0; l < 4; ++l)
            {
                to[i[l]] = BlendLayerFloat<Rule>(fresh[i[l]] != 0 ? fallback[i[l]] : to[i[l]], lanes[l], weight);
                fresh[i[l]] = 0;
            }
        }
    }
#endif
    for (; j < selectedCount; ++j)
    {
        const uint32_t i = selected[j];
        if (i >= n)
            break;
        float v;
        if constexpr (Straight)
            v = StreamedValue(keys, i, time);
        else
        {
            const int32_t curve = map[i];
            if (curve < 0 || (uint32_t)curve >= room)
                continue;
            v = (uint32_t)curve < streamed ? StreamedValue(keys, (uint32_t)curve, time) : reader.Value((uint32_t)curve);
        }
        to[i] = BlendLayerFloat<Rule>(fresh[i] != 0 ? fallback[i] : to[i], v, weight);
        fresh[i] = 0;
    }
}

template<LayerFloatRule Rule>
void BlendLeafFloatsByPlan(const ClipReader& reader, const int16_t* map, uint32_t room, const float* fallback,
                           const uint32_t* selected, uint32_t selectedCount, bool straight, float weight, float* to,
                           uint8_t* fresh, uint32_t n)
{
    if (straight)
        BlendLeafFloatsSelected<Rule, true>(reader, map, room, fallback, selected, selectedCount, weight, to, fresh, n);
    else
        BlendLeafFloatsSelected<Rule, false>(reader, map, room, fallback, selected, selectedCount, weight, to, fresh,
                                             n);
}

void BlendLeafIntoOutput(LayerContext& c, const DirectLeaf& leaf)
{
    const uint32_t room = c.clips.m_ClipOutput->m_Count;
    ClipReader reader;
    BeginClipReader(*leaf.setClip->m_Clip->m_Clip, leaf.clipTime, *leaf.memory, room, reader);
    c.blendedIntoOutput = true;
    const int16_t* map = leaf.setClip->m_FloatCurves;
    if (map == nullptr)
        return;
    const AnimationSet& set = *c.bindings.m_AnimationSet;
    const ValueArrayMask* layerMask = set.m_LayerMaskArray != nullptr && c.layerIndex < set.m_LayerCount
                                          ? set.m_LayerMaskArray[c.layerIndex]
                                          : nullptr;
    const uint8_t* maskBytes = layerMask != nullptr ? layerMask->m_FloatValues.begin() : nullptr;
    const uint32_t maskCount = layerMask != nullptr ? layerMask->m_FloatValues.size() : 0;
    ValueArray& out = *c.output.m_DynamicValuesOutput;
    const float* fallback = c.bindings.m_DefaultValues->m_FloatValues.begin();
    float* to = out.m_FloatValues.begin();
    uint8_t* fresh = c.workspace.m_UnwrittenMask->m_FloatValues.begin();
    const uint32_t n = out.m_FloatValues.size();
    const ControllerWorkspace& w = c.workspace;
    if (layerMask != nullptr && w.m_PlanSet == &set && c.layerIndex < w.m_PlanLayerCount &&
        w.m_PlanLayerMasks[c.layerIndex] == layerMask)
    {
        const uint32_t* selected = w.m_PlanSelectedFloats + (size_t)c.layerIndex * w.m_PlanFloatStride;
        const uint32_t selectedCount = w.m_PlanSelectedCounts[c.layerIndex];
        const bool straight = leaf.straightFloats >= n && reader.streamedCount >= n;
        switch (LayerFloatRuleOf(c.weight, c.layer.IsAdditive()))
        {
            case LayerFloatRule::kAdd:
                BlendLeafFloatsByPlan<LayerFloatRule::kAdd>(reader, map, room, fallback, selected, selectedCount,
                                                            straight, c.weight, to, fresh, n);
                break;
            case LayerFloatRule::kPartial:
                BlendLeafFloatsByPlan<LayerFloatRule::kPartial>(reader, map, room, fallback, selected, selectedCount,
                                                                straight, c.weight, to, fresh, n);
                break;
            case LayerFloatRule::kReplace:
                BlendLeafFloatsByPlan<LayerFloatRule::kReplace>(reader, map, room, fallback, selected, selectedCount,
                                                                straight, c.weight, to, fresh, n);
                break;
        }
        return;
    }
    switch (LayerFloatRuleOf(c.weight, c.layer.IsAdditive()))
    {
        case LayerFloatRule::kAdd:
            BlendLeafFloats<LayerFloatRule::kAdd>(reader, map, room, fallback, maskBytes, maskCount, c.weight, to,
                                                  fresh, n);
            break;
        case LayerFloatRule::kPartial:
            BlendLeafFloats<LayerFloatRule::kPartial>(reader, map, room, fallback, maskBytes, maskCount, c.weight,
                                                      to, fresh, n);
            break;
        case LayerFloatRule::kReplace:
            BlendLeafFloats<LayerFloatRule::kReplace>(reader, map, room, fallback, maskBytes, maskCount, c.weight,
                                                      to, fresh, n);
            break;
    }
}

// (out of line: inlined into the layer loop, it made the frame slower)
// The layer mask is gathered from nothing: cleared first, unless a leaf
// pair's read sets each of its bytes.
__attribute__((noinline)) const ValueArray& BlendLeavesDirectly(LayerContext& c, const DirectLeaf* leaves, uint32_t count,
                                                                bool& direct)
{
    using namespace math;
    LeafBlendSlots& slots = *c.workspace.m_LeafSlots;
    const ValueArray& defaults = *c.bindings.m_DefaultValues;
    ValueArrayMask& bound = *c.workspace.m_LayerMask;
    direct = false;
    const bool copy = OneFullSlot(slots);
    const bool inPairs = !copy && count >= 2 && !LeavesShareMemory(leaves, count);
    if (!inPairs)
        ValueArrayMask::Fill(bound, 0);
    if (count == 0)
        return defaults;
    direct = c.layerIndex == 0;
    ValueArray& out = direct ? *c.output.m_DynamicValuesOutput : *c.workspace.m_LayerValues;
    const uint32_t room = c.clips.m_ClipOutput->m_Count;
    float sum = 0.0f;
    if (inPairs)
    {
        const bool floatMask = direct ? c.workspace.m_PlanFloatMaskFirst : c.workspace.m_PlanFloatMaskLater;
        const uint32_t boundFloats =
            SumLeavesInPairs(leaves, count, slots.m_Weights, room, defaults, out, bound, floatMask);
        if (direct)
            c.boundFloats = boundFloats;
        for (uint32_t k = 0; k < count; ++k)
            sum += slots.m_Weights[k];
    }
    for (uint32_t k = 0; k < count && !inPairs; ++k)
    {
        ClipReader reader;
        BeginClipReader(*leaves[k].setClip->m_Clip->m_Clip, leaves[k].clipTime, *leaves[k].memory, room, reader);
        const float weight = slots.m_Weights[k];
        sum += weight;
        if (copy)
            ReadLeaf<LeafWrite::kCopy>(reader, *leaves[k].setClip, room, defaults, out, bound, weight);
        else if (k == 0)
            ReadLeaf<LeafWrite::kFirst>(reader, *leaves[k].setClip, room, defaults, out, bound, weight);
        else
            ReadLeaf<LeafWrite::kAdd>(reader, *leaves[k].setClip, room, defaults, out, bound, weight);
    }
    if (copy)
        return out;
    // Weights short of 1 leave the rest to the defaults, as the weighted blend does.
    const float rest = sum < 1.0f ? 1.0f - sum : 0.0f;
    const auto addRest = [&](OffsetArray<float4>& values, const OffsetArray<float4>& fallback, bool rotation) {
        for (uint32_t i = 0; i < values.size(); ++i)
        {
            float4 v = fallback[i];
            if (rotation && dot4(values[i], v) < 0.0f)
                v = -v;
            values[i] = values[i] + v * rest;
        }
    };
    if (rest > 0.0f)
    {
        addRest(out.m_PositionValues, defaults.m_PositionValues, false);
        addRest(out.m_ScaleValues, defaults.m_ScaleValues, false);
        addRest(out.m_QuaternionValues, defaults.m_QuaternionValues, true);
        for (uint32_t i = 0; i < out.m_FloatValues.size(); ++i)
            out.m_FloatValues[i] += defaults.m_FloatValues[i] * rest;
    }
    for (uint32_t i = 0; i < out.m_QuaternionValues.size(); ++i)
        out.m_QuaternionValues[i] = normalizeQuat(out.m_QuaternionValues[i]);
    return out;
}

// The array holding the layer's values wherever the layer mask is set:
// nothing is copied where a layer blend can read the defaults or a single
// slot in place. `direct` tells that the result already sits in the output:
// the single leaf of layer 0, or the leaf blend of an override layer 0, whose
// weight 1 would make the layer blend a copy (outside the mask the output
// takes the defaults at the end either way).
const ValueArray& BlendLeafValues(LayerContext& c, bool& direct)
{
    LeafBlendSlots& slots = *c.workspace.m_LeafSlots;
    const ValueArrayMask& mask = *c.workspace.m_LayerMask;
    direct = false;
    if (slots.m_Count == 0)
        return *c.bindings.m_DefaultValues;
    if (OneFullSlot(slots))
    {
        direct = c.slot0InOutput;
        return SlotValues(c, 0);
    }
    for (uint32_t s = 0; s < slots.m_Count; ++s)
        slots.m_BlendInputs[s] = &SlotValues(c, s);
    // Slot 0 of layer 0 may be the output itself: the blend runs in place.
    direct = c.layerIndex == 0 && !c.layer.IsAdditive();
    ValueArray& result = direct ? *c.output.m_DynamicValuesOutput : *c.workspace.m_LayerValues;
    ValueArray::BlendWeighted(c.layer.IsAdditive() ? nullptr : c.bindings.m_DefaultValues, result,
                              slots.m_BlendInputs, slots.m_Weights, slots.m_Count, &mask);
    return result;
}

void BlendLeafMotions(LayerContext& c, MotionOutput* snapshot)
{
    LeafBlendSlots& slots = *c.workspace.m_LeafSlots;
    MotionOutput& layerMotion = *c.workspace.m_LayerMotion;
    const HumanPoseMask all = HumanPoseMask::InitBoolMaskAllTrue();
    const int32_t rootMotion = Flag(c.rootMotion), human = Flag(c.human);
    if (slots.m_Count == 0)
        return;
    if (OneFullSlot(slots))
        MotionOutputCopyMasked(layerMotion, *slots.m_Motions[0], rootMotion, human, all);
    else
        MotionOutputBlend(layerMotion, slots.m_Motions, slots.m_Weights, (int32_t)slots.m_Count, rootMotion, human, all);
    if (snapshot != nullptr)
        MotionOutputCopyMasked(*snapshot, layerMotion, rootMotion, human, all);
}

void BlendLeafHumanPoses(LayerContext& c, HumanPose* snapshot)
{
    LeafBlendSlots& slots = *c.workspace.m_LeafSlots;
    HumanPose& layerPose = *c.workspace.m_LayerPose;
    if (slots.m_Count == 0)
        return;
    if (OneFullSlot(slots))
        HumanPose::Copy(layerPose, *slots.m_Poses[0]);
    else
        HumanPoseBlend(layerPose, slots.m_Poses, slots.m_Weights, slots.m_Count);
    if (snapshot != nullptr)
        HumanPose::Copy(*snapshot, layerPose);
}

// Moved foot G' = DX · goal; previous foot F. Positional and angular speed.
void FootSpeeds(const math::xform& dx, const math::xform& goal, const math::xform& previous, float dt, float& positional,
                float& angular)
{
    const math::xform moved = math::mul(dx, goal);
    math::float4 d = moved.t - previous.t;
    d = math::quatMulVec(math::quatConj(previous.q), d);
    d = { d.x / previous.s.x, d.y / previous.s.y, d.z / previous.s.z, d.w / previous.s.w };
    const float length = std::sqrt(math::dot4(d, d));
    positional = length > 0.0f ? length / dt : 0.0f;
    const math::float4 r = math::normalizeQuat(math::quatMul(math::quatConj(previous.q), moved.q));
    const float w = r.w != 0.0f ? r.w : 1e-6f;
    const float ax = 2.0f * std::atan(r.x / w), ay = 2.0f * std::atan(r.y / w), az = 2.0f * std::atan(r.z / w);
    const float angle = std::sqrt(ax * ax + ay * ay + az * az);
    angular = angle > 0.0f ? angle / dt : 0.0f;
}

// What an interrupting transition later starts from.
// A masked weighted blend writes only the values under its mask; the rest of
// its array holds whatever was last put there (by another layer, or an earlier
// frame). An interruption blends the snapshot as a slot, and a slot's unbound
// values are the defaults: so are the snapshot's when `defaults` is given.
void KeepTransitionSnapshot(BlendingState& snapshot, const ValueArray& values, const ValueArrayMask& mask, float factor,
                            const ValueArray* defaults = nullptr)
{
    ValueArray& kept = *snapshot.m_DynamicValuesBlending;
    ValueArray::Copy(values, kept);
    ValueArrayMask::Copy(*snapshot.m_DynamicValuesBlendingMask, mask);
    snapshot.m_BlendFactor = factor;
    if (defaults == nullptr)
        return;
    auto outside = [&](auto& to, const auto& from, const OffsetArray<uint8_t>& bytes) {
        const uint32_t count = std::min(to.size(), from.size());
        for (uint32_t i = 0; i < count; ++i)
            if (i >= bytes.size() || bytes[i] == 0)
                to[i] = from[i];
    };
    outside(kept.m_IntValues, defaults->m_IntValues, mask.m_IntValues);
    outside(kept.m_FloatValues, defaults->m_FloatValues, mask.m_FloatValues);
    outside(kept.m_PositionValues, defaults->m_PositionValues, mask.m_PositionValues);
    outside(kept.m_QuaternionValues, defaults->m_QuaternionValues, mask.m_QuaternionValues);
    outside(kept.m_ScaleValues, defaults->m_ScaleValues, mask.m_ScaleValues);
}

// (out of line: inlined into the layer loop, it made the frame slower)
__attribute__((noinline)) uint32_t EvaluateLayer(LayerContext& c, bool& direct, const ValueArray*& result)
{
    ControllerWorkspace& w = c.workspace;
    const uint32_t machineIndex = c.layer.m_StateMachineIndex;
    const uint32_t set = c.layer.m_StateMachineMotionSetIndex;
    BlendingState& snapshot = c.memory.m_InteruptedTransitionsBlendingStateArray[c.layerIndex];
    const StateMachineOutput& machineOutput = *w.m_StateMachineOutputs[machineIndex];
    const StateMachineMemory& machineMemory = *c.memory.m_StateMachineMemory[machineIndex];
    LeafBlendSlots& slots = *w.m_LeafSlots;
    const float f = machineOutput.m_BlendFactor;
    slots.m_Count = 0;
    const bool interrupted = machineMemory.m_InInterruptedTransition;
    const bool nextHas = machineOutput.m_Next.m_MotionSetArray[set].m_Count != 0;
    const bool currentHas = machineOutput.m_Current.m_MotionSetArray[set].m_Count != 0;
    // Leaves read straight into the blend when nothing needs their own values.
    if (!(interrupted && slots.m_Capacity != 0) && DirectLeavesAllowed(c))
    {
        DirectLeaf leaves[kMaxDirectLeaves];
        uint32_t leafCount = 0;
        const uint32_t infoCount = w.m_ClipInfoCount;
        bool allowed = CollectDirectLeaves(c, machineOutput.m_Current, set, nextHas ? 1.0f - f : 1.0f, leaves, leafCount);
        if (allowed && nextHas)
            allowed = CollectDirectLeaves(c, machineOutput.m_Next, set, !currentHas && !interrupted ? 1.0f : f, leaves,
                                          leafCount);
        if (allowed && LeafBlendsIntoOutput(c, machineMemory.m_InTransition))
        {
            BlendLeafIntoOutput(c, leaves[0]);
            result = c.bindings.m_DefaultValues;
            return slots.m_Count;
        }
        // (every other way gathers the layer's mask from nothing: the leaf blend clears it itself)
        if (allowed)
        {
            result = &BlendLeavesDirectly(c, leaves, leafCount, direct);
            if (machineMemory.m_InTransition)
                KeepTransitionSnapshot(snapshot, *result, *w.m_LayerMask, f);
            return slots.m_Count;
        }
        // (the slots' weights and the clips' frame records start again)
        slots.m_Count = 0;
        w.m_ClipInfoCount = infoCount;
    }
    ValueArrayMask::Fill(*w.m_LayerMask, 0);
    if (interrupted && slots.m_Capacity != 0)
    {
        c.slot0InOutput = false;
        slots.m_Weights[0] = 1.0f - f;
        ValueArray::Copy(*snapshot.m_DynamicValuesBlending, *slots.m_Values[0]);
        ValueArrayMask::Copy(*w.m_LeafMask, *snapshot.m_DynamicValuesBlendingMask);
        ValueArrayMask::Or(*w.m_LayerMask, *w.m_LeafMask);
        if (c.motion)
            MotionOutputCopyMasked(*slots.m_Motions[0], *snapshot.m_MotionBlending, Flag(c.rootMotion), Flag(c.human),
                                   HumanPoseMask::InitBoolMaskAllTrue());
        if (c.human)
            HumanPose::Copy(*slots.m_Poses[0], *snapshot.m_HumanPoseBlending);
        slots.m_Count = 1;
    }
    else
        EvaluateStateLeaves(c, machineOutput.m_Current, set, nextHas ? 1.0f - f : 1.0f);
    if (nextHas)
        EvaluateStateLeaves(c, machineOutput.m_Next, set, !currentHas && !interrupted ? 1.0f : f);

    result = &BlendLeafValues(c, direct);
    const bool inTransition = machineMemory.m_InTransition;
    if (inTransition)
        KeepTransitionSnapshot(snapshot, *result, *w.m_LayerMask, f,
                               slots.m_Count != 0 && !OneFullSlot(slots) ? c.bindings.m_DefaultValues : nullptr);
    if (c.motion)
        BlendLeafMotions(c, inTransition ? snapshot.m_MotionBlending.Get() : nullptr);
    if (c.human)
    {
        BlendLeafHumanPoses(c, inTransition ? snapshot.m_HumanPoseBlending.Get() : nullptr);
        const float dt = c.input.m_DeltaTime;
        if (dt != 0.0f)
            for (uint32_t s = 0; s < slots.m_Count; ++s)
            {
                const HumanPose& pose = *slots.m_Poses[s];
                const MotionOutput& motion = *slots.m_Motions[s];
                float t, q;
                FootSpeeds(motion.m_DX, pose.m_GoalArray[0].m_X, motion.m_PrevLeftFootX, dt, t, q);
                c.avatarWorkspace.m_LeftFootSpeedT = std::max(c.avatarWorkspace.m_LeftFootSpeedT, t);
                c.avatarWorkspace.m_LeftFootSpeedQ = std::max(c.avatarWorkspace.m_LeftFootSpeedQ, q);
                FootSpeeds(motion.m_DX, pose.m_GoalArray[1].m_X, motion.m_PrevRightFootX, dt, t, q);
                c.avatarWorkspace.m_RightFootSpeedT = std::max(c.avatarWorkspace.m_RightFootSpeedT, t);
                c.avatarWorkspace.m_RightFootSpeedQ = std::max(c.avatarWorkspace.m_RightFootSpeedQ, q);
            }
    }
    return slots.m_Count;
}

void BlendLayerMotion(LayerContext& c, float weight, bool layerRootMotion)
{
    MotionOutput& output = *c.output.m_MotionOutput;
    const MotionOutput& layer = *c.workspace.m_LayerMotion;
    if (c.layerIndex == 0)
    {
        output = layer;
        return;
    }
    if (!(weight > 0.0f))
        return;
    if (c.layer.IsAdditive())
        MotionOutputBlendAdditive(output, layer, weight, Flag(layerRootMotion), Flag(c.human), c.layer.m_BodyMask);
    else
        MotionOutputBlendOverride(output, layer, weight, Flag(layerRootMotion), Flag(c.human), c.layer.m_BodyMask);
}

void BlendLayerHumanPose(LayerContext& c, float weight)
{
    const HumanPose& layer = *c.workspace.m_LayerPose;
    HumanPose& output = *c.output.m_HumanPoseOutput;
    HumanPose& base = *c.output.m_HumanPoseBaseOutput;
    if (c.layerIndex == 0)
    {
        HumanPose::CopyMasked(output, layer, c.layer.m_BodyMask);
        HumanPose::CopyMasked(base, layer, c.layer.m_BodyMask);
        return;
    }
    if (!(weight > 0.0f))
        return;
    HumanPoseMask mask = c.layer.m_BodyMask;
    const Human& human = *c.bindings.m_Avatar->m_Human;
    if (!human.m_HasLeftHand)
        mask.Set(HumanPoseMask::kLeftHandBit, false);
    if (!human.m_HasRightHand)
        mask.Set(HumanPoseMask::kRightHandBit, false);
    auto blend = c.layer.IsAdditive() ? HumanPoseBlendAdditive : HumanPoseBlendOverride;
    blend(output, layer, weight, mask);
    if (mask.Test(HumanPoseMask::kRootBit))
        blend(base, layer, weight, mask);
}

// After a first layer read straight into the output: the values its mask
// (the leaves' bound bytes under the layer mask, when there is one) leaves
// out stay unwritten. The bytes are what masking, copying and inverting
// give (a stored layer mask may hold bytes other than 0 and 1); true when
// any value is left unwritten.
// (out of line: inlined into the layer loop, it made the frame slower)
__attribute__((noinline)) bool UnwrittenAfterFirstLayer(const ValueArrayMask& bound, const ValueArrayMask* layerMask,
                                                       ValueArrayMask& unwritten)
{
    const uint64_t ones = 0x0101010101010101ull;
    uint64_t left = 0;
    for (OffsetArray<uint8_t> ValueArrayMask::*group :
         { &ValueArrayMask::m_IntValues, &ValueArrayMask::m_FloatValues, &ValueArrayMask::m_PositionValues,
           &ValueArrayMask::m_QuaternionValues, &ValueArrayMask::m_ScaleValues })
    {
        const uint32_t count = (unwritten.*group).size();
        if (count == 0)
            continue;
        uint8_t* to = (unwritten.*group).begin();
        const uint8_t* from = (bound.*group).begin();
        const uint32_t fromCount = std::min(count, (bound.*group).size());
        const uint8_t* selected = layerMask != nullptr ? (layerMask->*group).begin() : nullptr;
        const uint32_t selectedCount = layerMask != nullptr ? (layerMask->*group).size() : 0;
        auto byte = [&](uint32_t i) {
            uint8_t b = i < fromCount ? from[i] : 0;
            if (layerMask != nullptr)
                b = b != 0 ? (i < selectedCount ? selected[i] : 0) : 0;
            return (uint8_t)(b ^ 1);
        };
        const uint32_t words = layerMask != nullptr ? std::min(fromCount, selectedCount) : fromCount;
        uint32_t i = 0;
        for (; i + 8 <= words; i += 8)
        {
            uint64_t a, b = ones;
            std::memcpy(&a, from + i, 8);
            if (selected != nullptr)
                std::memcpy(&b, selected + i, 8);
            uint64_t result;
            if (((a | b) & ~ones) == 0)
                result = (a & b) ^ ones;
            else
                for (uint32_t k = 0; k < 8; ++k)
                    reinterpret_cast<uint8_t*>(&result)[k] = byte(i + k);
            std::memcpy(to + i, &result, 8);
            left |= result;
        }
        for (; i < count; ++i)
        {
            to[i] = byte(i);
            left |= to[i];
        }
    }
    return left != 0;
}

// Whether a first layer whose leaves bound their leading `boundFloats`
// floats and nothing else leaves no value unwritten: the unwritten values
// are floats only, all of them bound, and the layer's mask (by the plan)
// selects each of them with a 1 byte. UnwrittenAfterFirstLayer would then
// give 0 everywhere.
bool FirstLayerWroteAll(const ControllerWorkspace& w, const AnimationSet& set, uint32_t boundFloats,
                        const ValueArrayMask* layerMask)
{
    const ValueArrayMask& unwritten = *w.m_UnwrittenMask;
    const uint32_t floats = unwritten.m_FloatValues.size();
    if (boundFloats == 0 || floats > boundFloats || unwritten.m_IntValues.size() != 0 ||
        unwritten.m_PositionValues.size() != 0 || unwritten.m_QuaternionValues.size() != 0 ||
        unwritten.m_ScaleValues.size() != 0)
        return false;
    return layerMask == nullptr ||
           (w.m_PlanSet == &set && w.m_PlanLayerCount != 0 && w.m_PlanLayerMasks[0] == layerMask &&
            w.m_PlanFirstMaskOnes >= floats);
}

math::xform ComposeAvatar(const math::xform& avatar, math::xform delta, float scale)
{
    delta.t = delta.t * scale;
    math::xform result;
    result.t = avatar.t + math::quatMulVec(avatar.q, avatar.s * delta.t);
    result.q = math::normalizeQuat(math::quatMul(avatar.q, delta.q));
    result.s = avatar.s * delta.s;
    return result;
}

float HumanScale(const AvatarConstant* avatar)
{
    return AvatarHasHuman(avatar) ? avatar->m_Human->m_Scale : 1.0f;
}
} // namespace

void ValuesFromClip(const AnimationSetClip& clip, const ClipOutput& curves, const ValueArray& defaults,
                    ValueArray& values, ValueArrayMask* mask, ValueArrayMask* bound)
{
    const float* o = curves.m_Values;
    const uint32_t count = curves.m_Count;
    auto curveAt = [&](const int16_t* map, uint32_t i, uint32_t width) -> int32_t {
        if (map == nullptr)
            return -1;
        const int32_t c = map[i];
        return c >= 0 && (uint32_t)c + width <= count ? c : -1;
    };
    // Mask bytes of one group, resolved once.
    struct Bytes
    {
        uint8_t* data;
        uint32_t count;
        uint8_t* any;
        uint32_t anyCount;
        void Set(uint32_t i, bool isBound) const
        {
            if (i < count)
                data[i] = isBound ? 1 : 0;
            if (isBound && i < anyCount)
                any[i] = 1;
        }
    };
    auto bytesOf = [&](OffsetArray<uint8_t> ValueArrayMask::*group) {
        Bytes bytes{ nullptr, 0, nullptr, 0 };
        if (mask != nullptr)
            bytes.data = (mask->*group).begin(), bytes.count = (mask->*group).size();
        if (bound != nullptr)
            bytes.any = (bound->*group).begin(), bytes.anyCount = (bound->*group).size();
        return bytes;
    };
    auto vectors = [&](OffsetArray<math::float4>& out, const OffsetArray<math::float4>& fallback, const int16_t* map,
                       uint32_t width, float w, OffsetArray<uint8_t> ValueArrayMask::*group) {
        const Bytes bytes = bytesOf(group);
        math::float4* to = out.begin();
        const math::float4* defaultsIn = fallback.begin();
        const uint32_t fallbackCount = fallback.size();
        for (uint32_t i = 0, n = out.size(); i < n; ++i)
        {
            const int32_t c = curveAt(map, i, width);
            if (c >= 0)
                to[i] = { o[c], o[c + 1], o[c + 2], width == 4 ? o[c + 3] : w };
            else if (i < fallbackCount)
                to[i] = defaultsIn[i];
            bytes.Set(i, c >= 0);
        }
    };
    vectors(values.m_PositionValues, defaults.m_PositionValues, clip.m_PositionCurves, 3, 0.0f,
            &ValueArrayMask::m_PositionValues);
    vectors(values.m_QuaternionValues, defaults.m_QuaternionValues, clip.m_QuaternionCurves, 4, 0.0f,
            &ValueArrayMask::m_QuaternionValues);
    vectors(values.m_ScaleValues, defaults.m_ScaleValues, clip.m_ScaleCurves, 3, 1.0f, &ValueArrayMask::m_ScaleValues);
    const Bytes floatBytes = bytesOf(&ValueArrayMask::m_FloatValues);
    float* floats = values.m_FloatValues.begin();
    const float* floatDefaults = defaults.m_FloatValues.begin();
    const uint32_t floatDefaultCount = defaults.m_FloatValues.size();
    const uint32_t floatCount = values.m_FloatValues.size();
    const int16_t* floatMap = clip.m_FloatCurves;
    // The usual case, every array as long as the values: one straight pass
    // without bounds tests or branches beside the curve test.
    auto plainFloats = [&](auto withBound) {
        uint8_t* bytes = floatBytes.data;
        uint8_t* any = floatBytes.any;
        for (uint32_t i = 0; i < floatCount; ++i)
        {
            const int32_t c = floatMap[i];
            const bool isBound = c >= 0 && (uint32_t)c < count;
            floats[i] = isBound ? o[c] : floatDefaults[i];
            bytes[i] = isBound ? 1 : 0;
            if constexpr (decltype(withBound)::value)
                any[i] |= isBound ? 1 : 0;
        }
    };
    if (floatMap != nullptr && floatDefaultCount >= floatCount && floatBytes.data != nullptr &&
        floatBytes.count >= floatCount && (floatBytes.any == nullptr || floatBytes.anyCount >= floatCount))
    {
        if (floatBytes.any != nullptr)
            plainFloats(std::true_type{});
        else
            plainFloats(std::false_type{});
    }
    else
        for (uint32_t i = 0; i < floatCount; ++i)
        {
            const int32_t c = curveAt(floatMap, i, 1);
            if (c >= 0)
                floats[i] = o[c];
            else if (i < floatDefaultCount)
                floats[i] = floatDefaults[i];
            floatBytes.Set(i, c >= 0);
        }
    const Bytes intBytes = bytesOf(&ValueArrayMask::m_IntValues);
    for (uint32_t i = 0; i < values.m_IntValues.size(); ++i)
    {
        const int32_t c = curveAt(clip.m_IntCurves, i, 1);
        if (c >= 0)
        {
            const float index = o[c];
            values.m_IntValues[i] = index >= 0.0f && index < (float)clip.m_IntegerTableCount && clip.m_IntegerTable != nullptr
                                        ? clip.m_IntegerTable[(uint32_t)index]
                                        : 0;
        }
        else if (i < defaults.m_IntValues.size())
            values.m_IntValues[i] = defaults.m_IntValues[i];
        intBytes.Set(i, c >= 0);
    }
}

namespace
{
// The chain's local pose from the values (the avatar's default pose where a
// component is not animated), root first; and back.
void RootMotionChainFromValues(const ControllerBindings& bindings, const ValueArray& values, SkeletonPose& chain)
{
    const AvatarConstant& avatar = *bindings.m_Avatar;
    const SkeletonPose* defaults = avatar.m_DefaultPose.Get();
    for (uint32_t i = 0; i < chain.m_Count; ++i)
    {
        const int32_t node = avatar.m_RootMotionSkeletonIndexArray[i];
        math::xform x = defaults != nullptr && SkeletonPose::Holds(*defaults, node) ? defaults->m_X[node] : math::xform();
        if (bindings.m_SkeletonBindings != nullptr && node >= 0)
        {
            const int32_t* triple = bindings.m_SkeletonBindings + 3 * node;
            if (triple[0] >= 0 && (uint32_t)triple[0] < values.m_PositionValues.size())
                x.t = values.m_PositionValues[triple[0]];
            if (triple[1] >= 0 && (uint32_t)triple[1] < values.m_QuaternionValues.size())
                x.q = values.m_QuaternionValues[triple[1]];
            if (triple[2] >= 0 && (uint32_t)triple[2] < values.m_ScaleValues.size())
                x.s = values.m_ScaleValues[triple[2]];
        }
        chain.m_X[i] = x;
    }
}

void RootMotionChainToValues(const ControllerBindings& bindings, const SkeletonPose& chain, ValueArray& values)
{
    if (bindings.m_SkeletonBindings == nullptr)
        return;
    const AvatarConstant& avatar = *bindings.m_Avatar;
    for (uint32_t i = 0; i < chain.m_Count; ++i)
    {
        const int32_t node = avatar.m_RootMotionSkeletonIndexArray[i];
        if (node < 0)
            continue;
        const int32_t* triple = bindings.m_SkeletonBindings + 3 * node;
        if (triple[0] >= 0 && (uint32_t)triple[0] < values.m_PositionValues.size())
            values.m_PositionValues[triple[0]] = chain.m_X[i].t;
        if (triple[1] >= 0 && (uint32_t)triple[1] < values.m_QuaternionValues.size())
            values.m_QuaternionValues[triple[1]] = chain.m_X[i].q;
        if (triple[2] >= 0 && (uint32_t)triple[2] < values.m_ScaleValues.size())
            values.m_ScaleValues[triple[2]] = chain.m_X[i].s;
    }
}

void RootMotionBoneValues(const ControllerBindings& bindings, AvatarWorkspace& workspace, const math::xform& motion,
                          ValueArray& values)
{
    const AvatarConstant& avatar = *bindings.m_Avatar;
    SkeletonPose* local = workspace.m_RootMotionSkeletonPoses[0];
    SkeletonPose* global = workspace.m_RootMotionSkeletonPoses[1];
    if (local == nullptr || global == nullptr || avatar.m_RootMotionSkeleton.IsNull() || local->m_Count == 0 ||
        avatar.m_RootMotionSkeletonIndexCount < local->m_Count || global->m_Count < local->m_Count)
        return;
    const Skeleton& chain = *avatar.m_RootMotionSkeleton;
    RootMotionChainFromValues(bindings, values, *local);
    SkeletonPose::LocalToGlobal(chain, *local, *global);
    const uint32_t bone = local->m_Count - 1;
    local->m_X[0] = motion;
    if (bone > 0)
    {
        const math::xform oldBone = global->m_X[bone];
        math::xform parent = motion;
        for (uint32_t k = 1; k < bone; ++k)
            parent = math::mul(parent, local->m_X[k]);
        local->m_X[bone] = math::invMul(parent, oldBone);
    }
    local->m_X[0] = math::xform();
    RootMotionChainToValues(bindings, *local, values);
}
} // namespace

void ApplyRootMotionToValues(const ControllerBindings& bindings, AvatarWorkspace& workspace,
                             const MotionOutput& motion, ValueArray& values, ValueArray* startValues,
                             ValueArray* stopValues)
{
    if (bindings.m_Avatar == nullptr || !AvatarHasRootMotion(bindings.m_Avatar))
        return;
    if (startValues != nullptr)
        RootMotionBoneValues(bindings, workspace, motion.m_MotionStartX, *startValues);
    if (stopValues != nullptr)
        RootMotionBoneValues(bindings, workspace, motion.m_MotionStopX, *stopValues);
    RootMotionBoneValues(bindings, workspace, motion.m_MotionX, values);
}

void EvaluateStateMachines(const ControllerConstant* controller, const AvatarInput& input, AvatarMemory& memory,
                           AvatarWorkspace& workspace, const AnimationSet* clipContext)
{
    if (controller == nullptr || memory.m_ControllerMemory.IsNull() || workspace.m_ControllerWorkspace == nullptr)
        return;
    ControllerMemory& controllerMemory = *memory.m_ControllerMemory;
    ControllerWorkspace& w = *workspace.m_ControllerWorkspace;
    // (the usual one entry of these is cleared without the library call)
    if (w.m_TriggerConsumed != nullptr && w.m_TriggerCount != 0)
    {
        w.m_TriggerConsumed[0] = 0;
        if (w.m_TriggerCount > 1)
            std::memset(w.m_TriggerConsumed + 1, 0, w.m_TriggerCount - 1);
    }
    workspace.m_IKOnFeet = 0;
    ValueArray* parameters = controllerMemory.m_Values.Get();
    // (counts and arrays are read once: the stores below may alias them for the compiler)
    const uint32_t machineCount = std::min(controller->StateMachineCount(), w.m_StateMachineCount);
    const uint32_t layerCount = controller->LayerCount();
    const uint32_t motionSetCount = w.m_MotionSetCount;
    float* timingWeights = w.m_MotionSetTimingWeights;
    const bool planned = w.m_PlanController == controller;
    const LayerPlan* plans = w.m_LayerPlans;
    const float* layerWeights = controllerMemory.m_LayerWeights.Get();
    const uint32_t* timingStart = w.m_PlanTimingStart;
    const uint32_t* timingLayers = w.m_PlanTimingLayers;
    GotoStateInfo* const gotoInfos = input.m_GotoStateInfos;
    for (uint32_t i = 0; i < machineCount; ++i)
    {
        StateMachineInput machineInput;
        if (motionSetCount != 0)
            timingWeights[0] = 0.0f;
        for (uint32_t m = 1; m < motionSetCount; ++m)
            timingWeights[m] = 0.0f;
        const auto timeBy = [&](uint32_t j, uint32_t set, bool affectsTiming) {
            if (set == 0)
            {
                timingWeights[0] = 1.0f;
                machineInput.m_GotoStateInfo = gotoInfos != nullptr ? &gotoInfos[j] : nullptr;
            }
            else
                timingWeights[set] = affectsTiming ? layerWeights[j] : 0.0f;
        };
        if (planned)
            for (uint32_t k = timingStart[i], end = timingStart[i + 1]; k < end; ++k)
            {
                const uint32_t j = timingLayers[k];
                timeBy(j, plans[j].m_MotionSet, plans[j].m_AffectsTiming);
            }
        else
            for (uint32_t j = 0; j < layerCount; ++j)
            {
                const LayerConstant& layer = controller->Layer(j);
                const uint32_t set = layer.m_StateMachineMotionSetIndex;
                if (layer.m_StateMachineIndex == i && set < motionSetCount)
                    timeBy(j, set, layer.m_SyncedLayerAffectsTiming);
            }
        machineInput.m_DeltaTime = input.m_DeltaTime;
        machineInput.m_Values = parameters;
        machineInput.m_MotionSetTimingWeightArray = timingWeights;
        StateMachineOutput& output = *w.m_StateMachineOutputs[i];
        StateMachineMemory& machineMemory = *controllerMemory.m_StateMachineMemory[i];
        const StateMachineConstant& machine = planned ? *w.m_PlanMachines[i] : *controller->m_StateMachineArray[i];
        EvaluateStateMachine(machine, machineInput, output, machineMemory, *w.m_StateMachineWorkspaces[i], clipContext);
        workspace.m_IKOnFeet |= output.m_Current.m_IKOnFeet ? 1 : 0;
        if (machineMemory.m_InTransition || output.m_BlendFactor > 0.0f)
            workspace.m_IKOnFeet |= output.m_Next.m_IKOnFeet ? 1 : 0;
    }
    // Triggers are consumed once, after every state machine saw them.
    if (parameters != nullptr)
        for (uint32_t b = 0; b < w.m_TriggerCount && b < parameters->m_BoolValues.size(); ++b)
            if (w.m_TriggerConsumed[b] != 0)
                parameters->m_BoolValues[b] = 0;
}

void EvaluateControllerLayers(const ControllerBindings& bindings, const AvatarInput& input, AvatarOutput& output,
                              AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& clips)
{
    const ControllerConstant* controller = bindings.m_Controller;
    if (controller == nullptr || memory.m_ControllerMemory.IsNull() || workspace.m_ControllerWorkspace == nullptr ||
        bindings.m_AnimationSet == nullptr || bindings.m_DefaultValues == nullptr ||
        output.m_DynamicValuesOutput == nullptr)
        return;
    ControllerMemory& controllerMemory = *memory.m_ControllerMemory;
    ControllerWorkspace& w = *workspace.m_ControllerWorkspace;
    const AvatarConstant* avatar = bindings.m_Avatar;
    const bool human = AvatarHasHuman(avatar) && output.m_HumanPoseOutput != nullptr;
    const bool rootMotion = AvatarHasRootMotion(avatar);
    const bool motion = (human || rootMotion) && output.m_MotionOutput != nullptr;
    // Every value starts unwritten; a first layer read straight into the
    // output sets the bytes itself, so they are filled only when needed.
    bool unwrittenReady = false, anyUnwritten = true;
    const auto readyUnwritten = [&] {
        if (!unwrittenReady)
            ValueArrayMask::Fill(*w.m_UnwrittenMask, 1);
        unwrittenReady = true;
    };
    w.m_ClipInfoCount = 0;
    PlanArrayFacts(w, *output.m_DynamicValuesOutput, *bindings.m_DefaultValues);
    if (motion)
        MotionOutputReset(*output.m_MotionOutput);
    if (human)
        workspace.m_LeftFootSpeedT = workspace.m_LeftFootSpeedQ = workspace.m_RightFootSpeedT =
            workspace.m_RightFootSpeedQ = 0.0f;
    ValueArray& values = *output.m_DynamicValuesOutput;
    for (uint32_t i = 0; i < controller->LayerCount(); ++i)
    {
        const LayerConstant& layer = controller->Layer(i);
        if (controller->StateMachineOf(layer) == nullptr || layer.m_StateMachineIndex >= w.m_StateMachineCount)
            continue;
        const uint32_t machineIndex = layer.m_StateMachineIndex;
        const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
        const StateMachineMemory& machineMemory = *controllerMemory.m_StateMachineMemory[machineIndex];
        const float weight =
            i == 0 ? 1.0f : controllerMemory.m_LayerWeights[i] * machineMemory.m_MotionSetAutoWeightArray[motionSet];
        LayerContext c{ bindings, input, output, workspace, w, controllerMemory, clips, i, layer, human, rootMotion, motion,
                        i == 0 };
        c.weight = weight;
        if (i != 0)
            readyUnwritten();
        bool direct = false;
        const ValueArray* layerValues = nullptr;
        const uint32_t produced = EvaluateLayer(c, direct, layerValues);
        const ValueArrayMask* layerMask =
            bindings.m_AnimationSet->m_LayerMaskArray != nullptr && i < bindings.m_AnimationSet->m_LayerCount
                ? bindings.m_AnimationSet->m_LayerMaskArray[i]
                : nullptr;
        if (direct)
        {
            // (the layer's own mask is not read again after this)
            if (FirstLayerWroteAll(w, *bindings.m_AnimationSet, c.boundFloats, layerMask))
            {
                std::memset(w.m_UnwrittenMask->m_FloatValues.begin(), 0, w.m_UnwrittenMask->m_FloatValues.size());
                anyUnwritten = false;
            }
            else
                anyUnwritten = UnwrittenAfterFirstLayer(*w.m_LayerMask, layerMask, *w.m_UnwrittenMask);
            unwrittenReady = true;
        }
        else if (!c.blendedIntoOutput)
        {
            if (layerMask != nullptr)
                ValueArrayMask::And(*w.m_LayerMask, *layerMask);
            readyUnwritten();
            ValueArray::BlendLayer(*bindings.m_DefaultValues, *layerValues, w.m_LayerMask, weight, layer.IsAdditive(),
                                   values, w.m_UnwrittenMask);
        }
        if (motion)
        {
            if (i == 0 && produced == 0)
                MotionOutputReset(*output.m_MotionOutput);
            else
            {
                const bool layerRootMotion = rootMotion && bindings.m_LayerMovesRootMotion != nullptr &&
                                             bindings.m_LayerMovesRootMotion[i] != 0;
                BlendLayerMotion(c, weight, layerRootMotion);
            }
        }
        if (human)
        {
            if (i == 0 && produced == 0)
            {
                HumanPose::Clear(*output.m_HumanPoseOutput);
                HumanPose::Clear(*output.m_HumanPoseBaseOutput);
            }
            else
                BlendLayerHumanPose(c, weight);
        }
    }
    readyUnwritten();
    // (later layers only ever clear bytes: nothing left after the first means nothing left)
    if (anyUnwritten)
        ValueArray::CopyMasked(*bindings.m_DefaultValues, values, *w.m_UnwrittenMask);
    const AnimationSet& set = *bindings.m_AnimationSet;
    if (set.m_ControllerValueMap != nullptr && set.m_ValuesConstant != nullptr && !controller->m_Values.IsNull() &&
        !controllerMemory.m_Values.IsNull() && bindings.m_ValuesConstant != nullptr)
        ValueArray::CopyByReverseIndexMap(*controller->m_Values, *controllerMemory.m_Values, *bindings.m_ValuesConstant,
                                          values, set.m_ControllerValueMap);
    if (!human)
        return;
    MotionOutput& motionOutput = *output.m_MotionOutput;
    const HumanPose& pose = *output.m_HumanPoseOutput;
    if (!memory.m_FirstEval)
    {
        const math::float4 p = math::lerp4(motionOutput.m_PrevLeftFootX.t, motionOutput.m_PrevRightFootX.t,
                                           math::splat(memory.m_PivotWeight));
        math::float4 d = memory.m_Pivot - p;
        d.y = 0.0f;
        d = d * input.m_FeetPivotActive;
        motionOutput.m_DX.t = motionOutput.m_DX.t + math::quatMulVec(motionOutput.m_DX.q, d * motionOutput.m_DX.s);
    }
    const float left = workspace.m_LeftFootSpeedT, right = workspace.m_RightFootSpeedT;
    memory.m_PivotWeight = std::clamp((left + 0.25f) / (left + right + 0.5f), 0.0f, 1.0f);
    memory.m_Pivot = math::lerp4(pose.m_GoalArray[0].m_X.t, pose.m_GoalArray[1].m_X.t, math::splat(memory.m_PivotWeight));
    workspace.m_AvatarX = ComposeAvatar(memory.m_AvatarX, motionOutput.m_DX, HumanScale(avatar));
}

namespace
{
// A state time as the leaf's clip time inside the clip's range, and the loop
// it lies in. For a state time of zero or more this is the evaluation's clip
// time, bit for bit.
float EventClipTimeOfLeaf(float stateTime, const ClipInfo& info, const ClipMuscleConstant& clip, float& cycle)
{
    float n = 0.0f;
    cycle = 0.0f;
    if (clip.m_LoopTime)
    {
        const float u = stateTime + (clip.m_CycleOffset + info.m_CycleOffset);
        cycle = std::floor(u);
        n = u - cycle;
        // Just below a whole cycle the fraction rounds to 1: that boundary.
        if (n >= 1.0f)
        {
            n = 0.0f;
            cycle += 1.0f;
        }
    }
    else
        n = std::clamp(stateTime, 0.0f, 1.0f);
    if (std::isnan(n))
        n = 0.0f;
    if (info.m_Reverse != 0)
        n = 1.0f - n;
    return clip.m_StartTime + (clip.m_StopTime - clip.m_StartTime) * n;
}
} // namespace

int32_t LeafEventClipTimes(const ClipInfo& info, const ClipMuscleConstant& clip, float& from, float& to)
{
    float before = 0.0f, after = 0.0f;
    from = EventClipTimeOfLeaf(info.m_PreviousStateTime, info, clip, before);
    to = EventClipTimeOfLeaf(info.m_StateTime, info, clip, after);
    const float crossed = after - before;
    if (!clip.m_LoopTime || !std::isfinite(crossed))
        return 0;
    return crossed > 0.0f ? 1 : crossed < 0.0f ? -1 : 0;
}

void AccumulateAvatarMotion(const AvatarConstant* avatar, const AvatarOutput& output, AvatarMemory& memory)
{
    if ((!AvatarHasHuman(avatar) && !AvatarHasRootMotion(avatar)) || output.m_MotionOutput == nullptr)
        return;
    memory.m_AvatarX = ComposeAvatar(memory.m_AvatarX, output.m_MotionOutput->m_DX, HumanScale(avatar));
}

void EvaluateController(const ControllerBindings& bindings, const AvatarInput& input, AvatarOutput& output,
                        AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& clips)
{
    EvaluateStateMachines(bindings.m_Controller, input, memory, workspace, bindings.m_AnimationSet);
    EvaluateControllerLayers(bindings, input, output, memory, workspace, clips);
    AccumulateAvatarMotion(bindings.m_Avatar, output, memory);
}
} // namespace tavrine
