// Sampling one clip onto a game object through the legacy curve binder.
#include "runtime/animation/SampleAnimationClip.h"

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/AnimationState.h"
#include "runtime/animation/CurveKey.h"
#include "runtime/animation/LegacyCurveBinding.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
AnimatorClipSampler gAnimatorClipSampler = nullptr;

Quaternionf NormalizedRotationOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < 0.00001f)
        return Quaternionf::Identity();
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// The transforms written so far with the change bits each announces.
class WrittenTransforms
{
public:
    void Add(const LegacyCurveTarget& target, uint32_t bits)
    {
        Transform* transform = dynamic_cast<Transform*>(target.targetObject);
        if (transform == nullptr)
            return;
        for (auto& entry : m_Entries)
            if (entry.first == transform)
            {
                entry.second |= bits;
                return;
            }
        m_Entries.emplace_back(transform, bits);
    }
    void Notify()
    {
        for (auto& entry : m_Entries)
            entry.first->SendTransformChanged((int)entry.second);
    }

private:
    std::vector<std::pair<Transform*, uint32_t>> m_Entries;
};
} // namespace

void SetAnimatorClipSampler(AnimatorClipSampler sampler) { gAnimatorClipSampler = sampler; }

void SampleAnimationClip(Qorta::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    const std::pair<float, float> range = clip.GetRange();
    const float wrapped = WrapAnimationTime(time, range.first, range.second, wrapMode);
    // A NaN or infinite time has no place in the clip: writing what the curves
    // give there would put NaN into the transforms.
    if (!std::isfinite(wrapped))
        return;
    if (gAnimatorClipSampler != nullptr && gAnimatorClipSampler(gameObject, clip, wrapped))
        return;
    Transform* root = gameObject.FindTransformComponent();
    if (root == nullptr)
        return;

    LegacyCurveBinder& binder = LegacyCurveBinderInstance();
    WrittenTransforms written;
    // A curve of fewer than two keys is not sampled.
    for (QuaternionCurve& record : clip.GetRotationCurves())
    {
        LegacyCurveTarget target;
        if (record.curve.GetKeyCount() < 2 || !binder.BindCurve(MakeRotationCurveKey(record), *root, target) ||
            BindKindOf(target.bindKind) != kBindLocalRotation)
            continue;
        Quaternionf value;
        record.curve.EvaluateClamped(wrapped, value);
        *reinterpret_cast<Quaternionf*>(target.targetAddress) = NormalizedRotationOrIdentity(value);
        written.Add(target, kAnimatedRotationChange);
    }
    for (int pass = 0; pass < 2; ++pass)
    {
        const uint32_t kind = pass == 0 ? kBindLocalPosition : kBindLocalScale;
        for (Vector3Curve& record : pass == 0 ? clip.GetPositionCurves() : clip.GetScaleCurves())
        {
            LegacyCurveTarget target;
            if (record.curve.GetKeyCount() < 2)
                continue;
            const CurveKey key = pass == 0 ? MakePositionCurveKey(record) : MakeScaleCurveKey(record);
            if (!binder.BindCurve(key, *root, target) || BindKindOf(target.bindKind) != kind)
                continue;
            Vector3f value(0.0f, 0.0f, 0.0f);
            record.curve.EvaluateClamped(wrapped, value);
            *reinterpret_cast<Vector3f*>(target.targetAddress) = value;
            if (kind == kBindLocalScale)
                if (Transform* transform = dynamic_cast<Transform*>(target.targetObject))
                    transform->RecomputeScaleKind();
            written.Add(target, kind == kBindLocalPosition ? kAnimatedPositionChange : kAnimatedScaleChange);
        }
    }
    // The transforms hear of their new values before any float curve runs: a
    // float curve may deactivate an object or switch a behaviour, and what
    // that sets off may destroy a written transform, the root, or the clip,
    // or give the clip other curves. So the root and the clip are looked up
    // again for each float curve, which is taken by its index.
    written.Notify();
    const int rootInstanceID = root->GetInstanceID();
    const int clipInstanceID = clip.GetInstanceID();
    for (size_t index = 0;; ++index)
    {
        root = dynamic_cast<Transform*>(Object::InstanceIDToObjectNoLock(rootInstanceID));
        if (root == nullptr || Object::InstanceIDToObjectNoLock(clipInstanceID) != &clip ||
            index >= clip.GetFloatCurves().size())
            return;
        FloatCurve& record = clip.GetFloatCurves()[index];
        LegacyCurveTarget target;
        if (record.curve.GetKeyCount() < 2 || !binder.BindCurve(MakeCurveKey(record), *root, target))
            continue;
        const uint32_t kind = BindKindOf(target.bindKind);
        if (kind >= kBindLocalPosition && kind <= kBindLocalScale)
            continue;
        if (ApplyFloatToTarget(target, record.curve.EvaluateClamped(wrapped)))
            NotifyTargetAfterFieldWrite(target);
    }
}
