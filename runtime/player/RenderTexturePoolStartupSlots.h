// The temporary render-texture pool's life: created at engine start, emptied
// and destroyed at quit. Filled by the pool's owner; empty slots are skipped.
#pragma once

struct RenderTexturePoolStartupSlots
{
    void (*Create)();
    void (*Destroy)();
    // Releases every pooled texture, in use or not.
    void (*ReleaseAll)();
};

RenderTexturePoolStartupSlots& GetRenderTexturePoolStartupSlots();
