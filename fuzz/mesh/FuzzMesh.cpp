// Meshes from outside bytes: a stored mesh (plain or compressed) is read,
// awakened, every channel read back and uploaded to the null device and its
// sub-meshes drawn; or a packed mesh alone is unpacked into a fresh mesh; or
// a compressed rotation curve is read, unpacked and evaluated. Only the
// readers' own checks may refuse the data; nothing may read or write outside it.
//
// Input: a mode byte (even: a whole stored mesh; 1 modulo 4: a packed mesh
// alone; 3 modulo 4: a compressed rotation curve), then the bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/mesh/CompressedAnimationCurve.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/transfer/MemoryCacheReader.h"
#include "runtime/transfer/MemoryCacheWriter.h"

#include <vector>

namespace
{
Mesh* NewMesh()
{
    // The mesh is not awakened here, because the right moment differs: a seed mesh wakes before
    // its setters run, a loaded one only after its data has been read. The caller destroys it.
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResetToDefaults();
    return mesh;
}

// Two sub-meshes over five vertices with every channel.
Mesh* NewSeedMesh(bool skinned, bool blendShapes)
{
    Mesh* mesh = NewMesh();
    mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const Vector3f positions[5] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0.5f }, { 2, 2, 2 } };
    const Vector3f normals[5] = { { 0, 0, 1 }, { 0.6f, 0, -0.8f }, { 0, 1, 0 }, { 0, 0, -1 }, { 1, 0, 0 } };
    const Vector4f tangents[5] = { { 1, 0, 0, 1 }, { 0, 1, 0, -1 }, { 1, 0, 0, 1 }, { 0, 0, 1, 1 }, { 1, 0, 0, -1 } };
    const ColorBytes colors[5] = { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 9, 8, 7, 6 }, {} };
    const Vector2f uv[5] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0.5f, 0.5f } };
    mesh->SetVertices(positions, 5);
    mesh->SetNormals(normals, 5);
    mesh->SetTangents(tangents, 5);
    mesh->SetColors32(colors, 5);
    mesh->SetUV(0, uv, 5);
    mesh->SetUV(1, uv, 5);
    // Both sub-meshes must exist before indices are set on sub-mesh 1.
    mesh->SetSubMeshCount(2, true);
    // The quad reaches index 4, the last of the five vertices, so the seeds touch the upper edge
    // of the valid range.
    const uint32_t triangle[3] = { 0, 1, 2 }, quad[4] = { 1, 2, 3, 4 };
    mesh->SetTrianglesFromScript(triangle, 3, 0, kPrimitiveTriangles);
    mesh->SetSubMeshIndices(quad, 4, 1, kPrimitiveQuads, kIndicesFromScript);
    if (skinned)
    {
        // Three bind poses match the bone indices 0 to 2 used below. Each vertex's weights add up
        // to 1 (0.5 + 0.25 + 0.25), and the fourth influence has no weight.
        Matrix4x4f poses[3];
        mesh->SetBindposes(poses, 3);
        BoneInfluence skin[5];
        for (int v = 0; v < 5; ++v)
            skin[v] = BoneInfluence{ { 0.5f, 0.25f, 0.25f, 0 }, { 0, 1, 2, 0 } };
        mesh->SetBoneWeights(skin, 5);
    }
    if (blendShapes)
    {
        BlendShapeData& shapes = mesh->GetBlendShapeData();
        // The counts here must agree: two shapes, one channel of two frames, and two full weights.
        // The second delta names vertex 4, the last one.
        shapes.vertices.resize(2);
        shapes.vertices[1].index = 4;
        shapes.shapes = { MeshBlendShape{ 0, 1, false, false }, MeshBlendShape{ 1, 1, true, true } };
        shapes.channels.resize(1);
        shapes.channels[0].name.Assign("smile", kMemGeometry);
        shapes.channels[0].frameCount = 2;
        shapes.fullWeights = { 50.0f, 100.0f };
        // The blend shape data was filled in directly, not through a mesh setter, so the layout
        // has to be refreshed by hand.
        mesh->RefreshVertexLayout();
    }
    return mesh;
}

