// The device that draws nothing: it keeps the state a caller may read back
// (matrices, viewport, scissor, state objects) and accepts everything else.
#include "runtime/gfx/GfxDeviceNull.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDeviceSetup.h"

#include <cstring>

namespace
{
// Accepts graphics calls without reaching any hardware: buffers ignore uploads and draws, and
// locks are refused. State objects are looked up by description, so equal requests share one
// object that the device keeps. Matrices are copied into the device, and the view and projection
// are also written to the built-in shader values, from which the light conversion takes its view.
// Buffers from MakeVBO are linked to the device and have to go back through ReleaseVBO, while the
// dynamic buffer is made on first use and stays with the device.
class NullVBO final : public VBO
{
public:
    void UploadVertexData(const VertexBufferData&) override {}
    void UploadIndexData(const uint16_t*, int) override {}
    void DrawSubmesh(const ChannelAssigns&, uint32_t, int, int, uint32_t, int) override {}
    void DrawIndexArray(const ChannelAssigns&, const uint16_t*, int, int, uint32_t, uint32_t, int) override {}
    bool LockVertexStream(VertexStreamLock& outLock, int) override
    {
        // The refused lock still resets the caller's structure, so nothing from an earlier lock
        // remains in it.
        outLock = VertexStreamLock{};
        return false;
    }
    void UnlockVertexStream(int) override {}
    bool VertexBufferWasLost() const override { return false; }
    int ReadMemorySize() const override { return 0; }
    void DeleteBuffers() override {}
};

// Has no memory to lend: batches through it draw nothing.
class NullDynamicVBO final : public DynamicVBO
{
public:
    bool LockChunk(uint32_t, int, int, int, void*& outVertices, uint16_t*& outIndices) override
    {
        // Both pointers are cleared before the refusal; callers have to check the result before
        // writing vertices or indices.
        outVertices = nullptr;
        outIndices = nullptr;
        return false;
    }
    void UnlockChunk(int, int) override {}
    void DrawLastChunk(const ChannelAssigns&) override {}
    void DropBuffers() override {}
};

// Searches linearly and compares descriptions byte for byte, so any differing byte leads to a
// separate state. The returned pointer stays valid as the vector grows, because the vector moves
// the unique_ptrs and not the states they own.
template<class State, class Desc>
State* SharedState(std::vector<std::unique_ptr<State>>& states, const Desc& desc)
{
    for (const std::unique_ptr<State>& state : states)
        if (memcmp(&state->desc, &desc, sizeof(Desc)) == 0)
            return state.get();
    states.push_back(std::make_unique<State>());
    states.back()->desc = desc;
    return states.back().get();
}

void CopyMatrix(float* destination, const float* source) { memcpy(destination, source, 16 * sizeof(float)); }
} // namespace

GfxDeviceNull::GfxDeviceNull() : GfxDeviceNull(kGfxRendererNull) {}

// The kind is only passed on to the base class; whatever kind is given, the operations here behave
// the same.
GfxDeviceNull::GfxDeviceNull(GfxDeviceRenderer renderer) : GfxThreadableDevice(renderer)
{
    m_IsThreadable = true;
}

GfxDeviceNull::~GfxDeviceNull() = default;

DeviceBlendState* GfxDeviceNull::MakeBlendState(const GfxBlendStateDesc& desc) { return SharedState(m_BlendStates, desc); }
DeviceDepthState* GfxDeviceNull::MakeDepthState(const GfxDepthStateDesc& desc) { return SharedState(m_DepthStates, desc); }
DeviceStencilState* GfxDeviceNull::MakeStencilState(const GfxStencilStateDesc& desc)
{
    return SharedState(m_StencilStates, desc);
}
DeviceRasterState* GfxDeviceNull::MakeRasterState(const GfxRasterStateDesc& desc)
{
    return SharedState(m_RasterStates, desc);
}

void GfxDeviceNull::AssignWorldMatrix(const float matrix[16]) { CopyMatrix(m_World.m_Data, matrix); }
void GfxDeviceNull::AssignViewMatrix(const float matrix[16])
{
    CopyMatrix(m_View.m_Data, matrix);
    // StoreFixedFunctionLight reads the view from the built-in values and not from m_View, so both
    // copies have to change together.
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView) = m_View;
}
void GfxDeviceNull::AssignProjectionMatrix(const float matrix[16])
{
    CopyMatrix(m_Projection.m_Data, matrix);
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj) = m_Projection;
}
void GfxDeviceNull::ReadWorldViewMatrix(float outMatrix[16]) const
{
    // Works on a copy so that m_View stays as assigned. The operands cannot be swapped, since
    // matrix multiplication depends on order.
    Matrix4x4f worldView = m_View;
    worldView *= m_World;
    CopyMatrix(outMatrix, worldView.m_Data);
}
void GfxDeviceNull::ReadWorldMatrix(float outMatrix[16]) const { CopyMatrix(outMatrix, m_World.m_Data); }
void GfxDeviceNull::ReadViewMatrix(float outMatrix[16]) const { CopyMatrix(outMatrix, m_View.m_Data); }
void GfxDeviceNull::ReadProjectionMatrix(float outMatrix[16]) const { CopyMatrix(outMatrix, m_Projection.m_Data); }
void GfxDeviceNull::ReadDeviceProjectionMatrix(float outMatrix[16]) const
{
    CopyMatrix(outMatrix, m_Projection.m_Data);
    // Adjusts the caller's copy in place; m_Projection keeps the matrix as assigned, which
    // ReadProjectionMatrix returns.
    CalculateDeviceProjectionMatrix(outMatrix, m_UsesOpenGLClipSpace, m_ProjectionYFlip);
}

void GfxDeviceNull::AssignViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x, m_Viewport[1] = y, m_Viewport[2] = width, m_Viewport[3] = height;
}
void GfxDeviceNull::ReadViewport(int outRect[4]) const { memcpy(outRect, m_Viewport, sizeof(m_Viewport)); }
void GfxDeviceNull::AssignScissorRect(int x, int y, int width, int height)
{
    m_Scissor[0] = x, m_Scissor[1] = y, m_Scissor[2] = width, m_Scissor[3] = height;
    // Assigning a rectangle also switches the scissor on; there is no separate call for that here.
    m_ScissorEnabled = true;
}
void GfxDeviceNull::ReadScissorRect(int outRect[4]) const { memcpy(outRect, m_Scissor, sizeof(m_Scissor)); }

VBO* GfxDeviceNull::MakeVBO()
{
    VBO* vbo = QORTA_NEW(NullVBO, kMemGfxDevice)();
    LinkVBO(*vbo);
    return vbo;
}

void GfxDeviceNull::ReleaseVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Unlinking takes the buffer by reference, so it has to happen while the object still exists.
    // The delete uses the same memory label as the allocation in MakeVBO.
    UnlinkVBO(*vbo);
    QORTA_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO& GfxDeviceNull::AccessDynamicVBO()
{
    // Made on the first call; later calls return the same object, which the device owns and
    // callers must not delete.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = std::make_unique<NullDynamicVBO>();
    return *m_DynamicVBO;
}

// The caller receives a raw pointer allocated under kMemGfxDevice, so it has to be released with
// QORTA_DELETE and that label.
GfxDevice* CreateNullGfxDevice() { return QORTA_NEW(GfxDeviceNull, kMemGfxDevice)(); }
