// The mesh object: construction, life cycle, users and notification, the
// internal id pool, vertex layout choice and the checks of stored data.
#include "runtime/mesh/Mesh.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/IndexFreeList.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/mesh/BatchVertexTransform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Runs the life of a mesh from creation through loading and change to release. FinishRead unpacks
// and validates stored data, and AwakeAfterLoad validates again before the collision hooks and the
// upload use it; damaged data leaves an empty mesh. Changes go through MarkDataDirty, which sets
// the dirty flags and messages the object users, while the mesh users are called back on bounds
// changes and deletion. The index generation ties the cached sub-mesh range checks to the current
// indices. This pool of internal ids is shared by all meshes, with 0 meaning that a mesh has none.
IndexFreeList* gMeshIDs = nullptr;

constexpr int kHideAndDontSave = 13;
} // namespace

// Clamps, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. The two early returns also
// keep the cast within a byte.
uint8_t PackColorChannel(float c)
{
    if (c > 1.0f)
        return 255;
    if (!(c > 0.0f)) // also NaN
        return 0;
    return (uint8_t)(c * 255.0f + 0.5f);
}

ColorBytes PackColor32(const ColorRGBAf& color)
{
    return ColorBytes{ PackColorChannel(color.r), PackColorChannel(color.g), PackColorChannel(color.b),
                       PackColorChannel(color.a) };
}

// A mesh starts with one default sub-mesh, the same count MakeEmptyAfterFailedRead restores. The
// user lists must be made into rings here, because the walks over them end on getting back to the
// head.
Mesh::Mesh(MemoryLabel label, int creationMode) : NamedObject(label, creationMode)
{
    m_SubMeshes.resize(1);
    m_ObjectUsers.MakeEmptyRing();
    m_MeshUsers.MakeEmptyRing();
}

Mesh::~Mesh()
{
    if (!m_Released)
        ReleaseMainThreadResources();
    // The nodes belong to the users: only their links are cleared.
    while (!m_ObjectUsers.IsEmptyRing())
        m_ObjectUsers.next->Unlink();
    while (!m_MeshUsers.IsEmptyRing())
        m_MeshUsers.next->Unlink();
}

Object* Mesh::Produce(MemoryLabel label, int creationMode) { return ProduceObject<Mesh>(label, creationMode); }

void Mesh::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassNamedObject, NamedObject::RegisterClass, "Mesh", sizeof(Mesh), Produce, false);
}

// Can run many times, since AwakeAfterLoad calls it for each mesh that needs an id. The null test
// keeps the existing pool, and with it the ids already given out.
void Mesh::InitializeClass()
{
    InstallBatchVertexTransforms();
    if (gMeshIDs == nullptr)
        gMeshIDs = new IndexFreeList();
}

void Mesh::CleanupClass()
{
    delete gMeshIDs;
    // Release tests this pointer, so a mesh that outlives the pool skips returning its id.
    gMeshIDs = nullptr;
}

void RegisterClass_Mesh() { RegisterClassCallbacks(kClassMesh, Mesh::RegisterClass, Mesh::InitializeClass, nullptr, Mesh::CleanupClass); }

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Mesh)

Mesh* Mesh::CreateForEngine()
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // The hide flags are the only difference from CreateForScript.
    mesh->ApplyHideFlags(kHideAndDontSave);
    return mesh;
}

Mesh* Mesh::CreateForScript()
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

void Mesh::ResetToDefaults() {}

void Mesh::AwakeOnLoadingThread()
{
    // The collision hooks are optional: when none is registered, the step is skipped.
    if (auto slot = Registered<MeshCollisionSlots>().AwakeOnLoadingThread)
        slot(*this);
}

void Mesh::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    const char* reason = nullptr;
    // Validation comes first so that neither the collision hook nor the upload reads indices or
    // ranges that failed it.
    if (!ValidateData(&reason))
        MakeEmptyAfterFailedRead(reason);
    if (auto slot = Registered<MeshCollisionSlots>().AwakeFromLoad)
        slot(*this, mode);
    UploadMeshData(!m_IsReadable);
    // A mesh that wakes more than once keeps its first id.
    if (m_InternalMeshID == 0)
    {
        InitializeClass();
        m_InternalMeshID = (uint32_t)gMeshIDs->Allocate();
    }
}

