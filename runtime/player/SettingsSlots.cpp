// Storage of the settings' service slots; every slot starts empty.
#include "runtime/player/SettingsSlots.h"

namespace
{
GfxDeviceSlots gGfxDeviceSlots{};
LODManagerSlots gLODManagerSlots{};
ScreenManagerSlots gScreenManagerSlots{};
CursorSlots gCursorSlots{};
} // namespace

GfxDeviceSlots& GetGfxDeviceSlots() { return gGfxDeviceSlots; }
LODManagerSlots& GetLODManagerSlots() { return gLODManagerSlots; }
ScreenManagerSlots& GetScreenManagerSlots() { return gScreenManagerSlots; }
CursorSlots& GetCursorSlots() { return gCursorSlots; }
