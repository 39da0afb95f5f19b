// Rebuilding the graphics resources after the context that held them was lost.
#include "runtime/gfx/GraphicsResourceSlots.h"
#include "runtime/core/utility/CallSlot.h"

namespace
{
GraphicsResourceSlots gGraphicsResourceSlots{};
} // namespace

GraphicsResourceSlots& GetGraphicsResourceSlots() { return gGraphicsResourceSlots; }

void RecreateGraphicsResources(uint32_t flags)
{
    if (flags & kReuploadTextures)
        CallSlot(gGraphicsResourceSlots.ReuploadAllTextures);
    if (flags & kReloadShaders)
        CallSlot(gGraphicsResourceSlots.ReloadAllShaders);
    if (flags & kRecreateRenderTextures)
        CallSlot(gGraphicsResourceSlots.RecreateAllRenderTextures);
}
