// Internal calls of the managed MeshFilter, CombineInstance, Mesh and
// StaticBatchingUtility classes. Channels leave the mesh as new managed arrays
// copied out of the interleaved vertex block and enter it in place through the
// mesh's setters, which check the lengths. A mesh that cannot be accessed logs
// the call's text and answers empty arrays.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptMatrixRecords.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshCombiner.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/TriangleStrips.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Bone weights are copied as raw bytes between the skin and managed arrays, so the native record
// must keep the size of the managed BoneWeight; a change in size stops the build here.
static_assert(sizeof(BoneInfluence) == 32, "BoneWeight");

// Lookup of the object a call was made on. The result can be null, so each caller tests it before
// use and then answers null, zero or -1, or does nothing.
Mesh* MeshSelf(MonoObject* self) { return ScriptingObjectToChecked<Mesh>(self, kClassMesh); }
// For a mesh passed as an argument, where a null result is passed on as "no mesh" instead of
// ending the call.
Mesh* MeshOrNull(MonoObject* mesh) { return ScriptingObjectTo<Mesh>(mesh, kClassMesh); }
// Resolves an instance ID. The dynamic_cast gives null both for an ID that resolves to nothing and
// for one that belongs to an object of another type.
Mesh* MeshOfID(int instanceID) { return dynamic_cast<Mesh*>(PPtrResolve(instanceID)); }
MeshFilter* FilterSelf(MonoObject* self) { return ScriptingObjectToChecked<MeshFilter>(self, kClassMeshFilter); }

// elementSize must be the size of the native type later copied in, since the copies below are raw
// memory copies into the array's elements.
MonoArray* NewArray(BuiltinClass element, int elementSize, int count)
{
    return ScriptArrayNew(BindingBuiltinClass(element), elementSize, count);
}

// The access check: false, with the call's text naming the mesh logged.
bool MeshAccessible(const Mesh& mesh, const char* format)
{
    if (mesh.GetCanAccess())
        return true;
    LogStringFormat(kLogModeError, 0, format, mesh.GetObjectName());
    return false;
}

// Each text serves both the getter and the setter of its channel. MeshAccessible fills in the mesh
// name, so a text used there needs exactly one %s.
const char kAccessVertices[] = "Not allowed to access vertices on mesh '%s'";
const char kAccessNormals[] = "Not allowed to access normals on mesh '%s'";
const char kAccessTangents[] = "Not allowed to access tangents on mesh '%s'";
const char kAccessUV[] = "Not allowed to access uv on mesh '%s'";
const char kAccessUV2[] = "Not allowed to access uv2 on mesh '%s'";
const char kAccessColors[] = "Not allowed to access colors on mesh '%s'";
const char kAccessTriangles[] = "Not allowed to access triangles on mesh '%s'";

// A channel as a new array. The count is the vertex count only when the
// channel is declared AND the mesh has a vertex block: a declared channel
// over no block reads as empty. Channels stored in a reduced format go
// through the mesh's own conversion.
template<class T, class Convert>
MonoArray* ChannelToArray(const Mesh& mesh, int channel, BuiltinClass element, Convert convert)
{
    const VertexData& data = mesh.GetVertexData();
    int stride = 0;
    const uint8_t* first = data.GetChannelPointer(channel, stride);
    const int count = first != nullptr ? (int)data.GetVertexCount() : 0;
    MonoArray* array = NewArray(element, sizeof(T), count);
    // Nothing to copy, or no array to copy into: an empty array goes back as it is, and taking the
    // address of its element 0 is avoided.
    if (count == 0 || array == nullptr)
        return array;
    T* out = static_cast<T*>(ScriptArrayElementAddress(array, 0, sizeof(T)));
    const ChannelInfo& info = data.GetChannel(channel);
    // The raw copies below are right only when the stored channel has the same layout as T. A
    // Vector3f is 12 bytes, so it needs three floats; a channel of another format or dimension is
    // unpacked by the convert callback instead.
    if (info.format != kChannelFormatFloat || info.dimension * sizeof(float) != sizeof(T))
    {
        std::vector<T> values;
        convert(values);
        // The smaller of the two counts limits the copy, so it neither reads past the converted
        // values nor writes past the new array.
        memcpy(out, values.data(), sizeof(T) * std::min(values.size(), (size_t)count));
        return array;
    }
    // A stride equal to the element size means the values are already packed and one copy does.
    // Otherwise they are picked out one by one: with positions and normals interleaved at a stride
    // of 24, the position of vertex 2 starts 48 bytes after the first. Widening to size_t before
    // multiplying keeps the offset of a large mesh from overflowing int.
    if (stride == (int)sizeof(T))
        memcpy(out, first, sizeof(T) * (size_t)count);
    else
        for (int i = 0; i < count; ++i)
            memcpy(out + i, first + (size_t)i * (size_t)stride, sizeof(T));
    return array;
}

