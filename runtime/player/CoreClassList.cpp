// The core class list in calling order. The order only decides which stub
// reports a duplicate ID; registration itself runs in class-ID order.
#include "runtime/player/CoreClassList.h"

#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/LightProbeGroup.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/SparseTexture.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/Texture3D.h"
#include "runtime/gfx/sprite/Sprite.h"
#include "runtime/gui/elements/GUIElement.h"
#include "runtime/gui/elements/GUILayer.h"
#include "runtime/gui/elements/GUIText.h"
#include "runtime/gui/elements/GUITexture.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/mesh/SpriteRenderer.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/particles/legacy/ParticleRenderer.h"
#include "runtime/player/BuiltinResources.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PreloadData.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/player/ScreenshotCapture.h"
#include "runtime/player/StaticEngineModules.h"
#include "runtime/render/Camera.h"
#include "runtime/render/GraphicsSettings.h"
#include "runtime/render/ImmediateDrawing.h"
#include "runtime/render/LODGroup.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/SceneSettings.h"
#include "runtime/render/Halo.h"
#include "runtime/render/LensFlare.h"
#include "runtime/render/Projector.h"
#include "runtime/render/Skybox.h"
#include "runtime/render/OcclusionComponents.h"
#include "runtime/render/Pipeline.h"
#include "runtime/render/WindZone.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/lights/LightProbes.h"
#include "runtime/render/loops/PrePassRenderLoop.h"
#include "runtime/render/loops/PrePassRendering.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/modules/EngineModules.h"
#include "runtime/scene/object/EditorExtension.h"
#include "runtime/network/MasterServerInterface.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/network/NetworkView.h"
#include "runtime/player/GameObjectUtility.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/TextAsset.h"
#include "runtime/serialize/AssetBundle.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/CGProgram.h"
#include "runtime/shaders/ComputeShader.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderPass.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceArchive.h"
#include "runtime/shaders/procedural/SubstanceSystem.h"
#include "runtime/text/Font.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextMesh.h"
#include "runtime/text/TrailRenderer.h"

#include <cstring>

