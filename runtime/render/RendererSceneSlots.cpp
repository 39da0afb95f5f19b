// Storage of the renderer scene's slots.
#include "runtime/render/RendererSceneSlots.h"

RendererSceneSlots& GetRendererSceneSlots()
{
    static RendererSceneSlots slots{};
    return slots;
}
