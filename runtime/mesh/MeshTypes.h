// The records a mesh is made of besides its vertex data: sub-meshes, bone
// influences, blend shapes, and the lists through which users hear of changes.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/utility/SharedNameString.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/scene/gameobject/IntrusiveRingLink.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <vector>

class Object;

// Sub-mesh topologies are the device's primitive types (0 triangles ... 5 points).
enum
{
    kPrimitiveTopologyCount = 6
};

// Primitives drawn from n indices; topologies outside the table count 0.
int SubMeshPrimitiveCount(int topology, int indexCount);

struct SubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB;

    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr size_t kMinStoredSize = 44;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(topology, "topology");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

struct BoneInfluence
{
    float weight[4] = {};
    int32_t boneIndex[4] = {};

    bool operator==(const BoneInfluence&) const = default;

    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr size_t kMinStoredSize = 32;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kWeights[4] = { "weight[0]", "weight[1]", "weight[2]", "weight[3]" };
        static const char* const kBones[4] = { "boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]" };
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], kBones[i]);
    }
};

struct BoneInfluence2
{
    float weight[2] = {};
    int32_t boneIndex[2] = {};
};

struct BlendShapeVertex
{
    Vector3f vertex = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    Vector3f tangent = Vector3f(0, 0, 0);
    uint32_t index = 0;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr size_t kMinStoredSize = 40;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr size_t kMinStoredSize = 12;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.AlignTo4();
    }
};

struct MeshBlendShapeChannel
{
    SharedNameString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    static constexpr size_t kMinStoredSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsReading)
        {
            TempString text;
            transfer.Transfer(text, "name");
            name.Assign(text.c_str(), kMemGeometry);
        }
        else
        {
            TempString text(name.c_str());
            transfer.Transfer(text, "name");
        }
        transfer.AlignTo4();
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights;

    // Frees every array and the channels' names.
    static void Clear(BlendShapeData& data);
    // Shape and frame ranges inside their arrays, vertex indices below vertexCount.
    bool IsConsistent(uint32_t vertexCount) const;

    static const char* GetTypeString() { return "BlendShapeData"; }
    static constexpr size_t kMinStoredSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

// Blend-shape channel lookups; names compare byte for byte.
const char* GetBlendShapeName(const BlendShapeData& data, int index);
int GetBlendShapeIndex(const BlendShapeData& data, const char* name);
int GetBlendShapeIndexByHash(const BlendShapeData& data, uint32_t hash);

// A member of a mesh's object-user list: the object that receives the mesh's messages.
struct ObjectUserNode : IntrusiveRingLink
{
    Object* owner = nullptr;
};

struct MeshUserNode;
// What a class of callback users is told; each callback finds its user from
// the node (typically a base of the user's class).
struct MeshUserCallbacks
{
    void (*onDeleted)(MeshUserNode& node);
    void (*onGeometryChanged)(MeshUserNode& node);
};

// A callback user of a mesh (or sprite): told when the geometry changed or
// the mesh is going away. One pointer to its class's table keeps the node
// small: one-frame renderers carry one each, thousands a frame.
struct MeshUserNode : IntrusiveRingLink
{
    const MeshUserCallbacks* callbacks = nullptr;
};

enum MeshUserNotification
{
    kMeshUserDeleted = 0,
    kMeshUserGeometryChanged = 1
};

// Calls every callback user of the list: kind 0 the deleted callback, kind 1
// the geometry-changed one, other kinds nothing. A callback may leave the list.
void NotifyMeshUsers(IntrusiveRingLink& users, int kind);
