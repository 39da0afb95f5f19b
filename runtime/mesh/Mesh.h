// Mesh: the geometry asset. One vertex block of up to six channels, a 16-bit
// index buffer divided into sub-meshes, optional skin and blend shapes, local
// bounds, and the switches that decide whether the main-memory copy outlives
// its upload to the device. Users hear of changes through two lists.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/mesh/CompressedMesh.h"
#include "runtime/mesh/MeshTypes.h"
#include "runtime/mesh/VertexData.h"
#include "runtime/scene/object/NamedObject.h"

#include <cstdint>
#include <vector>

class VBO;
struct ColorRGBA32;
struct CombineInstance;

namespace Qorta
{
class Component;
}

enum : ClassID
{
    kClassMesh = 43
};

// What the 3D simulation keeps per mesh (cooked collision shapes); it fills
// these when it joins the engine. Empty slots are skipped.
struct MeshCollisionSlots
{
    void (*MarkDirty)(class Mesh& mesh);
    void (*AwakeOnLoadingThread)(class Mesh& mesh);
    void (*AwakeFromLoad)(class Mesh& mesh, int mode);
    void (*Release)(class Mesh& mesh);
    void* (*GetCookedMesh)(class Mesh& mesh, int kind);
};

// Options of Mesh::SetSubMeshIndices.
enum SetIndicesOptions
{
    kIndices16Bit = 1,
    kIndicesFromScript = 4,
    kIndicesNoData = 8,
    kIndicesSpanWholeMesh = 0x10,
    kIndicesDontRecalculateBounds = 0x20
};

struct ColorBytes
{
    uint8_t r, g, b, a;
    bool operator==(const ColorBytes&) const = default;
};

// One channel: above 1 gives 255, else max(c, 0) x 255 + 0.5 truncated; NaN gives 0.
uint8_t PackColorChannel(float c);
// The four channels, each as PackColorChannel.
ColorBytes PackColor32(const ColorRGBAf& color);

class Mesh : public NamedObject
{
public:
    enum : ClassID
    {
        kClassID = kClassMesh
    };
    static constexpr int kMaxVertexCount = 65535;
    // A mesh is stored as one object of a serialized file, whose byte size is
    // 32-bit: past this many sub-mesh records it could not be written or read again.
    static constexpr int kMaxSubMeshCount = (int)(0xFFFFFFFFu / SubMesh::kMinStoredSize);

    Mesh(MemoryLabel label, int creationMode);
    ~Mesh() override;

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Mesh"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);
    // Sets up the internal id pool; ends it again.
    static void InitializeClass();
    static void CleanupClass();

    bool ReleaseMainThreadResources() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeOnLoadingThread() override;
    int ClassTraitFlag() const override { return 1; }
    void ResetToDefaults() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(Mesh)

    // --- creation
    // Allocated under "BaseObject", registered, reset and awakened with mode 4.
    static Mesh* CreateForEngine();
    static Mesh* CreateForScript();

