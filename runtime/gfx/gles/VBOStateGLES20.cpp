// The OpenGL ES 2.0 device's vertex-buffer members: built with the device,
// partly dropped whenever its state cache is reset.
#include "runtime/gfx/gles/VBOStateGLES20.h"

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/gles/DynamicVBOGLES20.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/VBOGLES20.h"

namespace
{
// Turns a GL buffer name into a pointer-shaped key for the allocation tracker, with the top two
// bits set: name 5 gives 0xC0000005. The key depends on the name alone, so the entry has to be
// removed while the name is still held.
const void* TrackedVBOStateKey(uint32_t name)
{
    return reinterpret_cast<const void*>(uintptr_t(name | 0xC0000000u));
}
} // namespace

VertexBuffersGLES20::VertexBuffersGLES20()
{
    // Built with the device, which has no way to go on without them.
    quadIndices = static_cast<uint16_t*>(LabelAllocOrAbort(kImmediateQuads * 12, kMemGfxDevice, 16, __FILE__, __LINE__));
    for (int q = 0; q < kImmediateQuads; ++q)
    {
        // Quad 1 has b = 4 and gets the triangles 5, 6, 4 and 6, 7, 4. The last quad starts at
        // vertex 8188, so every index fits in 16 bits.
        const uint16_t b = uint16_t(4 * q);
        uint16_t* out = quadIndices + 6 * q;
        out[0] = uint16_t(b + 1);
        out[1] = uint16_t(b + 2);
        out[2] = b;
        out[3] = uint16_t(b + 2);
        out[4] = uint16_t(b + 3);
        out[5] = b;
    }
}

VertexBuffersGLES20::~VertexBuffersGLES20()
{
    if (quadIndexBuffer != 0)
    {
        UnregisterTrackedAllocation(TrackedVBOStateKey(quadIndexBuffer));
        DeleteVertexBuffersGLES20(1, &quadIndexBuffer);
    }
    QORTA_FREE(kMemGfxDevice, quadIndices);
    if (dynamicVBO != nullptr)
        QORTA_DELETE(dynamicVBO, kMemGfxDevice);
}

void VertexBuffersGLES20::ResetWithStateCache()
{
    if (quadIndexBuffer != 0)
    {
        UnregisterTrackedAllocation(TrackedVBOStateKey(quadIndexBuffer));
        DeleteVertexBuffersGLES20(1, &quadIndexBuffer);
        quadIndexBuffer = 0;
    }
    // Clearing keeps the vector's capacity, so the next batch can reuse the memory.
    vertices.clear();
    current = ImmediateVertexGLES20{};
    if (gGLFunctions != nullptr)
        DisableAllVertexAttribsGLES20();
}

void VertexBuffersGLES20::ForgetContextObjects()
{
    // The names died with the context, so only the tracker entry goes, with no GL delete.
    // quadIndices is client memory and survives.
    if (quadIndexBuffer != 0)
        UnregisterTrackedAllocation(TrackedVBOStateKey(quadIndexBuffer));
    quadIndexBuffer = 0;
    if (dynamicVBO != nullptr)
        dynamicVBO->DropBuffers();
}
