// Internal calls of the managed Graphics that queue a mesh for one frame's
// cameras and blit textures through materials.
//
// A queued draw takes a copy of the script's property block as it is at the
// call: later changes to the block do not reach that draw.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptMatrixRecords.h"
#include "runtime/bindings/ScriptPropertyBlock.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gui/elements/DrawGUITexture.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshIntermediateRenderer.h"
#include "runtime/render/Camera.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/shaders/Material.h"

#include <mono/metadata/object.h>

#include <cstddef>

// The managed argument record of the queued draw at a position (a sequential
// struct; the one at a matrix is with the other records holding a matrix).
struct ScriptDrawMeshTRArguments
{
    int layer;
    int subMeshIndex;
    Quaternionf rotation;
    Vector3f position;
    int castShadows;
    int receiveShadows;
};
static_assert(sizeof(ScriptDrawMeshTRArguments) == 44, "laid out as the managed record");

// The managed argument record of a GUI texture draw (GUIDrawTextureArgs).
struct ScriptGUIDrawTextureArguments
{
    Rectf screenRect;
    MonoObject* texture;
    Rectf sourceRect;
    int leftBorder;
    int rightBorder;
    int topBorder;
    int bottomBorder;
    ColorRGBA32 color;
    MonoObject* material;
};

namespace
{
void QueueMeshDraw(const Matrix4x4f& matrix, int layer, int subMeshIndex, int castShadows, int receiveShadows,
                   MonoObject* properties, MonoObject* material, MonoObject* mesh, MonoObject* camera)
{
    // A block whose pointer field holds no live block (freed or forged) draws nothing.
    const MaterialPropertyBlock* block = ScriptPropertyBlockOf(properties);
    if (properties != nullptr && block == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"));
    MeshIntermediateRenderer* renderer = ScheduleMeshDraw(
        matrix, ScriptingObjectTo<Mesh>(mesh, kClassMesh), PPtr<Qorta::Material>(ScriptingObjectToInstanceID(material)),
        layer, castShadows != 0, receiveShadows != 0, subMeshIndex, ScriptingObjectTo<Camera>(camera, kClassCamera));
    if (renderer == nullptr)
        return;
    if (block != nullptr)
        renderer->SetPropertyBlockCopy(block);
}

void Graphics_Internal_DrawMeshTR(const ScriptDrawMeshTRArguments* arguments, MonoObject* properties,
                                  MonoObject* material, MonoObject* mesh, MonoObject* camera)
{
    QueueMeshDraw(Matrix4x4f::FromRotationTranslation(arguments->position, arguments->rotation), arguments->layer,
                  arguments->subMeshIndex, arguments->castShadows, arguments->receiveShadows, properties, material,
                  mesh, camera);
}

void Graphics_Internal_DrawMeshMatrix(const ScriptDrawMeshMatrixArguments* arguments, MonoObject* properties,
                                      MonoObject* material, MonoObject* mesh, MonoObject* camera)
{
    QueueMeshDraw(arguments->matrix, arguments->layer, arguments->subMeshIndex, arguments->castShadows,
                  arguments->receiveShadows, properties, material, mesh, camera);
}

// The script's short matrix form: the defaults of its longer forms (every
// camera, sub-mesh 0, no block, both shadow flags) are filled here, so the
// script passes its matrix in place instead of building a record.
void Graphics_Internal_DrawMeshMatrixDefaults(MonoObject* mesh, const Matrix4x4f* matrix, MonoObject* material, int layer)
{
    QueueMeshDraw(*matrix, layer, 0, 1, 1, nullptr, material, mesh, nullptr);
}

Texture* BlitSource(MonoObject* source) { return ScriptingObjectTo<Texture>(source, kClassTexture); }
RenderTexture* BlitDestination(MonoObject* dest) { return ScriptingObjectTo<RenderTexture>(dest, kClassRenderTexture); }
Qorta::Material* BlitMaterial(MonoObject* material)
{
    return ScriptingObjectTo<Qorta::Material>(material, Qorta::Material::kClassID);
}

// A null destination is the back buffer.
void Graphics_Blit(MonoObject* source, MonoObject* dest) { BlitWithCopyMaterial(BlitSource(source), BlitDestination(dest)); }

void Graphics_Internal_BlitMaterial(MonoObject* source, MonoObject* dest, MonoObject* material, int pass,
                                    MonoBoolean setRenderTarget)
{
    Qorta::Material* native = BlitMaterial(material);
    if (native == nullptr)
    {
        LogString(kLogModeError, "Graphics.Blit: material is null");
        return;
    }
    BlitWithMaterial(BlitSource(source), BlitDestination(dest), *native, pass, setRenderTarget != 0);
}

void Graphics_Internal_BlitMultiTap(MonoObject* source, MonoObject* dest, MonoObject* material, MonoArray* offsets)
{
    Qorta::Material* native = BlitMaterial(material);
    if (native == nullptr)
    {
        LogString(kLogModeError, "Graphics.BlitMultiTap: material is null");
        return;
    }
    const int count = offsets != nullptr ? (int)mono_array_length(offsets) : 0;
    const Vector2f* taps =
        count > 0 ? reinterpret_cast<const Vector2f*>(mono_array_addr_with_size(offsets, (int)sizeof(Vector2f), 0))
                  : nullptr;
    Graphics::BlitMultiTap(BlitSource(source), BlitDestination(dest), *native, count, taps);
}

// A texture drawn at once in GUI pixel space; a null texture is reported there.
void Graphics_DrawTexture(const ScriptGUIDrawTextureArguments* arguments)
{
    DrawGUITexture(arguments->screenRect, ScriptingObjectTo<Texture>(arguments->texture, kClassTexture),
                   arguments->sourceRect, arguments->leftBorder, arguments->rightBorder, arguments->topBorder,
                   arguments->bottomBorder, arguments->color.GetUInt32(),
                   ScriptingObjectTo<Qorta::Material>(arguments->material, Qorta::Material::kClassID));
}

#define DRAW_ROW(name) INTERNAL_CALL_ROW("QortaEngine.Graphics::" #name, &Graphics_##name)

const InternalCallRow kGraphicsDrawRows[] = {
    DRAW_ROW(Internal_DrawMeshTR),
    DRAW_ROW(Internal_DrawMeshMatrix),
    DRAW_ROW(Internal_DrawMeshMatrixDefaults),
    DRAW_ROW(Blit),
    DRAW_ROW(Internal_BlitMaterial),
    DRAW_ROW(Internal_BlitMultiTap),
    DRAW_ROW(DrawTexture),
};
#undef DRAW_ROW
} // namespace

InternalCallGroup GraphicsDrawBindingRows() { return MakeInternalCallGroup(kGraphicsDrawRows); }
