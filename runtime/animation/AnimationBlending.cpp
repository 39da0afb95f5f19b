// The Animation component's blender: one bound-curve slot per distinct
// animated property of all its clips, each state's array of the curves that
// drive those slots, the layer weights, the blended writes (the mask path for
// up to 32 contributing states, per curve beyond), the additive states on top
// and the change notification of the moved transforms.
#include "runtime/animation/Animation.h"

#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ObjectMapRemovals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
// Weight arrays under this many bytes live on the stack.
constexpr size_t kStackWeightBytes = 2000;

// A state at a weight of 0.0001 or less is not sampled and takes no place in the active list.
// Additive states are refused because ApplyAdditive puts them on top afterwards; letting them in
// here would apply them twice.
bool Contributes(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > 0.0001f &&
           state.GetBlendMode() == kAnimationBlend;
}

// The state's curve at the slot when it is of the kind the slot was bound
// to; a curve bound under another kind's name is never sampled.
StateCurve CurveAt(const AnimationState& state, int slot, uint32_t kind)
{
    // The curve array has the length it was given in the last RebuildBindings. A slot past its end
    // counts as having no curve, so the array is not read beyond its size.
    if (slot >= state.GetCurveCount())
        return StateCurve();
    const StateCurve curve = state.GetCurves()[slot];
    if (curve.curve == nullptr)
        return StateCurve();
    // The last alternative takes every bind kind above local scale for a float kind. It therefore
    // depends on the order of the enum: a new kind that is not a float must not be added above
    // kBindLocalScale without changing this test.
    const bool matches = (kind == kBindLocalPosition && curve.type == kStateCurvePosition) ||
                         (kind == kBindLocalRotation && curve.type == kStateCurveRotation) ||
                         (kind == kBindLocalScale && curve.type == kStateCurveScale) ||
                         (kind > kBindLocalScale && curve.type == kStateCurveFloat);
    return matches ? curve : StateCurve();
}

Vector3f SampleVector(const StateCurve& curve, float time)
{
    Vector3f value(0.0f, 0.0f, 0.0f);
    curve.Vector()->EvaluateClamped(time, value);
    return value;
}

Quaternionf SampleRotation(const StateCurve& curve, float time)
{
    Quaternionf value;
    curve.Rotation()->EvaluateClamped(time, value);
    return value;
}

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    // A quaternion this short has no usable direction, and dividing by its length would magnify
    // rounding errors or divide by zero. Otherwise the components are scaled to length 1: (0, 0,
    // 3, 4) has length 5 and becomes (0, 0, 0.6, 0.8).
    const float length = Magnitude(q);
    if (length < 0.00001f)
        return Quaternionf::Identity();
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// The one state of the mask when its weight is exactly 1, else -1 (the
// per-curve path, or none or several states).
int SingleFullWeightState(uint32_t mask, const float* weights, int count, bool useMask)
{
    // Clearing the lowest set bit leaves 0 only when there was a single bit: 0100 & 0011 is 0, so
    // state 2 is alone, while 0110 & 0101 leaves 0100, so there are several.
    if (!useMask || mask == 0 || (mask & (mask - 1)) != 0)
        return -1;
    const int k = std::countr_zero(mask);
    // The exact comparison with 1 works because ComputeLayerWeights ends by dividing each weight
    // by the total, and a lone weight divided by itself is exactly 1.
    return k < count && weights[k] == 1.0f ? k : -1;
}

// Byte-wise, then the longer name is the greater.
bool NameGreater(const EngineString& a, const EngineString& b)
{
    // Only the length both names share is compared, so neither buffer is read past its end. For
    // "Run" and "RunFast" the first three bytes are equal and the size decides: "RunFast" is the
    // greater.
    const size_t common = std::min(a.size(), b.size());
    const int order = std::memcmp(a.c_str(), b.c_str(), common);
    if (order != 0)
        return order > 0;
    return a.size() > b.size();
}

