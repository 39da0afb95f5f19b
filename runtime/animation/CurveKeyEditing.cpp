// Curve key editing: smoothing, moving, loop keys, key sampling, rotation
// continuity, range extraction and per-component merging.
#include "runtime/animation/CurveKeyEditing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// InterpolateKey divides by the segment's length only above this; a shorter segment gets
// kSteepestSampledSlope, which avoids dividing by zero or by almost zero.
const float kShortestSampledSegment = 1.7453293e-7f;
const float kSteepestSampledSlope = 5729578.0f;
// Both sample bounds are fractions of the segment, not times: on a segment 10 long, times up to
// 0.0001 outside it still go through the cubic, and those further out take the held value.
const float kSampleBefore = -1e-5f;
const float kSampleAfter = 1.00001f;
const float kInfinity = std::numeric_limits<float>::infinity();

template<class T>
constexpr int Components()
{
    return CurveValueTraits<T>::kComponents;
}

// Slope of one component between two keys; 0 when the keys are too close
// (only where the caller asks for the test).
template<class T>
float KeySlope(const KeyframeTpl<T>& a, const KeyframeTpl<T>& b, int component, bool testInterval)
{
    const float dt = b.time - a.time;
    if (testInterval && std::fabs(dt) <= kCurveKeyTimeTolerance)
        return 0.0f;
    return (CurveComponents(b.value)[component] - CurveComponents(a.value)[component]) / dt;
}

// Slopes of key index from its neighbours previous and next, blended by weight.
template<class T>
void BlendNeighbourSlopes(AnimationCurveTpl<T>& curve, int index, int previous, int next, float weight)
{
    auto& keys = curve.GetKeys();
    KeyframeTpl<T>& key = keys[(size_t)index];
    for (int c = 0; c < Components<T>(); ++c)
    {
        const float before = KeySlope(keys[(size_t)previous], key, c, true);
        const float after = KeySlope(key, keys[(size_t)next], c, true);
        // The two shares add up to 1 for any weight. With slopes 2 before and 4 after, weight 0
        // gives 3, weight 1 gives 2, and weight 0.5 gives 0.75 * 2 + 0.25 * 4 = 2.5.
        const float slope = (1.0f + weight) * 0.5f * before + (1.0f - weight) * 0.5f * after;
        CurveComponents(key.inSlope)[c] = slope;
        CurveComponents(key.outSlope)[c] = slope;
    }
}

// Clamped-end smoothing shared by the float and quaternion curves: an end key
// takes the slope of its one segment, however short.
template<class T>
void SmoothTangentsClamped(AnimationCurveTpl<T>& curve, int index, float weight)
{
    const int count = curve.GetKeyCount();
    if (count < 2 || index < 0 || index >= count)
        return;
    auto& keys = curve.GetKeys();
    if (index == 0 || index == count - 1)
    {
        // Keys a and a + 1 span the end segment. With two keys both ends share segment 0, and
        // weight plays no part at an end.
        const int a = index == 0 ? 0 : count - 2;
        KeyframeTpl<T>& key = keys[(size_t)index];
        for (int c = 0; c < Components<T>(); ++c)
        {
            const float slope = KeySlope(keys[(size_t)a], keys[(size_t)a + 1], c, false);
            CurveComponents(key.inSlope)[c] = slope;
            CurveComponents(key.outSlope)[c] = slope;
        }
    }
    else
        BlendNeighbourSlopes(curve, index, index - 1, index + 1, weight);
    curve.InvalidateCache();
}

// The segment of time for sampling: the search clamped to the keys.
template<class T>
int SegmentForSampling(const AnimationCurveTpl<T>& curve, float time)
{
    const int segment = curve.FindIndex(time);
    return segment >= 0 ? segment : curve.FindIndexCached(-1, time);
}

