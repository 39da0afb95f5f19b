// The clip-time mapping every leaf uses; the leaf motion steps are in
// ClipMotion.cpp and GenericBindings.cpp.
#include "runtime/animation/tavrine/ControllerLeafSlots.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavrine
{
namespace
{
// std::modf's fraction and whole part, signs of zero included, without the
// library call where the truncation fits an int exactly (|x| below 2^23; the
// difference x - trunc(x) is then exact). Anything else goes to std::modf.
float FractionAndWhole(float x, float& whole)
{
    if (std::fabs(x) < 8388608.0f)
    {
        const float truncated = (float)(int32_t)x;
        whole = std::copysign(truncated, x);
        return std::copysign(x - truncated, x);
    }
    return std::modf(x, &whole);
}
} // namespace

float ClipTimeFromNormalized(float t, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                             float& normalizedTime, float& cycles)
{
    float whole = 0.0f;
    const float fraction = FractionAndWhole(t + cycleOffset, whole);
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