// Gives a pointer into the managed array itself, with no copy, so it must not be kept after the
// call. An empty array gives null and a count of 0, which avoids asking for the address of an
// element that does not exist. T must match the managed element type, as nothing here checks it.
template<class T>
const T* ArrayElements(MonoArray* array, int& count)
{
    count = ScriptArrayLength(array);
    return count > 0 ? static_cast<const T*>(ScriptArrayElementAddress(array, 0, sizeof(T))) : nullptr;
}

// Index lists are unsigned in the engine and Int32 in scripts. Both are four bytes wide, so the
// bits are copied unchanged.
MonoArray* IndicesToArray(const std::vector<uint32_t>& indices)
{
    MonoArray* array = NewArray(kBuiltinInt32, sizeof(int32_t), (int)indices.size());
    if (!indices.empty() && array != nullptr)
        memcpy(ScriptArrayElementAddress(array, 0, sizeof(int32_t)), indices.data(), indices.size() * sizeof(uint32_t));
    return array;
}

// Answers a refused read with an array of length 0, so script code can still loop over the result;
// null is kept for a missing mesh.
MonoArray* EmptyArray(BuiltinClass element, int elementSize) { return NewArray(element, elementSize, 0); }

// --- MeshFilter and CombineInstance

MonoObject* MeshFilter_get_mesh(MonoObject* self)
{
    // Asks the filter for its own mesh through GetMesh, while the sharedMesh getter below only
    // resolves the reference the filter stores.
    MeshFilter* filter = FilterSelf(self);
    return filter != nullptr ? GetOrCreateManagedWrapper(filter->GetMesh()) : nullptr;
}
void MeshFilter_set_mesh(MonoObject* self, MonoObject* mesh)
{
    if (MeshFilter* filter = FilterSelf(self))
        filter->SetMesh(MeshOrNull(mesh));
}
MonoObject* MeshFilter_get_sharedMesh(MonoObject* self)
{
    MeshFilter* filter = FilterSelf(self);
    return filter != nullptr ? GetOrCreateManagedWrapper(filter->GetSharedMeshPPtr().Resolve()) : nullptr;
}
void MeshFilter_set_sharedMesh(MonoObject* self, MonoObject* mesh)
{
    // The shared mesh is handed over as a reference built from the instance ID, so the mesh is not
    // looked up here, unlike in set_mesh.
    if (MeshFilter* filter = FilterSelf(self))
        filter->SetSharedMesh(PPtr<Mesh>(ScriptingObjectToInstanceID(mesh)));
}
// ID 0 stands for no mesh and answers null without a lookup.
MonoObject* CombineInstance_InternalGetMesh(int instanceID)
{
    return instanceID == 0 ? nullptr : GetOrCreateManagedWrapper(MeshOfID(instanceID));
}

// --- Mesh

