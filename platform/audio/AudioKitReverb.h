// A 3D reverb zone (createReverb; AudioKitEffects.cpp mixes it): heard in
// full by a listener within its minimum distance, not at all beyond its
// maximum, linearly between; the active zones' properties blend by those
// weights into one reverb that every channel sends to by its room level.
#pragma once

#include "platform/audio/AudioKitTypes.h"

namespace qaudio
{

class Reverb
{
public:
    Result release();
    Result set3DAttributes(const Vector* position, float mindistance, float maxdistance);
    Result get3DAttributes(Vector* position, float* mindistance, float* maxdistance);
    Result setProperties(const ReverbProperties* properties);
    Result getProperties(ReverbProperties* properties);
    Result setActive(bool active);
    Result getActive(bool* active);

protected:
    Reverb() = default;
    ~Reverb() = default;
    Reverb(const Reverb&) = delete;
    Reverb& operator=(const Reverb&) = delete;
};

} // namespace qaudio
