// Internal calls of the managed Display class: sizes and buffers of a
// screen's rendering surface, asked through the surfaces' slots.
#include "runtime/bindings/BindingsRegistrations.h"
#include "runtime/bindings/InternalCallTable.h"

namespace
{
struct RenderBufferValue
{
    int renderTextureInstanceID;
    void* bufferPointer;
};

void SurfaceSize(void* display, int* width, int* height)
{
    *width = *height = 0;
    if (Registered<DisplayBindingSlots>().SurfaceSize != nullptr)
        Registered<DisplayBindingSlots>().SurfaceSize(display, width, height);
}

// The system and the rendering size are the same surface's on this platform.
void Display_CUSTOM_GetSystemExtImpl(void* display, int* width, int* height) { SurfaceSize(display, width, height); }
void Display_CUSTOM_GetRenderingExtImpl(void* display, int* width, int* height) { SurfaceSize(display, width, height); }

// Only the buffer handle is written; the first word stays as the caller had it.
void Display_CUSTOM_GetRenderingBuffersImpl(void* display, RenderBufferValue* color, RenderBufferValue* depth)
{
    void* colorBuffer = nullptr;
    void* depthBuffer = nullptr;
    if (Registered<DisplayBindingSlots>().RenderingBuffers != nullptr)
        Registered<DisplayBindingSlots>().RenderingBuffers(display, &colorBuffer, &depthBuffer);
    color->bufferPointer = colorBuffer;
    depth->bufferPointer = depthBuffer;
}

void Display_CUSTOM_SetRenderingResolutionImpl(void* display, int width, int height)
{
    if (Registered<DisplayBindingSlots>().SetRenderingResolution != nullptr)
        Registered<DisplayBindingSlots>().SetRenderingResolution(display, width, height);
}

void Display_CUSTOM_ActivateDisplayImpl(void*) {}

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Display::GetSystemExtImpl", &Display_CUSTOM_GetSystemExtImpl),
    INTERNAL_CALL_ROW("QortaEngine.Display::GetRenderingExtImpl", &Display_CUSTOM_GetRenderingExtImpl),
    INTERNAL_CALL_ROW("QortaEngine.Display::GetRenderingBuffersImpl", &Display_CUSTOM_GetRenderingBuffersImpl),
    INTERNAL_CALL_ROW("QortaEngine.Display::SetRenderingResolutionImpl", &Display_CUSTOM_SetRenderingResolutionImpl),
    INTERNAL_CALL_ROW("QortaEngine.Display::ActivateDisplayImpl", &Display_CUSTOM_ActivateDisplayImpl),
};
} // namespace

InternalCallGroup DisplayBindingRows() { return MakeInternalCallGroup(kRows); }