namespace
{
// The network manager's script messages go to every active game object.
void BroadcastNetworkMessage(const MessageIdentifier& message, bool hasValue, int value)
{
    // Without a value the data is sent as constructed, and the value argument is ignored.
    MessageData data;
    if (hasValue)
        data.SetInt(value);
    SendMessageToEveryActiveGameObject(message, data);
}

// The procedural-material system lives from the archive's class start-up to
// its clean-up; the player reaches it through its slots, each a no-op while
// the system does not exist.
void IncrementSubstanceLoadBatch()
{
    // The system is asked for on each call and its pointer is not kept, because the slots stay
    // filled after the archive's clean-up has ended the system.
    if (SubstanceSystem* system = SubstanceSystemInstance())
        system->IncrementLoadBatch();
}

bool IsSubstanceLoadBatchDone()
{
    SubstanceSystem* system = SubstanceSystemInstance();
    // With no system there is no batch to wait for, so the answer is true; false would keep a
    // caller that polls for the end of the batch waiting for nothing.
    return system == nullptr || system->IsLoadBatchDone();
}

void UpdateSubstanceSystem(bool discard)
{
    // Update takes the choice as a number: 1 to discard, 0 otherwise.
    if (SubstanceSystem* system = SubstanceSystemInstance())
        system->Update(discard ? 1 : 0);
}

void WaitForSubstanceLoadBatch(LoadProgress* progress)
{
    // With no system this returns at once and leaves progress untouched.
    if (SubstanceSystem* system = SubstanceSystemInstance())
        system->WaitForLoadBatch(progress);
}

// Stands in the class list as the stub of SubstanceArchive (184), in place of the plain
// registration function, so that the system's slots are filled in the same pass that registers the
// class.
void RegisterSubstanceArchiveClass()
{
    RegisterClass_SubstanceArchive();
    // The four functions are assigned by position and must keep the order of the struct's members.
    // The assignment has no null test, so it replaces whatever the slots held.
    Registered<SubstanceSystemSlots>() = {IncrementSubstanceLoadBatch, IsSubstanceLoadBatchDone, UpdateSubstanceSystem,
                                          WaitForSubstanceLoadBatch};
    InstallProceduralSeams();
}

// The stub of NetworkManager (149) in the class list: besides registering the class it connects
// the network code's script messages to the game objects.
void RegisterNetworkManagerClass()
{
    RegisterClass_NetworkManager();
    // The network code gets a plain function to call and needs no knowledge of how game objects
    // are found or messaged.
    SetNetworkScriptMessageSink(BroadcastNetworkMessage);
}

// Classes whose stub is null are not built yet; each gets its stub here as
// its class joins the engine.
const CoreClassListEntry kCoreClassList[] = {
    {"GameObject", 1, RegisterClass_GameObject}, {"Component", 2, RegisterClass_Component}, {"LevelGameManager", 3, RegisterLevelGameManagerClassCallbacks},
    {"Transform", 4, RegisterClass_Transform}, {"TimeManager", 5, RegisterClass_TimeManager}, {"GlobalGameManager", 6, RegisterGlobalGameManagerClassCallbacks},
    {"Behaviour", 8, RegisterClass_Behaviour}, {"GameManager", 9, RegisterGameManagerClassCallbacks}, {"ParticleAnimator", 12, RegisterClass_ParticleAnimator},
    {"InputManager", 13, RegisterClass_InputManager}, {"EllipsoidParticleEmitter", 15, RegisterClass_EllipsoidParticleEmitter}, {"Pipeline", 17, RegisterClass_Pipeline},
    {"EditorExtension", 18, RegisterClass_EditorExtension}, {"Camera", 20, RegisterClass_Camera}, {"Material", 21, RegisterClass_Material},
    {"Mesh", 43, RegisterClass_Mesh}, {"MeshRenderer", 23, RegisterClass_MeshRenderer}, {"MeshFilter", 33, RegisterClass_MeshFilter},
    {"Renderer", 25, RegisterClass_Renderer}, {"ParticleRenderer", 26, RegisterClass_ParticleRenderer}, {"Texture", 27, RegisterClass_Texture},
    {"Texture2D", 28, RegisterClass_Texture2D}, {"SceneSettings", 29, RegisterClass_SceneSettings}, {"OcclusionPortal", 41, RegisterClass_OcclusionPortal},
    {"Skybox", 45, RegisterClass_Skybox}, {"QualitySettings", 47, RegisterClass_QualitySettings}, {"Shader", 48, RegisterClass_Shader},
    {"TextAsset", 49, RegisterClass_TextAsset}, {"ComputeShader", 72, RegisterClass_ComputeShader}, {"WorldParticleCollider", 76, RegisterClass_WorldParticleCollider},
    {"TagManager", 78, RegisterClass_TagManager}, {"RenderTexture", 84, RegisterClass_RenderTexture}, {"MeshParticleEmitter", 87, RegisterClass_MeshParticleEmitter},
    {"ParticleEmitter", 88, RegisterClass_ParticleEmitter}, {"Cubemap", 89, RegisterClass_Cubemap}, {"GUILayer", 92, RegisterClass_GUILayer},
    {"ScriptMapper", 94, RegisterClass_ScriptMapper}, {"TrailRenderer", 96, RegisterClass_TrailRenderer}, {"DelayedCallManager", 98, RegisterClass_DelayedCallManager},
    {"TextMesh", 102, RegisterClass_TextMesh}, {"Light", 108, RegisterClass_Light}, {"CGProgram", 109, RegisterClass_CGProgram},
    {"LightProbes", 197, RegisterClass_LightProbes}, {"ResourceManager", 147, RegisterClass_ResourceManager}, {"Texture3D", 117, RegisterClass_Texture3D},
    {"Projector", 119, RegisterClass_Projector}, {"LineRenderer", 120, RegisterClass_LineRenderer}, {"Flare", 121, RegisterClass_Flare},
    {"Halo", 122, RegisterClass_Halo}, {"LensFlare", 123, RegisterClass_LensFlare}, {"FlareLayer", 124, RegisterClass_FlareLayer},
    {"HaloLayer", 125, RegisterClass_HaloLayer}, {"HaloManager", 127, RegisterClass_HaloManager}, {"PreloadData", 150, RegisterClass_PreloadData},
    {"LightmapSettings", 157, RegisterClass_LightmapSettings}, {"RenderSettings", 104, RegisterClass_RenderSettings}, {"NamedObject", 130, RegisterClass_NamedObject},
    {"GUIText", 132, RegisterClass_GUIText}, {"GUITexture", 131, RegisterClass_GUITexture}, {"Font", 128, RegisterClass_Font},
    {"GUIElement", 133, RegisterClass_GUIElement}, {"SkinnedMeshRenderer", 137, RegisterClass_SkinnedMeshRenderer}, {"BuildSettings", 141, RegisterClass_BuildSettings},
    {"AssetBundle", 142, RegisterClass_AssetBundle}, {"OcclusionArea", 192, RegisterClass_OcclusionArea}, {"ParticleSystem", 198, RegisterClass_ParticleSystem},
    {"ParticleSystemRenderer", 199, RegisterClass_ParticleSystemRenderer}, {"GraphicsSettings", 30, RegisterClass_GraphicsSettings}, {"PlayerSettings", 129, RegisterClass_PlayerSettings},
    {"SubstanceArchive", 184, RegisterSubstanceArchiveClass}, {"ProceduralMaterial", 185, RegisterClass_ProceduralMaterial}, {"ProceduralTexture", 186, RegisterClass_ProceduralTexture},
    {"LODGroup", 205, RegisterClass_LODGroup}, {"LightProbeGroup", 220, RegisterClass_LightProbeGroup}, {"WindZone", 182, RegisterClass_WindZone},
    {"MonoScript", 115, RegisterClass_MonoScript}, {"MonoManager", 116, nullptr}, {"MonoBehaviour", 114, RegisterClass_MonoBehaviour},
    {"NetworkView", 148, RegisterClass_NetworkView}, {"NetworkManager", 149, RegisterNetworkManagerClass}, {"MasterServerInterface", 155, RegisterClass_MasterServerInterface},
    {"SpriteRenderer", 212, RegisterClass_SpriteRenderer}, {"Sprite", 213, RegisterClass_Sprite}, {"SparseTexture", 171, RegisterClass_SparseTexture},
};

Shader* FindBuiltinShader(const char* fileName)
{
    // Get returns a plain Object, so the cast gives the shader type and turns a missing object
    // into null. "Internal-ErrorShader.shader" is found under class Shader; the same name under
    // another class would find no entry.
    return dynamic_cast<Shader*>(BuiltinResourcesInstance().Get(kClassShader, fileName));
}

// Calls ErrorShaderInstance for its effect and drops the result, which gives the slot a function
// that takes and returns nothing.
void LoadErrorShader() { ErrorShaderInstance(); }

// The shader assets' part of the lower modules' seams. A slot a test filled
// with its own stand-in stays as it is.
void InstallShaderRegistrations()
{
    // This hook is written on each call; the null tests that follow cover the slots alone.
    GetShaderAssetHooks().findBuiltinShader = FindBuiltinShader;
    ShaderSlots& shaders = Registered<ShaderSlots>();
    // Each slot is tested by itself, so a set that is partly filled gets just the functions it
    // lacks.
    if (shaders.LoadErrorShader == nullptr)
        shaders.LoadErrorShader = LoadErrorShader;
    if (shaders.ResetMaterialPropertySheets == nullptr)
        shaders.ResetMaterialPropertySheets = Qorta::ReleaseAllMaterialPropertySheets;
    if (shaders.FallbackShadersWithMissingPrograms == nullptr)
        shaders.FallbackShadersWithMissingPrograms = FallbackShadersWithMissingPrograms;
    GraphicsResourceSlots& resources = Registered<GraphicsResourceSlots>();
    if (resources.ReloadAllShaders == nullptr)
        resources.ReloadAllShaders = ReloadAllShaders;
}

// The temporary render-texture pool's part of the player's slots. Emptying
// the pool leaves the grab passes' list pointing at destroyed textures, so it
// forgets them too.
void InstallTempRenderTexturePoolRegistrations()
{
    TempRenderTexturePoolSlots& pool = Registered<TempRenderTexturePoolSlots>();
    if (pool.Create == nullptr)
        pool.Create = CreateTempRenderTexturePool;
    if (pool.Destroy == nullptr)
        pool.Destroy = DestroyTempRenderTexturePool;
    // A lambda without captures converts to the plain function pointer the slot holds. It can
    // carry no pool with it, so it asks for the instance when it is called, and the slot can be
    // filled before a pool exists.
    if (pool.ReleaseOld == nullptr)
        pool.ReleaseOld = [](int frames) {
            // No pool means no idle textures, and the call does nothing.
            if (TempRenderTexturePool* instance = TempRenderTexturePoolInstance())
                instance->ReleaseIdle(frames);
        };
    if (pool.ReleaseAll == nullptr)
        pool.ReleaseAll = [] {
            if (TempRenderTexturePool* instance = TempRenderTexturePoolInstance())
                instance->ReleaseAll();
            // Stands outside the null test, so the grab-pass list is cleared even when there is no
            // pool. When there is one, its textures are released first.
            Tintwork::ForgetGrabPassTextures();
        };
}

// An additive load merges the loaded scene's lightmaps into the current ones.
void InstallLightmapRegistrations()
{
    LightmapSettingsSlots& lightmaps = Registered<LightmapSettingsSlots>();
    // LightmapCount answers for all three slots: once it is filled, the mode and append slots are
    // left as they are, even if null. Whoever fills it beforehand has to supply the other two as
    // well.
    if (lightmaps.LightmapCount != nullptr)
        return;
    lightmaps.LightmapCount = [](Object* settings) {
        auto* lightmapSettings = dynamic_cast<LightmapSettings*>(settings);
        // Null settings, or an object of another class, count as having no lightmaps.
        return lightmapSettings != nullptr ? (int)lightmapSettings->GetLightmaps().size() : 0;
    };
    lightmaps.LightmapsMode = [](Object* settings) {
        auto* lightmapSettings = dynamic_cast<LightmapSettings*>(settings);
        // 0 is also the answer for null settings or an object of another class, so a caller cannot
        // tell that case from a real mode 0.
        return lightmapSettings != nullptr ? lightmapSettings->GetLightmapsMode() : 0;
    };
    lightmaps.AppendLightmaps = [](Object* current, Object* loaded) {
        // The direction matters: the current settings are the ones that grow, and the loaded
        // settings supply the lightmaps.
        auto* into = dynamic_cast<LightmapSettings*>(current);
        auto* from = dynamic_cast<LightmapSettings*>(loaded);
        // Both casts have to succeed; if either object is null or of another class, the current
        // lightmaps stay unchanged.
        if (into != nullptr && from != nullptr)
            into->AppendLightmaps(from->GetLightmaps());
    };
}

// Immediate drawing (render) draws the meshes of the module above it.
void InstallMeshRegistrations()
{
    ImmediateDrawingSlots& immediate = Registered<ImmediateDrawingSlots>();
    // A null mesh reports 0 submeshes, so a loop over its submeshes runs no turn.
    if (immediate.SubMeshCount == nullptr)
        immediate.SubMeshCount = [](Mesh* mesh) { return mesh != nullptr ? mesh->GetSubMeshCount() : 0; };
    if (immediate.DrawMeshSubset == nullptr)
        immediate.DrawMeshSubset = [](const ChannelAssigns& channels, Mesh* mesh, int subMesh) {
            // DrawMeshSubset takes the mesh by reference, so null has to be caught before the
            // pointer is dereferenced. The submesh index is passed on as it came.
            if (mesh != nullptr)
                DrawMeshSubset(channels, *mesh, subMesh);
        };
    SpriteRendererSlots& sprites = Registered<SpriteRendererSlots>();
    // The file name picks the material, "Sprites-Default.mat" for example. The result is null when
    // the table has no such material or it does not load.
    if (sprites.FindBuiltinMaterial == nullptr)
        sprites.FindBuiltinMaterial = [](const char* fileName) {
            return dynamic_cast<Qorta::Material*>(BuiltinResourcesInstance().Get(Qorta::Material::kClassID, fileName));
        };
    // The loop's (true, null) is the frame's pass 1, with no list.
    SkinningSlots& skinning = Registered<SkinningSlots>();
    // Both arguments are ignored: whatever the caller passes, UpdateAllSkinning runs with 1 and
    // null. A caller that needs another pass cannot get it through this slot.
    if (skinning.UpdateAllSkinning == nullptr)
        skinning.UpdateAllSkinning = [](bool, void*) { SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr); };
}

