// The OpenGL ES 2.0 device's side of the shell's display surfaces: the
// display's GL names become the device's shell records.
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/RenderSurfaceGLES20.h"

#include <unordered_map>

namespace
{
void AttachFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    RegisterShellFramebuffer(color, depth, framebuffer);
    // The back buffer is looked up under its colour record alone: the depth
    // buffer is the display's attachment, not the device's.
    if (depth != nullptr)
        RegisterShellFramebuffer(color, nullptr, framebuffer);
}

bool SurfaceSize(const RenderSurfaceBase* surface, int& width, int& height)
{
    if (surface == nullptr)
        return false;
    width = surface->width;
    height = surface->height;
    return true;
}

int TextureIDForGLTexture(uint32_t texture)
{
    if (texture == 0)
        return 0;
    // The display's render textures are few and live long: their IDs are kept.
    static std::unordered_map<uint32_t, int> s_IDs;
    int& id = s_IDs[texture];
    if (id == 0 || uint32_t(TextureIdMap::Find(id)) != texture)
    {
        id = RenderThreadGfxDevice().MakeTextureID();
        TextureIdMap::Update(id, texture);
    }
    return id;
}
} // namespace

void RegisterDisplaySurfacesGLES20()
{
    DisplaySurfaceSlots& slots = GetDisplaySurfaceSlots(kSurfaceBackEndGLES2);
    slots.SetBackBuffer = &BindShellBackBuffer;
    slots.GetSurfaceSize = &SurfaceSize;
    slots.WrapColorSurface = &CreateShellColorSurface;
    slots.WrapDepthSurface = &CreateShellDepthSurface;
    slots.DestroySurface = &DeleteShellSurface;
    slots.AttachFramebuffer = &AttachFramebuffer;
    slots.TextureIDForGLTexture = &TextureIDForGLTexture;
}
