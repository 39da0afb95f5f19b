// Mesh device buffers (made, filled and refilled only on change) and the
// skinning caches derived from the skin.
#include "runtime/mesh/Mesh.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"

#include <algorithm>

// Uploads run through UpdateVertexBuffer, which fills the mesh's own VBO, or through
// UploadToBuffer, which fills a caller's; both take their description from BuildVertexUpload.
// PrepareVertexBuffer is the lazy way in and goes on to UpdateVertexBuffer when data is dirty or a
// channel is new, while UploadMeshData uploads at once and may then drop the main-memory copies.
// The skinning getters build bone boxes, reduced influences and the largest bone index on first
// request and keep them until FreeSkinningCaches empties them. Both halves read the same vertex
// block and skin, so UploadMeshData clears the caches before it touches the block.
static_assert(sizeof(ChannelInfo) == sizeof(VertexChannelRecord) && sizeof(StreamInfo) == sizeof(VertexStreamRecord),
              "the upload description copies the layout records");

void Mesh::AddDefaultColors(uint32_t wantedChannels)
{
    // Without main-memory vertices there is nothing to extend, so a mesh whose block was freed
    // keeps the channels it was uploaded with.
    if (!HasVertexData() || (wantedChannels & kVertexMaskColor) == 0 || m_VertexData.HasChannel(kVertexChannelColor))
        return;
    ResizeVertices(GetVertexCount(), GetAvailableChannels() | kVertexMaskColor);
    // The pointer and stride are fetched after the resize, since the resize lays the block out
    // anew. Colours may be interleaved with other channels, hence four bytes per stride rather
    // than one memset over everything.
    int stride = 0;
    if (uint8_t* colors = m_VertexData.GetChannelPointer(kVertexChannelColor, stride))
        for (uint32_t v = 0; v < GetVertexCount(); ++v)
            memset(colors + (size_t)v * stride, 255, 4);
}

void Mesh::BuildVertexUpload(uint32_t channelMask, VertexBufferData& out)
{
    // Comes first because it can add a channel, which changes the records and the data pointer
    // read below. The mask matters for this step alone: the records of all channels are copied
    // whatever it holds.
    AddDefaultColors(channelMask);
    memcpy(out.channels, m_VertexData.GetChannels(), sizeof(ChannelInfo) * kVertexChannelCount);
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        // The device's record keeps the stored byte order: stride third.
        const StreamInfo& stream = m_VertexData.GetStream(s);
        out.streams[s] = VertexStreamRecord{ stream.channelMask, stream.offset, 0, 0, stream.stride, 0 };
    }
    // Shaders that read the second texture coordinate read the first when
    // there is no second.
    if (!m_VertexData.HasChannel(kVertexChannelUV2) && m_VertexData.HasChannel(kVertexChannelUV))
    {
        // No vertex data is duplicated: the UV2 record becomes a copy of the UV record, so both
        // name the same bytes, and the stream's mask gains the UV2 bit to match.
        const ChannelInfo& uv = m_VertexData.GetChannel(kVertexChannelUV);
        memcpy(&out.channels[kVertexChannelUV2], &uv, sizeof(uv));
        out.streams[uv.stream].channelMask |= kVertexMaskUV2;
    }
    // Points into the mesh's own block, so the description holds good only until the vertex data
    // is next resized or freed.
    out.data = m_VertexData.GetDataPtr();
    out.dataSize = (int32_t)m_VertexData.GetDataSize();
    out.vertexCount = (int32_t)GetVertexCount();
}

