// The shell's slots for services whose owners fill them; empty at start.
#include "Classes/DisplayManagerSlots.h"
#include "Classes/EngineViewSlots.h"
#include "Classes/PlayerSettingsSlots.h"
#include "Classes/ShellServiceSlots.h"

PlayerSettingsSlots g_PlayerSettingsSlots = {};
DisplayManagerSlots g_DisplayManagerSlots = {};
EngineViewSlots g_EngineViewSlots = {};
ShellServiceSlots g_ShellServiceSlots = {};
