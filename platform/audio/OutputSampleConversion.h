// The outputs' one conversion of mixed float samples to 16-bit PCM.
#pragma once

#include <cmath>
#include <cstdint>

namespace qaudio::detail
{
// Full scale is +-1; beyond it the sample saturates. A mix can carry a NaN
// (a source's data the engine did not check): it plays as silence, since
// converting it to an integer would have no defined result.
inline int16_t ToPcm16Sample(float value)
{
    if (std::isnan(value))
        return 0;
    const float clamped = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<int16_t>(std::lround(clamped * 32767.0f));
}
} // namespace qaudio::detail
