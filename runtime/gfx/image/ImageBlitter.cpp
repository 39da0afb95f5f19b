// Filling the pixel views' blitter slots.
#include "runtime/gfx/image/ImageBlitter.h"

#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/image/ImageBlitting.h"
#include "runtime/gfx/image/ImageClearing.h"

// Assigns all four slots in one go, so an earlier registration is replaced whole and repeating the
// call changes nothing.
void RegisterImageBlitter()
{
    Registered<ImageBlitterSlots>() = ImageBlitterSlots{&BlitPixels, &BlitPixelsAt, &FlipPixelsVertically, &ClearPixels};
}
