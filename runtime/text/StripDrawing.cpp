// Drawing a strip: lock a chunk, build into it, draw it in camera space.
#include "runtime/text/StripDrawing.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/VBO.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <cstdint>

bool DrawCameraFacingStrip(LineParameters& parameters, const Vector3f* points, int n, const Matrix4x4f& cameraToWorld,
                           const MaterialPropertyBlock* block, uint32_t channels)
{
    // The chunk counts its bytes in 32 bits: a longer strip would wrap that
    // count and be written past the chunk's end.
    if (n < 2 || n > INT32_MAX / (2 * (int)sizeof(StripVertex)))
        return false;
    GfxDevice& device = CurrentGfxDevice();
    DynamicVBO& vbo = device.AccessDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    if (!vbo.LockChunk(kStripChannelMask, 2 * n, 0, kChunkStrip, vertices, indices) || vertices == nullptr)
        return false;
    parameters.outVertices = static_cast<StripVertex*>(vertices);
    BuildCameraFacingStrip(parameters, points, n);
    parameters.outVertices = nullptr;
    vbo.UnlockChunk(2 * n, 0);
    device.AssignWorldMatrix(cameraToWorld.GetPtr());
    if (block != nullptr)
    {
        GfxPropertyBlockView view;
        view.entries = reinterpret_cast<const GfxPropertyBlockEntry*>(block->GetEntries().data());
        view.entryCount = (int)block->GetEntries().size();
        view.values = reinterpret_cast<const float*>(block->GetValues().data());
        view.valueCount = (int)block->GetValues().size();
        device.AssignPropertyBlock(view);
    }
    ChannelAssigns assigns;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((channels & (1u << c)) != 0)
            assigns.Bind(ShaderChannel(c), ShaderChannelBinding::DefaultSlotForChannel(ShaderChannel(c)));
    vbo.DrawLastChunk(assigns);
    return true;
}
