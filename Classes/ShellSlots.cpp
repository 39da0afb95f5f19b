// The shell's slots for services whose owners fill them; empty at start.
#include "Classes/DisplayManagerSlots.h"
#include "Classes/PlayerSettingsSlots.h"

PlayerSettingsSlots g_PlayerSettingsSlots = {};
DisplayManagerSlots g_DisplayManagerSlots = {};
