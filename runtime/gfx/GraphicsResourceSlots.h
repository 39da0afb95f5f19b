// What rebuilding the graphics resources after a lost context needs of the
// texture, shader and render-texture code, filled by each owner. An empty slot
// is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

#include <cstdint>

// Flags of RecreateGraphicsResources; the OpenGL ES devices pass all three
// after a context loss.
enum GraphicsResourceFlags : uint32_t
{
    kRecreateRenderTextures = 1,
    kReloadShaders = 2,
    kReuploadTextures = 4,
    kRecreateAllGraphicsResources = 7,
};

struct GraphicsResourceSlots
{
    // Uploads every texture object (Texture and its subclasses) again.
    void (*ReuploadAllTextures)();
    void (*ReloadAllShaders)();
    // Releases every render texture's device surfaces and creates them again.
    void (*RecreateAllRenderTextures)();
};

// Textures first, then shaders, then render textures, each when its flag is set.
void RecreateGraphicsResources(uint32_t flags);
