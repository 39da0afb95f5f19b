// The cursor manager's end at shut-down. Filled by its owner; an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct CursorManagerSlots
{
    void (*Destroy)();
};

