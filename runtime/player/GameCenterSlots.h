// The Game Center callback queue, drained by the player loop. Filled by the
// social platform when it joins; an empty slot is skipped.
#pragma once

struct GameCenterSlots
{
    // Delivers at most one queued completion callback.
    void (*DrainGameCenterCallbackQueue)();
};

GameCenterSlots& GetGameCenterSlots();