void Mesh::UpdateVertexBuffer(uint32_t wantedChannels)
{
    if (m_IndexBuffer.empty())
    {
        ReleaseVertexBuffer();
        return;
    }
    if (m_VBO == nullptr)
    {
        m_VBO = CurrentGfxDevice().MakeVBO();
        m_VBO->AssignOptionByte(m_EngineInternal ? 1 : 0);
    }
    // Channels accumulate: a user asking for UV after another asked for normals gets a buffer
    // serving both, and alternating requests do not cause an upload each time.
    const uint32_t channels = m_UploadedChannels | wantedChannels;
    if (m_VerticesDirty || channels != m_UploadedChannels)
    {
        if (m_Dynamic)
            m_VBO->AssignStreamMode(0, kVBOStreamModeDynamic);
        VertexBufferData upload{};
        BuildVertexUpload(channels, upload);
        m_VBO->UploadVertexData(upload);
    }
    if (m_IndicesDirty)
    {
        if (m_Dynamic)
            m_VBO->AssignOptionFlag(true);
        m_VBO->UploadIndexData(reinterpret_cast<const uint16_t*>(m_IndexBuffer.data()), (int)GetTotalIndexCount());
    }
    m_VerticesDirty = m_IndicesDirty = false;
    m_UploadedChannels = channels;
}

VBO* Mesh::PrepareVertexBuffer(uint32_t wantedChannels)
{
    if (wantedChannels == 0)
        wantedChannels = kVertexMaskPosition;
    // UploadMeshData may have freed the vertices of such a mesh, so the existing buffer is
    // returned as it is, even if it lacks a wanted channel.
    if (!m_IsReadable && !m_KeepVertices && m_VBO != nullptr)
        return m_VBO;
    // A lost device buffer leaves the dirty flags untouched, so the loss is turned into a dirty
    // flag here to force a refill.
    if (m_Dynamic && m_VBO != nullptr && m_VBO->VertexBufferWasLost())
        m_VerticesDirty = true;
    if ((m_UploadedChannels | wantedChannels) != m_UploadedChannels || m_VerticesDirty || m_IndicesDirty)
        UpdateVertexBuffer(wantedChannels);
    return m_VBO;
}

// Leaves the dirty flags and m_UploadedChannels alone, because they describe the mesh's own VBO
// and not the one passed in. A mesh without indices uploads nothing and gives false.
bool Mesh::UploadToBuffer(uint32_t wantedChannels, VBO& buffer)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData upload{};
    BuildVertexUpload(wantedChannels, upload);
    buffer.UploadVertexData(upload);
    buffer.UploadIndexData(reinterpret_cast<const uint16_t*>(m_IndexBuffer.data()), (int)GetTotalIndexCount());
    return true;
}

void Mesh::UploadMeshData(bool makeUnreadable)
{
    if (makeUnreadable)
        m_IsReadable = false;
    FreeSkinningCaches();
    ResizeVertices(GetVertexCount(), GetAvailableChannels());
    // A skinned mesh stops here and keeps its vertices, skin and indices in main memory, even when
    // it was just made unreadable.
    if (!m_Skin.empty() || !HasCurrentGfxDevice())
        return;
    if (m_IsReadable)
    {
        UpdateVertexBuffer(GetAvailableChannels());
        return;
    }
    // Once the vertices are gone AddDefaultColors can no longer add white, so colours are asked
    // for now, ahead of any shader that may want them.
    UpdateVertexBuffer(GetAvailableChannels() | (m_KeepVertices ? 0u : (uint32_t)kVertexMaskColor));
    if (!m_KeepVertices && m_VBO != nullptr && !m_VBO->LacksVertexBuffer())
    {
        m_VertexData.FreeData();
        m_VBO->ReleaseSourceData();
    }
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    if (!m_KeepIndices && m_VBO != nullptr && !m_VBO->LacksIndexBuffer())
        std::vector<uint8_t>().swap(m_IndexBuffer);
}

// ------------------------------------------------------------ skinning caches

void Mesh::FreeSkinningCaches()
{
    std::vector<MinMaxAABB>().swap(m_BoneBounds);
    std::vector<BoneInfluence2>().swap(m_Skin2);
    std::vector<int32_t>().swap(m_Skin1);
    m_MaxBoneIndex = -1;
}

