// Internal calls through which the managed texture tests set what scripts
// cannot: whether the screen may be read back, the active colour space and
// the device's largest texture.
// Registering them also makes the temporary render-texture pool, which the
// player makes at start-up.
#include "managed/host/TestInternalCalls.h"

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/TextureGlobalSettings.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/Object.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/SettingsRegistrations.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <mono/metadata/loader.h>

namespace
{
void SetScreenReadAllowedForTest(MonoBoolean allowed) { SetScreenReadAllowed(allowed != 0); }

// The linear colour space: the player settings' active space 1 (settings of
// our own when there are none) and a device with sRGB textures; turning it
// off puts back what was there.
struct LinearColorSpaceState
{
    bool on = false;
    PlayerSettings* made = nullptr;
    int previousSpace = 0;
    bool (*previousSRGBSupport)() = nullptr;
} gLinear;

void UseLinearColorSpace(MonoBoolean linear)
{
    if ((linear != 0) == gLinear.on)
        return;
    bool (*&sRGBSupport)() = Registered<GfxDeviceSlots>().HasSRGBTextureSupport;
    if (linear)
    {
        PlayerSettings* settings = PlayerSettingsPointer();
        if (settings == nullptr)
        {
            settings = static_cast<PlayerSettings*>(
                Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
            settings->ResetToDefaults();
            SetGlobalManagerSlot(kPlayerSettingsSlot, settings);
            gLinear.made = settings;
        }
        gLinear.previousSpace = settings->m_ActiveColorSpace;
        settings->m_ActiveColorSpace = 1;
        gLinear.previousSRGBSupport = sRGBSupport;
        sRGBSupport = [] { return true; };
    }
    else
    {
        sRGBSupport = gLinear.previousSRGBSupport;
        if (gLinear.made != nullptr)
        {
            SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
            DestroyObjectNoChecks(gLinear.made);
            gLinear.made = nullptr;
        }
        else if (PlayerSettings* settings = PlayerSettingsPointer())
            settings->m_ActiveColorSpace = gLinear.previousSpace;
    }
    gLinear.on = linear != 0;
}

// The device's largest texture side; answers the one it replaces.
int SetMaxTextureSize(int size)
{
    const int previous = GetGfxCaps().maxTextureSize;
    GetGfxCaps().maxTextureSize = size;
    return previous;
}

struct TextureTestCall
{
    const char* name;
    const void* function;
};

const TextureTestCall kTextureTestCalls[] = {
    {"QortaEngine.Tests.TextureTestCalls::SetScreenReadAllowed", (const void*)SetScreenReadAllowedForTest},
    {"QortaEngine.Tests.TextureTestCalls::UseLinearColorSpace", (const void*)UseLinearColorSpace},
    {"QortaEngine.Tests.TextureTestCalls::SetMaxTextureSize", (const void*)SetMaxTextureSize},
};
} // namespace

void RegisterTextureBindingTestCalls()
{
    CreateTempRenderTexturePool();
    for (const TextureTestCall& call : kTextureTestCalls)
        mono_add_internal_call(call.name, call.function);
}