// A float buffer from the stack when small, else from the temporary allocator.
class WeightBuffer
{
public:
    // Each entry needs a four byte float and a one byte flag. 400 entries take 2000 bytes and
    // still fit on the stack, 401 go to the heap. kStackCount is derived from the same numbers, so
    // the limit and the arrays have to change together.
    explicit WeightBuffer(size_t count)
    {
        if (count * (sizeof(float) + 1) > kStackWeightBytes)
        {
            m_HeapWeights.resize(count);
            m_HeapFlags.resize(count);
        }
        // These pointers may lead into the object's own arrays. A copy of the object would keep
        // pointing into the original, so it is to be used in place and not copied or moved.
        m_Weights = m_HeapWeights.empty() ? m_StackWeights : m_HeapWeights.data();
        m_Flags = m_HeapFlags.empty() ? m_StackFlags : m_HeapFlags.data();
    }
    float* Weights() { return m_Weights; }
    uint8_t* Flags() { return m_Flags; }

private:
    static constexpr size_t kStackCount = kStackWeightBytes / (sizeof(float) + 1);
    float m_StackWeights[kStackCount];
    uint8_t m_StackFlags[kStackCount];
    std::vector<float, StlAllocator<float, kMemTempAlloc>> m_HeapWeights;
    std::vector<uint8_t, StlAllocator<uint8_t, kMemTempAlloc>> m_HeapFlags;
    float* m_Weights;
    uint8_t* m_Flags;
};
} // namespace

// The order of the steps matters. Validation may raise the rebind flag, so it runs before that
// flag is tested, and the masks are built only once bindings and state order are settled. Additive
// states read what the blend has just written, and the transforms are told last, when their values
// are final.
void Animation::SampleAndApply()
{
    // Handlers may have changed clips after the update collected the dirty
    // bits: curve pointers are trusted only after a fresh look.
    CollectStateDirtyBits();
    ValidateBindings();
    if (m_DirtyFlags & kAnimationRebindDirty)
        RebuildBindings();
    if (m_DirtyFlags & kAnimationSortDirty)
        SortStates();
    if (m_BoundCurves.empty())
        return;
    // False means that the active list could not hold the states, and the per-curve path then
    // works from m_States directly. True with no active state leaves the blended targets
    // untouched, yet the additive states still run.
    if (!BuildActiveMasks())
        BlendPerCurve();
    else if (m_ActiveStateCount != 0)
        BlendMasked();
    ApplyAdditive();
    NotifyAnimatedTransforms();
}

// Checks that each bound object is still the one its instance ID leads to, because the slots hold
// raw addresses into those objects. The removal count makes the usual call cheap: while it has not
// moved, the loop is skipped.
void Animation::ValidateBindings()
{
    // No object left the map since every target was found: they all still are.
    const uint64_t removals = ObjectMapRemovalCount();
    if (m_TargetsChecked && removals == m_TargetsCheckedAtRemoval)
        return;
    for (const LegacyCurveTarget& target : m_BoundCurves)
    {
        // A slot with neither ID nor object was not bound to anything, so there is nothing that
        // could have gone away.
        if (target.targetInstanceID == 0 && target.targetObject == nullptr)
            continue;
        // Comparing pointers catches both cases: the object is gone, or another object now answers
        // to the same ID.
        if (Object::InstanceIDToObjectNoLock(target.targetInstanceID) != target.targetObject)
        {
            // One lost target drops the whole binding. The transform list goes with it, since it
            // may hold the same destroyed object and would otherwise be used for notifications.
            // The raised flag makes SampleAndApply rebuild both in the same call.
            m_BoundCurves.clear();
            m_AnimatedTransforms.clear();
            m_DirtyFlags |= kAnimationRebindDirty;
            m_TargetsChecked = false;
            return;
        }
    }
    m_TargetsChecked = true;
    m_TargetsCheckedAtRemoval = removals;
}