// A quaternion and its negative are the same rotation, so a key can change sign and keep its pose.
// Its slopes are not negated; callers have to rebuild them.
void Negate(Quaternionf& q)
{
    q.x = -q.x;
    q.y = -q.y;
    q.z = -q.z;
    q.w = -q.w;
}
} // namespace

void SmoothTangents(AnimationCurve& curve, int index, float weight) { SmoothTangentsClamped(curve, index, weight); }

void SmoothTangents(AnimationCurveQuaternion& curve, int index, float weight)
{
    SmoothTangentsClamped(curve, index, weight);
}

template<class T>
void SmoothTangentsLooped(AnimationCurveTpl<T>& curve, int index, float weight)
{
    const int count = curve.GetKeyCount();
    if (count < 2 || index < 0 || index >= count)
        return;
    // With two keys an end key becomes its own neighbour, as count - 2 is 0 and key 1 is the last
    // key. That interval is 0 long, so KeySlope returns 0 for that side instead of dividing by
    // zero.
    const int previous = index == 0 ? count - 2 : index - 1;
    const int next = index == count - 1 ? 1 : index + 1;
    BlendNeighbourSlopes(curve, index, previous, next, weight);
    curve.InvalidateCache();
}

int AddSmoothedKey(AnimationCurve& curve, float time, float value)
{
    // The insertion gives the keys on both sides a new neighbour, so their slopes are recomputed
    // too. A key alone in the curve keeps its flat slopes, as SmoothTangents needs two keys.
    const int index = curve.AddKey(Keyframe(time, value));
    if (index < 0)
        return -1;
    if (index > 0)
        SmoothTangents(curve, index - 1, 0.0f);
    SmoothTangents(curve, index, 0.0f);
    if (index + 1 < curve.GetKeyCount())
        SmoothTangents(curve, index + 1, 0.0f);
    return index;
}

int MoveKey(AnimationCurve& curve, int index, const Keyframe& key)
{
    if (index < 0 || index >= curve.GetKeyCount())
        return -1;
    auto& keys = curve.GetKeys();
    const float oldTime = keys[(size_t)index].time;
    // Taken out first, so the key cannot collide with itself on a very small move. From here on
    // indexes refer to the shortened array, and the index AddKey returns can differ from the one
    // passed in.
    keys.erase(keys.begin() + index);
    curve.InvalidateCache();

    Keyframe moved = key;
    const int segment = curve.FindIndex(moved.time);
    if (segment >= 0)
    {
        const int last = curve.GetKeyCount() - 1;
        // With remaining keys at 0 and 2, a move from 1 to 0.000005 comes within 1e-5 of the key
        // at 0, so the key stays at 1 but still takes its new value and slopes.
        const int candidates[4] = {segment - 1, segment, segment + 1, last};
        for (int candidate : candidates)
        {
            if (candidate < 0 || candidate > last)
                continue;
            if (std::fabs(keys[(size_t)candidate].time - moved.time) < kCurveKeyTimeTolerance)
            {
                // The old time is free because its key has just been erased.
                moved.time = oldTime;
                break;
            }
        }
    }
    int result = curve.AddKey(moved);
    // The time of the first or last key (outside the search above) or no
    // time at all: the key goes back to where it was rather than be lost.
    if (result < 0 && moved.time != oldTime)
    {
        moved.time = oldTime;
        result = curve.AddKey(moved);
    }
    return result;
}

template<class T>
void AddLoopKey(AnimationCurveTpl<T>& curve, float time)
{
    if (curve.GetKeyCount() < 2)
        return;
    const KeyframeTpl<T>& first = curve.GetKey(0);
    // The new key closes the loop when time lies after the last key; elsewhere it becomes an inner
    // key, while the smoothing below still works on the outermost keys.
    curve.AddKey(KeyframeTpl<T>(time, first.value, first.outSlope, first.outSlope));
    SmoothTangentsLooped(curve, 0, 0.0f);
    SmoothTangentsLooped(curve, curve.GetKeyCount() - 1, 0.0f);
}

