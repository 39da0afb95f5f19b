// The clip-time mapping every leaf uses; the leaf motion steps are in
// ClipMotion.cpp and GenericBindings.cpp.
#include "runtime/animation/tavrine/ControllerLeafSlots.h"

#include <algorithm>
#include <cmath>

namespace tavrine
{
float ClipTimeFromNormalized(float t, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                             float& normalizedTime, float& cycles)
{
    float whole = 0.0f;
    const float fraction = std::modf(t + cycleOffset, &whole);
    cycles = whole;
    float n = loop ? fraction : std::clamp(t, 0.0f, 1.0f);
    if (std::isnan(n))
        n = 0.0f;
    if (reverse)
        n = 1.0f - n;
    normalizedTime = n;
    return startTime + (stopTime - startTime) * n;
}
} // namespace tavrine
