// Calls a service slot (a function pointer its owner fills) when it is filled;
// an empty slot is skipped.
#pragma once

template<class Slot, class... Arguments>
inline void CallSlot(Slot slot, Arguments... arguments)
{
    if (slot != nullptr)
        slot(arguments...);
}
