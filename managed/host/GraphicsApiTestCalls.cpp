// Internal calls through which the managed tests of Graphics, Camera and
// RenderSettings read what no getter shows: the one-frame draws a script
// queued (for every camera, or for one camera) and a camera's replacement
// shader and explicit targets.
#include "managed/host/TestInternalCalls.h"

#include "runtime/bindings/ScriptMatrixRecords.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshIntermediateRenderer.h"
#include "runtime/render/Camera.h"
#include "runtime/render/IntermediateRenderers.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace
{
// The one-frame list of the camera, or of the frame (null camera).
IntermediateRenderers* QueuedList(MonoObject* cameraObject)
{
    // Only a null reference selects the frame's list. An object that does not resolve to a camera
    // gives null instead of falling back to that list, so a test with a wrong camera sees no draws
    // rather than everybody's. The returned list still belongs to the camera or the scene.
    if (cameraObject != nullptr)
    {
        Camera* camera = ScriptingObjectTo<Camera>(cameraObject, kClassCamera);
        return camera != nullptr ? &camera->GetIntermediateRenderers() : nullptr;
    }
    RendererScene* scene = RendererSceneInstance();
    return scene != nullptr ? &scene->GetIntermediateRenderers() : nullptr;
}

// The index counts all nodes of the list, not just mesh draws: with three nodes, 0 to 2 are
// accepted, and a node whose renderer is of another kind still yields null through the
// dynamic_cast.
MeshIntermediateRenderer* QueuedDraw(MonoObject* camera, int index)
{
    IntermediateRenderers* list = QueuedList(camera);
    if (list == nullptr || index < 0 || index >= list->Count())
        return nullptr;
    return dynamic_cast<MeshIntermediateRenderer*>(list->GetNodes()[index].renderer);
}

// Counts nodes of every kind, so it can be higher than the number of indices for which QueuedDraw
// finds a mesh draw. A missing list counts as 0.
int QueuedDrawCount(MonoObject* camera)
{
    IntermediateRenderers* list = QueuedList(camera);
    return list != nullptr ? list->Count() : 0;
}

void ClearQueuedDraws(MonoObject* camera)
{
    if (IntermediateRenderers* list = QueuedList(camera))
        list->Clear(0);
}

// What the draw was queued with; false when there is no such draw.
struct QueuedDrawRecord
{
    // The managed struct QortaEngine.Tests.QueuedDrawRecord is filled in place through a pointer,
    // so order and types must match on both sides. Flags are ints to keep each field four bytes
    // wide: the seven ints put hasPropertyBlock at offset 24, with the matrix after it. The
    // figures table below lists the size and these two offsets so that a test can compare them.
    int layer;
    int subMeshIndex;
    int castShadows;
    int receiveShadows;
    int materialInstanceID;
    int meshInstanceID;
    int hasPropertyBlock;
    Matrix4x4f matrix;
};

// When 0 is returned, out has not been written and the caller's record keeps its earlier contents.
MonoBoolean ReadQueuedDraw(MonoObject* camera, int index, QueuedDrawRecord* out)
{
    MeshIntermediateRenderer* draw = QueuedDraw(camera, index);
    if (draw == nullptr)
        return 0;
    out->layer = draw->ReadLayer();
    out->subMeshIndex = draw->GetSubMeshIndex();
    out->castShadows = draw->GetCastShadows() ? 1 : 0;
    out->receiveShadows = draw->GetReceiveShadows() ? 1 : 0;
    // The material's ID is taken from the stored reference, while the mesh's ID needs the mesh
    // object itself, hence the null test and 0 for a draw without one.
    out->materialInstanceID = draw->GetMaterialReference().GetInstanceID();
    out->meshInstanceID = draw->GetMesh() != nullptr ? draw->GetMesh()->GetInstanceID() : 0;
    out->hasPropertyBlock = draw->GetPropertyBlock() != nullptr ? 1 : 0;
    out->matrix = draw->GetTransformInfo().worldMatrix;
    return 1;
}

// The float of the draw's own block copy; NaN when it has none.
float QueuedDrawFloat(MonoObject* camera, int index, int nameID)
{
    // Null is passed down the chain, so a missing draw, a draw without a block and a name the
    // block does not hold all end in NaN. NaN never compares equal, even to itself, so a test has
    // to check for it with IsNaN.
    MeshIntermediateRenderer* draw = QueuedDraw(camera, index);
    const MaterialPropertyBlock* block = draw != nullptr ? draw->GetPropertyBlock() : nullptr;
    const float* value = block != nullptr ? block->FindFloat(FastPropertyName(nameID)) : nullptr;
    return value != nullptr ? *value : __builtin_nanf("");
}

// An object that is not a camera gives 0.
int ReplacementShaderID(MonoObject* cameraObject)
{
    Camera* camera = ScriptingObjectTo<Camera>(cameraObject, kClassCamera);
    return camera != nullptr ? camera->GetReplacementShaderReference().GetInstanceID() : 0;
}

MonoString* ReplacementTag(MonoObject* cameraObject)
{
    Camera* camera = ScriptingObjectTo<Camera>(cameraObject, kClassCamera);
    // The text is copied into a new managed string, so the result does not depend on the camera's
    // lifetime. A missing camera reads the same as one with an empty tag.
    return mono_string_new(mono_domain_get(), camera != nullptr ? camera->GetReplacementTag().c_str() : "");
}

// The camera's explicit targets: colour surfaces set (null is the back
// buffer), and whether any is set at all.
int ExplicitColorSurfaces(MonoObject* cameraObject)
{
    Camera* camera = ScriptingObjectTo<Camera>(cameraObject, kClassCamera);
    if (camera == nullptr)
        return -1;
    // Null slots are skipped, not counted, so the result does not tell which slot holds a surface.
    int set = 0;
    for (int i = 0; i < camera->GetColorSurfaceCount(); ++i)
        set += camera->GetColorSurface(i) != nullptr ? 1 : 0;
    // One number carries both answers: 100 is added for a depth surface. Two colour surfaces with
    // depth give 102, the same two without depth give 2, and no surface at all gives 0; -1 is kept
    // for an object that is not a camera. The parts stay separable while there are fewer than 100
    // colour surfaces.
    return set + (camera->GetDepthSurface() != nullptr ? 100 : 0);
}

// The engine's side of the records holding a matrix that are read in place:
// a record's size (empty field name) or a field's offset, under the managed
// names; -1 for a name not listed.
struct NativeRecordFigureRow
{
    const char* record;
    const char* field;
    int value;
};

// The empty field name is the key under which NativeRecordFigure finds a record's size.
#define RECORD_SIZE(record, type) {record, "", (int)sizeof(type)}
// The managed field name and the C++ member are given separately because they can differ, as
// "submeshIndex" and subMeshIndex do. The offset comes from the compiler, so it follows a change
// of the C++ struct without an edit here.
#define RECORD_FIELD(record, field, type, member) {record, field, (int)offsetof(type, member)}

// Record names follow the managed full name, with a plus sign between an outer class and its
// nested type. A field added to one of these structs is not covered until it gets a row of its
// own.
const NativeRecordFigureRow kNativeRecordFigures[] = {
    RECORD_SIZE("QortaEngine.Internal_DrawMeshMatrixArguments", ScriptDrawMeshMatrixArguments),
    RECORD_FIELD("QortaEngine.Internal_DrawMeshMatrixArguments", "layer", ScriptDrawMeshMatrixArguments, layer),
    RECORD_FIELD("QortaEngine.Internal_DrawMeshMatrixArguments", "submeshIndex", ScriptDrawMeshMatrixArguments, subMeshIndex),
    RECORD_FIELD("QortaEngine.Internal_DrawMeshMatrixArguments", "matrix", ScriptDrawMeshMatrixArguments, matrix),
    RECORD_FIELD("QortaEngine.Internal_DrawMeshMatrixArguments", "castShadows", ScriptDrawMeshMatrixArguments, castShadows),
    RECORD_FIELD("QortaEngine.Internal_DrawMeshMatrixArguments", "receiveShadows", ScriptDrawMeshMatrixArguments, receiveShadows),
    RECORD_SIZE("QortaEngine.CombineInstance", ManagedCombineInstance),
    RECORD_FIELD("QortaEngine.CombineInstance", "m_MeshInstanceID", ManagedCombineInstance, meshInstanceID),
    RECORD_FIELD("QortaEngine.CombineInstance", "m_SubMeshIndex", ManagedCombineInstance, subMeshIndex),
    RECORD_FIELD("QortaEngine.CombineInstance", "m_Transform", ManagedCombineInstance, transform),
    RECORD_SIZE("QortaEngine.MeshSubsetCombineUtility+MeshInstance", ManagedMeshInstance),
    RECORD_FIELD("QortaEngine.MeshSubsetCombineUtility+MeshInstance", "meshInstanceId", ManagedMeshInstance, meshInstanceID),
    RECORD_FIELD("QortaEngine.MeshSubsetCombineUtility+MeshInstance", "transform", ManagedMeshInstance, transform),
    RECORD_FIELD("QortaEngine.MeshSubsetCombineUtility+MeshInstance", "lightmapTilingOffset", ManagedMeshInstance, lightmapTilingOffset),
    RECORD_SIZE("QortaEngine.MeshSubsetCombineUtility+SubMeshInstance", ManagedSubMeshInstance),
    RECORD_FIELD("QortaEngine.MeshSubsetCombineUtility+SubMeshInstance", "meshInstanceId", ManagedSubMeshInstance, meshInstanceID),
    RECORD_FIELD("QortaEngine.MeshSubsetCombineUtility+SubMeshInstance", "vertexOffset", ManagedSubMeshInstance, vertexOffset),
    RECORD_FIELD("QortaEngine.MeshSubsetCombineUtility+SubMeshInstance", "gameObjectInstanceId", ManagedSubMeshInstance, gameObjectInstanceID),
    RECORD_FIELD("QortaEngine.MeshSubsetCombineUtility+SubMeshInstance", "subMeshIndex", ManagedSubMeshInstance, subMeshIndex),
    RECORD_FIELD("QortaEngine.MeshSubsetCombineUtility+SubMeshInstance", "transform", ManagedSubMeshInstance, transform),
    RECORD_SIZE("QortaEngine.Tests.QueuedDrawRecord", QueuedDrawRecord),
    RECORD_FIELD("QortaEngine.Tests.QueuedDrawRecord", "hasPropertyBlock", QueuedDrawRecord, hasPropertyBlock),
    RECORD_FIELD("QortaEngine.Tests.QueuedDrawRecord", "matrix", QueuedDrawRecord, matrix),
};
#undef RECORD_FIELD
#undef RECORD_SIZE

// mono_string_to_utf8 hands over a buffer that the caller must release, so the text is copied into
// the result before mono_free. A null string becomes an empty one.
std::string Utf8(MonoString* text)
{
    char* bytes = text != nullptr ? mono_string_to_utf8(text) : nullptr;
    std::string result = bytes != nullptr ? bytes : "";
    mono_free(bytes);
    return result;
}

int NativeRecordFigure(MonoString* record, MonoString* field)
{
    // A null field name turns into an empty one here and therefore asks for the record's size.
    // Both names must match a row exactly, including case.
    const std::string recordName = Utf8(record), fieldName = Utf8(field);
    for (const NativeRecordFigureRow& row : kNativeRecordFigures)
        if (recordName == row.record && fieldName == row.field)
            return row.value;
    return -1;
}

// The runtime's own layout of a value type: its size (empty field name) or
// the field's offset in the unboxed value; -1 for a field it does not have.
int ManagedRecordFigure(MonoReflectionType* type, MonoString* field)
{
    MonoClass* klass = type != nullptr ? mono_class_from_mono_type(mono_reflection_type_get_type(type)) : nullptr;
    // Reference types are refused because the figures describe an unboxed value, which only a
    // value type has.
    if (klass == nullptr || !mono_class_is_valuetype(klass))
        return -1;
    const std::string fieldName = Utf8(field);
    if (fieldName.empty())
    {
        // The size call reports the alignment as well; it is dropped here, and
        // ManagedRecordAlignment returns it.
        uint32_t alignment = 0;
        return mono_class_value_size(klass, &alignment);
    }
    MonoClassField* member = mono_class_get_field_from_name(klass, fieldName.c_str());
    // The runtime counts field offsets from the start of the boxed object, header included. Taking
    // off the header makes them comparable with offsetof: with a 16-byte header on a 64-bit host,
    // a first field reported at 16 becomes 0.
    return member != nullptr ? (int)mono_field_get_offset(member) - (int)sizeof(MonoObject) : -1;
}

// The alignment the runtime gives a value type.
int ManagedRecordAlignment(MonoReflectionType* type)
{
    MonoClass* klass = type != nullptr ? mono_class_from_mono_type(mono_reflection_type_get_type(type)) : nullptr;
    if (klass == nullptr || !mono_class_is_valuetype(klass))
        return -1;
    uint32_t alignment = 0;
    // Called only for the alignment it writes; the returned size is ignored.
    mono_class_value_size(klass, &alignment);
    return (int)alignment;
}

struct GraphicsTestCall
{
    const char* name;
    const void* function;
};

// The function's own name is turned into the managed method name, so renaming a C++ function here
// also changes the name the managed class must declare.
#define GRAPHICS_TEST_CALL(name) {"QortaEngine.Tests.GraphicsTestCalls::" #name, (const void*)name}

const GraphicsTestCall kGraphicsTestCalls[] = {
    GRAPHICS_TEST_CALL(QueuedDrawCount),
    GRAPHICS_TEST_CALL(ClearQueuedDraws),
    GRAPHICS_TEST_CALL(ReadQueuedDraw),
    GRAPHICS_TEST_CALL(QueuedDrawFloat),
    GRAPHICS_TEST_CALL(ReplacementShaderID),
    GRAPHICS_TEST_CALL(ReplacementTag),
    GRAPHICS_TEST_CALL(ExplicitColorSurfaces),
    GRAPHICS_TEST_CALL(NativeRecordFigure),
    GRAPHICS_TEST_CALL(ManagedRecordFigure),
    GRAPHICS_TEST_CALL(ManagedRecordAlignment),
};
#undef GRAPHICS_TEST_CALL
} // namespace

// Registration replaces nothing in the engine; it only makes the table's functions reachable by
// name from the managed test class.
void RegisterGraphicsApiTestCalls()
{
    for (const GraphicsTestCall& call : kGraphicsTestCalls)
        mono_add_internal_call(call.name, call.function);
}