// Works in two passes over the clips. The first gathers the distinct curve keys of all states and
// has them bound to targets; the second looks the same keys up again to find the slot at which
// each state's curve belongs. The key set has to live through both passes.
void Animation::RebuildBindings()
{
    m_TargetsChecked = false;
    m_BoundCurves.clear();
    m_AnimatedTransforms.clear();
    m_AnimatedTransformMask = 0;
    CurveKeySet keys;
    keys.Init();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // Without a game object or transform nothing is bound. The slot count is then 0, and the
    // second pass still runs so that the states' arrays agree with it.
    Transform* root = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    if (root != nullptr)
    {
        for (AnimationState* state : m_States)
        {
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            for (QuaternionCurve& record : clip->GetRotationCurves())
            {
                CurveKey key = MakeRotationCurveKey(record);
                keys.InsertKey(key);
            }
            for (Vector3Curve& record : clip->GetPositionCurves())
            {
                CurveKey key = MakePositionCurveKey(record);
                keys.InsertKey(key);
            }
            for (Vector3Curve& record : clip->GetScaleCurves())
            {
                CurveKey key = MakeScaleCurveKey(record);
                keys.InsertKey(key);
            }
            for (FloatCurve& record : clip->GetFloatCurves())
            {
                CurveKey key = MakeCurveKey(record);
                keys.InsertKey(key);
            }
        }
        LegacyCurveBinderInstance().BindCurveKeySet(keys, *root, m_BoundCurves, m_AnimatedTransforms,
                                                    m_AnimatedTransformMask);
        // The masks belong to the previous set of active states. They stay 0 until
        // BuildActiveMasks fills them in.
        for (LegacyCurveTarget& target : m_BoundCurves)
            target.stateMask = 0;
    }

    const int slotCount = (int)m_BoundCurves.size();
    for (AnimationState* state : m_States)
    {
        // This comes before the test of the clip, so a state without one also gets an array of the
        // new length.
        StateCurve* curves = state->AllocateCurves(slotCount);
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr || slotCount == 0)
            continue;
        auto place = [&](CurveKey key, void* curve, int keyCount, StateCurveType type) {
            // A curve with fewer than two keys is not placed, although its key has already been
            // given a slot. ApplyAdditive relies on this when it reads key 0 without asking for
            // the key count.
            if (keyCount < 2)
                return;
            const CurveKey* found = keys.Find(key);
            // A slot below 0 or past the list means that the key found no place among the bound
            // curves, so the state has nothing to drive there.
            if (found == nullptr || found->slot < 0 || found->slot >= slotCount)
                return;
            const LegacyCurveTarget& target = m_BoundCurves[found->slot];
            const uint32_t kind = BindKindOf(target.bindKind);
            // The state's choice of transforms filters position, rotation and scale only. Curves
            // for other kinds of target are placed without asking it.
            if (kind >= kBindLocalPosition && kind <= kBindLocalScale)
            {
                Transform* transform = dynamic_cast<Transform*>(target.targetObject);
                if (transform != nullptr && !state->ShouldMixTransform(*transform))
                    return;
            }
            // The stored pointer leads into the clip's own curve list. It holds only until that
            // list changes, which is why the states have to hear of every edit before the next
            // sampling.
            curves[found->slot] = StateCurve{curve, type};
        };
        for (QuaternionCurve& record : clip->GetRotationCurves())
            place(MakeRotationCurveKey(record), &record.curve, record.curve.GetKeyCount(), kStateCurveRotation);
        for (Vector3Curve& record : clip->GetPositionCurves())
            place(MakePositionCurveKey(record), &record.curve, record.curve.GetKeyCount(), kStateCurvePosition);
        for (Vector3Curve& record : clip->GetScaleCurves())
            place(MakeScaleCurveKey(record), &record.curve, record.curve.GetKeyCount(), kStateCurveScale);
        for (FloatCurve& record : clip->GetFloatCurves())
            place(MakeCurveKey(record), &record.curve, record.curve.GetKeyCount(), kStateCurveFloat);
    }
    // Forces BuildActiveMasks to fill the masks again. The same states may well be active as
    // before, and its comparison would then keep the masks just set to 0.
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~kAnimationRebindDirty;
}

void Animation::SortStates()
{
    // Higher layers come first because ComputeLayerWeights hands out the weight from the front of
    // the list. Within a layer the greater name comes first, which gives differently named states
    // a fixed order. The curves belong to the states, so sorting needs no new binding.
    std::sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return NameGreater(a->GetName(), b->GetName());
    });
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~kAnimationSortDirty;
}