void Mesh_Internal_Create(MonoObject* managed)
{
    // When creation fails the managed object is left without a native mesh.
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return;
    // The order matters: the mesh gets its default state first, then is tied to the managed object
    // under construction, and is woken last, so that waking sees a complete object that already
    // has its managed side.
    mesh->ResetToDefaults();
    AttachManagedWrapper(managed, mesh);
    mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void Mesh_Clear(MonoObject* self, MonoBoolean keepVertexLayout)
{
    if (Mesh* mesh = MeshSelf(self))
        mesh->Clear(keepVertexLayout != 0);
}
MonoBoolean Mesh_get_isReadable(MonoObject* self)
{
    Mesh* mesh = MeshSelf(self);
    return mesh != nullptr && mesh->IsReadable() ? 1 : 0;
}
MonoBoolean Mesh_get_canAccess(MonoObject* self)
{
    Mesh* mesh = MeshSelf(self);
    return mesh != nullptr && mesh->GetCanAccess() ? 1 : 0;
}

// Writes one getter for each channel. Convert is the name of the Mesh method that unpacks the
// channel, called through the lambda only when ChannelToArray cannot copy the stored floats
// directly. A missing mesh gives null, while a mesh without access logs Text and gives an empty
// array.
#define MESH_CHANNEL_GETTER(Name, T, Channel, Element, Text, Convert)                                                  \
    MonoArray* Mesh_get_##Name(MonoObject* self)                                                                       \
    {                                                                                                                  \
        Mesh* mesh = MeshSelf(self);                                                                                   \
        if (mesh == nullptr)                                                                                           \
            return nullptr;                                                                                            \
        if (!MeshAccessible(*mesh, Text))                                                                              \
            return EmptyArray(Element, sizeof(T));                                                                     \
        return ChannelToArray<T>(*mesh, Channel, Element, [mesh](std::vector<T>& out) { mesh->Convert(out); });        \
    }

// T and the managed element class must describe the same layout: three floats for positions and
// normals, four for tangents.
MESH_CHANNEL_GETTER(vertices, Vector3f, kVertexChannelPosition, kBuiltinVector3, kAccessVertices, GetVertexPositions)
MESH_CHANNEL_GETTER(normals, Vector3f, kVertexChannelNormal, kBuiltinVector3, kAccessNormals, GetNormals)
MESH_CHANNEL_GETTER(tangents, Vector4f, kVertexChannelTangent, kBuiltinVector4, kAccessTangents, GetTangents)
#undef MESH_CHANNEL_GETTER

MonoArray* UVGetter(MonoObject* self, int uvIndex)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return nullptr;
    if (!MeshAccessible(*mesh, uvIndex == 0 ? kAccessUV : kAccessUV2))
        return EmptyArray(kBuiltinVector2, sizeof(Vector2f));
    // Index 0 selects the first set and any other index the second, both here and in the choice of
    // access text. The two callers pass 0 and 1, which is also what GetUV receives.
    const int channel = uvIndex == 0 ? kVertexChannelUV : kVertexChannelUV2;
    return ChannelToArray<Vector2f>(*mesh, channel, kBuiltinVector2,
                                    [mesh, uvIndex](std::vector<Vector2f>& out) { mesh->GetUV(uvIndex, out); });
}
MonoArray* Mesh_get_uv(MonoObject* self) { return UVGetter(self, 0); }
MonoArray* Mesh_get_uv2(MonoObject* self) { return UVGetter(self, 1); }

// Pattern of the channel setters: find the mesh, check access, view the managed array in place and
// pass pointer and count to the mesh. An empty array arrives there as a null pointer with count 0.
void Mesh_set_vertices(MonoObject* self, MonoArray* values)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr || !MeshAccessible(*mesh, kAccessVertices))
        return;
    int count = 0;
    const Vector3f* elements = ArrayElements<Vector3f>(values, count);
    mesh->SetVertices(elements, count);
}
void Mesh_set_normals(MonoObject* self, MonoArray* values)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr || !MeshAccessible(*mesh, kAccessNormals))
        return;
    int count = 0;
    const Vector3f* elements = ArrayElements<Vector3f>(values, count);
    mesh->SetNormals(elements, count);
}
// Tangents have four components, so the array is read as Vector4f; reading it as Vector3f would
// shift each value after the first.
void Mesh_set_tangents(MonoObject* self, MonoArray* values)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr || !MeshAccessible(*mesh, kAccessTangents))
        return;
    int count = 0;
    const Vector4f* elements = ArrayElements<Vector4f>(values, count);
    mesh->SetTangents(elements, count);
}
// The write side of both uv properties, with the same choice of access text as UVGetter.
void UVSetter(MonoObject* self, MonoArray* values, int uvIndex)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr || !MeshAccessible(*mesh, uvIndex == 0 ? kAccessUV : kAccessUV2))
        return;
    int count = 0;
    const Vector2f* elements = ArrayElements<Vector2f>(values, count);
    mesh->SetUV(uvIndex, elements, count);
}
void Mesh_set_uv(MonoObject* self, MonoArray* values) { UVSetter(self, values, 0); }
void Mesh_set_uv2(MonoObject* self, MonoArray* values) { UVSetter(self, values, 1); }

