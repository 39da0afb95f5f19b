// Mesh test support: the mesh class registered over a recording device, an
// object that records the messages a mesh sends its users, and small meshes.
#pragma once

#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tests/ObjectTestClasses.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// An object's stored bytes by our write pass, and a read of such bytes.
inline std::string WriteObjectBytes(Object& object, uint32_t flags = 0)
{
    DynamicArray<UInt8> written;
    WriteObjectToMemory(object, written, flags);
    // The size is passed on its own, so zero bytes within the data are kept and two writes can be
    // compared whole.
    return std::string(reinterpret_cast<const char*>(written.data()), written.size());
}
inline void ReadObjectBytes(Object& object, const std::string& stored, uint32_t flags = 0)
{
    DynamicArray<UInt8> data;
    // Each char is converted to UInt8 modulo 256, so a stored byte of 0xFF comes back as 255 even
    // where char is signed.
    data.assign(stored.begin(), stored.end());
    ReadObjectFromMemory(object, data, flags);
}

// Counts a mesh's uploads and keeps what it was given.
class UploadRecordingVBO : public RecordingVBO
{
public:
    void UploadVertexData(const VertexBufferData& data) override
    {
        ++vertexUploads;
        lastVertices = data;
    }
    void UploadIndexData(const uint16_t* indices, int indexCount) override
    {
        ++indexUploads;
        lastIndices.assign(indices, indices + indexCount);
    }
    void DrawSubmesh(const ChannelAssigns&, uint32_t firstByte, int indexCount, int topology, uint32_t firstVertex,
                     int vertexCount) override
    {
        // One row a draw: first byte, index count, topology, first vertex, vertex count. The casts
        // are needed because a braced list of ints accepts no uint32_t.
        draws.push_back({ (int)firstByte, indexCount, topology, (int)firstVertex, vertexCount });
    }
    bool LacksVertexBuffer() const override { return false; }
    void ReleaseSourceData() override { ++sourceReleases; }

    int vertexUploads = 0;
    int indexUploads = 0;
    int sourceReleases = 0;
    VertexBufferData lastVertices{};
    std::vector<uint16_t> lastIndices;
    std::vector<std::vector<int>> draws;
};

class MeshRecordingDevice : public RecordingGfxDevice
{
public:
    VBO* MakeVBO() override
    {
        auto* vbo = new UploadRecordingVBO();
        made.push_back(vbo);
        return vbo;
    }
    void ReleaseVBO(VBO* vbo) override
    {
        ++released;
        // Taken off the list before the delete, so made isn't left with a pointer to a freed
        // buffer; the others keep the order they were made in.
        made.erase(std::remove(made.begin(), made.end(), vbo), made.end());
        delete vbo;
    }
    std::vector<UploadRecordingVBO*> made;
    int released = 0;
};

// Receives the mesh messages and writes "<name> <message>" to the list.
class MeshUserRecorder : public NamedObject
{
public:
    static constexpr ClassID kClassID = 234;
    MeshUserRecorder(MemoryLabel label, int mode) : NamedObject(label, mode) { node.owner = this; }
    // The node is a member of this object, so it has to leave the mesh's users before its memory
    // goes; a mesh that outlives the recorder would otherwise reach a dead node.
    ~MeshUserRecorder() override { node.Unlink(); }
    int DynamicClassID() const override { return kClassID; }
    static void RegisterClass()
    {
        RegisterClassWithBase(kClassID, kClassNamedObject, NamedObject::RegisterClass, "MeshUserRecorder",
                              sizeof(MeshUserRecorder), ProduceObject<MeshUserRecorder>, false);
    }
    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kDidModifyMesh, [](Object* o, int, MessageData&) { Record(o, "OnDidModifyMesh"); }, 0);
        RegisterMessageHandler(kClassID, kDidModifyBounds, [](Object* o, int, MessageData&) { Record(o, "OnDidModifyMeshBounds"); }, 0);
        // kDidDeleteMesh is logged as "OnDidModifyMeshDelete", so a test looks for that text and
        // not for the constant's name.
        RegisterMessageHandler(kClassID, kDidDeleteMesh, [](Object* o, int, MessageData&) { Record(o, "OnDidModifyMeshDelete"); }, 0);
    }
    static void Record(Object* o, const char* message)
    {
        Messages().push_back(std::string(o->GetObjectName()) + " " + message);
    }
    static std::vector<std::string>& Messages()
    {
        // One list for all recorders, kept for the life of the process, which is why SetUp clears
        // it before each test.
        static std::vector<std::string> messages;
        return messages;
    }
    ObjectUserNode node;
};

class MeshTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        // The order matters from here: classes are registered before RegisterAllClasses, and the
        // handler table is created before InitializeAllClasses, since InitializeClass registers
        // handlers, and built once they are in.
        RegisterClassCallbacks(MeshUserRecorder::kClassID, MeshUserRecorder::RegisterClass,
                               MeshUserRecorder::InitializeClass, nullptr, nullptr);
        RegisterMoreClasses();
        RegisterAllClasses();
        CreateMessageHandlerTable();
        InitializeAllClasses();
        BuildMessageHandlerTable();
        m_Device = QORTA_NEW(MeshRecordingDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
        // Saved so that a test may change the capability and TearDown can put it back for the
        // tests that follow.
        m_SavedHalfFloats = GetGfxCaps().hasVertexHalfFloats;
        MeshUserRecorder::Messages().clear();
    }
    void TearDown() override
    {
        // The base teardown runs first, while the recording device is still the current one, so a
        // buffer released during it still reaches a live device.
        ObjectModelTest::TearDown();
        GetGfxCaps().hasVertexHalfFloats = m_SavedHalfFloats;
        // The device is the current one's to delete.
        SetCurrentGfxDevice(nullptr);
    }

    // Fixtures of other classes register theirs here.
    virtual void RegisterMoreClasses() {}

    Mesh* NewMesh(const char* name = "mesh")
    {
        Mesh* mesh = Mesh::CreateForScript();
        mesh->SetObjectName(name);
        return mesh;
    }
    MeshUserRecorder* NewUser(Mesh& mesh, const char* name)
    {
        auto* user = NewTestObject<MeshUserRecorder>(MeshUserRecorder::kClassID);
        // Named before it joins the mesh's users, because Record reads the name when a message
        // arrives.
        user->SetObjectName(name);
        mesh.AddObjectUser(user->node);
        return user;
    }
    // A quad of two triangles at z 0, x and y from 0 to 1.
    static void FillQuad(Mesh& mesh)
    {
        const Vector3f positions[4] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } };
        // The triangles share the edge from 0 to 2 and wind the same way: (1, 0, 0) x (1, 1, 0)
        // and (1, 1, 0) x (0, 1, 0) both point along +z.
        const uint32_t triangles[6] = { 0, 1, 2, 0, 2, 3 };
        mesh.SetVertices(positions, 4);
        mesh.SetTrianglesFromScript(triangles, 6, 0, kPrimitiveTriangles);
    }
    static std::string Write(Object& object, uint32_t flags = 0) { return WriteObjectBytes(object, flags); }
    static void Read(Object& object, const std::string& stored, uint32_t flags = 0) { ReadObjectBytes(object, stored, flags); }

    MeshRecordingDevice* m_Device = nullptr;
    uint8_t m_SavedHalfFloats = 0;
};