// Collects the contributing states in list order and gives each slot a bit mask of those that have
// a curve there; bit k stands for entry k of m_ActiveStates.
bool Animation::BuildActiveMasks()
{
    AnimationState* collected[kAnimationMaxActiveStates];
    int count = 0;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        // The test stands before the next state is looked at, so the array cannot overflow. With
        // all places taken and a state still left in the list, the per-curve path takes over,
        // whether or not that state contributes.
        if (count == kAnimationMaxActiveStates)
            return false;
        if (Contributes(*m_States[i]))
            collected[count++] = m_States[i];
    }
    // The masks depend only on which states are active, in which order, and on their curves. With
    // the same list they are still right and the walk over all slots is saved. Weights may differ,
    // as they are not part of the mask.
    if (count == m_ActiveStateCount && std::equal(collected, collected + count, m_ActiveStates))
        return true;
    std::copy(collected, collected + count, m_ActiveStates);
    m_ActiveStateCount = count;
    for (size_t slot = 0; slot < m_BoundCurves.size(); ++slot)
    {
        uint32_t mask = 0;
        // A bit says that a curve is placed at the slot, not that its type fits the slot's kind;
        // that is checked by CurveAt when sampling. Bit k needs k below 32, which the size of the
        // active list ensures.
        for (int k = 0; k < count; ++k)
            if (slot < (size_t)collected[k]->GetCurveCount() && collected[k]->GetCurves()[slot].curve != nullptr)
                mask |= 1u << k;
        m_BoundCurves[slot].stateMask = mask;
    }
    return true;
}

// Turns raw state weights into shares that add up to 1, or all 0 if the total is at most 0.0001.
// The states must be sorted by falling layer. States that take no part get 0, and all count
// entries are written, so the caller need not clear the array.
void Animation::ComputeLayerWeights(AnimationState* const* states, int count, const uint8_t* takesPart,
                                    float* weights) const
{
    float remaining = 1.0f;
    int groupStart = -1;
    float groupSum = 0.0f;
    auto closeGroup = [&](int end) {
        if (groupStart < 0)
            return;
        // A sum up to 1 is used as it is; a larger one is scaled down to what remains. Two states
        // of weight 1 in the top layer get 1 / 2 each, and the remainder falls to 1 - 2, held at
        // 0, so lower layers get nothing. A top state of 0.25 leaves 0.75, which a state of weight
        // 1 in the next layer takes whole.
        const float scale = remaining / std::max(groupSum, 1.0f);
        remaining = std::max(remaining - remaining * groupSum, 0.0f);
        for (int k = groupStart; k < end; ++k)
            weights[k] *= scale;
    };
    for (int k = 0; k < count; ++k)
    {
        weights[k] = takesPart[k] ? states[k]->GetWeight() : 0.0f;
        if (!takesPart[k])
            continue;
        if (groupStart < 0 || (k > 0 && states[k]->GetLayer() != states[k - 1]->GetLayer()))
        {
            closeGroup(k);
            groupStart = k;
            groupSum = 0.0f;
        }
        groupSum += weights[k];
    }
    closeGroup(count);
    float total = 0.0f;
    for (int k = 0; k < count; ++k)
        total += weights[k];
    // Weights that do not fill the whole are stretched: a lone state at 0.25 ends at 0.25 / 0.25 =
    // 1, so it sets the pose fully instead of pulling it towards zero.
    for (int k = 0; k < count; ++k)
        weights[k] = total > 0.0001f ? weights[k] / total : 0.0f;
}

