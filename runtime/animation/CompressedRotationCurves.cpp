// A clip's rotation curves to and from their compressed stored records.
#include "runtime/animation/CompressedRotationCurves.h"

#include "runtime/core/log/Log.h"

namespace
{
// Packs a clip's rotation curves into stored records and unpacks them, keeping record i paired
// with curve i. Both directions size the output first and fill it in place; a record that fails to
// unpack costs only its own curve, and the loop carries on.
const float kNegativeTimeLimit = -1e-5f;
const char kDamagedRotationCurve[] =
    "Animation Clip %s: compressed rotation curve %d ('%s') is damaged and loads without keys.";
} // namespace

bool CompressRotationCurves(const QuaternionCurves& curves, CompressedAnimationCurves& compressed)
{
    bool negativeTime = false;
    compressed.clear();
    compressed.resize(curves.size());
    for (size_t i = 0; i < curves.size(); ++i)
    {
        const AnimationCurveQuaternion& curve = curves[i].curve;
        // Key 0 does not exist in an empty curve, hence the count test first. A first key at
        // -0.000001 passes, one at -0.001 sets the flag.
        if (curve.GetKeyCount() > 0 && curve.GetKey(0).time < kNegativeTimeLimit)
            negativeTime = true;
        compressed[i].CompressQuaternionCurve(curve, curves[i].path.c_str(), false);
    }
    return negativeTime;
}

int DecompressRotationCurves(const CompressedAnimationCurves& compressed, QuaternionCurves& curves,
                             const char* clipName, int clipInstanceID)
{
    int damaged = 0;
    curves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        QuaternionCurve& record = curves[i];
        // Zero means not computed, so MakeRotationCurveKey hashes the new path rather than
        // trusting a value left in a reused element.
        record.hash = 0;
        record.path.assign(compressed[i].m_Path.c_str(), compressed[i].m_Path.size());
        if (compressed[i].DecompressQuaternionCurve(record.curve))
        {
            record.curve.InvalidateCache();
            continue;
        }
        record.curve.GetKeys().clear();
        record.curve.SetInfinityCodes(kCurveClamp, kCurveClamp);
        record.curve.InvalidateCache();
        LogStringFormat(kLogModeError, clipInstanceID, kDamagedRotationCurve, clipName != nullptr ? clipName : "",
                        (int)i, record.path.c_str());
        ++damaged;
    }
    return damaged;
}