    // --- state
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    int GetSubMeshCount() const { return (int)m_SubMeshes.size(); }
    const SubMesh& GetSubMesh(int index) const { return m_SubMeshes[(size_t)index]; }
    uint32_t GetTotalIndexCount() const { return (uint32_t)(m_IndexBuffer.size() / 2); }
    const uint16_t* GetSubMeshIndexData(int index) const;
    const std::vector<uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    bool GetCanAccess() const { return m_IsReadable; }
    bool IsReadable() const { return m_IsReadable; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    const VertexData& GetVertexData() const { return m_VertexData; }
    VertexData& GetVertexData() { return m_VertexData; }
    bool HasVertexData() const { return m_VertexData.GetDataPtr() != nullptr; }
    uint32_t GetInternalMeshID() const { return m_InternalMeshID; }
    int GetInstanceOwner() const { return m_InstanceOwner; }
    const std::vector<BoneInfluence>& GetSkin() const { return m_Skin; }
    const std::vector<Matrix4x4f>& GetBindposes() const { return m_BindPose; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    int GetBlendShapeChannelCount() const { return (int)m_Shapes.channels.size(); }
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(int level) { m_MeshCompression = (uint8_t)level; }
    int GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(int value) { m_StreamCompression = (uint8_t)value; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    bool GetKeepIndices() const { return m_KeepIndices; }
    void SetEngineInternal(bool value) { m_EngineInternal = value; }
    bool IsDynamic() const { return m_Dynamic; }
    bool VerticesDirty() const { return m_VerticesDirty; }
    bool IndicesDirty() const { return m_IndicesDirty; }
    uint32_t GetUploadedChannels() const { return m_UploadedChannels; }
    VBO* GetSharedVBO() const { return m_VBO; }
    std::vector<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }

    // --- users and notification
    IntrusiveRingLink& GetObjectUsers() { return m_ObjectUsers; }
    IntrusiveRingLink& GetMeshUsers() { return m_MeshUsers; }
    void AddObjectUser(ObjectUserNode& node) { node.AppendTo(m_ObjectUsers); }
    void AddMeshUser(MeshUserNode& node) { node.AppendTo(m_MeshUsers); }
    void SendMessageToUsers(const struct MessageIdentifier& message);
    void MarkDataDirty(uint32_t channelMask, bool indicesChanged);
    void NotifyBoundsChanged();
    void WaitForRenderThread();
    // The fence of the render thread's last read of this mesh.
    void RecordRenderFence(uint32_t fence);

    // --- layout
    VertexStreamLayout SelectVertexStreamLayout() const;
    VertexChannelFormats SelectVertexChannelFormats() const;
    // Returns the channels that are now present and were not before.
    uint32_t ResizeVertices(uint32_t count, uint32_t channelMask);
    uint32_t ReformatVertexData(uint32_t count, uint32_t channelMask, const VertexStreamLayout& layout,
                                const VertexChannelFormats& formats);
    void RefreshVertexLayout() { ResizeVertices(GetVertexCount(), GetAvailableChannels()); }

    // --- editing
    void SetVertices(const Vector3f* positions, int count);
    void SetNormals(const Vector3f* normals, int count);
    void SetTangents(const Vector4f* tangents, int count);
    void SetUV(int uvIndex, const Vector2f* uv, int count);
    void SetColors32(const ColorBytes* colors, int count);
    void SetColors(const ColorRGBAf* colors, int count);
    bool SetSubMeshIndices(const void* indices, int count, int subMesh, int topology, int options);
    bool SetTrianglesFromScript(const uint32_t* indices, int count, int subMesh, int topology)
    {
        return SetSubMeshIndices(indices, count, subMesh, topology, kIndicesFromScript);
    }
    // A count past kMaxSubMeshCount is refused with an error and changes nothing.
    bool SetSubMeshCount(int count, bool notify);
    void Clear(bool keepVertexLayout);
    void SetBounds(const AABB& bounds);
    void RecalculateBounds();
    void RecalculateBoundsAndNotify();
    void RecalculateSubMeshBounds(int subMesh);
    void RecalculateSubMeshVertexRange(int subMesh);
    void RecalculateNormals();
    bool SetBoneWeights(const BoneInfluence* influences, int count);
    void SetBindposes(const Matrix4x4f* matrices, int count);
    void SetBoneNameHashes(const std::vector<uint32_t>& hashes) { m_BoneNameHashes = hashes; }

    // --- reading
    void GetTriangles(std::vector<uint32_t>& out) const;
    void GetSubMeshTriangles(std::vector<uint32_t>& out, int subMesh) const;
    void GetIndices(std::vector<uint32_t>& out, int subMesh) const;
    bool GetTriangle(int n, uint32_t out[3]) const;
    int GetPrimitiveCount() const;
    // 0 with an error for a sub-mesh index out of range.
    int GetTopology(int subMesh) const;
    void GetVertexPositions(std::vector<Vector3f>& out) const;
    void GetNormals(std::vector<Vector3f>& out) const;
    void GetTangents(std::vector<Vector4f>& out) const;
    void GetColors32(std::vector<ColorBytes>& out) const;
    void GetColors(std::vector<ColorRGBAf>& out) const;
    void GetUV(int uvIndex, std::vector<Vector2f>& out) const;

    // --- copies
    // The owner's private copy of the shared mesh (the shared mesh itself
    // when it already is that copy).
    static Mesh* CreateInstanceForOwner(Mesh* shared, Qorta::Component& owner);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    // Checks the input (errors stop, warnings skip the instance), then
    // combines the vertices and the indices into the destination.
    static void CombineMeshes(const std::vector<CombineInstance>& instances, Mesh& destination, bool mergeSubMeshes,
                              bool useMatrices);

    // --- device buffers
    VBO* PrepareVertexBuffer(uint32_t wantedChannels);
    void UpdateVertexBuffer(uint32_t wantedChannels);
    bool UploadToBuffer(uint32_t wantedChannels, VBO& buffer);
    void UploadMeshData(bool makeUnreadable);
    void MarkDynamic() { m_Dynamic = true; }
    void AddDefaultColors(uint32_t wantedChannels);
    // The description handed to the device for the channel mask.
    void BuildVertexUpload(uint32_t channelMask, struct VertexBufferData& out);

    // --- skinning caches
    const std::vector<MinMaxAABB>& GetBoneBounds();
    const void* GetBoneInfluences(int bonesPerVertex);
    int GetMaxBoneIndex();
    void FreeSkinningCaches();

    // The stored form's consistency (index ranges, topologies, skin, blend
    // shapes); a mesh that fails it is logged and emptied.
    bool ValidateData(const char** outReason) const;
    // Whether the sub-mesh's stored vertex range lies within the vertices and
    // every one of its indices within that range (true for an index without
    // a sub-mesh: nothing is read). Batching copies vertices by the range; the
    // answer is kept until the indices, the range or the vertex count change.
    bool SubMeshIndicesInRange(int subMesh) const;

private:
    template<class T>
    bool BeginChannelSet(const T* values, int count, int channel, const char* name, const char* call);
    void EndChannelSet(int channel, bool mark);
    void InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channelMask);
    void ReplaceSubMeshIndices(int subMesh, int newCount, int topology);
    // Stored sub-meshes may overlap or come out of order: after the index
    // buffer changed, ranges reaching past it are cut at its end.
    void ClampSubMeshRanges();
    bool RefuseCompressedStreams(const char* call) const;
    // Rebuilds a compressed mesh from its packed form, then checks what was read.
    void FinishRead(const CompressedMesh* compressed);
    void ReleaseVertexBuffer();
    void MakeEmptyAfterFailedRead(const char* reason);

    VertexData m_VertexData;
    uint8_t m_MeshCompression = 0;
    uint8_t m_StreamCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint32_t m_InternalMeshID = 0;
    int32_t m_MeshUsageFlags = 0;
    std::vector<uint8_t> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Matrix4x4f> m_BindPose;
    BlendShapeData m_Shapes;
    std::vector<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    std::vector<MinMaxAABB> m_BoneBounds;
    std::vector<BoneInfluence> m_Skin;
    std::vector<BoneInfluence2> m_Skin2;
    std::vector<int32_t> m_Skin1;
    int32_t m_MaxBoneIndex = -1;
    AABB m_LocalAABB;
    IntrusiveRingLink m_ObjectUsers;
    IntrusiveRingLink m_MeshUsers;
    uint32_t m_RenderFence = 0;
    bool m_RenderFencePending = false;
    int32_t m_InstanceOwner = 0;
    VBO* m_VBO = nullptr;
    uint32_t m_UploadedChannels = 0;
    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
    bool m_Dynamic = false;
    bool m_EngineInternal = false;
    bool m_Released = false;
    // Counts the changes of the index buffer (each marks it for upload).
    uint32_t m_IndexGeneration = 1;
    struct SubMeshRangeCheck
    {
        uint32_t generation = 0; // 0: not checked
        uint32_t firstByte = 0, indexCount = 0, firstVertex = 0, vertexCount = 0, meshVertices = 0;
        bool holds = false;
    };
    mutable std::vector<SubMeshRangeCheck> m_SubMeshRangeChecks;

    friend void CompressMesh(CompressedMesh& compressed, Mesh& mesh, int level);
    friend bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh);
};

