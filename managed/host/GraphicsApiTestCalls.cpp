// Internal calls through which the managed tests of Graphics, Camera and
// RenderSettings read what no getter shows: the one-frame draws a script
// queued (for every camera, or for one camera) and a camera's replacement
// shader and explicit targets.
#include "managed/host/TestInternalCalls.h"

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

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

namespace
{
// The one-frame list of the camera, or of the frame (null camera).
IntermediateRenderers* QueuedList(MonoObject* cameraObject)
{
    if (cameraObject != nullptr)
    {
        Camera* camera = ScriptingObjectTo<Camera>(cameraObject, kClassCamera);
        return camera != nullptr ? &camera->GetIntermediateRenderers() : nullptr;
    }
    RendererScene* scene = RendererSceneInstance();
    return scene != nullptr ? &scene->GetIntermediateRenderers() : nullptr;
}

MeshIntermediateRenderer* QueuedDraw(MonoObject* camera, int index)
{
    IntermediateRenderers* list = QueuedList(camera);
    if (list == nullptr || index < 0 || index >= list->Count())
        return nullptr;
    return dynamic_cast<MeshIntermediateRenderer*>(list->GetNodes()[index].renderer);
}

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
    int layer;
    int subMeshIndex;
    int castShadows;
    int receiveShadows;
    int materialInstanceID;
    int meshInstanceID;
    int hasPropertyBlock;
    Matrix4x4f matrix;
};

MonoBoolean ReadQueuedDraw(MonoObject* camera, int index, QueuedDrawRecord* out)
{
    MeshIntermediateRenderer* draw = QueuedDraw(camera, index);
    if (draw == nullptr)
        return 0;
    out->layer = draw->ReadLayer();
    out->subMeshIndex = draw->GetSubMeshIndex();
    out->castShadows = draw->GetCastShadows() ? 1 : 0;
    out->receiveShadows = draw->GetReceiveShadows() ? 1 : 0;
    out->materialInstanceID = draw->GetMaterialReference().GetInstanceID();
    out->meshInstanceID = draw->GetMesh() != nullptr ? draw->GetMesh()->GetInstanceID() : 0;
    out->hasPropertyBlock = draw->GetPropertyBlock() != nullptr ? 1 : 0;
    out->matrix = draw->GetTransformInfo().worldMatrix;
    return 1;
}

// The float of the draw's own block copy; NaN when it has none.
float QueuedDrawFloat(MonoObject* camera, int index, int nameID)
{
    MeshIntermediateRenderer* draw = QueuedDraw(camera, index);
    const MaterialPropertyBlock* block = draw != nullptr ? draw->GetPropertyBlock() : nullptr;
    const float* value = block != nullptr ? block->FindFloat(FastPropertyName(nameID)) : nullptr;
    return value != nullptr ? *value : __builtin_nanf("");
}

int ReplacementShaderID(MonoObject* cameraObject)
{
    Camera* camera = ScriptingObjectTo<Camera>(cameraObject, kClassCamera);
    return camera != nullptr ? camera->GetReplacementShaderReference().GetInstanceID() : 0;
}

MonoString* ReplacementTag(MonoObject* cameraObject)
{
    Camera* camera = ScriptingObjectTo<Camera>(cameraObject, kClassCamera);
    return mono_string_new(mono_domain_get(), camera != nullptr ? camera->GetReplacementTag().c_str() : "");
}

// The camera's explicit targets: colour surfaces set (null is the back
// buffer), and whether any is set at all.
int ExplicitColorSurfaces(MonoObject* cameraObject)
{
    Camera* camera = ScriptingObjectTo<Camera>(cameraObject, kClassCamera);
    if (camera == nullptr)
        return -1;
    int set = 0;
    for (int i = 0; i < camera->GetColorSurfaceCount(); ++i)
        set += camera->GetColorSurface(i) != nullptr ? 1 : 0;
    return set + (camera->GetDepthSurface() != nullptr ? 100 : 0);
}

struct GraphicsTestCall
{
    const char* name;
    const void* function;
};

#define GRAPHICS_TEST_CALL(name) {"QortaEngine.Tests.GraphicsTestCalls::" #name, (const void*)name}

const GraphicsTestCall kGraphicsTestCalls[] = {
    GRAPHICS_TEST_CALL(QueuedDrawCount),
    GRAPHICS_TEST_CALL(ClearQueuedDraws),
    GRAPHICS_TEST_CALL(ReadQueuedDraw),
    GRAPHICS_TEST_CALL(QueuedDrawFloat),
    GRAPHICS_TEST_CALL(ReplacementShaderID),
    GRAPHICS_TEST_CALL(ReplacementTag),
    GRAPHICS_TEST_CALL(ExplicitColorSurfaces),
};
#undef GRAPHICS_TEST_CALL
} // namespace

void RegisterGraphicsApiTestCalls()
{
    for (const GraphicsTestCall& call : kGraphicsTestCalls)
        mono_add_internal_call(call.name, call.function);
}