// Evaluates a cubic Hermite segment per component. From value 0 at time 0 to value 4 at time 2
// with flat slopes, t = 1 gives u = 0.5, value (0.75 - 0.25) * 4 = 2 and slope 1.5 * 4 / 2 = 3.
template<class T>
KeyframeTpl<T> InterpolateKey(const KeyframeTpl<T>& a, const KeyframeTpl<T>& b, float t)
{
    const float dt = b.time - a.time;
    // Keys of one time (never in a sorted curve) give the first.
    const float u = dt != 0.0f ? (t - a.time) / dt : 0.0f;
    if (u < kSampleBefore)
        return KeyframeTpl<T>(t, a.value);
    if (u > kSampleAfter)
        return KeyframeTpl<T>(t, b.value);

    const float u2 = u * u;
    const float u3 = u2 * u;
    T value = CurveValueTraits<T>::Zero();
    T slope = CurveValueTraits<T>::Zero();
    bool anyStep = false;
    for (int c = 0; c < Components<T>(); ++c)
    {
        const float p0 = CurveComponents(a.value)[c];
        const float p1 = CurveComponents(b.value)[c];
        const float m0 = CurveComponents(a.outSlope)[c];
        const float m1 = CurveComponents(b.inSlope)[c];
        // An infinite slope on either side of the segment means a step. It has to bypass the
        // cubic, where infinity times a zero weight, as at u = 0, gives NaN. The slope is passed
        // on so that the sampled key steps too.
        if (m0 == kInfinity || m1 == kInfinity)
        {
            CurveComponents(value)[c] = p0;
            CurveComponents(slope)[c] = kInfinity;
            anyStep = true;
            continue;
        }
        // Slopes are per unit of time while the cubic runs over u from 0 to 1, hence the factor
        // dt. The derivative d is by u, so it is divided by dt to become a slope again.
        CurveComponents(value)[c] = (2.0f * u3 - 3.0f * u2 + 1.0f) * p0 + (u3 - 2.0f * u2 + u) * dt * m0 +
                                    (u3 - u2) * dt * m1 + (3.0f * u2 - 2.0f * u3) * p1;
        const float d = (6.0f * u2 - 6.0f * u) * p0 + (3.0f * u2 - 4.0f * u + 1.0f) * dt * m0 +
                        (3.0f * u2 - 2.0f * u) * dt * m1 + (6.0f * u - 6.0f * u2) * p1;
        CurveComponents(slope)[c] = dt > kShortestSampledSegment ? d / dt : kSteepestSampledSlope;
    }
    // One stepped component holds the whole rotation.
    if (CurveValueTraits<T>::kStepWholeValue && anyStep)
        value = a.value;
    return KeyframeTpl<T>(t, value, slope, slope);
}

void EnsureContinuity(AnimationCurveQuaternion& curve)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    auto& keys = curve.GetKeys();
    // Each later key is compared with its predecessor after that one is settled, so a flip carries
    // forward; key 0 meets the last key as it was before the pass. With w of 1, 1, -1 and the rest
    // 0, keys 0 and 1 flip and all three end at -1.
    for (int i = 0; i < count; ++i)
    {
        const Quaternionf reference = i == 0 ? keys[(size_t)count - 1].value : keys[(size_t)i - 1].value;
        if (Dot(reference, keys[(size_t)i].value) < 0.0f)
            Negate(keys[(size_t)i].value);
    }
    // A separate pass, because a key's slopes depend on the signs of its neighbours, which are
    // final only now.
    for (int i = 0; i < count; ++i)
        SmoothTangents(curve, i, 0.0f);
    curve.InvalidateCache();
}

void MakeLastKeyContinuous(AnimationCurveQuaternion& curve)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    auto& keys = curve.GetKeys();
    if (Dot(keys[(size_t)count - 1].value, keys[(size_t)count - 2].value) < 0.0f)
        Negate(keys[(size_t)count - 1].value);
    SmoothTangentsLooped(curve, count - 1, 0.0f);
}