bool Mesh::ReleaseMainThreadResources()
{
    if (m_Released)
        return true;
    // Set before anything is sent, so that a receiver that calls back in, or the destructor later,
    // does not release twice.
    m_Released = true;
    // The render thread must have finished with the mesh before its vertex buffer is released.
    // Users are told in between, while the buffer and the id still exist.
    WaitForRenderThread();
    SendMessageToUsers(kDidDeleteMesh);
    NotifyMeshUsers(m_MeshUsers, kMeshUserDeleted);
    if (auto slot = Registered<MeshCollisionSlots>().Release)
        slot(*this);
    ReleaseVertexBuffer();
    if (m_InternalMeshID != 0 && gMeshIDs != nullptr)
        gMeshIDs->Free((int)m_InternalMeshID);
    m_InternalMeshID = 0;
    return true;
}

void Mesh::ReleaseVertexBuffer()
{
    // Without a device there is nothing to hand the buffer to, so only the pointer is dropped.
    if (m_VBO != nullptr && HasCurrentGfxDevice())
        CurrentGfxDevice().ReleaseVBO(m_VBO);
    m_VBO = nullptr;
    m_UploadedChannels = 0;
}

void Mesh::SendMessageToUsers(const MessageIdentifier& message)
{
    MessageData data;
    data.SetObject(this, kClassID);
    // A receiver may leave the list: the next node is taken first.
    for (IntrusiveRingLink* node = m_ObjectUsers.next; node != &m_ObjectUsers;)
    {
        IntrusiveRingLink* next = node->next;
        if (Object* owner = static_cast<ObjectUserNode*>(node)->owner)
            SendMessageToObject(owner, message, data);
        // Deletion also empties the list, including nodes without an owner, which get no message.
        if (message.messageIndex == kDidDeleteMesh.messageIndex)
            node->Unlink();
        node = next;
    }
}

void NotifyMeshUsers(IntrusiveRingLink& users, int kind)
{
    // The next node is read before the callback runs, so a callback may unlink its own node. The
    // null test ends the walk on a head whose links were never made into a ring.
    for (IntrusiveRingLink* node = users.next; node != &users && node != nullptr;)
    {
        IntrusiveRingLink* next = node->next;
        MeshUserNode& user = *static_cast<MeshUserNode*>(node);
        if (const MeshUserCallbacks* callbacks = user.callbacks)
        {
            if (kind == kMeshUserDeleted && callbacks->onDeleted != nullptr)
                callbacks->onDeleted(user);
            else if (kind == kMeshUserGeometryChanged && callbacks->onGeometryChanged != nullptr)
                callbacks->onGeometryChanged(user);
        }
        node = next;
    }
}

void Mesh::MarkDataDirty(uint32_t channelMask, bool indicesChanged)
{
    m_VerticesDirty |= channelMask != 0;
    m_IndicesDirty |= indicesChanged;
    // Makes the stored results of SubMeshIndicesInRange stale. Code that alters index contents has
    // to pass indicesChanged, or an old answer would be reused.
    if (indicesChanged)
        ++m_IndexGeneration;
    // Collision data and bone bounds depend on positions and triangles alone, so a change of
    // colours, for example, keeps both.
    if ((channelMask & kVertexMaskPosition) != 0 || indicesChanged)
    {
        if (auto slot = Registered<MeshCollisionSlots>().MarkDirty)
        slot(*this);
        m_BoneBounds.clear();
    }
    SendMessageToUsers(kDidModifyMesh);
}

// Reaches both kinds of users, whereas MarkDataDirty messages only the object users.
void Mesh::NotifyBoundsChanged()
{
    SendMessageToUsers(kDidModifyBounds);
    NotifyMeshUsers(m_MeshUsers, kMeshUserGeometryChanged);
}