// Hands the class's functions to the class-callback table.
void RegisterClass_Mesh();

// The stored form: compressed meshes store their data in m_CompressedMesh and
// leave the plain fields empty; an in-memory copy always stores it plain.
template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(8);
    const bool inMemoryCopy = (transfer.GetFlags() & kTransferInMemoryCopy) != 0;

    CompressedMesh compressedMesh;
    if constexpr (TransferFunction::kIsWriting)
    {
        if (m_MeshCompression != 0 && !inMemoryCopy)
            CompressMesh(compressedMesh, *this, m_MeshCompression);
    }

    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kMetaFlag1);
    transfer.Transfer(m_Shapes, "m_Shapes", kMetaFlag1);
    transfer.Transfer(m_BindPose, "m_BindPose", kMetaFlag1);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMetaFlag1);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMetaFlag1);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMetaFlag1);
    transfer.Transfer(m_StreamCompression, "m_StreamCompression", kMetaFlag1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kMetaFlag1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMetaFlag1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMetaFlag1);
    transfer.AlignTo4();
    const bool compressed = m_MeshCompression != 0 && !inMemoryCopy;

    if constexpr (TransferFunction::kIsWriting)
    {
        if (compressed)
        {
            std::vector<uint8_t> noIndices;
            std::vector<BoneInfluence> noSkin;
            VertexData noVertices;
            transfer.Transfer(noIndices, "m_IndexBuffer", kMetaFlag1);
            transfer.AlignTo4();
            transfer.Transfer(noSkin, "m_Skin", kMetaFlag1);
            transfer.Transfer(noVertices, "m_VertexData", kMetaFlag1);
            transfer.AlignTo4();
            transfer.Transfer(compressedMesh, "m_CompressedMesh", kMetaFlag1);
        }
    }
    if (!(TransferFunction::kIsWriting && compressed))
    {
        transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kMetaFlag1);
        transfer.AlignTo4();
        transfer.Transfer(m_Skin, "m_Skin", kMetaFlag1);
        transfer.Transfer(m_VertexData, "m_VertexData", kMetaFlag1);
        transfer.AlignTo4();
        transfer.Transfer(compressedMesh, "m_CompressedMesh", kMetaFlag1);
    }
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMetaFlag1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMetaFlag1);

    if constexpr (TransferFunction::kIsReading)
        FinishRead(compressed ? &compressedMesh : nullptr);
}
