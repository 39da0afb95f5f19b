// What the shell reads from the player settings, through a slot that the
// settings' owner fills; while it is empty the shell takes the default.
#pragma once

#include "runtime/core/utility/Registration.h"

struct PlayerSettingsSlots
{
    // The player setting targetResolution (0: the display's own size).
    int (*GetTargetResolution)();
};

