// The on-screen keyboard as scene changes need it. Filled by the keyboard
// bridge; an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct KeyboardSlots
{
    void (*HideOnScreenKeyboard)();
};

