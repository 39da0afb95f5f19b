// The Game Center callback queue, drained by the player loop. Filled by the
// social platform when it joins; an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct GameCenterSlots
{
    // Delivers at most one queued completion callback.
    void (*DrainGameCenterCallbackQueue)();
};