const std::vector<MinMaxAABB>& Mesh::GetBoneBounds()
{
    // A matching size counts as up to date, so new vertices or weights with the same number of
    // bones show up only after FreeSkinningCaches.
    if (m_BoneBounds.size() == m_BindPose.size())
        return m_BoneBounds;
    m_BoneBounds.resize(m_BindPose.size());
    int stride = 0;
    const uint8_t* positions = m_VertexData.GetChannelPointer(kVertexChannelPosition, stride);
    const size_t count = std::min<size_t>(m_Skin.size(), positions != nullptr ? GetVertexCount() : 0);
    std::vector<Vector3f> minimum(count), maximum(count);
    for (size_t v = 0; v < count; ++v)
    {
        memcpy(&minimum[v], positions + v * stride, sizeof(Vector3f));
        maximum[v] = minimum[v];
    }
    // Each shape's offset is added to the base position on its own, not on top of other shapes. A
    // vertex at x = 1 with offsets +2 and -3 spans -2 to 3.
    for (const BlendShapeVertex& vertex : m_Shapes.vertices)
        if (vertex.index < count)
        {
            Vector3f p;
            memcpy(&p, positions + (size_t)vertex.index * stride, sizeof(Vector3f));
            p = p + vertex.vertex;
            minimum[vertex.index] = Min(minimum[vertex.index], p);
            maximum[vertex.index] = Max(maximum[vertex.index], p);
        }
    const bool withShapes = !m_Shapes.vertices.empty();
    for (size_t v = 0; v < count; ++v)
        for (int slot = 0; slot < 4; ++slot)
        {
            const int32_t bone = m_Skin[v].boneIndex[slot];
            // Written as a negated comparison so that a NaN weight is skipped along with zero and
            // negative ones.
            if (!(m_Skin[v].weight[slot] > 0.0f) || bone < 0 || (size_t)bone >= m_BoneBounds.size())
                continue;
            const Matrix4x4f& pose = m_BindPose[(size_t)bone];
            m_BoneBounds[(size_t)bone].Encapsulate(pose.MultiplyPoint3(minimum[v]));
            if (withShapes)
                m_BoneBounds[(size_t)bone].Encapsulate(pose.MultiplyPoint3(maximum[v]));
        }
    return m_BoneBounds;
}

// The element type behind the pointer follows the argument: BoneInfluence for 4, BoneInfluence2
// for 2, int32_t for 1. The memory belongs to the mesh.
const void* Mesh::GetBoneInfluences(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    switch (bonesPerVertex)
    {
    case 4:
        return m_Skin.data();
    case 2:
        if (m_Skin2.empty())
        {
            m_Skin2.resize(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
            {
                const BoneInfluence& source = m_Skin[i];
                // The first two slots are taken as stored, without a search for the heaviest, and
                // scaled to sum to 1: weights 0.5, 0.3, 0.2, 0 become 0.625 and 0.375.
                const float sum = source.weight[0] + source.weight[1];
                // Two weights summing to 0 reduce to the first bone alone.
                m_Skin2[i].weight[0] = sum != 0.0f ? source.weight[0] / sum : 1.0f;
                m_Skin2[i].weight[1] = sum != 0.0f ? source.weight[1] / sum : 0.0f;
                m_Skin2[i].boneIndex[0] = source.boneIndex[0];
                m_Skin2[i].boneIndex[1] = source.boneIndex[1];
            }
        }
        return m_Skin2.data();
    case 1:
        if (m_Skin1.empty())
        {
            m_Skin1.resize(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
                m_Skin1[i] = m_Skin[i].boneIndex[0];
        }
        return m_Skin1.data();
    default:
        return nullptr;
    }
}

int Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex != -1)
        return m_MaxBoneIndex;
    // Starting at 0 keeps the result apart from -1, the mark for "not computed"; an empty skin
    // therefore gives 0. Slots of zero weight count too.
    int largest = 0;
    for (const BoneInfluence& influence : m_Skin)
        for (int32_t bone : influence.boneIndex)
            largest = std::max(largest, (int)bone);
    m_MaxBoneIndex = largest;
    return m_MaxBoneIndex;
}