std::string Bytes(const DynamicArray<UInt8>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Writes one record alone, without an object around it. ReadRecord is its counterpart and must be
// given the same record type and name.
template<class Record>
std::string WriteRecord(Record& record, const char* name)
{
    DynamicArray<UInt8> data(kMemTempAlloc);
    {
        // The inner scope ends the transfer and the writer before the bytes are copied out.
        MemoryCacheWriter writer(data);
        BinaryWriteTransfer transfer(0, -2, 0);
        transfer.GetCursor().Begin(writer);
        transfer.Transfer(record, name);
        transfer.GetCursor().Finish();
    }
    return Bytes(data);
}

// False when the read ran past the input.
template<class Record>
bool ReadRecord(const std::string& body, Record& record, const char* name)
{
    DynamicArray<UInt8> data(kMemTempAlloc);
    data.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());
    MemoryCacheReader reader(data);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Begin(reader, 0, data.size());
    transfer.Transfer(record, name);
    // The cursor is asked before reading ends. After an overrun the record may be partly filled,
    // so callers must drop it when this returns false.
    const bool overran = transfer.GetCursor().IsPastEnd();
    transfer.GetCursor().EndReading();
    return !overran;
}

// The results are thrown away: the point is to make each getter walk the mesh's data. The vectors
// are reused, so they arrive at later calls with another channel's contents and size.
void ReadEverything(Mesh& mesh)
{
    std::vector<Vector3f> v3;
    std::vector<Vector4f> v4;
    std::vector<Vector2f> v2;
    std::vector<ColorRGBAf> colors;
    std::vector<uint32_t> indices;
    mesh.GetVertexPositions(v3);
    mesh.GetNormals(v3);
    mesh.GetTangents(v4);
    mesh.GetUV(0, v2);
    mesh.GetUV(1, v2);
    mesh.GetColors(colors);
    mesh.GetTriangles(indices);
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
        mesh.GetIndices(indices, s);
    mesh.GetBoneBounds();
    mesh.GetBoneInfluences(2);
    mesh.GetMaxBoneIndex();
    mesh.RecalculateBounds();
    ChannelAssigns channels;
    // Every shader channel is bound to its default slot, so the draws below ask for all of them,
    // including ones the mesh may lack.
    for (int c = 0; c < kShaderChannelCount; ++c)
        channels.Bind(ShaderChannel(c), ShaderChannelBinding::DefaultSlotForChannel(ShaderChannel(c)));
    // The loop goes one past the last sub-mesh on purpose: with two sub-meshes the draw gets 0, 1
    // and 2, and a mesh with none is still asked for index 0.
    for (int s = 0; s <= mesh.GetSubMeshCount(); ++s)
        DrawMeshSubset(channels, mesh, s);
}
} // namespace