// Writes one slot from all states that drive it. If no curve could be sampled, the target keeps
// its value. fieldTarget carries the object of the last field write from slot to slot, so the
// caller starts it at null and must pass it to NotifyFieldTarget after the last slot.
void Animation::BlendSlot(int slot, AnimationState* const* states, const float* weights, int count, bool useMask,
                          Object*& fieldTarget)
{
    const LegacyCurveTarget& target = m_BoundCurves[slot];
    const uint32_t kind = BindKindOf(target.bindKind);
    if (kind == kUnbound)
        return;
    const uint32_t mask = target.stateMask;
    auto sampled = [&](int k, StateCurve& curve) {
        // With masks the bit decides; without them the normalized weight does, since states that
        // take no part were given weight 0.
        if (useMask ? ((mask >> k) & 1u) == 0 : weights[k] <= 0.0001f)
            return false;
        curve = CurveAt(*states[k], slot, kind);
        return curve.curve != nullptr;
    };
    bool any = false;
    if (kind == kBindLocalPosition || kind == kBindLocalScale)
    {
        Vector3f& written = *reinterpret_cast<Vector3f*>(target.targetAddress);
        // The usual case, one state at full weight: its curve writes the target
        // itself (the sum below would be 0 + value * 1: the same value, but for
        // a negative zero, which stays negative here). Reading the value back
        // right after the curve wrote it would wait for the write every slot.
        const int single = SingleFullWeightState(mask, weights, count, useMask);
        if (single >= 0)
        {
            StateCurve curve;
            // The mask bit may stand for a curve of another type, so the sample can still fail
            // here and the target is then left alone.
            if (!sampled(single, curve))
                return;
            curve.Vector()->EvaluateClamped(states[single]->GetWrappedTime(), written);
            // The scale was written straight into the transform's memory, so the transform has to
            // work out its scale kind again.
            if (kind == kBindLocalScale)
                if (Transform* transform = dynamic_cast<Transform*>(target.targetObject))
                    transform->RecomputeScaleKind();
            return;
        }
        // Component by component: no vector round trip through memory per state.
        float x = 0.0f, y = 0.0f, z = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            StateCurve curve;
            if (!sampled(k, curve))
                continue;
            Vector3f value;
            curve.Vector()->EvaluateClamped(states[k]->GetWrappedTime(), value);
            const float w = weights[k];
            x += value.x * w;
            y += value.y * w;
            z += value.z * w;
            any = true;
        }
        if (!any)
            return;
        written.x = x;
        written.y = y;
        written.z = z;
        if (kind == kBindLocalScale)
            if (Transform* transform = dynamic_cast<Transform*>(target.targetObject))
                transform->RecomputeScaleKind();
        return;
    }
    if (kind == kBindLocalRotation)
    {
        // The sum starts at zero, not at identity, so that nothing but the states' rotations
        // enters it.
        Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
        for (int k = 0; k < count; ++k)
        {
            StateCurve curve;
            if (!sampled(k, curve))
                continue;
            Quaternionf q = SampleRotation(curve, states[k]->GetWrappedTime());
            // q and -q are the same rotation, but adding them with opposite signs would cancel
            // them. Each sample is turned to the side of the sum so far; the first meets a sum of
            // zero, where the dot product is 0, and keeps its sign.
            if (Dot(q, sum) < 0.0f)
                q = -q;
            const float w = weights[k];
            sum = Quaternionf(sum.x + q.x * w, sum.y + q.y * w, sum.z + q.z * w, sum.w + q.w * w);
            any = true;
        }
        // A weighted sum of unit quaternions is in general shorter than 1, so it is brought back
        // to unit length before it is stored.
        if (any)
            *reinterpret_cast<Quaternionf*>(target.targetAddress) = NormalizedOrIdentity(sum);
        return;
    }
    float sum = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        StateCurve curve;
        if (!sampled(k, curve))
            continue;
        sum += curve.Float()->Evaluate(states[k]->GetWrappedTime()) * weights[k];
        any = true;
    }
    if (!any)
        return;
    if (kind == kBindFloatField || kind == kBindBoolField)
    {
        // Each object whose plain fields were written is told once per run of its slots.
        if (fieldTarget != nullptr && fieldTarget != target.targetObject)
        {
            LegacyCurveTarget previous;
            previous.bindKind = kBindFloatField;
            previous.targetObject = fieldTarget;
            NotifyTargetAfterFieldWrite(previous);
        }
        fieldTarget = target.targetObject;
    }
    ApplyFloatToTarget(target, sum);
}

namespace
{
// Reports the last object of the run, which BlendSlot could not do because no later slot followed.
// Null means that no plain field was written.
void NotifyFieldTarget(Object* fieldTarget)
{
    if (fieldTarget == nullptr)
        return;
    LegacyCurveTarget target;
    target.bindKind = kBindFloatField;
    target.targetObject = fieldTarget;
    NotifyTargetAfterFieldWrite(target);
}
} // namespace

