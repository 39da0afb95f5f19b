// A 3D reverb zone. createReverb answers ERR_UNSUPPORTED on this host until
// reverb is mixed, so no Reverb object exists yet; the operations are the
// ones its callers use.
#pragma once

#include "platform/audio/AudioKitTypes.h"

namespace qaudio
{

class Reverb
{
public:
    Result release();
    Result set3DAttributes(const Vector* position, float mindistance, float maxdistance);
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
