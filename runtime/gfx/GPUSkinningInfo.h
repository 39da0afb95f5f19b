// The device-side record of one skinned mesh for skinning on the GPU: what the
// skinned mesh renderer tells it (vertex count, channels, stride, destination
// buffer, bones per vertex) and the three operations that upload the source
// vertices, upload the bone matrices and queue the skinning. Back ends that
// skin on the GPU derive from it; GfxDevice::MakeGpuSkinningInfo makes them.
#pragma once

#include <cstdint>

#include "runtime/core/math/Matrix4x4f.h"
class VBO;

struct GPUSkinningInfo
{
    // Vertex channel bits of the channel mask.
    static constexpr uint32_t kChannelPosition = 1;
    static constexpr uint32_t kChannelNormal = 2;
    static constexpr uint32_t kChannelTangent = 0x20;

    GPUSkinningInfo() = default;
    virtual ~GPUSkinningInfo() = default;
    GPUSkinningInfo(const GPUSkinningInfo&) = delete;
    GPUSkinningInfo& operator=(const GPUSkinningInfo&) = delete;

    virtual int GetVertexCount() const { return m_VertexCount; }
    virtual uint32_t GetChannelMask() const { return m_ChannelMask; }
    virtual int GetStride() const { return m_Stride; }
    virtual VBO* GetDestVBO() const { return m_DestVBO; }
    virtual int GetBonesPerVertex() const { return m_BonesPerVertex; }
    virtual void SetVertexCount(int count) { m_VertexCount = count; }
    virtual void SetChannelMask(uint32_t mask) { m_ChannelMask = mask; }
    virtual void SetStride(int stride) { m_Stride = stride; }
    virtual void SetDestVBO(VBO* vbo) { m_DestVBO = vbo; }
    virtual void SetBonesPerVertex(int bones) { m_BonesPerVertex = bones; }

    // vertices: GetStride bytes per vertex (position, then normal and tangent
    // as the mask says); influences: per vertex one 32-bit index (1 bone), or
    // the weights then the indices (2 or 4 bones). The GPU copy is rewritten
    // only when its buffer was (re)made or force is set.
    virtual void UpdateSourceData(const void* vertices, const void* influences, bool force) = 0;
    // 4 x 4 column-major matrices, one per bone.
    virtual void UpdateSourceBones(int boneCount, const Matrix4x4f* bones) = 0;
    // Queues the skinning into the destination buffer; runNow runs every queued job.
    virtual void SkinToBuffer(bool runNow) = 0;

protected:
    int32_t m_VertexCount = 0;
    uint32_t m_ChannelMask = 0;
    int32_t m_Stride = 0;
    VBO* m_DestVBO = nullptr;
    int32_t m_BonesPerVertex = 4;
};
