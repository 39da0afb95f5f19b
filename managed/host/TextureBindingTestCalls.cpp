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

// Player settings of our own while the linear colour space is on (with a
// device that has sRGB textures); the gamma space takes them away again.
PlayerSettings* gLinearSettings = nullptr;

void UseLinearColorSpace(MonoBoolean linear)
{
    if (linear && gLinearSettings == nullptr && PlayerSettingsPointer() == nullptr)
    {
        gLinearSettings = static_cast<PlayerSettings*>(
            Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        gLinearSettings->ResetToDefaults();
        gLinearSettings->m_ActiveColorSpace = 1;
        SetGlobalManagerSlot(kPlayerSettingsSlot, gLinearSettings);
        Registered<GfxDeviceSlots>().HasSRGBTextureSupport = [] { return true; };
    }
    else if (!linear && gLinearSettings != nullptr)
    {
        Registered<GfxDeviceSlots>().HasSRGBTextureSupport = nullptr;
        SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
        DestroyObjectNoChecks(gLinearSettings);
        gLinearSettings = nullptr;
    }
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
