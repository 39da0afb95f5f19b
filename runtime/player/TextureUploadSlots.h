// The graphics device layer's upload of textures whose images the loading
// thread read. Empty until the device layer fills it; an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct TextureUploadSlots
{
    void (*UploadTexturesReadOnLoadingThread)();
};

