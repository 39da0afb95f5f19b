// Internal calls through which the managed tests of the mesh, renderer,
// material, sprite, font and style bindings make engine states scripts cannot make
// (textures of a size, declared channels without a vertex block, packed
// sprites) and read the device's matrices.
#include "managed/host/TestInternalCalls.h"

#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/sprite/Sprite.h"
#include "runtime/gui/GUIStyle.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/mesh/SpriteRenderer.h"
#include "runtime/render/LensFlare.h"
#include "runtime/render/Projector.h"
#include "runtime/render/Renderer.h"
#include "runtime/shaders/Material.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"
#include "runtime/text/Font.h"

#include <cstdint>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <cstring>

namespace
{
// A readable RGBA32 texture of the size, every texel opaque white.
MonoObject* NewTexture(int width, int height)
{
    Texture2D* texture = CreateTextureWithPixels(
        width, height, kTexFormatRGBA32,
        [](Texture2D*, uint8_t* texel, int, int, int, int) { texel[0] = texel[1] = texel[2] = texel[3] = 255; }, false);
    return GetOrCreateManagedWrapper(texture);
}

// A new flare asset of one element; scripts cannot make one.
MonoObject* NewFlare()
{
    Object* flare = Object::CreateByClassID(kClassFlare, 0, kMemBaseObject, kCreateObjectDefault);
    if (flare != nullptr)
        flare->ResetToDefaults();
    return GetOrCreateManagedWrapper(flare);
}

// A new mesh whose position and normal channels are declared for the count
// of vertices while it has no vertex block.
MonoObject* MeshWithoutVertexBlock(int vertexCount)
{
    Mesh* mesh = Mesh::CreateForScript();
    mesh->GetVertexData().ComputeLayout(kVertexMaskPosition | kVertexMaskNormal, (uint32_t)vertexCount,
                                        kDefaultStreamLayout, kFullPrecisionChannelFormats);
    return GetOrCreateManagedWrapper(mesh);
}

void SetSpritePacking(MonoObject* spriteObject, uint32_t word)
{
    if (Sprite* sprite = ScriptingObjectTo<Sprite>(spriteObject, kClassSprite))
        sprite->GetRenderDataForPacking().settingsRaw = word;
}

// Stores an instance ID in one of the object's references as a loaded file
// can hold it, whatever class that ID names.
void StoreReferenceID(MonoObject* target, MonoString* slotName, int instanceID)
{
    const EngineString slot = ScriptingStringToStdString(slotName);
    // A style's font and a style state's background live in the records the managed objects own.
    const char* className = target != nullptr ? mono_class_get_name(mono_object_get_class(target)) : "";
    void* record = nullptr;
    if (std::strcmp(className, "GUIStyle") == 0 || std::strcmp(className, "GUIStyleState") == 0)
        record = ScriptFields::NativeValueOf(target);
    if (record != nullptr && std::strcmp(className, "GUIStyle") == 0)
        static_cast<GUIStyle*>(record)->m_Font = PPtr<Font>(instanceID);
    if (record != nullptr && std::strcmp(className, "GUIStyleState") == 0)
        static_cast<GUIStyleState*>(record)->m_Background = PPtr<Texture2D>(instanceID);
    if (record != nullptr)
        return;
    Object* object = ScriptingObjectToObject(target);
    if (Sprite* sprite = dynamic_cast<Sprite*>(object))
        sprite->GetRenderDataForPacking().texture = PPtr<Texture2D>(instanceID);
    else if (SpriteRenderer* sprites = dynamic_cast<SpriteRenderer*>(object))
        sprites->SetSprite_INTERNAL(PPtr<Sprite>(instanceID));
    else if (Font* font = dynamic_cast<Font*>(object))
        font->SetMaterial(PPtr<Qorta::Material>(instanceID));
    else if (Projector* projector = dynamic_cast<Projector*>(object))
        projector->m_Material = PPtr<Qorta::Material>(instanceID);
    else if (SkinnedMeshRenderer* skin = slot == "bones" || slot == "rootBone" ? dynamic_cast<SkinnedMeshRenderer*>(object) : nullptr)
    {
        if (slot == "bones")
            skin->SetBones(SkinnedMeshRenderer::BoneArray(1, PPtr<Transform>(instanceID)));
        else
            skin->SetRootBone(PPtr<Transform>(instanceID));
    }
    else if (Renderer* renderer = dynamic_cast<Renderer*>(object))
    {
        if (slot == "staticBatchRootTransform")
            renderer->SetStaticBatchRoot(PPtr<Transform>(instanceID));
        else if (slot == "lightProbeAnchor")
            renderer->SetLightProbeAnchor(PPtr<Transform>(instanceID));
        else
        {
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(instanceID));
        }
    }
}

void SetDeviceMatrices(const Matrix4x4f* view, const Matrix4x4f* world)
{
    CurrentGfxDevice().AssignViewMatrix(view->GetPtr());
    CurrentGfxDevice().AssignWorldMatrix(world->GetPtr());
}

void ReadDeviceMatrices(Matrix4x4f* view, Matrix4x4f* world)
{
    CurrentGfxDevice().ReadViewMatrix(view->GetPtr());
    CurrentGfxDevice().ReadWorldMatrix(world->GetPtr());
}

int KeywordIndex(MonoString* name) { return ShaderKeywordIndex(ScriptingStringToStdString(name).c_str()); }

void GlobalKeywordWords(uint32_t* low, uint32_t* high)
{
    *low = GlobalShaderKeywords().LowWord();
    *high = GlobalShaderKeywords().HighWord();
}

void UseFixedFunctionPasses() { GetGfxCaps().hasFixedFunction = 1; }

struct RenderTestCall
{
    const char* name;
    const void* function;
};

const RenderTestCall kRenderTestCalls[] = {
    {"QortaEngine.Tests.RenderTestCalls::NewTexture", (const void*)NewTexture},
    {"QortaEngine.Tests.RenderTestCalls::NewFlare", (const void*)NewFlare},
    {"QortaEngine.Tests.RenderTestCalls::MeshWithoutVertexBlock", (const void*)MeshWithoutVertexBlock},
    {"QortaEngine.Tests.RenderTestCalls::SetSpritePacking", (const void*)SetSpritePacking},
    {"QortaEngine.Tests.RenderTestCalls::StoreReferenceID", (const void*)StoreReferenceID},
    {"QortaEngine.Tests.RenderTestCalls::SetDeviceMatrices", (const void*)SetDeviceMatrices},
    {"QortaEngine.Tests.RenderTestCalls::ReadDeviceMatrices", (const void*)ReadDeviceMatrices},
    {"QortaEngine.Tests.RenderTestCalls::UseFixedFunctionPasses", (const void*)UseFixedFunctionPasses},
    {"QortaEngine.Tests.RenderTestCalls::KeywordIndex", (const void*)KeywordIndex},
    {"QortaEngine.Tests.RenderTestCalls::GlobalKeywordWords", (const void*)GlobalKeywordWords},
};
} // namespace

void RegisterRenderBindingTestCalls()
{
    for (const RenderTestCall& call : kRenderTestCalls)
        mono_add_internal_call(call.name, call.function);
}
