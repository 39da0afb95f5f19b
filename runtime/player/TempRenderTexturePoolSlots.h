// The pool of temporary render textures, aged once a frame by the player loop
// (and emptied of unused ones after a replacing level load). Filled by the
// pool's owner while the pool exists; an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct TempRenderTexturePoolSlots
{
    // Advances the pool's frame stamp and destroys pooled textures idle for
    // more than that many frames.
    void (*ReleaseOld)(int frames);
    // Start-up and shut-down.
    void (*Create)();
    void (*Destroy)();
    // Releases every pooled texture, in use or not.
    void (*ReleaseAll)();
};

