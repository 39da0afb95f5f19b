// A DSP unit: a user read callback run on a group's mix each block, or the
// sound of a channel started with playDSP.
#pragma once

#include "platform/audio/AudioKitTypes.h"

namespace qaudio
{

class DSP
{
public:
    // Takes it out of any chain and stops a channel playing it.
    Result release();
    Result getSystemObject(System** system);
    // Takes it out of the chain it is in; a DSP in none answers OK.
    Result remove();
    // An inactive or bypassed DSP passes its input on without calling read.
    Result setActive(bool active);
    Result getActive(bool* active);
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value, char* valuestr, int valuestrlen);
    Result getNumParameters(int* numparams);
    Result setUserData(void* userdata);
    Result getUserData(void** userdata);

protected:
    DSP() = default;
    ~DSP() = default;
    DSP(const DSP&) = delete;
    DSP& operator=(const DSP&) = delete;
};

} // namespace qaudio
