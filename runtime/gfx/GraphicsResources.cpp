// Rebuilding the graphics resources after the context that held them was lost.
#include "runtime/gfx/GfxRegistrations.h"

#include "runtime/core/utility/Registration.h"

void RecreateGraphicsResources(uint32_t flags)
{
    if (flags & kReuploadTextures)
        CallSlot(Registered<GraphicsResourceSlots>().ReuploadAllTextures);
    if (flags & kReloadShaders)
        CallSlot(Registered<GraphicsResourceSlots>().ReloadAllShaders);
    if (flags & kRecreateRenderTextures)
        CallSlot(Registered<GraphicsResourceSlots>().RecreateAllRenderTextures);
}