void WriteFuzzSeeds()
{
    // The null device is in place before the first mesh is made and is removed only after the last
    // one is destroyed.
    SetCurrentGfxDevice(CreateNullGfxDevice());
    struct Seed
    {
        const char* name;
        bool skinned, shapes;
        int level;
    };
    // Level 0 stores the mesh plain. Each of the three seeds with a higher level also yields a
    // packed seed below.
    const Seed seeds[] = {
        { "plain", false, false, 0 },      { "level1", false, false, 1 }, { "level2", true, false, 2 },
        { "level3", false, false, 3 },     { "skinned", true, false, 0 }, { "blend-shapes-split", false, true, 0 },
        { "skinned-blend-shapes", true, true, 0 },
    };
    for (const Seed& seed : seeds)
    {
        Mesh* mesh = NewSeedMesh(seed.skinned, seed.shapes);
        mesh->SetMeshCompression(seed.level);
        DynamicArray<UInt8> bytes(kMemTempAlloc);
        WriteObjectToMemory(*mesh, bytes, 0);
        // The leading byte is the mode the target reads back: 0 is even, so it selects the whole
        // stored mesh.
        FuzzSeeds::Add(std::string("mesh-") + seed.name, std::string(1, '\0') + Bytes(bytes));
        if (seed.level != 0)
        {
            // The packed form alone, as the mesh stores it.
            CompressedMesh compressed;
            CompressMesh(compressed, *mesh, seed.level);
            // Mode 1 selects the packed path. The record name must be the one the target passes to
            // ReadRecord.
            FuzzSeeds::Add(std::string("packed-") + seed.name, std::string(1, '\1') + WriteRecord(compressed, "m_CompressedMesh"));
        }
        DestroyObjectNoChecks(mesh);
    }
    // A rotation curve with differing out-slopes and one starting before 0.
    AnimationCurveQuaternion curve;
    // The keys are added in rising time order, and the negative start makes the curve's time range
    // begin below zero.
    curve.AddKey(KeyframeQuaternion(-0.5f, Quaternionf(0, 0, 0, 1)));
    curve.AddKey(KeyframeQuaternion(0.25f, Quaternionf(0.6f, 0, 0, -0.8f), Quaternionf(0, 1, 0, 0), Quaternionf(0, 0, 1, 0)));
    curve.AddKey(KeyframeQuaternion(1.0f, Quaternionf(0.5f, 0.5f, 0.5f, 0.5f)));
    CompressedAnimationCurve compressedCurve;
    compressedCurve.CompressQuaternionCurve(curve, "Root/Arm");
    // Mode 3 leads to the curve branch.
    FuzzSeeds::Add("curve", std::string(1, '\3') + WriteRecord(compressedCurve, "curve"));
    SetCurrentGfxDevice(nullptr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t mode = input.Take<uint8_t>();
    const std::string body = input.TakeRest();
    SetCurrentGfxDevice(CreateNullGfxDevice());
    // This test must come before the even or odd one, since 3 is odd too and would be taken for a
    // packed mesh. Mode 7 gives a curve, 5 a packed mesh, 6 a whole mesh.
    if ((mode & 3) == 3)
    {
        CompressedAnimationCurve compressed;
        AnimationCurveQuaternion curve;
        // The order matters: an overrun record is never unpacked, a refused one is never
        // evaluated, and the time range is asked only of a curve that has keys.
        if (ReadRecord(body, compressed, "curve") && compressed.DecompressQuaternionCurve(curve) &&
            !curve.GetKeys().empty())
        {
            const std::pair<float, float> range = curve.TimeRange();
            Quaternionf value;
            // Times before, at, within and after the keys. A range of -0.5 to 1.0 gives -1.5,
            // -0.5, 0.5 and 2.0.
            for (float t : { range.first - 1.0f, range.first, range.second * 0.5f, range.second + 1.0f })
                curve.EvaluateClamped(t, value);
        }
        SetCurrentGfxDevice(nullptr);
        return 0;
    }
    Mesh* mesh = NewMesh();
    if ((mode & 1) == 0)
    {
        DynamicArray<UInt8> bytes(kMemTempAlloc);
        bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());
        ReadObjectFromMemory(*mesh, bytes, 0);
        // Waking follows the read and precedes the getters, so they see the mesh as a load from
        // disk leaves it.
        mesh->AwakeAfterLoad(kDidLoadFromDisk);
        ReadEverything(*mesh);
        // Edits of what was read keep every range inside the data.
        const uint32_t triangle[3] = { 0, 1, 2 };
        // Indices 0 to 2 need three vertices, and the call needs a sub-mesh 0 to replace.
        if (mesh->GetVertexCount() >= 3 && mesh->GetSubMeshCount() > 0)
            mesh->SetTrianglesFromScript(triangle, 3, 0, kPrimitiveTriangles);
        // Dropping the last sub-mesh is tried only while at least one remains, for example from 2
        // to 1.
        if (mesh->GetSubMeshCount() > 1)
            mesh->SetSubMeshCount(mesh->GetSubMeshCount() - 1, true);
        ReadEverything(*mesh);
        // The last pass runs on whatever the upload left, so the getters and draws must also cope
        // with that state.
        mesh->UploadMeshData(true);
        ReadEverything(*mesh);
    }
    else
    {
        CompressedMesh compressed;
        // If either step refuses the data, the mesh is neither awakened nor read, only destroyed
        // below.
        if (ReadRecord(body, compressed, "m_CompressedMesh") && DecompressMesh(compressed, *mesh))
        {
            mesh->AwakeAfterLoad(kDidLoadFromDisk);
            ReadEverything(*mesh);
        }
    }
    // The mesh goes first, while the device is still set.
    DestroyObjectNoChecks(mesh);
    SetCurrentGfxDevice(nullptr);
    return 0;
}
