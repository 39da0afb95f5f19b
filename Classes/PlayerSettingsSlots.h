// What the shell reads from the player settings, through a slot that the
// settings' owner fills; while it is empty the shell takes the default.
#pragma once

struct PlayerSettingsSlots
{
    // The player setting targetResolution (0: the display's own size).
    int (*GetTargetResolution)();
};

extern PlayerSettingsSlots g_PlayerSettingsSlots;