// Blocks until the last recorded fence has passed, then forgets it, so that repeated calls cost
// nothing. Without a device the pending mark is simply cleared.
void Mesh::WaitForRenderThread()
{
    if (!m_RenderFencePending)
        return;
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().BlockOnCommandFence(m_RenderFence);
    m_RenderFencePending = false;
}

void Mesh::RecordRenderFence(uint32_t fence)
{
    m_RenderFence = fence;
    m_RenderFencePending = true;
}

VertexStreamLayout Mesh::SelectVertexStreamLayout() const
{
    return !m_Skin.empty() || !m_Shapes.channels.empty() ? kSplitStreamLayout : kDefaultStreamLayout;
}

VertexChannelFormats Mesh::SelectVertexChannelFormats() const
{
    // Without half-float support each compression setting falls back to full precision, as does
    // any setting other than 1 or 2.
    if (GetGfxCaps().hasVertexHalfFloats)
    {
        if (m_StreamCompression == 2)
            return kByteNormalChannelFormats;
        if (m_StreamCompression == 1)
            return kHalfChannelFormats;
    }
    return kFullPrecisionChannelFormats;
}

uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channelMask)
{
    return ReformatVertexData(count, channelMask, SelectVertexStreamLayout(), SelectVertexChannelFormats());
}

// Rebuilds the vertex storage only when the count, channels, layout or formats differ. Returns the
// channels that were not there before, which the caller may need to fill: going from positions to
// positions and normals returns the normal bit.
uint32_t Mesh::ReformatVertexData(uint32_t count, uint32_t channelMask, const VertexStreamLayout& layout,
                                  const VertexChannelFormats& formats)
{
    uint32_t before = m_VertexData.GetChannelMask();
    if (count != m_VertexData.GetVertexCount() || channelMask != before || !m_VertexData.StreamsFitLayout(layout) ||
        !m_VertexData.FormatsMatch(formats))
    {
        // The old storage may still be in use by the render thread, so the wait has to come before
        // the resize.
        WaitForRenderThread();
        m_VertexData.Resize(count, channelMask, layout, formats);
        // An existing skin follows the vertex count, since ValidateData demands one entry per
        // vertex. A mesh without a skin does not gain one.
        if (!m_Skin.empty() && m_Skin.size() != count)
        {
            m_Skin.resize(count);
            // The one- and two-bone forms are one entry per vertex too: the
            // skinning kernels read them for every vertex.
            FreeSkinningCaches();
        }
    }
    return m_VertexData.GetChannelMask() & ~before;
}

// Only the start of the range is tested here. The sub-mesh's index count still has to be checked
// before reading through the pointer.
const uint16_t* Mesh::GetSubMeshIndexData(int index) const
{
    if (m_IndexBuffer.empty() || index < 0 || index >= (int)m_SubMeshes.size() ||
        m_SubMeshes[(size_t)index].firstByte >= m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + m_SubMeshes[(size_t)index].firstByte);
}

// Incomplete primitives are dropped, and quads count as two triangles each: 10 quad indices give
// 4. The lower limit of 0 covers strips too short for a single primitive, such as a triangle strip
// of 1 index.
int SubMeshPrimitiveCount(int topology, int n)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return n / 3;
    case kPrimitiveTriangleStrip: return std::max(n - 2, 0);
    case kPrimitiveQuads: return (n / 4) * 2;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return std::max(n - 1, 0);
    case kPrimitivePoints: return n;
    default: return 0;
    }
}

// ------------------------------------------------------------ stored data

