// Reverb operations: createReverb makes none on this host, so each answers
// that reverb is not supported here.
#include "platform/audio/AudioKitReverb.h"

namespace qaudio
{

Result Reverb::release()
{
    return ERR_UNSUPPORTED;
}

Result Reverb::set3DAttributes(const Vector*, float, float)
{
    return ERR_UNSUPPORTED;
}

Result Reverb::setProperties(const ReverbProperties*)
{
    return ERR_UNSUPPORTED;
}

Result Reverb::getProperties(ReverbProperties*)
{
    return ERR_UNSUPPORTED;
}

Result Reverb::setActive(bool)
{
    return ERR_UNSUPPORTED;
}

Result Reverb::getActive(bool* active)
{
    if (active)
        *active = false;
    return ERR_UNSUPPORTED;
}

} // namespace qaudio
