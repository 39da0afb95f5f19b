// What the recording client hands its callers instead of the real device's
// objects: each record exists at once on the main thread and holds the real
// object once the device (or the worker, through a later command) made it.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/GPUSkinningInfo.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/RenderSurfaceBase.h"
#include "runtime/gfx/TextureCombiners.h"

#include <atomic>
#include <cstdint>

class VBO;

// A state record: the caller's description (first, so callers may read it as
// the device state) followed by the real device's state object.
template<class DeviceState>
struct ClientStateRecord : DeviceState
{
    DeviceState* real = nullptr;
};
using ClientBlendState = ClientStateRecord<DeviceBlendState>;
using ClientDepthState = ClientStateRecord<DeviceDepthState>;
using ClientStencilState = ClientStateRecord<DeviceStencilState>;
using ClientRasterState = ClientStateRecord<DeviceRasterState>;

// The client's handle of a render surface. The two back-buffer records hold
// no real surface: they stand for the real device's back buffer of the moment.
struct ClientSurfaceRecord : RenderSurfaceBase
{
    RenderSurfaceBase* real = nullptr;
    int32_t depthFormat = 0;
};

// The descriptions are copied: the worker reads them after the caller's call.
struct ClientCombinerRecord : TextureCombinersHandle
{
    TextureCombinersHandle* real = nullptr;
    DynamicArray<ShaderTextureEnv> copies{kMemGfxDevice};
};

// A compute program as a cell the worker fills.
struct ClientComputeProgram
{
    ComputeProgramHandle* real = nullptr;
};

// The client's wrapper of a GPU skinning object: the destination is the
// client's buffer, whose real buffer the worker finds through its holder.
class ClientGPUSkinningInfo : public GPUSkinningInfo
{
public:
    explicit ClientGPUSkinningInfo(GPUSkinningInfo* real) : m_Real(real) {}

    int GetVertexCount() const override { return m_Real->GetVertexCount(); }
    uint32_t GetChannelMask() const override { return m_Real->GetChannelMask(); }
    int GetStride() const override { return m_Real->GetStride(); }
    VBO* GetDestVBO() const override { return m_DestVBO; }
    int GetBonesPerVertex() const override { return m_Real->GetBonesPerVertex(); }
    void SetVertexCount(int count) override { m_Real->SetVertexCount(count); }
    void SetChannelMask(uint32_t mask) override { m_Real->SetChannelMask(mask); }
    void SetStride(int stride) override { m_Real->SetStride(stride); }
    void SetDestVBO(VBO* vbo) override { m_DestVBO = vbo; }
    void SetBonesPerVertex(int bones) override { m_Real->SetBonesPerVertex(bones); }
    void UpdateSourceData(const void*, const void*, bool) override {}
    void UpdateSourceBones(int, const Matrix4x4f*) override {}
    void SkinToBuffer(bool) override {}

    GPUSkinningInfo* GetReal() const { return m_Real; }

private:
    GPUSkinningInfo* m_Real;
};

// Where a client buffer's real VBO lives: the worker fills it when it makes the
// buffer, and keeps the buffer's indices here, since a VBO may draw from the
// index memory it was given long after the upload.
struct ThreadedVBOHolder
{
    std::atomic<VBO*> vbo{nullptr};
    DynamicArray<uint16_t> indices{kMemGfxDevice};

    VBO* Get() const { return vbo.load(std::memory_order_acquire); }
};

// A compute constant buffer as the client hands it out: the real handle and its size.
struct ClientConstantBufferCell
{
    intptr_t handle = 0;
    int32_t size = 0;
};