// The loading machinery uploads the textures the loading thread read.
void InstallTextureRegistrations()
{
    TextureUploadSlots& uploads = Registered<TextureUploadSlots>();
    // The slot holds a plain function pointer, so UploadQueuedTextures has to remain a static
    // member that fits the slot's signature.
    if (uploads.UploadTexturesReadOnLoadingThread == nullptr)
        uploads.UploadTexturesReadOnLoadingThread = Texture2D::UploadQueuedTextures;
}

// Spot lights without a cookie fall back to the built-in "Soft.psd".
void InstallLightRegistrations()
{
    RenderSettingsSlots& settings = Registered<RenderSettingsSlots>();
    // The texture is looked up when the slot is called, not here, so the built-in table may still
    // be empty at this point. A call made before the table is filled gets null.
    if (settings.FindBuiltinSpotCookie == nullptr)
        settings.FindBuiltinSpotCookie = [] {
            return dynamic_cast<Texture2D*>(BuiltinResourcesInstance().Get(kClassTexture2D, "Soft.psd"));
        };
    // The pre-pass's light volumes are built-in meshes, kept while they live
    // and looked up again once they are gone.
    PrePassSlots& prePass = GetPrePassSlots();
    if (prePass.FindLightVolumeMesh == nullptr)
        prePass.FindLightVolumeMesh = [](const char* name) -> Mesh* {
            // The two arrays run in parallel: found[i] remembers the mesh of kNames[i]. A further
            // volume mesh needs a larger found and a higher loop bound as well as its name.
            static const char* const kNames[] = {"icosahedron.fbx", "icosphere.fbx", kSpotLightVolumeMeshName};
            static PPtr<Mesh> found[3];
            for (int i = 0; i < 3; ++i)
            {
                // Names are compared by content, so the caller may pass its own copy of the text,
                // but not null.
                if (std::strcmp(name, kNames[i]) != 0)
                    continue;
                // A mesh that still resolves is returned without a search of the built-in table.
                // On the first request found[i] is empty and the lookup below runs.
                if (Mesh* mesh = found[i].Resolve())
                    return mesh;
                Mesh* mesh = dynamic_cast<Mesh*>(BuiltinResourcesInstance().Get(kClassMesh, name));
                // A failed lookup is stored as null too, so the next request for that name
                // searches again instead of keeping the failure.
                found[i] = PPtr<Mesh>(mesh);
                return mesh;
            }
            // A name outside the three gives null without a search, even if the built-in table
            // holds a mesh of that name, such as "Cube.fbx".
            return nullptr;
        };
}
} // namespace