void Animation::BlendMasked()
{
    float weights[kAnimationMaxActiveStates];
    uint8_t takesPart[kAnimationMaxActiveStates];
    uint32_t weightsMask = 0;
    bool computed = false;
    Object* fieldTarget = nullptr;
    const int count = m_ActiveStateCount;
    if (count == 1)
    {
        // One playing state: every slot it drives takes it at full weight.
        takesPart[0] = 1;
        ComputeLayerWeights(m_ActiveStates, 1, takesPart, weights);
        // The weight is 1 for any finite weight of the lone state, as it is divided by itself.
        // Otherwise the general loop below handles it.
        if (weights[0] == 1.0f)
        {
            BlendOneFullWeightState(*m_ActiveStates[0], fieldTarget);
            NotifyFieldTarget(fieldTarget);
            return;
        }
    }
    for (size_t slot = 0; slot < m_BoundCurves.size(); ++slot)
    {
        const uint32_t mask = m_BoundCurves[slot].stateMask;
        if (mask == 0)
            continue;
        // Neighbouring slots are often driven by the same states, so the weights are kept until
        // the mask changes. This is valid because the states' own weights do not change within the
        // loop.
        if (!computed || mask != weightsMask)
        {
            for (int k = 0; k < count; ++k)
                takesPart[k] = (mask >> k) & 1u;
            ComputeLayerWeights(m_ActiveStates, count, takesPart, weights);
            weightsMask = mask;
            computed = true;
        }
        BlendSlot((int)slot, m_ActiveStates, weights, count, true, fieldTarget);
    }
    NotifyFieldTarget(fieldTarget);
}

// The whole row of slots for one state at full weight: positions are
// evaluated straight into their targets here (as in BlendSlot's one-state
// case), the other kinds go through BlendSlot.
void Animation::BlendOneFullWeightState(AnimationState& state, Object*& fieldTarget)
{
    AnimationState* const states[1] = {&state};
    const float weights[1] = {1.0f};
    const StateCurve* curves = state.GetCurves();
    const size_t curveCount = (size_t)std::max(state.GetCurveCount(), 0);
    // The wrapped time is read once and used for all position slots. With one active state only
    // bit 0 can be set in a mask, so any mask other than 0 means this state.
    const float time = state.GetWrappedTime();
    for (size_t slot = 0; slot < m_BoundCurves.size(); ++slot)
    {
        const LegacyCurveTarget& target = m_BoundCurves[slot];
        if (target.stateMask == 0)
            continue;
        if (BindKindOf(target.bindKind) != kBindLocalPosition)
        {
            BlendSlot((int)slot, states, weights, 1, true, fieldTarget);
            continue;
        }
        // Repeats the checks of CurveAt for positions, as this path does not go through BlendSlot.
        if (slot >= curveCount || curves[slot].curve == nullptr || curves[slot].type != kStateCurvePosition)
            continue;
        Vector3f& written = *reinterpret_cast<Vector3f*>(target.targetAddress);
        curves[slot].Vector()->EvaluateClamped(time, written);
    }
}

void Animation::BlendPerCurve()
{
    const int count = (int)m_States.size();
    WeightBuffer buffer(count);
    float* weights = buffer.Weights();
    uint8_t* takesPart = buffer.Flags();
    Object* fieldTarget = nullptr;
    for (size_t slot = 0; slot < m_BoundCurves.size(); ++slot)
    {
        const uint32_t kind = BindKindOf(m_BoundCurves[slot].bindKind);
        if (kind == kUnbound)
            continue;
        bool anyTakesPart = false;
        for (int k = 0; k < count; ++k)
        {
            // Unlike the masks, this test includes the curve's type. A state without a fitting
            // curve thus takes no share of the weight at this slot.
            takesPart[k] = Contributes(*m_States[k]) && CurveAt(*m_States[k], (int)slot, kind).curve != nullptr;
            anyTakesPart = anyTakesPart || takesPart[k];
        }
        if (!anyTakesPart)
            continue;
        ComputeLayerWeights(m_States.data(), count, takesPart, weights);
        // The stored masks do not describe m_States here, so BlendSlot is told to ignore them and
        // go by the weights.
        BlendSlot((int)slot, m_States.data(), weights, count, false, fieldTarget);
    }
    NotifyFieldTarget(fieldTarget);
}