// The box is written to the address the runtime passes. Without a mesh it is left untouched. No
// access check is made, as no vertex data is read.
void Mesh_get_bounds(MonoObject* self, AABB* out)
{
    if (Mesh* mesh = MeshSelf(self))
        *out = mesh->GetLocalAABB();
}
void Mesh_set_bounds(MonoObject* self, const AABB* value)
{
    if (Mesh* mesh = MeshSelf(self))
        mesh->SetBounds(*value);
}

// Serves both colour types from the one colour channel. The read argument is the Mesh method that
// converts the stored colours to T, so there is no direct copy from the vertex block as in
// ChannelToArray.
template<class T>
MonoArray* ColorsGetter(MonoObject* self, BuiltinClass element, void (Mesh::*read)(std::vector<T>&) const)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return nullptr;
    // The access check runs first, so a refusal is logged; a readable mesh that merely has no
    // colour channel gives an empty array silently.
    if (!MeshAccessible(*mesh, kAccessColors) || !mesh->GetVertexData().HasChannel(kVertexChannelColor))
        return EmptyArray(element, sizeof(T));
    std::vector<T> values;
    (mesh->*read)(values);
    MonoArray* array = NewArray(element, sizeof(T), (int)values.size());
    if (!values.empty())
        memcpy(ScriptArrayElementAddress(array, 0, sizeof(T)), values.data(), values.size() * sizeof(T));
    return array;
}
// The two properties differ in element type and size: ColorRGBAf for Color and ColorBytes for
// Color32. The pairing of template type and managed class must be kept, because the values are
// copied as raw bytes.
MonoArray* Mesh_get_colors(MonoObject* self) { return ColorsGetter<ColorRGBAf>(self, kBuiltinColor, &Mesh::GetColors); }
MonoArray* Mesh_get_colors32(MonoObject* self) { return ColorsGetter<ColorBytes>(self, kBuiltinColor32, &Mesh::GetColors32); }
void Mesh_set_colors(MonoObject* self, MonoArray* values)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr || !MeshAccessible(*mesh, kAccessColors))
        return;
    int count = 0;
    const ColorRGBAf* elements = ArrayElements<ColorRGBAf>(values, count);
    mesh->SetColors(elements, count);
}
// Uses the same access text as the float version, as both write the colour channel.
void Mesh_set_colors32(MonoObject* self, MonoArray* values)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr || !MeshAccessible(*mesh, kAccessColors))
        return;
    int count = 0;
    const ColorBytes* elements = ArrayElements<ColorBytes>(values, count);
    mesh->SetColors32(elements, count);
}

// For an operation, the logged text names the method the script called instead of a channel.
void Mesh_RecalculateBounds(MonoObject* self)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh != nullptr && MeshAccessible(*mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh->RecalculateBoundsAndNotify();
}
void Mesh_RecalculateNormals(MonoObject* self)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh != nullptr && MeshAccessible(*mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh->RecalculateNormals();
}
// Leaves the mesh as it is: only the lookup of the object runs, and its result is dropped.
void Mesh_Optimize(MonoObject* self) { (void)MeshSelf(self); }