template<class T>
int FindNearestKey(const AnimationCurveTpl<T>& curve, float t)
{
    const auto& keys = curve.GetKeys();
    const int count = curve.GetKeyCount();
    // Needs keys sorted by time. The nearest is the first key at or after t or the one before it:
    // with keys at 0, 1 and 3, t = 2 finds key 2, which ties with key 1, and the strict comparison
    // picks key 1.
    const auto found = std::lower_bound(keys.begin(), keys.end(), t,
                                        [](const KeyframeTpl<T>& key, float time) { return key.time < time; });
    if (found == keys.end())
        return count - 1;
    const int i = (int)(found - keys.begin());
    const int j = std::max(i - 1, 0);
    return std::fabs(keys[(size_t)i].time - t) < std::fabs(keys[(size_t)j].time - t) ? i : j;
}

template<class T>
bool ExtractRange(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start, float stop)
{
    const int count = source.GetKeyCount();
    if (count < 2)
        return false;
    const auto& keys = source.GetKeys();
    const float first = keys[0].time;
    const float last = keys[(size_t)count - 1].time;
    const float s = start < first ? first : std::min(last, start);
    const float e = stop < first ? first : std::min(last, stop);
    if (std::fabs(s - e) < kCurveRangeTolerance)
        return false;

    // The steps below turn i into the first key after the start and j into one past the last key
    // before the end. With keys at 0, 1, 2, 3 and a range of 0.5 to 2.5, both ends are sampled, i
    // becomes 1 and j 3, and the result has times 0, 0.5, 1.5 and 2.
    int i = FindNearestKey(source, s);
    int j = FindNearestKey(source, e);
    const int startKey = i;
    // Gathered apart, so that destination is not touched before the last check has passed.
    typename AnimationCurveTpl<T>::KeyArray scratch(kMemTempAlloc);
    scratch.reserve((size_t)(j < i ? 3 : j - i + 3));

    if (std::fabs(s - keys[(size_t)i].time) < kCurveRangeTolerance)
        scratch.push_back(keys[(size_t)i++]);
    else
    {
        const int segment = SegmentForSampling(source, s);
        scratch.push_back(InterpolateKey(keys[(size_t)segment], keys[(size_t)segment + 1], s));
        if (s > keys[(size_t)i].time)
            ++i;
    }

    KeyframeTpl<T> endKey;
    if (std::fabs(e - keys[(size_t)j].time) < kCurveRangeTolerance)
    {
        // Both ends on one key: the range holds no two distinct times.
        if (j == startKey && std::fabs(s - keys[(size_t)j].time) < kCurveRangeTolerance)
            return false;
        endKey = keys[(size_t)j];
    }
    else
    {
        const int segment = SegmentForSampling(source, e);
        endKey = InterpolateKey(keys[(size_t)segment], keys[(size_t)segment + 1], e);
        if (e > keys[(size_t)j].time)
            ++j;
    }
    for (int k = i; k < j; ++k)
        scratch.push_back(keys[(size_t)k]);
    scratch.push_back(endKey);

    // The shift uses the requested start, not the clamped one: a range starting at -1 on a curve
    // whose first key is at 0 puts that key at 1.
    for (KeyframeTpl<T>& key : scratch)
        key.time -= start;
    destination.GetKeys().assign(scratch.begin(), scratch.end());
    destination.InvalidateCache();
    return true;
}