// Gives out the static table itself, which lives as long as the program and is not to be freed.
// Entries with a null stub are included, MonoManager (116) for one, so a caller that runs the
// stubs has to test them first.
const CoreClassListEntry* CoreClassList(int* count)
{
    // The count is optional; pass null when just the address is wanted.
    if (count != nullptr)
        *count = (int)(sizeof(kCoreClassList) / sizeof(kCoreClassList[0]));
    return kCoreClassList;
}

void RegisterCoreClassCallbacks()
{
    // Runs the stubs in list order and passes over the null ones, so MonoManager registers nothing
    // here. The wrapped stubs for SubstanceArchive and NetworkManager also fill their slots during
    // this loop.
    for (const CoreClassListEntry& entry : kCoreClassList)
        if (entry.stub != nullptr)
            entry.stub();
    InstallStaticEngineModules();
    // The install functions defined above store function pointers and look up no built-in resource
    // yet, so they can run before InitializeBuiltinResources has filled the table. Those that test
    // for null first can be run again without replacing what is there.
    InstallShaderRegistrations();
    InstallTempRenderTexturePoolRegistrations();
    InstallRendererRegistrations();
    InstallLightmapRegistrations();
    InstallTextureRegistrations();
    InstallMeshRegistrations();
    InstallLightRegistrations();
    InstallTextRegistrations();
    InstallGUIRegistrations();
    InstallScreenshotRegistrations();
    // Comes after the core stubs and after InstallStaticEngineModules, so both have run by the
    // time the module classes are registered.
    RegisterModuleClasses(nullptr);
}