bool Mesh::ValidateData(const char** outReason) const
{
    // The reason is written only on failure and points to a string literal, so it stays valid
    // after the call.
    auto fail = [outReason](const char* reason) {
        if (outReason != nullptr)
            *outReason = reason;
        return false;
    };
    if (m_VertexData.ReadFailed())
        return fail("its vertex layout or block is damaged");
    if (!m_VertexData.IsConsistent())
        return fail("its vertex layout or block is damaged");
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (vertexCount > (uint32_t)kMaxVertexCount)
        return fail("it has more vertices than 16-bit indices reach");
    if (m_IndexBuffer.size() % 2 != 0)
        return fail("its index buffer has an odd byte count");
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
    for (const SubMesh& subMesh : m_SubMeshes)
    {
        if (subMesh.firstByte % 2 != 0)
            return fail("a sub-mesh starts at an odd byte");
        // The sum is 64-bit so that a large start or count cannot wrap round to a small value and
        // pass. It must hold before the index loop below reads the range.
        if ((uint64_t)subMesh.firstByte + (uint64_t)subMesh.indexCount * 2 > m_IndexBuffer.size())
            return fail("a sub-mesh reaches past the index buffer");
        if (subMesh.topology < 0 || subMesh.topology >= kPrimitiveTopologyCount)
            return fail("a sub-mesh has an unknown topology");
        const uint16_t* first = indices + subMesh.firstByte / 2;
        for (uint32_t i = 0; i < subMesh.indexCount; ++i)
            if (first[i] >= vertexCount)
                return fail("a sub-mesh index is not below the vertex count");
    }
    if (!m_Skin.empty())
    {
        if (m_Skin.size() != vertexCount)
            return fail("its skin does not have one entry per vertex");
        // All four bone slots are tested, even those with zero weight, so unused slots also need a
        // valid index.
        for (const BoneInfluence& influence : m_Skin)
            for (int32_t bone : influence.boneIndex)
                if (bone < 0 || (size_t)bone >= m_BindPose.size())
                    return fail("a bone index is not below the bind-pose count");
    }
    if (!m_Shapes.IsConsistent(vertexCount))
        return fail("its blend shapes reach outside their arrays");
    return true;
}

// Tells whether each index lies within the sub-mesh's own vertex range, which is stricter than
// ValidateData's test against the whole mesh. The answer is cached per sub-mesh, and a sub-mesh
// that does not exist counts as in range.
bool Mesh::SubMeshIndicesInRange(int subMesh) const
{
    if (subMesh < 0 || (size_t)subMesh >= m_SubMeshes.size())
        return true;
    const SubMesh& sub = m_SubMeshes[(size_t)subMesh];
    const uint32_t vertexCount = GetVertexCount();
    if (m_SubMeshRangeChecks.size() < m_SubMeshes.size())
        m_SubMeshRangeChecks.resize(m_SubMeshes.size());
    SubMeshRangeCheck& check = m_SubMeshRangeChecks[(size_t)subMesh];
    // Stored sub-meshes are edited in place too: the range is part of the key.
    if (check.generation == m_IndexGeneration && check.firstByte == sub.firstByte &&
        check.indexCount == sub.indexCount && check.firstVertex == sub.firstVertex &&
        check.vertexCount == sub.vertexCount && check.meshVertices == vertexCount)
        return check.holds;
    // Both ranges are tested first, as the loop may read index bytes only if they lie within the
    // buffer.
    bool holds = (uint64_t)sub.firstVertex + sub.vertexCount <= vertexCount &&
                 (uint64_t)sub.firstByte + (uint64_t)sub.indexCount * 2 <= m_IndexBuffer.size();
    const uint8_t* first = holds ? m_IndexBuffer.data() + sub.firstByte : nullptr;
    for (uint32_t i = 0; holds && i < sub.indexCount; ++i)
    {
        uint16_t index;
        // Copying the bytes avoids an unaligned read, as an odd firstByte is not ruled out here.
        memcpy(&index, first + (size_t)i * 2, 2);
        // With firstVertex 4 and vertexCount 3 this accepts 4 to 6. The first comparison keeps the
        // subtraction from wrapping below zero.
        holds = index >= sub.firstVertex && index - sub.firstVertex < sub.vertexCount;
    }
    // Failures are cached too, so a bad sub-mesh is not scanned again until part of the key
    // changes.
    check = SubMeshRangeCheck{m_IndexGeneration, sub.firstByte, sub.indexCount, sub.firstVertex, sub.vertexCount,
                              vertexCount, holds};
    return holds;
}

