// The slots that the loading thread and the level loads call, one record per
// owning service; each owner fills its own.
#include "runtime/player/DeviceIdentitySlots.h"
#include "runtime/player/LightmapSettingsSlots.h"
#include "runtime/player/PlayerStartupSlots.h"
#include "runtime/player/RendererSlots.h"
#include "runtime/player/SubstanceSystemSlots.h"
#include "runtime/player/TextureUploadSlots.h"
#include "runtime/player/UnloadUnusedAssetsSlots.h"

// The record is zeroed when first asked for, so every slot is null until its owner fills it and
// callers must test before calling. Owners and callers share it through the returned reference; a
// copy would miss slots filled later. The getters below work the same way.
TextureUploadSlots& GetTextureUploadSlots()
{
    static TextureUploadSlots slots{};
    return slots;
}

SubstanceSystemSlots& GetSubstanceSystemSlots()
{
    static SubstanceSystemSlots slots{};
    return slots;
}

DeviceIdentitySlots& GetDeviceIdentitySlots()
{
    static DeviceIdentitySlots slots{};
    return slots;
}

UnloadUnusedAssetsSlots& GetUnloadUnusedAssetsSlots()
{
    static UnloadUnusedAssetsSlots slots{};
    return slots;
}

PlayerStartupSlots& GetPlayerStartupSlots()
{
    static PlayerStartupSlots slots{};
    return slots;
}

LightmapSettingsSlots& GetLightmapSettingsSlots()
{
    static LightmapSettingsSlots slots{};
    return slots;
}

// OffsetLoadedLightmapIndices shifts renderers only when both the reading and the writing index
// slot are filled.
RendererSlots& GetRendererSlots()
{
    static RendererSlots slots{};
    return slots;
}