MonoArray* Mesh_get_triangles(MonoObject* self)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return nullptr;
    // Stays empty when access is refused, so the one return below covers both cases and the script
    // gets an empty array.
    std::vector<uint32_t> indices;
    if (MeshAccessible(*mesh, kAccessTriangles))
        mesh->GetTriangles(indices);
    return IndicesToArray(indices);
}
void Mesh_set_triangles(MonoObject* self, MonoArray* triangles)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr || !MeshAccessible(*mesh, kAccessTriangles))
        return;
    int count = 0;
    const uint32_t* indices = ArrayElements<uint32_t>(triangles, count);
    // The count is set to one before the indices go in, so that they land in submesh 0 as the only
    // one. A mesh that had three submeshes has one after this call.
    mesh->SetSubMeshCount(1, true);
    mesh->SetTrianglesFromScript(indices, count, 0, kPrimitiveTriangles);
}
// Reads a single submesh, where the triangles property takes no submesh index.
MonoArray* Mesh_GetTriangles(MonoObject* self, int subMesh)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return nullptr;
    std::vector<uint32_t> indices;
    if (MeshAccessible(*mesh, "Not allowed to call GetTriangles() on mesh '%s'"))
        mesh->GetSubMeshTriangles(indices, subMesh);
    return IndicesToArray(indices);
}
// Unlike the triangles property, this leaves the submesh count alone and replaces one submesh. The
// index is passed on as given.
void Mesh_SetTriangles(MonoObject* self, MonoArray* triangles, int subMesh)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr || !MeshAccessible(*mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        return;
    int count = 0;
    const uint32_t* indices = ArrayElements<uint32_t>(triangles, count);
    mesh->SetTrianglesFromScript(indices, count, subMesh, kPrimitiveTriangles);
}
MonoArray* Mesh_GetIndices(MonoObject* self, int subMesh)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return nullptr;
    std::vector<uint32_t> indices;
    if (MeshAccessible(*mesh, "Not allowed to call GetIndices() on mesh '%s'"))
        mesh->GetIndices(indices, subMesh);
    return IndicesToArray(indices);
}
void Mesh_SetIndices(MonoObject* self, MonoArray* values, int topology, int subMesh)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr || !MeshAccessible(*mesh, "Not allowed to call SetIndices() on mesh '%s'"))
        return;
    int count = 0;
    const uint32_t* indices = ArrayElements<uint32_t>(values, count);
    // The script passes topology before submesh, but the mesh takes the submesh first. Both are
    // plain ints, so the compiler would not notice a swap.
    mesh->SetTrianglesFromScript(indices, count, subMesh, topology);
}
// Without a mesh the answer is 0, as it is for the vertex and submesh counts below.
int Mesh_GetTopology(MonoObject* self, int subMesh)
{
    Mesh* mesh = MeshSelf(self);
    return mesh != nullptr ? mesh->GetTopology(subMesh) : 0;
}
int Mesh_get_vertexCount(MonoObject* self)
{
    Mesh* mesh = MeshSelf(self);
    return mesh != nullptr ? (int)mesh->GetVertexCount() : 0;
}
int Mesh_get_subMeshCount(MonoObject* self)
{
    Mesh* mesh = MeshSelf(self);
    return mesh != nullptr ? mesh->GetSubMeshCount() : 0;
}
void Mesh_set_subMeshCount(MonoObject* self, int count)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return;
    // A negative count is logged and changes nothing; zero is passed on.
    if (count < 0)
    {
        LogString(kLogModeError, "subMeshCount can't be set to negative value");
        return;
    }
    mesh->SetSubMeshCount(count, true);
}