template<class T>
void SetComponentFromCurve(const AnimationCurve& source, int component, AnimationCurveTpl<T>& destination)
{
    if (component < 0 || component >= Components<T>())
        return;
    // A curve has one pair of wrap modes, so component 0 decides them; merging another component
    // leaves them alone.
    if (component == 0)
        destination.SetInfinityCodes(source.GetPreInfinityCode(), source.GetPostInfinityCode());

    auto& keys = destination.GetKeys();
    const int sourceCount = source.GetKeyCount();
    if (keys.empty())
    {
        keys.reserve((size_t)sourceCount);
        for (const Keyframe& key : source.GetKeys())
        {
            KeyframeTpl<T> merged(key.time, CurveValueTraits<T>::Zero());
            CurveComponents(merged.value)[component] = key.value;
            CurveComponents(merged.inSlope)[component] = key.inSlope;
            CurveComponents(merged.outSlope)[component] = key.outSlope;
            keys.push_back(merged);
        }
        destination.InvalidateCache();
        return;
    }

    // A key at every time of the source, sampled from the keys around it.
    int hint = 0;
    for (const Keyframe& key : source.GetKeys())
    {
        if (destination.GetKeyCount() < 2)
        {
            KeyframeTpl<T> copy = keys[0];
            copy.time = key.time;
            destination.AddKey(copy);
            continue;
        }
        hint = destination.FindIndexCached(hint, key.time);
        const KeyframeTpl<T> a = keys[(size_t)hint];
        const KeyframeTpl<T> b = keys[(size_t)hint + 1];
        if (std::fabs(key.time - a.time) < kCurveMergeTolerance || std::fabs(key.time - b.time) < kCurveMergeTolerance)
            continue;
        destination.AddKey(InterpolateKey(a, b, key.time));
    }

    // Then the component of every key from the source at its time.
    int sourceHint = 0;
    // Keys past the source's ends take its end value with flat slopes: merging a source with keys
    // at 0 and 1 into a curve with keys at 0 and 2 gives keys at 0, 1 and 2, the last with the
    // source's value at 1.
    for (KeyframeTpl<T>& key : keys)
    {
        Keyframe sampled;
        if (sourceCount < 2)
            sampled = Keyframe(key.time, sourceCount == 1 ? source.GetKey(0).value : 0.0f);
        else
        {
            sourceHint = source.FindIndexCached(sourceHint, key.time);
            const Keyframe& a = source.GetKey(sourceHint);
            const Keyframe& b = source.GetKey(sourceHint + 1);
            // A matching key is copied whole, because sampling would replace differing in and out
            // slopes by a single one.
            if (std::fabs(key.time - a.time) < kCurveMergeTolerance)
                sampled = a;
            else if (std::fabs(key.time - b.time) < kCurveMergeTolerance)
                sampled = b;
            else
                sampled = InterpolateKey(a, b, key.time);
        }
        CurveComponents(key.value)[component] = sampled.value;
        CurveComponents(key.inSlope)[component] = sampled.inSlope;
        CurveComponents(key.outSlope)[component] = sampled.outSlope;
    }
    destination.InvalidateCache();
}

// The template bodies are in a source file, so callers elsewhere can link only to the types
// instantiated here; a further curve type needs its own line.
#define QORTA_CURVE_KEY_EDITING(T)                                                                                      \
    template void SmoothTangentsLooped<T>(AnimationCurveTpl<T>&, int, float);                                          \
    template void AddLoopKey<T>(AnimationCurveTpl<T>&, float);                                                         \
    template KeyframeTpl<T> InterpolateKey<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                    \
    template int FindNearestKey<T>(const AnimationCurveTpl<T>&, float);                                                \
    template bool ExtractRange<T>(const AnimationCurveTpl<T>&, AnimationCurveTpl<T>&, float, float);

QORTA_CURVE_KEY_EDITING(float)
QORTA_CURVE_KEY_EDITING(Vector3f)
QORTA_CURVE_KEY_EDITING(Quaternionf)
template void SetComponentFromCurve<Vector3f>(const AnimationCurve&, int, AnimationCurveTpl<Vector3f>&);
template void SetComponentFromCurve<Quaternionf>(const AnimationCurve&, int, AnimationCurveTpl<Quaternionf>&);
