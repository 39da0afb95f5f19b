// The demo's turning clip.
#include "tools/writers/DemoTurningClip.h"

#include "runtime/animation/AnimationClip.h"

#include <cmath>

// Samples a steady turn about y into quaternion keys with exact slopes, stores them as the clip's
// one rotation curve, and wakes the clip once its data is complete.
AnimationClip* NewDemoTurningClip()
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetObjectName("Turn");
    clip->SetWrapMode(2);
    clip->SetCompressed(true);
    // q(t) = (0, sin(wt/2), 0, cos(wt/2)): its slope is (0, w/2 cos, 0, -w/2 sin).
    const double w = DemoTurningClip::kDegreesPerSecond * M_PI / 180.0;
    QuaternionCurve record;
    for (int k = 0; k < DemoTurningClip::kKeyCount; ++k)
    {
        // Dividing by the count less one puts the last key at the period's end: keys fall at 0, 1,
        // 2, 3 and 4 seconds. The last quaternion is the first one negated, which is the same
        // rotation, so the loop closes without a jump.
        const double t = DemoTurningClip::kPeriodSeconds * k / (DemoTurningClip::kKeyCount - 1);
        const double half = w * t * 0.5;
        const Quaternionf slope(0.0f, (float)(0.5 * w * std::cos(half)), 0.0f, (float)(-0.5 * w * std::sin(half)));
        record.curve.AddKey(KeyframeQuaternion((float)t, Quaternionf(0.0f, (float)std::sin(half), 0.0f, (float)std::cos(half)),
                                               slope, slope));
    }
    record.curve.SetInfinityCodes(kCurveRepeat, kCurveRepeat);
    clip->GetRotationCurves().push_back(record);
    clip->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return clip;
}