// Strips are not stored as such: the strip is expanded to a triangle list first, and the submesh
// then holds plain triangles. A strip of four indices describes up to two triangles, so up to six
// indices are stored.
void Mesh_SetTriangleStrip(MonoObject* self, MonoArray* strip, int subMesh)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return;
    int count = 0;
    const uint32_t* indices = ArrayElements<uint32_t>(strip, count);
    std::vector<uint32_t> list;
    if (indices != nullptr)
        AppendStrip32AsTriangles(indices, count, list);
    // An empty list is passed as an explicit null, the same form ArrayElements gives for an empty
    // array, because data() of an empty vector need not be null.
    mesh->SetTrianglesFromScript(list.empty() ? nullptr : list.data(), (int)list.size(), subMesh, kPrimitiveTriangles);
}
// The reverse of SetTriangleStrip: the strip is worked out afresh from the submesh's triangles at
// each call, so it need not equal the strip that was set.
MonoArray* Mesh_GetTriangleStrip(MonoObject* self, int subMesh)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return nullptr;
    std::vector<uint32_t> triangles;
    mesh->GetSubMeshTriangles(triangles, subMesh);
    std::vector<uint32_t> strip;
    // A failed conversion may leave part of a strip behind; clearing it makes the script see an
    // empty array instead.
    if (!StripifyToSingleStrip(triangles.data(), (int)triangles.size(), strip))
        strip.clear();
    return IndicesToArray(strip);
}

// The managed records name their meshes by instance ID, so they are translated into engine records
// before the combine. This mesh is the destination.
void Mesh_CombineMeshes(MonoObject* self, MonoArray* combine, MonoBoolean mergeSubMeshes, MonoBoolean useMatrices)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return;
    int count = 0;
    const ManagedCombineInstance* elements = ArrayElements<ManagedCombineInstance>(combine, count);
    // One record for each element, in the same order. An empty array gives an empty list, and the
    // combine is still called with it.
    std::vector<CombineInstance> records((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        records[(size_t)i].subMeshIndex = elements[i].subMeshIndex;
        records[(size_t)i].transform = elements[i].transform;
        // An ID that resolves to no mesh leaves a null here, and the record is still passed on to
        // the combine.
        records[(size_t)i].mesh = MeshOfID(elements[i].meshInstanceID);
    }
    Mesh::CombineMeshes(records, *mesh, mergeSubMeshes != 0, useMatrices != 0);
}

MonoArray* Mesh_get_boneWeights(MonoObject* self)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return nullptr;
    const std::vector<BoneInfluence>& skin = mesh->GetSkin();
    // The skin may hold more entries than the mesh has vertices, so the smaller number is used:
    // 100 entries on a mesh of 80 vertices give an array of 80.
    const int count = skin.empty() ? 0 : (int)std::min<size_t>(skin.size(), mesh->GetVertexCount());
    MonoArray* array = NewArray(kBuiltinBoneWeight, sizeof(BoneInfluence), count);
    if (count > 0)
        memcpy(ScriptArrayElementAddress(array, 0, sizeof(BoneInfluence)), skin.data(), sizeof(BoneInfluence) * (size_t)count);
    return array;
}
// The array is handed over with its own length; no comparison with the vertex count is made at
// this level.
void Mesh_set_boneWeights(MonoObject* self, MonoArray* values)
{
    if (Mesh* mesh = MeshSelf(self))
    {
        int count = 0;
        const BoneInfluence* elements = ArrayElements<BoneInfluence>(values, count);
        mesh->SetBoneWeights(elements, count);
    }
}
// Bind poses have a count of their own, independent of the number of vertices, so the whole list
// is copied.
MonoArray* Mesh_get_bindposes(MonoObject* self)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return nullptr;
    const std::vector<Matrix4x4f>& poses = mesh->GetBindposes();
    MonoArray* array = NewArray(kBuiltinMatrix4x4, sizeof(Matrix4x4f), (int)poses.size());
    if (!poses.empty())
        memcpy(ScriptArrayElementAddress(array, 0, sizeof(Matrix4x4f)), poses.data(), sizeof(Matrix4x4f) * poses.size());
    return array;
}
void Mesh_set_bindposes(MonoObject* self, MonoArray* values)
{
    if (Mesh* mesh = MeshSelf(self))
    {
        int count = 0;
        const Matrix4x4f* elements = ArrayElements<Matrix4x4f>(values, count);
        mesh->SetBindposes(elements, count);
    }
}
// Does nothing on a mesh without access, and unlike the channel calls logs no text.
void Mesh_MarkDynamic(MonoObject* self)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh != nullptr && mesh->GetCanAccess())
        mesh->MarkDynamic();
}
// Skipped silently without access, as in MarkDynamic. The flag is passed to the mesh as a bool.
void Mesh_UploadMeshData(MonoObject* self, MonoBoolean markNoLongerReadable)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh != nullptr && mesh->GetCanAccess())
        mesh->UploadMeshData(markNoLongerReadable != 0);
}
int Mesh_get_blendShapeCount(MonoObject* self)
{
    Mesh* mesh = MeshSelf(self);
    return mesh != nullptr ? mesh->GetBlendShapeChannelCount() : 0;
}
MonoString* Mesh_GetBlendShapeName(MonoObject* self, int index)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return nullptr;
    // Checked before the name is read, since the index comes straight from the script. With three
    // channels, 0 to 2 are valid; -1 and 3 raise an argument exception, and the native return
    // value is null.
    if (index < 0 || index >= mesh->GetBlendShapeChannelCount())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Blend shape data index out of range."), nullptr);
    return ScriptStringNewUTF8(GetBlendShapeName(mesh->GetBlendShapeData(), index));
}
int Mesh_GetBlendShapeIndex(MonoObject* self, MonoString* name)
{
    Mesh* mesh = MeshSelf(self);
    if (mesh == nullptr)
        return -1;
    // The converted string is a temporary that lives until the end of this statement, long enough
    // for the lookup; its c_str() must not be stored.
    return GetBlendShapeIndex(mesh->GetBlendShapeData(), ScriptingStringToStdString(name).c_str());
}

