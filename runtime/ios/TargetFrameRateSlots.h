// The frame rate that the scripts set for the player loop, read by the
// shell's display link. The player loop fills the slot; while it is empty the
// target is the default, -1 (no target).
#pragma once

struct TargetFrameRateSlots
{
    int (*GetTargetFrameRate)();
};

TargetFrameRateSlots& GetTargetFrameRateSlots();
