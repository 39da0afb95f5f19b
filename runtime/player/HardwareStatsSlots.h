// The hardware-statistics report: started with graphics, its pending request
// released at quit. Filled by its owner; empty slots are skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct HardwareStatsSlots
{
    void (*StartReport)();
    void (*ReleaseReport)();
};