void Animation::ApplyAdditive()
{
    AnimationState* additiveOnStack[kAnimationMaxActiveStates];
    std::vector<AnimationState*, StlAllocator<AnimationState*, kMemTempAlloc>> additiveOnHeap;
    int count = 0;
    for (AnimationState* state : m_States)
    {
        // A weight that is not a number is not above the threshold either.
        if (state->GetBlendMode() != kAnimationAdditive || state->GetClip() == nullptr || !state->GetEnabled() ||
            !(state->GetWeight() > 0.0001f))
            continue;
        if (count < kAnimationMaxActiveStates)
            additiveOnStack[count] = state;
        else
        {
            // When the 33rd state arrives, the 32 gathered so far are copied over once. From then
            // on the heap list holds them all, and it being non-empty is what selects it below.
            if (additiveOnHeap.empty())
                additiveOnHeap.assign(additiveOnStack, additiveOnStack + count);
            additiveOnHeap.push_back(state);
        }
        ++count;
    }
    if (count == 0)
        return;
    AnimationState* const* additive = additiveOnHeap.empty() ? additiveOnStack : additiveOnHeap.data();
    for (size_t slot = 0; slot < m_BoundCurves.size(); ++slot)
    {
        const LegacyCurveTarget& target = m_BoundCurves[slot];
        const uint32_t kind = BindKindOf(target.bindKind);
        // Additive states act on transform properties only; float and field slots keep the blended
        // value.
        if (kind != kBindLocalPosition && kind != kBindLocalRotation && kind != kBindLocalScale)
            continue;
        bool any = false;
        if (kind == kBindLocalRotation)
        {
            Quaternionf q = *reinterpret_cast<const Quaternionf*>(target.targetAddress);
            for (int k = 0; k < count; ++k)
            {
                const StateCurve curve = CurveAt(*additive[k], (int)slot, kind);
                if (curve.curve == nullptr)
                    continue;
                const float w = std::min(std::max(additive[k]->GetWeight(), 0.0f), 1.0f);
                const Quaternionf reference = curve.Rotation()->GetKey(0).value;
                // The change since the curve's first key, in the frame of that key. The conjugate
                // stands for the inverse, which is right for unit quaternions.
                Quaternionf d = Conjugate(reference) * SampleRotation(curve, additive[k]->GetWrappedTime());
                // Picks the sign nearer to identity, so that the scaling by weight below goes the
                // short way round.
                if (d.w < 0.0f)
                    d = -d;
                // Moves from identity (0, 0, 0, 1) towards d by w. For d = (0, 0, 0.6, 0.8) and w
                // = 0.5 this gives (0, 0, 0.3, 0.9), normalized to about (0, 0, 0.316, 0.949). At
                // w = 1 it is d itself.
                const Quaternionf s = NormalizedOrIdentity(Quaternionf(d.x * w, d.y * w, d.z * w, (d.w - 1.0f) * w + 1.0f));
                q = q * s;
                any = true;
            }
            if (any)
                *reinterpret_cast<Quaternionf*>(target.targetAddress) = NormalizedOrIdentity(q);
            continue;
        }
        Vector3f value = *reinterpret_cast<const Vector3f*>(target.targetAddress);
        for (int k = 0; k < count; ++k)
        {
            const StateCurve curve = CurveAt(*additive[k], (int)slot, kind);
            if (curve.curve == nullptr)
                continue;
            const float w = std::min(std::max(additive[k]->GetWeight(), 0.0f), 1.0f);
            const Vector3f reference = curve.Vector()->GetKey(0).value;
            // Only the distance from the first key is added: with first key 1, sample 3 and weight
            // 0.5 the value grows by 1. Scale is added in the same way, not multiplied.
            value += (SampleVector(curve, additive[k]->GetWrappedTime()) - reference) * w;
            any = true;
        }
        if (!any)
            continue;
        *reinterpret_cast<Vector3f*>(target.targetAddress) = value;
        if (kind == kBindLocalScale)
            if (Transform* transform = dynamic_cast<Transform*>(target.targetObject))
                transform->RecomputeScaleKind();
    }
}

void Animation::NotifyAnimatedTransforms()
{
    // The list is told as a whole, whichever of its transforms were written in this pass, and with
    // one mask for all.
    const int mask = (int)(m_AnimatedTransformMask | (m_AnimatePhysics ? 16u : 0u));
    for (Transform* transform : m_AnimatedTransforms)
        transform->SendTransformChanged(mask);
}