void Mesh::MakeEmptyAfterFailedRead(const char* reason)
{
    // The message goes out first, while the reason and the name are at hand; everything after it
    // resets the contents.
    LogStringFormat(kLogModeError, GetInstanceID(), "Mesh '%s' is left empty: %s.", GetObjectName(), reason);
    VertexData empty;
    m_VertexData.Swap(empty);
    m_IndexBuffer.clear();
    m_SubMeshes.assign(1, SubMesh());
    m_Skin.clear();
    m_BindPose.clear();
    BlendShapeData::Clear(m_Shapes);
    m_LocalAABB = AABB();
    FreeSkinningCaches();
    // The dirty flags and the new generation keep the emptied mesh from being taken for the data
    // it held before.
    m_VerticesDirty = m_IndicesDirty = true;
    ++m_IndexGeneration;
}

// Called with the packed form, or null when the plain fields hold the data. Caches and the
// generation are reset first, because the read has replaced what they were built from.
void Mesh::FinishRead(const CompressedMesh* compressed)
{
    FreeSkinningCaches();
    m_VerticesDirty = m_IndicesDirty = true;
    ++m_IndexGeneration;
    if (compressed != nullptr)
    {
        // The plain fields were stored empty; the packed form replaces them.
        m_IndexBuffer.clear();
        m_Skin.clear();
        if (!DecompressMesh(*compressed, *this))
        {
            MakeEmptyAfterFailedRead("its compressed data is damaged");
            return;
        }
        // Unpacked data is full precision.
        m_StreamCompression = 0;
    }
    const char* reason = nullptr;
    // This also covers unpacked data, whose triangle and bone indices DecompressMesh does not
    // compare with the vertex and bind-pose counts.
    if (!ValidateData(&reason))
        MakeEmptyAfterFailedRead(reason);
}

// ------------------------------------------------------------ blend shapes

void BlendShapeData::Clear(BlendShapeData& data)
{
    // Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
    std::vector<BlendShapeVertex>().swap(data.vertices);
    std::vector<MeshBlendShape>().swap(data.shapes);
    std::vector<MeshBlendShapeChannel>().swap(data.channels);
    std::vector<float>().swap(data.fullWeights);
}

bool BlendShapeData::IsConsistent(uint32_t vertexCount) const
{
    for (const BlendShapeVertex& vertex : vertices)
        if (vertex.index >= vertexCount)
            return false;
    for (const MeshBlendShape& shape : shapes)
        if ((uint64_t)shape.firstVertex + shape.vertexCount > vertices.size())
            return false;
    // A channel's frames index both shapes and fullWeights, so the shorter array sets the limit:
    // with 5 shapes and 4 weights, a channel starting at 2 may have 2 frames but not 3.
    const size_t frames = std::min(shapes.size(), fullWeights.size());
    for (const MeshBlendShapeChannel& channel : channels)
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            (uint64_t)channel.frameIndex + (uint64_t)channel.frameCount > frames)
            return false;
    return true;
}

// Gives an empty string, not null, for an index out of range. Otherwise the pointer belongs to the
// channel's name and lasts only as long as that name is unchanged.
const char* GetBlendShapeName(const BlendShapeData& data, int index)
{
    if (index < 0 || index >= (int)data.channels.size())
        return "";
    return data.channels[(size_t)index].name.c_str();
}

// The first match wins when names repeat, and -1 means none. The name must not be null, because
// strcmp reads it.
int GetBlendShapeIndex(const BlendShapeData& data, const char* name)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (strcmp(data.channels[i].name.c_str(), name) == 0)
            return (int)i;
    return -1;
}

// Compares hashes alone, so of two names with the same hash the earlier channel is returned.
int GetBlendShapeIndexByHash(const BlendShapeData& data, uint32_t hash)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].nameHash == hash)
            return (int)i;
    return -1;
}