// --- StaticBatchingUtility

// A new mesh for the combined vertices: registered, reset and woken with mode 0.
Mesh* NewCombinedMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kDefaultAwakeFromLoad);
    return mesh;
}

// Merges the vertices of whole meshes into one new mesh and returns its wrapper. Indices are not
// handled here: InternalCombineIndices adds them to a combined mesh passed in by the script.
MonoObject* StaticBatchingUtility_InternalCombineVertices(MonoArray* meshes, MonoString* meshName)
{
    int count = 0;
    const ManagedMeshInstance* elements = ArrayElements<ManagedMeshInstance>(meshes, count);
    std::vector<CombineInstance> records((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        records[(size_t)i].mesh = MeshOfID(elements[i].meshInstanceID);
        // Marks the record as covering the complete mesh, so no submesh index is set, in contrast
        // to the records of InternalCombineIndices.
        records[(size_t)i].wholeMesh = true;
        records[(size_t)i].transform = elements[i].transform;
        records[(size_t)i].lightmapTilingOffset = elements[i].lightmapTilingOffset;
    }
    // Made here and not taken from the script. If creation fails, the script gets null and nothing
    // has been combined.
    Mesh* combined = NewCombinedMesh();
    if (combined == nullptr)
        return nullptr;
    StaticBatching::InternalCombineVertices(records, ScriptingStringToStdString(meshName).c_str(), *combined, true);
    return GetOrCreateManagedWrapper(combined);
}

// Fills in the indices of an already combined mesh, one record for each submesh instance. The
// managed records carry the vertex offset, so it is taken from the script and not worked out
// again.
void StaticBatchingUtility_InternalCombineIndices(MonoArray* subMeshes, MonoObject* combinedMesh)
{
    Mesh* combined = ScriptingObjectToChecked<Mesh>(combinedMesh, kClassMesh);
    if (combined == nullptr)
        return;
    int count = 0;
    const ManagedSubMeshInstance* elements = ArrayElements<ManagedSubMeshInstance>(subMeshes, count);
    std::vector<CombineInstance> records((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        records[(size_t)i].mesh = MeshOfID(elements[i].meshInstanceID);
        // The managed field is signed and the engine's is unsigned, so a negative offset would
        // turn into a very large one.
        records[(size_t)i].vertexOffset = (uint32_t)elements[i].vertexOffset;
        records[(size_t)i].subMeshIndex = elements[i].subMeshIndex;
        records[(size_t)i].transform = elements[i].transform;
    }
    StaticBatching::InternalCombineIndices(records, *combined, false, true);
    // These flags are set after the indices are built and before the mesh is woken, so the wake
    // works with the finished indices and the final settings. A mesh from NewCombinedMesh was
    // woken once already, while it was still empty.
    combined->SetIsReadable(false);
    combined->SetKeepIndices(true);
    combined->AwakeAfterLoad(kDefaultAwakeFromLoad);
}

// Builds the managed name and the function name from one word: get_uv gives
// "QortaEngine.Mesh::get_uv" and &Mesh_get_uv. A new function must therefore carry the exact
// managed method name after Mesh_.
#define MESH_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.Mesh::" #Name, &Mesh_##Name)

// The two bounds rows are written out because their managed names start with INTERNAL_ while the
// functions' names do not, so MESH_ROW would not fit them.
const InternalCallRow kMeshRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.MeshFilter::get_mesh", &MeshFilter_get_mesh),
    INTERNAL_CALL_ROW("QortaEngine.MeshFilter::set_mesh", &MeshFilter_set_mesh),
    INTERNAL_CALL_ROW("QortaEngine.MeshFilter::get_sharedMesh", &MeshFilter_get_sharedMesh),
    INTERNAL_CALL_ROW("QortaEngine.MeshFilter::set_sharedMesh", &MeshFilter_set_sharedMesh),
    INTERNAL_CALL_ROW("QortaEngine.CombineInstance::InternalGetMesh", &CombineInstance_InternalGetMesh),
    MESH_ROW(Internal_Create),
    MESH_ROW(Clear),
    MESH_ROW(get_isReadable),
    MESH_ROW(get_canAccess),
    MESH_ROW(get_vertices),
    MESH_ROW(set_vertices),
    MESH_ROW(get_normals),
    MESH_ROW(set_normals),
    MESH_ROW(get_tangents),
    MESH_ROW(set_tangents),
    MESH_ROW(get_uv),
    MESH_ROW(set_uv),
    MESH_ROW(get_uv2),
    MESH_ROW(set_uv2),
    INTERNAL_CALL_ROW("QortaEngine.Mesh::INTERNAL_get_bounds", &Mesh_get_bounds),
    INTERNAL_CALL_ROW("QortaEngine.Mesh::INTERNAL_set_bounds", &Mesh_set_bounds),
    MESH_ROW(get_colors),
    MESH_ROW(set_colors),
    MESH_ROW(get_colors32),
    MESH_ROW(set_colors32),
    MESH_ROW(RecalculateBounds),
    MESH_ROW(RecalculateNormals),
    MESH_ROW(Optimize),
    MESH_ROW(get_triangles),
    MESH_ROW(set_triangles),
    MESH_ROW(GetTriangles),
    MESH_ROW(SetTriangles),
    MESH_ROW(GetIndices),
    MESH_ROW(SetIndices),
    MESH_ROW(GetTopology),
    MESH_ROW(get_vertexCount),
    MESH_ROW(get_subMeshCount),
    MESH_ROW(set_subMeshCount),
    MESH_ROW(SetTriangleStrip),
    MESH_ROW(GetTriangleStrip),
    MESH_ROW(CombineMeshes),
    MESH_ROW(get_boneWeights),
    MESH_ROW(set_boneWeights),
    MESH_ROW(get_bindposes),
    MESH_ROW(set_bindposes),
    MESH_ROW(MarkDynamic),
    MESH_ROW(UploadMeshData),
    MESH_ROW(get_blendShapeCount),
    MESH_ROW(GetBlendShapeName),
    MESH_ROW(GetBlendShapeIndex),
    INTERNAL_CALL_ROW("QortaEngine.StaticBatchingUtility::InternalCombineVertices", &StaticBatchingUtility_InternalCombineVertices),
    INTERNAL_CALL_ROW("QortaEngine.StaticBatchingUtility::InternalCombineIndices", &StaticBatchingUtility_InternalCombineIndices),
};
#undef MESH_ROW
} // namespace

// The table has internal linkage, so other source files reach its rows through this function.
InternalCallGroup MeshBindingRows() { return MakeInternalCallGroup(kMeshRows); }
