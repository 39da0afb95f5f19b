// DSP operations: chain membership, active and bypass flags, parameters.
#include "platform/audio/AudioKitDSP.h"

#include "platform/audio/AudioSystemState.h"

#include <algorithm>
#include <cstdio>

namespace qaudio
{

using namespace detail;

namespace
{
// Implements the controls of a single DSP unit: its place in a chain, its two on/off flags, its
// parameters and its end of life. Changes to chain, flags and parameters are made under the
// system's mutex. A parameter is kept in the unit and also passed to the description's
// setparameter callback, which is how the built-in effects receive it. Release unlinks the unit
// from the system before its own callback frees what hangs on m_State.
DSPImpl* Impl(DSP* dsp)
{
    return static_cast<DSPImpl*>(dsp);
}

using Lock = std::lock_guard<std::recursive_mutex>;
} // namespace

Result DSP::release()
{
    DSPImpl* dsp = Impl(this);
    SystemImpl* system = dsp->m_System;
    {
        // The inner scope ends the lock before the release callback runs. By then no chain, slot
        // or system list is meant to refer to the unit.
        Lock lock(system->m_Mutex);
        system->detachDSP(dsp);
        if (dsp->m_PlayingSlot >= 0)
            system->freeSlot(dsp->m_PlayingSlot);
        auto& dsps = system->m_DSPs;
        dsps.erase(std::remove(dsps.begin(), dsps.end(), dsp), dsps.end());
    }
    // The callback gets m_State, which lives inside the unit, so it must run before the delete.
    if (dsp->m_Description.release)
        dsp->m_Description.release(&dsp->m_State);
    KitDelete(dsp, MEMORY_NORMAL);
    return OK;
}

Result DSP::getSystemObject(System** system)
{
    if (system == nullptr)
        return ERR_INVALID_PARAM;
    *system = Impl(this)->m_System;
    return OK;
}

Result DSP::remove()
{
    DSPImpl* dsp = Impl(this);
    Lock lock(dsp->m_System->m_Mutex);
    dsp->m_System->detachDSP(dsp);
    return OK;
}

Result DSP::setActive(bool active)
{
    DSPImpl* dsp = Impl(this);
    Lock lock(dsp->m_System->m_Mutex);
    dsp->m_Active = active;
    return OK;
}

Result DSP::getActive(bool* active)
{
    if (active == nullptr)
        return ERR_INVALID_PARAM;
    *active = Impl(this)->m_Active;
    return OK;
}

Result DSP::setBypass(bool bypass)
{
    DSPImpl* dsp = Impl(this);
    Lock lock(dsp->m_System->m_Mutex);
    dsp->m_Bypass = bypass;
    return OK;
}

Result DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return ERR_INVALID_PARAM;
    *bypass = Impl(this)->m_Bypass;
    return OK;
}

Result DSP::setParameter(int index, float value)
{
    DSPImpl* dsp = Impl(this);
    const DSPDescription& description = dsp->m_Description;
    // Index 16 and up is refused whatever the description claims: numparameters 5 admits 0..4,
    // while 20 would admit only 0..15.
    if (index < 0 || index >= description.numparameters || index >= 16)
        return ERR_INVALID_PARAM;
    Lock lock(dsp->m_System->m_Mutex);
    // The value is stored as given, before the callback sees it. getParameter therefore reports
    // the requested value, not one an effect has clamped, and it stays stored if the callback
    // returns an error.
    dsp->m_Parameters[index] = value;
    if (description.setparameter)
        return description.setparameter(&dsp->m_State, index, value);
    return OK;
}

Result DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
    DSPImpl* dsp = Impl(this);
    if (index < 0 || index >= dsp->m_Description.numparameters || index >= 16)
        return ERR_INVALID_PARAM;
    Lock lock(dsp->m_System->m_Mutex);
    if (value)
        *value = dsp->m_Parameters[index];
    // snprintf cuts the text to fit and terminates it; "%g" gives six significant digits, so 0.5
    // reads "0.5".
    if (valuestr && valuestrlen > 0)
        std::snprintf(valuestr, static_cast<size_t>(valuestrlen), "%g", dsp->m_Parameters[index]);
    return OK;
}

Result DSP::getNumParameters(int* numparams)
{
    if (numparams == nullptr)
        return ERR_INVALID_PARAM;
    *numparams = Impl(this)->m_Description.numparameters;
    return OK;
}

Result DSP::setUserData(void* userdata)
{
    Impl(this)->m_Description.userdata = userdata;
    return OK;
}

Result DSP::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return ERR_INVALID_PARAM;
    *userdata = Impl(this)->m_Description.userdata;
    return OK;
}

} // namespace qaudio
