// The audio system as the player loop drives it. Audio exists while its owner
// keeps these slots filled; an empty slot is skipped.
#pragma once

struct AudioSlots
{
    // Inside each fixed step, before the fixed-update scripts.
    void (*FixedUpdate)();
    // Once a frame, after the late-update scripts.
    void (*Update)();
};

AudioSlots& GetAudioSlots();
