// Rotation curves to and from their compressed stored form.
#include "runtime/mesh/CompressedAnimationCurve.h"

#include "runtime/core/log/Log.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns a rotation curve into packed vectors and back. Compression stores each key time as the
// difference from the previous one in whole hundredths of a second, then the values, the slopes,
// the infinity codes and the path. Decompression first checks that the counts agree, then rebuilds
// the keys in local arrays and assigns the curve last, so a refused record leaves it as it was.
// PackTimes and UnpackTimes must stay a pair: one writes differences, the other sums them.
const char kCurveStartsBeforeZero[] =
    "The rotation curve '%s' starts before time 0: its compressed form stores no start time, so it will read back "
    "shifted to start at 0.";

bool SameSlope(const Quaternionf& a, const Quaternionf& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
} // namespace

void CompressedAnimationCurve::PackTimes(const KeyframeQuaternion* keys, int count)
{
    // The base starts at 0, so only negative times move the origin: times -0.5 and 0.25 become 0
    // and 75, while 0.5 and 1.25 stay 50 and 125 and are stored as the deltas 50 and 75.
    float base = 0.0f;
    for (int i = 0; i < count; ++i)
        base = std::min(base, keys[i].time);
    std::vector<uint32_t> deltas((size_t)std::max(count, 0));
    uint32_t previous = 0;
    for (int i = 0; i < count; ++i)
    {
        const float hundredths = (keys[i].time - base) * 100.0f;
        // Negative products truncate to 0; deltas wrap modulo 2^32.
        const uint32_t u = hundredths > 0.0f ? (hundredths >= 4294967295.0f ? 0xFFFFFFFFu : (uint32_t)hundredths) : 0u;
        deltas[(size_t)i] = u - previous;
        previous = u;
    }
    PackInts(m_Times, deltas.data(), count);
}

bool CompressedAnimationCurve::UnpackTimes(KeyframeQuaternion* keys) const
{
    std::vector<uint32_t> deltas(m_Times.m_NumItems);
    UnpackInts(m_Times, deltas.data());
    // The writer's deltas never carry a sum past 32 bits (its times are in
    // order): one that does is damage that would put a key before the one
    // ahead of it, which the curve's sampling cannot take.
    uint64_t sum = 0;
    for (size_t i = 0; i < deltas.size(); ++i)
    {
        // A 64-bit sum lets a carry past 32 bits show instead of wrapping. Keys ahead of the
        // failing one have had their times written by then, so the caller must discard the array.
        sum += deltas[i];
        if (sum > 0xFFFFFFFFu)
            return false;
        keys[i].time = (float)((double)sum * 0.01);
    }
    return true;
}

void CompressedAnimationCurve::CompressQuaternionCurve(const AnimationCurveQuaternion& curve, const char* path,
                                                       bool warnBeforeZero)
{
    const auto& keys = curve.GetKeys();
    const int n = (int)keys.size();
    // Testing the first key alone relies on the keys being in time order.
    if (warnBeforeZero && n > 0 && keys[0].time < 0.0f)
        LogStringFormat(kLogModeWarning, 0, kCurveStartsBeforeZero, path != nullptr ? path : "");
    PackTimes(keys.data(), n);

    std::vector<Quaternionf> values((size_t)n);
    bool outDiffers = false;
    for (int i = 0; i < n; ++i)
    {
        values[(size_t)i] = keys[(size_t)i].value;
        outDiffers |= !SameSlope(keys[(size_t)i].inSlope, keys[(size_t)i].outSlope);
    }
    PackQuaternions(m_Values, values.data(), n);

    // Out-slopes are stored only when any differs from its in-slope.
    std::vector<float> slopes;
    slopes.reserve((size_t)n * (outDiffers ? 8 : 4));
    for (int i = 0; i < n; ++i)
    {
        const Quaternionf& s = keys[(size_t)i].inSlope;
        slopes.insert(slopes.end(), { s.x, s.y, s.z, s.w });
    }
    if (outDiffers)
        for (int i = 0; i < n; ++i)
        {
            const Quaternionf& s = keys[(size_t)i].outSlope;
            slopes.insert(slopes.end(), { s.x, s.y, s.z, s.w });
        }
    // All in-slopes come first, then all out-slopes if there are any: 3 keys give 12 floats, or 24
    // with the out-slope of key 0 starting at float 12.
    PackFloats(m_Slopes, slopes.data(), 1, 4, (int)slopes.size(), 6, false);

    m_PreInfinity = curve.GetPreInfinityCode();
    m_PostInfinity = curve.GetPostInfinityCode();
    m_Path = path != nullptr ? path : "";
}

bool CompressedAnimationCurve::DecompressQuaternionCurve(AnimationCurveQuaternion& curve, TempString* outPath) const
{
    const uint32_t n = m_Times.m_NumItems;
    // The products are 64-bit because 4 * n wraps to 0 in 32 bits when n is 2^30, which would
    // match an empty slope vector. The test must come before any unpacking, since the arrays below
    // are sized from these counts and indexed by key.
    if (!m_Times.IsConsistent() || !m_Values.IsConsistent() || !m_Slopes.IsConsistent() || m_Values.m_NumItems != n ||
        (m_Slopes.m_NumItems != 4 * (uint64_t)n && m_Slopes.m_NumItems != 8 * (uint64_t)n))
        return false;
    std::vector<KeyframeQuaternion> keys(n);
    if (!UnpackTimes(keys.data()))
        return false;
    std::vector<Quaternionf> values(n);
    UnpackQuaternions(m_Values, values.data());
    std::vector<float> slopes(m_Slopes.m_NumItems);
    UnpackFloats(m_Slopes, slopes.data(), 1, 4);
    const bool withOut = m_Slopes.m_NumItems == 8 * (uint64_t)n;
    for (uint32_t i = 0; i < n; ++i)
    {
        keys[i].value = values[i];
        const float* in = &slopes[(size_t)i * 4];
        keys[i].inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        // Without stored out-slopes, each key's in-slope serves for both sides.
        const float* out = withOut ? &slopes[(size_t)(n + i) * 4] : in;
        keys[i].outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    curve.GetKeys().assign(keys.begin(), keys.end());
    // The modes travel as the curve stores them.
    curve.SetInfinityCodes(m_PreInfinity, m_PostInfinity);
    if (outPath != nullptr)
        *outPath = m_Path;
    return true;
}
