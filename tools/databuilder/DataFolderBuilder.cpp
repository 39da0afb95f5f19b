// The demo's data, made by code: every object is an engine object written by
// its own write pass, so the player reads exactly what a build of these
// classes would store. This file writes the Data folder from the parts the
// other files of the builder make.
#include "tools/databuilder/DataFolderBuilder.h"
#include "tools/databuilder/DataFolderParts.h"

#include "platform/ios/DeviceBundle.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/ios/HardwareStatsReport.h"
#include "runtime/physics/Joint.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/player/CoreClassList.h"
#include "runtime/player/PreloadData.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/mesh/SpriteRenderer.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/particles/legacy/ParticleRenderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scripting/AssemblyDigest.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/TextAsset.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceArchive.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/text/Font.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextMesh.h"
#include "runtime/text/TextMeshCache.h"
#include "tools/writers/FontShaderText.h"
#include "tools/writers/GUIShaderText.h"
#include "tools/writers/LightEffectShaderText.h"
#include "tools/writers/TerrainDetailShaderText.h"
#include "tools/writers/TerrainShaderText.h"
#include "tools/writers/UIShaderText.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/elements/GUILayer.h"
#include "runtime/gui/elements/GUIText.h"
#include "runtime/gui/elements/GUITexture.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "tools/writers/UiKitShaderText.h"
#include "tools/writers/LightVolumeMeshes.h"
#include "tools/writers/PrimitiveCapsuleMesh.h"
#include "tools/writers/PrimitiveCylinderMesh.h"
#include "tools/writers/PrimitiveFlatMeshes.h"
#include "tools/writers/PrimitiveSphereMesh.h"
#include "tools/writers/SerializedFileWriter.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace DataFolderParts;

namespace
{
// Written into "mainData" in this order, when their classes are registered:
// every global manager, so that the player creates none from code. The
// scripting manager comes with the game's scripts (SaveObjects).
const int kStoredManagerSlots[] = {
    kPlayerSettingsSlot, kInputManagerSlot, kTagManagerSlot, kGraphicsSettingsSlot, kTimeManagerSlot,
    kDelayedCallManagerSlot, kBuildSettingsSlot, kQualitySettingsSlot, kResourceManagerSlot,
    kAudioManagerSlot, kScriptMapperSlot, kPhysicsManagerSlot, kNetworkManagerSlot, kMasterServerInterfaceSlot,
    kNavMeshLayersSlot, kPhysics2DSettingsSlot,
};
// The table has 16 entries, so this holds only while kFirstLevelManagerSlot is 17. Adding a global
// manager slot without listing it here stops the build. The check compares counts, not contents,
// so a new entry still has to name the right slot.
static_assert(sizeof(kStoredManagerSlots) / sizeof(kStoredManagerSlots[0]) == kFirstLevelManagerSlot - 1,
              "every global manager but the scripting manager is stored");
// An entry's position is its scene index, and WriteScene gives each entry after the first a shared
// assets file numbered by it: "level0" is entry 1 and goes with "sharedassets1.assets", "level2"
// is entry 3 and goes with "sharedassets3.assets". A null name leaves that place unused. Keep
// "mainData" first and the order in step with DataFolderScenePaths, which has four paths for these
// four entries.
const SceneObjects kScenes[] = {
    {"mainData", {"Main Camera", "Title", "Directional Light"}, "Button"},
    {"level0", {"Main Camera", "Player", "Ground"}, "Player Shadow"},
    {"level1", {"Main Camera", "Score Board", nullptr}, "Score Text"},
    // The terrain scene makes all of its objects (AddDemoTerrainScene).
    {"level2", {nullptr, nullptr, nullptr}, nullptr},
};
// A --plugin-tests build: the menu, then the five test screens (AddPluginTestScreen).
const SceneObjects kPluginScenes[] = {
    {"mainData", {"Main Camera", nullptr, nullptr}, nullptr}, {"level0", {"Main Camera", nullptr, nullptr}, nullptr},
    {"level1", {"Main Camera", nullptr, nullptr}, nullptr},   {"level2", {"Main Camera", nullptr, nullptr}, nullptr},
    {"level3", {"Main Camera", nullptr, nullptr}, nullptr},   {"level4", {"Main Camera", nullptr, nullptr}, nullptr},
};
// A --game build: the start-up scene (its objects come from AddGameStartup) and the play field.
const SceneObjects kGameScenes[] = {
    {"mainData", {"Main Camera", nullptr, nullptr}, nullptr},
    {"level0", {"Main Camera", DataFolderGameStartup::kPlayFieldRoot, nullptr}, nullptr},
};
} // namespace

// Two paths for the two entries of kGameScenes, start-up scene first. The list is built on the
// first call and lives until the program ends, so callers may keep the reference.
const std::vector<std::string>& DataFolderGameScenePaths()
{
    // The second path is put together from kPlayScene, so renaming the play scene there changes
    // the path here without a second edit.
    static const std::vector<std::string> kPaths = {"Assets/Scenes/Startup.scene",
                                                    std::string("Assets/Scenes/") + DataFolderGameStartup::kPlayScene + ".scene"};
    return kPaths;
}

// Six paths for the six entries of kPluginScenes, menu first. WriteScene picks each screen's
// script by the same index, so a screen added or moved here has to be added or moved in
// kPluginScenes and kPluginTestScripts as well.
const std::vector<std::string>& DataFolderPluginScenePaths()
{
    static const std::vector<std::string> kPaths = {"Assets/Plugin/Menu.scene",    "Assets/Plugin/Screen1.scene",
                                                    "Assets/Plugin/Screen2.scene", "Assets/Plugin/Screen3.scene",
                                                    "Assets/Plugin/Screen4.scene", "Assets/Plugin/Screen5.scene"};
    return kPaths;
}

// The paths of the ordinary demo, in the order of kScenes: the terrain scene is the fourth path
// here and "level2", the fourth entry, there.
const std::vector<std::string>& DataFolderScenePaths()
{
    static const std::vector<std::string> kPaths = {"Assets/Scenes/Title.scene", "Assets/Scenes/Game.scene",
                                                    "Assets/Scenes/Results.scene", "Assets/Scenes/Terrain.scene"};
    return kPaths;
}

namespace
{
// WriteDataFolder's steps and what they hand on: the shared assets' writer and
// the objects every scene refers to, made in the order they are stored.
class DataFolderWriting
{
public:
    // The folder is copied, but options and error are kept as references, so both have to outlive
    // the object. In the initialiser list the name in the brackets is the parameter and the one
    // outside is the member.
    DataFolderWriting(const std::string& dataFolder, const DataFolderOptions& options, std::string& error)
        : folder(dataFolder), options(options), error(error)
    {
    }
    bool Write();

private:
    bool MakeSharedAssets();
    void MakeSharedShaders();
    void MakeBuiltinFontObjects();
    void MakeSharedMaterials();
    void ChooseScenes();
    void WriteScene(size_t sceneIndex);
    void WriteLevelSharedAssets(size_t sceneIndex, SerializedFileWriter& writer, int64_t& localID);
    void MapFirstSceneReferences(SerializedFileWriter& writer, int& resourcesFile, int& firstSharedFile);
    void AddStoredManagers(SerializedFileWriter& writer, int64_t& localID);
    void WriteDefaultResources();


    std::filesystem::path folder;
    const DataFolderOptions& options;
    std::string& error;
    // Passed to the filesystem calls so that they report failure through it instead of throwing.
    // It is reused from call to call and holds only the last result, so it has to be tested before
    // the next call.
    std::error_code code;
    // Holds far more than managers: shaders, materials, textures, meshes, clips, scripts and
    // settings go in too. It is the list of objects Write destroys at the end, one by one, so
    // whatever a step creates outside a game object belongs here exactly once. An object stored in
    // two files, such as the sprite material, is still listed once.
    std::vector<Object*> managers;
    // The roots of the game object hierarchies to destroy at the end. A root stands for its
    // children too, so a child must not be listed separately. The save kit's prefab is here as
    // well, though it is stored in the shared assets and not in a scene.
    std::vector<Qorta::GameObject*> sceneRoots;
    // Turns false at the first failure and stays false. File writes are guarded by "written &&
    // ...", so later files are skipped and error keeps the message of the first failure, while
    // objects are still built and then destroyed as usual.
    bool written = true;
    SaveObjects save;
    // True when the options name at least one game assembly. Without one there is no scripting
    // manager, no script and no prefab, so save stays empty, and ChooseScenes falls back to the
    // ordinary demo whatever else was asked for.
    bool scripted = false;
    // The writer of the first scene's shared assets. The MakeShared steps fill it, the scenes only
    // refer to its objects by local ID, and Write stores it after the last scene.
    SerializedFileWriter shared;
    Shader* diffuse = nullptr;
    Shader* prePassLighting = nullptr;
    Shader* collectShadows = nullptr;
    Shader* combineDepthNormals = nullptr;
    Qorta::Material* diffuseMaterial = nullptr;
    Shader* lineShader = nullptr;
    Qorta::Material* lineMaterial = nullptr;
    // The shaders that are found by name, in stored order: entry i has the local ID
    // kUiKitShaderFirstLocalID + i, which MapFirstSceneReferences computes again from the
    // position. The list must not be reordered or trimmed once filled. Entry 0 also serves as the
    // play field's and the UI panel's shader.
    std::vector<std::pair<Shader*, std::string>> uiKitShaders;
    std::string fontBytes;
    Shader* fontShader = nullptr;
    Texture2D* fontTexture = nullptr;
    Font* font = nullptr;
    Qorta::Material* fontMaterial = nullptr;
    // All or nothing: true only when the font file gave some bytes and the shader, texture, font
    // and material were all made. Scenes refer to the built-in font only when it is set, and
    // WriteDefaultResources stores the font only then, so no reference points at an object left
    // out.
    bool builtinFont = false;
    Shader* particleShader = nullptr;
    Texture2D* particleTexture = nullptr;
    Qorta::Material* particleMaterial = nullptr;
    Shader* spriteShader = nullptr;
    Qorta::Material* spriteMaterial = nullptr;
    Shader* blitCopyShader = nullptr;
    Shader* haloShader = nullptr;
    Shader* flareShader = nullptr;
    DemoTextures demo;
    // ChooseScenes sets this and the two flags after it so that at most one of the three is true.
    // With all three false the ordinary demo is written.
    bool game = false;
    bool plugins = false;
    bool persistence = false;
    std::vector<SceneObjects> scenes;
    PlayFieldAtlas fieldAtlas;
    std::vector<AudioClip*> fieldClips;
    // Set only in an ordinary demo that has a tour object, so it also acts as the switch for the
    // terrain scene's content: while it is null, "level2" is written without its terrain.
    MonoScript* terrainScript = nullptr;
};

// The order matters. The Make steps create the objects whose instance IDs the scenes refer to,
// ChooseScenes needs the shaders and the scripted flag, and the objects are destroyed only after
// the last asset file has been built. Assemblies and the info file come last because they need no
// engine object.
bool DataFolderWriting::Write()
{
    // Makes the Data folder itself along with "Managed", so the later file writes find their
    // folder. Folders that already exist are not an error, which lets a build go into the folder
    // of an earlier one.
    std::filesystem::create_directories(folder / "Managed", code);
    if (code)
    {
        error = "could not create " + (folder / "Managed").string();
        return false;
    }

    // The only Make step that can stop the build. The ones after it leave a pointer null when
    // something could not be made, and the code that uses the pointer tests for that.
    if (!MakeSharedAssets())
        return false;
    MakeSharedShaders();
    MakeBuiltinFontObjects();
    MakeSharedMaterials();
    ChooseScenes();
    for (size_t sceneIndex = 0; sceneIndex < scenes.size(); ++sceneIndex)
        WriteScene(sceneIndex);

    // The first scene's preload list; nothing in it needs preloading yet.
    written = written && WriteFile(folder / kSharedAssetsFileName, shared.Build(), error);

    // The scenes are written before the built-in font is filled in. That works because they refer
    // to the font by instance ID and a fixed local ID, both known since MakeBuiltinFontObjects.
    WriteDefaultResources();

    // Hierarchies go first, while the materials, meshes and clips their components were given
    // still exist. The text-mesh cache is cleared next, and the single objects go last. This runs
    // after a failed write too.
    for (Qorta::GameObject* gameObject : sceneRoots)
        DestroyGameObjectHierarchy(*gameObject);
    // The demo text's layout, kept by the text-mesh cache.
    ClearCachedTextMeshes();
    for (Object* object : managers)
        DestroyObjectNoChecks(object);

    // A copy of the list, so that the engine's assembly can be put in front without touching the
    // caller's options. With no game assemblies the engine's is still copied if it is named.
    std::vector<std::string> assemblies = options.gameAssemblies;
    if (!options.engineAssembly.empty())
        assemblies.insert(assemblies.begin(), options.engineAssembly);
    for (const std::string& path : assemblies)
    {
        if (!written)
            break;
        std::filesystem::path assembly(path);
        // Only the file name is kept, so "build/bin/Game.dll" becomes "Managed/Game.dll", and two
        // assemblies of the same name would end up as one file. The digest is taken from this copy
        // and stored beside it.
        const std::filesystem::path copy = folder / "Managed" / assembly.filename();
        // Without overwrite_existing, a copy left by an earlier build would count as an error, and
        // a second build into the same folder would fail.
        std::filesystem::copy_file(assembly, copy, std::filesystem::copy_options::overwrite_existing, code);
        if (code)
        {
            error = "could not copy " + path + ": " + code.message();
            written = false;
        }
        else
            written = WriteAssemblyDigest(copy.string(), error);
    }
    // Always written, so that keys of an earlier build do not stay behind.
    // The bundle is the Data folder's parent, as the player finds it.
    std::filesystem::path bundle = std::filesystem::absolute(folder, code).lexically_normal();
    // A folder given with a trailing slash keeps it through normalising and then has an empty file
    // name. "/App/Data/" becomes "/App/Data" here, and its parent below is "/App". Without this
    // step the parent would be "/App/Data", and the info file would land inside the Data folder.
    if (!bundle.has_filename())
        bundle = bundle.parent_path();
    const std::filesystem::path info = bundle.parent_path() / DeviceBundle::kInfoFileName;
    if (written)
    {
        // Truncating is what clears the old keys: when both options are empty, BundleInfoText
        // returns no text and the file is left empty.
        std::ofstream file(info, std::ios::binary | std::ios::trunc);
        file << BundleInfoText(options);
        if (!file.good())
        {
            error = "could not write " + info.string();
            written = false;
        }
    }
    return written;
}

// Local IDs run on from the preload list's: the scripts, then the prefab with whatever is stored
// along with it, then the texts, then the textures. With three scripts and the preload list at P,
// the scripts get P + 1 to P + 3 and the prefab P + 4. The fixed IDs of the shaders and materials
// are in the same file, so this run must end before it reaches them.
bool DataFolderWriting::MakeSharedAssets()
{
    // The shared assets: the preload list first, then the save kit's scripts and prefab.
    scripted = !options.gameAssemblies.empty();
    PreloadData* preload = static_cast<PreloadData*>(
        Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, kCreateObjectDefault));
    managers.push_back(preload);
    int64_t sharedID = kPreloadDataLocalID;
    shared.AddObject(sharedID, *preload);
    if (scripted)
    {
        // Fails only for want of the scripting manager's class, which
        // RegisterClassesForDataBuilding registers; that has to be called before any data folder
        // with scripts is written.
        if (!MakeSaveObjects(save, options))
        {
            error = "the scripting manager's class is not registered";
            return false;
        }
        managers.push_back(save.manager);
        // Each script is noted in sharedIDs as a pair of instance ID and local ID. A scene file
        // that uses the scripts later turns these pairs into its own external references.
        for (MonoScript* script : save.scripts)
        {
            shared.AddObject(++sharedID, *script);
            save.sharedIDs.emplace_back(script->GetInstanceID(), sharedID);
            managers.push_back(script);
        }
        // The prefab's ID is noted before it is stored, as the next free one. This relies on
        // AddWithScriptFields giving the first ID it hands out to the prefab's root. The call also
        // moves sharedID on, so the texts continue after the prefab's last object.
        save.sharedIDs.emplace_back(save.prefab->GetInstanceID(), sharedID + 1);
        AddWithScriptFields(shared, sharedID, *save.prefab, save);
        for (const std::pair<std::string, TextAsset*>& text : save.texts)
        {
            shared.AddObject(++sharedID, *text.second);
            save.sharedIDs.emplace_back(text.second->GetInstanceID(), sharedID);
            managers.push_back(text.second);
        }
        for (const std::pair<std::string, Texture2D*>& texture : save.textures)
        {
            shared.AddObject(++sharedID, *texture.second);
            save.sharedIDs.emplace_back(texture.second->GetInstanceID(), sharedID);
            managers.push_back(texture.second);
        }
        // Listed for destruction only. The prefab was stored above, while the legacy object and
        // the tour are written into the first scene by WriteScene.
        sceneRoots.push_back(save.prefab);
        sceneRoots.push_back(save.legacy);
        if (save.tour != nullptr)
            sceneRoots.push_back(save.tour);
    }
    return true;
}

// Makes shaders for two files. Diffuse, line and the named shaders go into the shared assets here.
// The pre-pass shaders are only created and kept, and WriteDefaultResources stores them later. A
// shader that could not be made stays null and is left out, along with its material and its
// references.
void DataFolderWriting::MakeSharedShaders()
{
    // The "Diffuse" shader and a material drawn with it; the script mapper
    // names the shader.
    diffuse = NewShaderAsset(DiffuseShaderText());
    // The deferred lighting light shader lives in the default resources; the
    // script mapper names it for the cameras that light through the pre-pass.
    prePassLighting = NewShaderAsset(PrePassLightingShaderText());
    if (prePassLighting != nullptr)
        managers.push_back(prePassLighting);
    // Its companions: the main light's screen-space shadow and the
    // depth-normals texture.
    collectShadows = NewShaderAsset(PrePassCollectShadowsShaderText());
    if (collectShadows != nullptr)
        managers.push_back(collectShadows);
    combineDepthNormals = NewShaderAsset(CombineDepthNormalsShaderText());
    if (combineDepthNormals != nullptr)
        managers.push_back(combineDepthNormals);
    // The material is made only together with its shader, so elsewhere a non-null diffuse means
    // that diffuseMaterial can be used too, and the other way round.
    if (diffuse != nullptr)
    {
        managers.push_back(diffuse);
        shared.AddObject(kDiffuseShaderLocalID, *diffuse);
        diffuseMaterial = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        diffuseMaterial->SetObjectName("Default-Diffuse");
        diffuseMaterial->SetShader(diffuse);
        diffuseMaterial->GetSavedProperties().m_Colors[FastPropertyName("_Color")] = ColorRGBAf(1, 1, 1, 1);
        managers.push_back(diffuseMaterial);
        shared.AddObject(kDiffuseMaterialLocalID, *diffuseMaterial);
    }
    // The demo line draws in its vertices' colour (the script's orange).
    lineShader = NewShaderAsset(VertexColorShaderText());
    // The same pairing as for the diffuse shader: lineMaterial is null exactly when lineShader is.
    // The shader is also entered in the script mapper, since scripts ask for it by name.
    if (lineShader != nullptr)
    {
        managers.push_back(lineShader);
        shared.AddObject(kLineShaderLocalID, *lineShader);
        lineMaterial = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        lineMaterial->SetObjectName("Line");
        lineMaterial->SetShader(lineShader);
        managers.push_back(lineMaterial);
        shared.AddObject(kLineMaterialLocalID, *lineMaterial);
    }

    // The UI kit's batches and the canvas's default materials find their
    // shaders by name (the kit's first: the play field draws with it).
    std::vector<UiKitShader> byName = UiKitShaderTexts();
    byName.push_back({"UI/Default", UIDefaultShaderText()});
    byName.push_back({"UI/Default Font", UIDefaultFontShaderText()});
    // The terrain's base map and splat passes are found by name as well (the
    // first pass last: it names the other two).
    byName.push_back({"Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap", TerrainBaseMapShaderText()});
    byName.push_back({"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", TerrainAddPassShaderText()});
    byName.push_back({"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", TerrainFirstPassShaderText()});
    // The detail renderers' three shaders, the tree billboards' and the trees'.
    for (const auto& [name, text] : TerrainDetailAndTreeShaderTexts())
        byName.push_back({name, text});
    // The base shader's text comes from UiKitBaseShaderText and not from its list entry. Failed
    // shaders are skipped and IDs are counted by successes, not by list position: if the third of
    // the list fails, the fourth gets kUiKitShaderFirstLocalID + 2, so the IDs have no gap and
    // still match the positions in uiKitShaders.
    for (const UiKitShader& kit : byName)
        if (Shader* shader = NewShaderAsset(kit.name == kUiKitBaseShaderName ? UiKitBaseShaderText() : kit.text))
        {
            managers.push_back(shader);
            shared.AddObject(kUiKitShaderFirstLocalID + (int64_t)uiKitShaders.size(), *shader);
            uiKitShaders.emplace_back(shader, kit.name);
        }
    // Runs after the loop because a shader may name others by their shader name, and these can be
    // matched only once the whole list exists.
    StoreNamedShaderDependencies(uiKitShaders);
}

// Creates the font's objects empty, just to give them instance IDs for the scenes to refer to.
// WriteDefaultResources gives them their content. Everything made here is listed for destruction
// even when the font turns out incomplete.
void DataFolderWriting::MakeBuiltinFontObjects()
{
    // The built-in font's objects, filled below with the default resources;
    // the first scene's text refers to them there.
    std::ifstream fontFile(DataFolderBuiltinFont::kSource, std::ios::binary);
    // Reads the whole file. If it could not be opened the result is an empty string, which turns
    // builtinFont off below: the build goes on without the built-in font and its text.
    fontBytes = std::string((std::istreambuf_iterator<char>(fontFile)), std::istreambuf_iterator<char>());
    fontShader = NewShaderAsset(FontShaderText());
    fontTexture =
        static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    font = static_cast<Font*>(Object::CreateByClassID(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    fontMaterial = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    // The element type is spelled out because the four pointers have different types, from which
    // no common one could be deduced.
    for (Object* object : std::initializer_list<Object*>{ fontShader, fontTexture, font, fontMaterial })
        if (object != nullptr)
            managers.push_back(object);
    builtinFont =
        !fontBytes.empty() && fontShader != nullptr && fontTexture != nullptr && font != nullptr && fontMaterial != nullptr;
}

void DataFolderWriting::MakeSharedMaterials()
{
    // The particle shader, its soft round texture and the material the demo
    // fountain draws with.
    const DataFolderParticleMaterial particles = NewDataFolderParticleMaterial();
    particleShader = particles.shader;
    particleTexture = particles.texture;
    particleMaterial = particles.material;
    // The material stands for the whole set: when it is not null, the shader and texture are used
    // without a test of their own, here and in MapFirstSceneReferences.
    // NewDataFolderParticleMaterial therefore has to return either all three or no material.
    if (particleMaterial != nullptr)
    {
        managers.push_back(particleShader);
        managers.push_back(particleTexture);
        managers.push_back(particleMaterial);
        shared.AddObject(kParticleShaderLocalID, *particleShader);
        shared.AddObject(kParticleTextureLocalID, *particleTexture);
        shared.AddObject(kParticleMaterialLocalID, *particleMaterial);
    }

    // The sprites' material: the texture (each renderer's sprite) times the
    // vertex colour (its tint). The default resources hold the same pair for
    // sprite renderers made at run time.
    spriteShader = NewShaderAsset(TextureTimesVertexColorShaderText("Sprites/Default", "Sprite Texture"));
    // The same two objects are stored twice, here and in the default resources under other local
    // IDs. The first scene's references go to this copy, because MapFirstSceneReferences maps them
    // to the shared assets.
    if (spriteShader != nullptr)
    {
        managers.push_back(spriteShader);
        shared.AddObject(kSpriteShaderLocalID, *spriteShader);
        spriteMaterial = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        spriteMaterial->SetObjectName("Sprites-Default");
        spriteMaterial->SetShader(spriteShader);
        managers.push_back(spriteMaterial);
        shared.AddObject(kSpriteMaterialLocalID, *spriteMaterial);
    }

    // The copy blits draw with (image filters, intermediate targets): kept in
    // the default resources, found by name through the script mapper.
    blitCopyShader = NewShaderAsset(BlitCopyShaderText());
    if (blitCopyShader != nullptr)
        managers.push_back(blitCopyShader);
    // The halo manager's material is made from it, found by name.
    haloShader = NewShaderAsset(HaloShaderText());
    if (haloShader != nullptr)
        managers.push_back(haloShader);
    flareShader = NewShaderAsset(FlareShaderText());
    if (flareShader != nullptr)
        managers.push_back(flareShader);

    // Texture, sprite and cubemap may each be missing on their own, so each is tested separately.
    // The casts give the list below a single element type.
    demo = MakeDemoTextures();
    for (Object* object : {(Object*)demo.texture, (Object*)demo.sprite, (Object*)demo.cubemap})
        if (object != nullptr)
            managers.push_back(object);
    if (demo.texture != nullptr)
        shared.AddObject(kDemoTextureLocalID, *demo.texture);
    if (demo.sprite != nullptr)
        shared.AddObject(kDemoSpriteLocalID, *demo.sprite);
    if (demo.cubemap != nullptr)
        shared.AddObject(kDemoCubemapLocalID, *demo.cubemap);
}

// Game wins over plug-in tests, and plug-in tests win over the persistence scene; each of them
// needs scripts. With both game and pluginTests set only the game scenes are written, and with
// game set but no game assembly the ordinary demo is.
void DataFolderWriting::ChooseScenes()
{
    game = options.game && scripted;
    plugins = options.pluginTests && scripted && !game;
    persistence = options.persistenceScene && scripted && !game && !plugins;
    // The ordinary demo's table is the default, replaced below when a flag is set. The persistence
    // build borrows the first plug-in entry, so it has a single scene, "mainData", that starts
    // with just a camera.
    scenes.assign(std::begin(kScenes), std::end(kScenes));
    if (game)
        scenes.assign(std::begin(kGameScenes), std::end(kGameScenes));
    else if (plugins)
        scenes.assign(std::begin(kPluginScenes), std::end(kPluginScenes));
    else if (persistence)
        scenes.assign(std::begin(kPluginScenes), std::begin(kPluginScenes) + 1);
    // The play field's atlas lives in the shared assets of its own scene,
    // which the loader reads with it.
    fieldAtlas = game ? MakePlayFieldAtlas(uiKitShaders.empty() ? nullptr : uiKitShaders[0].first)
                                           : PlayFieldAtlas();
    for (Object* object : {(Object*)fieldAtlas.texture, (Object*)fieldAtlas.material})
        if (object != nullptr)
            managers.push_back(object);
    // Outside a game build the list is empty. The order counts: WriteLevelSharedAssets stores the
    // clips under consecutive local IDs and hands AddPlayField only the first ID and the number of
    // clips.
    fieldClips = game ? MakePlayFieldClips() : std::vector<AudioClip*>();
    for (AudioClip* clip : fieldClips)
        managers.push_back(clip);
    // The demo terrain's behaviour refers to the built-in "Terrain" script
    // (in the default resources) through this stand-in.
    if (!game && !plugins && !persistence && save.tour != nullptr)
    {
        // This object is not stored by the code here; it carries the class, namespace and assembly
        // names and an instance ID for the terrain's behaviour to refer to. Its names have to
        // agree with those of the script that AddBuiltinTerrainScript puts into the default
        // resources.
        terrainScript = static_cast<MonoScript*>(
            Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
        terrainScript->SetObjectName("Terrain");
        terrainScript->Init(EngineString(), "Terrain", "QortaEngine", "QortaEngine.dll", false);
        managers.push_back(terrainScript);
    }
}

// Builds one scene file in memory and writes it at the end. The helpers share the writer and the
// running local ID, which starts at 0 and is raised before use, so the first object gets 1. Each
// helper must leave localID at the last ID it used; otherwise the next one would give an ID twice.
// Moving a call changes the IDs of everything after it.
void DataFolderWriting::WriteScene(size_t sceneIndex)
{
    const SceneObjects& scene = scenes[sceneIndex];
    SerializedFileWriter writer;
    int64_t localID = 0;
    // The first scene is known by its file name, which is entry 0 in each of the three scene
    // tables. It is the one that holds the global managers.
    const bool firstScene = std::string(scene.fileName) == "mainData";
    // Every later scene gets shared assets of its own: the loader reads
    // "sharedassets<index>.assets" with the scene.
    if (!firstScene)
        WriteLevelSharedAssets(sceneIndex, writer, localID);
    // The demo's pieces, which a game build's start-up scene leaves out.
    const bool demoScene = firstScene && !game && !plugins && !persistence;
    // Zero stands for "no such external file". MapFirstSceneReferences replaces these values when
    // it adds the files, and AddGameStartup receives them as they then are.
    int resourcesFile = 0;
    int firstSharedFile = 0;
    if (firstScene)
        MapFirstSceneReferences(writer, resourcesFile, firstSharedFile);
    // Comes after the references are mapped, because the script mapper and the resource manager
    // stored here point at shaders, the prefab, texts and textures that live in other files. It
    // comes before the scene's objects so that the managers have the lowest local IDs.
    if (firstScene)
        AddStoredManagers(writer, localID);
    // The chime depends on the tone, so a scene has both, the tone alone or neither. Both are null
    // outside the ordinary demo's first scene.
    AudioClip* tone = demoScene ? NewToneClip() : nullptr;
    AudioClip* chime = tone != nullptr ? NewChimeClip() : nullptr;
    std::vector<MonoScript*> cameraScripts;
    // A script that the save kit does not hold gives null and is skipped, so the camera gets two,
    // one or no scripts.
    if (demoScene)
        for (const char* name : {"DemoTriangle", "DemoGlyphText"})
            if (MonoScript* cameraScript = ScriptNamed(save, name))
                cameraScripts.push_back(cameraScript);
    // The demo's second scene draws its own view, in the first scene's material.
    LevelViewAssets levelView;
    // Zero means that this scene has not yet added the shared assets as an external file. Three
    // blocks below may need the file; the first to run adds it and the others reuse the index.
    // This relies on AddExternalFile not returning 0.
    int levelSharedAssets = 0;
    if (!game && !plugins && !persistence && std::string(scene.fileName) == "level0" && diffuseMaterial != nullptr)
    {
        const int sharedFile = writer.AddExternalFile(kSharedAssetsFileName);
        levelSharedAssets = sharedFile;
        writer.MapExternalObject(diffuseMaterial->GetInstanceID(), sharedFile, (int32_t)kDiffuseMaterialLocalID);
        levelView.assets = &managers;
        levelView.material = diffuseMaterial;
        // The class is looked up before an object of it is made; if it is not registered, the
        // scene goes without render settings of its own. The ambient colour is a grey, with the
        // same value in red, green and blue, set after the defaults so that they do not overwrite
        // it.
        if (RenderSettings* renderSettings = static_cast<RenderSettings*>(
                Object::FindClassRecord(kClassRenderSettings) != nullptr
                    ? Object::CreateByClassID(kClassRenderSettings, 0, kMemManager, kCreateObjectDefault)
                    : nullptr))
        {
            renderSettings->ResetToDefaults();
            const float ambient = DataFolderDemoFrame::kAmbient;
            renderSettings->SetAmbientLight(ColorRGBAf(ambient, ambient, ambient, 1.0f));
            writer.AddObject(++localID, *renderSettings);
            managers.push_back(renderSettings);
        }
    }
    // levelView is filled only for the ordinary demo's "level0"; other scenes pass it empty.
    // Likewise the clips are null and the camera scripts empty outside the demo's first scene.
    AddSceneObjects(writer, localID, scene, sceneRoots, tone, chime, options.mainCameraRenderingPath, cameraScripts,
                    options.lightShadowType, levelView);
    // The firework takes the second scene's sky, which the first scene's text leaves none of.
    if (!game && !plugins && !persistence && std::string(scene.fileName) == "level0" && particleMaterial != nullptr)
    {
        // The index is still 0 here when there is no diffuse material, since the block above is
        // then skipped; the particle material needs the file all the same.
        if (levelSharedAssets == 0)
            levelSharedAssets = writer.AddExternalFile(kSharedAssetsFileName);
        writer.MapExternalObject(particleMaterial->GetInstanceID(), levelSharedAssets, (int32_t)kParticleMaterialLocalID);
        AddDemoFirework(writer, localID, sceneRoots, particleMaterial);
        AddDemoLegacyPuff(writer, localID, sceneRoots, particleMaterial);
    }
    if (demoScene)
        AddDemoCube(writer, localID, sceneRoots, managers, diffuseMaterial);
    if (demoScene)
        AddDemoDoor(writer, localID, sceneRoots, managers, diffuseMaterial);
    if (demoScene)
        AddDemoBatches(writer, localID, sceneRoots, managers, diffuseMaterial, demo.sprite, spriteMaterial);
    if (demoScene)
        AddDemoPendulum(writer, localID, sceneRoots, demo.sprite, spriteMaterial);
    if (demoScene)
        AddDemoFountain(writer, localID, sceneRoots, particleMaterial);
    // Needs the built-in font as well, because the text would otherwise refer to a font that the
    // default resources do not hold.
    if (demoScene && builtinFont)
        AddDemoTextAndLine(writer, localID, sceneRoots, font, fontMaterial, lineMaterial, ScriptNamed(save, "DemoBoundMembers"));
    // Tests scripted and not demoScene, so the legacy object is stored in the first scene of game,
    // plug-in and persistence builds too.
    if (firstScene && scripted)
        AddWithScriptFields(writer, localID, *save.legacy, save);
    if (firstScene && save.tour != nullptr)
        AddWithScriptFields(writer, localID, *save.tour, save);
    if (firstScene && save.tour != nullptr)
        AddDemoMouseTarget(writer, localID, sceneRoots, save);
    if (firstScene && save.tour != nullptr)
        AddDemoParticleCollisionProbe(writer, localID, sceneRoots, save);
    if (firstScene && save.tour != nullptr)
        AddDemoGuiWindow(writer, localID, sceneRoots, save);
    if (firstScene && save.tour != nullptr)
        AddDemoDebugOverlay(writer, localID, sceneRoots, save);
    if (demoScene)
        AddDemoGUIElements(writer, localID, sceneRoots, managers);
    // The font's file index is passed on only when the font is stored; resourcesFile alone may be
    // set just for the shaders in that file. A game build is always scripted, so the shared assets
    // have been added by now and firstSharedFile holds their index.
    if (firstScene && game)
        AddGameStartup(writer, localID, sceneRoots, save, options, builtinFont ? resourcesFile : 0, firstSharedFile);
    if (demoScene)
        AddDemoBentStrip(writer, localID, sceneRoots, managers, diffuseMaterial, ScriptNamed(save, "DemoAnimatorDriver"));
    if (demoScene)
        AddDemoCubeView(writer, localID, sceneRoots, managers);
    if (demoScene)
        AddDemoLitWall(writer, localID, sceneRoots, managers, diffuseMaterial, options.lightShadowType);
    if (demoScene)
        AddDemoHaloLight(writer, localID, sceneRoots, managers);
    if (demoScene)
        AddDemoTurningCube(writer, localID, sceneRoots, managers, diffuseMaterial);
    if (demoScene)
        AddDemoMeshQuad(writer, localID, sceneRoots, managers, ScriptNamed(save, "DemoMeshQuad"));
    if (demoScene)
        AddDemoTouchCube(writer, localID, sceneRoots, managers, ScriptNamed(save, "DemoTouchCube"));
    if (demoScene)
        AddDemoPrimitiveSphere(writer, localID, sceneRoots, managers, diffuseMaterial,
                               ScriptNamed(save, "DemoPrimitiveSphere"));
    if (demoScene)
        AddDemoProceduralQuad(writer, localID, sceneRoots, managers, ScriptNamed(save, "DemoProceduralQuad"));
    if (demoScene)
        AddDemoCanvas(writer, localID, sceneRoots, ScriptNamed(save, "DemoCanvasQuads"));
    if (demoScene)
        AddDemoSensorObjects(writer, localID, sceneRoots, managers, ScriptNamed(save, "DemoWebCamQuad"),
                             ScriptNamed(save, "DemoGyroCube"));
    if (!game && save.tour != nullptr && std::string(scene.fileName) == "level0")
    {
        // The panel's scripts are the first scene's shared assets'.
        if (levelSharedAssets == 0)
            levelSharedAssets = writer.AddExternalFile(kSharedAssetsFileName);
        // External references belong to one writer, so the ones made for "mainData" do not serve
        // here and the scripts have to be mapped again for this file.
        for (const std::pair<int, int64_t>& stored : save.sharedIDs)
            writer.MapExternalObject(stored.first, levelSharedAssets, (int32_t)stored.second);
        AddDemoMaskedPanel(writer, localID, sceneRoots, save);
        AddDemoUiImages(writer, localID, sceneRoots, managers, save);
        AddDemoUiControls(writer, localID, sceneRoots, managers, save);
        AddDemoUiDrag(writer, localID, sceneRoots, save);
        AddDemoWalker(writer, localID, sceneRoots, managers, diffuseMaterial, ScriptNamed(save, "DemoWalker"));
        AddDemoNavigation(writer, localID, sceneRoots, managers, diffuseMaterial, levelSharedAssets,
                          ScriptNamed(save, "DemoNavigation"));
        AddDemoFlag(writer, localID, sceneRoots, managers, diffuseMaterial);
        // The tour goes on from here to the terrain scene.
        if (MonoScript* tourScript = ScriptNamed(save, "LevelTour"))
        {
            // Made here and not by a helper, so it has to be both written and listed for
            // destruction on the spot.
            Qorta::GameObject* tour = NewGameObjectWithComponents("Level Tour", "Transform", nullptr);
            AddScript(*tour, *tourScript);
            sceneRoots.push_back(tour);
            WriteGameObject(writer, localID, *tour);
        }
    }
    if (terrainScript != nullptr && std::string(scene.fileName) == "level2")
        AddDemoTerrainScene(writer, localID, sceneRoots, managers, uiKitShaders, *terrainScript);
    if (plugins)
    {
        // A later screen's script is the first scene's shared assets'.
        if (!firstScene)
        {
            // Mapped anew for each later screen, since each has its own writer. The menu got the
            // same references from MapFirstSceneReferences.
            const int sharedFile = writer.AddExternalFile(kSharedAssetsFileName);
            for (const std::pair<int, int64_t>& stored : save.sharedIDs)
                writer.MapExternalObject(stored.first, sharedFile, (int32_t)stored.second);
        }
        // The script is chosen by scene index, so kPluginTestScripts needs one name for each of
        // the six entries in kPluginScenes, in the same order.
        AddPluginTestScreen(writer, localID, sceneRoots, ScriptNamed(save, kPluginTestScripts[sceneIndex]));
    }
    if (persistence && firstScene)
        AddPersistenceScene(writer, localID, sceneRoots, ScriptNamed(save, "DemoPersistenceScene"));
    if (firstScene && save.tour != nullptr)
        AddDemoUiPanel(writer, localID, sceneRoots, managers, save, uiKitShaders.empty() ? nullptr : uiKitShaders[0].first);
    // The scene's objects were given the clips earlier, but the clips get their local IDs only
    // here, after the last of those objects.
    for (AudioClip* clip : {tone, chime})
        if (clip != nullptr)
        {
            writer.AddObject(++localID, *clip);
            managers.push_back(clip);
        }
    written = written && WriteFile(folder / scene.fileName, writer.Build(), error);
}

// Writes "sharedassets<index>.assets" for a later scene. It holds just a preload list, except for
// the play field of a game build, where the atlas and clips are added. In that case the play
// field's objects also go into the scene's own writer, ahead of what WriteScene adds, which is why
// the writer and localID are passed in.
void DataFolderWriting::WriteLevelSharedAssets(size_t sceneIndex, SerializedFileWriter& writer, int64_t& localID)
{
    SerializedFileWriter levelShared;
    PreloadData* levelPreload = static_cast<PreloadData*>(
        Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, kCreateObjectDefault));
    managers.push_back(levelPreload);
    levelShared.AddObject(kPreloadDataLocalID, *levelPreload);
    // Index 1 is the play field in kGameScenes. A non-null atlas material is taken to mean that
    // its texture exists and that there is a first UI kit shader, as both are used below without a
    // test.
    const bool playField = game && sceneIndex == 1 && fieldAtlas.material != nullptr;
    const std::string levelSharedName = "sharedassets" + std::to_string(sceneIndex) + ".assets";
    if (playField)
    {
        const int firstShared = levelShared.AddExternalFile(kSharedAssetsFileName);
        levelShared.MapExternalObject(uiKitShaders[0].first->GetInstanceID(), firstShared,
                                      (int32_t)kUiKitShaderFirstLocalID);
        // With the preload list at P, the texture is at P + 1, the material at P + 2 and the clips
        // from P + 3 on, so four clips end at P + 6. AddPlayField below is told P + 2 and P + 3,
        // and these numbers have to change together.
        levelShared.AddObject(kPreloadDataLocalID + 1, *fieldAtlas.texture);
        levelShared.AddObject(kPreloadDataLocalID + 2, *fieldAtlas.material);
        for (size_t i = 0; i < fieldClips.size(); ++i)
            levelShared.AddObject(kPreloadDataLocalID + 3 + (int64_t)i, *fieldClips[i]);
        // The scene's scripts are the first scene's shared assets'.
        const int sharedFile = writer.AddExternalFile(kSharedAssetsFileName);
        for (const std::pair<int, int64_t>& stored : save.sharedIDs)
            writer.MapExternalObject(stored.first, sharedFile, (int32_t)stored.second);
        // The scene refers to this level's file by name, although the file itself is written only
        // at the end of the method.
        const int levelFile = writer.AddExternalFile(levelSharedName);
        // The labels' built-in font.
        int resourcesFile = 0;
        if (builtinFont)
        {
            resourcesFile = writer.AddExternalFile(std::string("library/") + kDefaultResourcesFileName);
            writer.MapExternalObject(font->GetInstanceID(), resourcesFile, (int32_t)kBuiltinFontLocalID);
        }
        AddPlayField(writer, localID, sceneRoots, save, options.playField, levelFile, (int32_t)(kPreloadDataLocalID + 2),
                     resourcesFile, (int32_t)(kPreloadDataLocalID + 3), (int)fieldClips.size());
    }
    // Written for scenes with nothing but the preload list too, because the loader looks for the
    // file with each later scene.
    written = written && WriteFile(folder / levelSharedName, levelShared.Build(), error);
}

// Tells the first scene's writer where the objects kept in other files are: each instance ID is
// tied to a file index and a local ID. The local ID must be the one under which that object was
// added to its file; a mismatch would make the scene load a different object or none.
void DataFolderWriting::MapFirstSceneReferences(SerializedFileWriter& writer, int& resourcesFile, int& firstSharedFile)
{
    if (scripted || diffuse != nullptr || demo.texture != nullptr || particleMaterial != nullptr)
    {
        int sharedFile = writer.AddExternalFile(kSharedAssetsFileName);
        firstSharedFile = sharedFile;
        // Empty when there are no scripts, so the loop needs no test of its own.
        for (const std::pair<int, int64_t>& stored : save.sharedIDs)
            writer.MapExternalObject(stored.first, sharedFile, (int32_t)stored.second);
        if (diffuse != nullptr)
        {
            writer.MapExternalObject(diffuse->GetInstanceID(), sharedFile, (int32_t)kDiffuseShaderLocalID);
            writer.MapExternalObject(diffuseMaterial->GetInstanceID(), sharedFile, (int32_t)kDiffuseMaterialLocalID);
        }
        if (lineShader != nullptr)
            writer.MapExternalObject(lineShader->GetInstanceID(), sharedFile, (int32_t)kLineShaderLocalID);
        // Repeats the numbering of MakeSharedShaders: the shader at position i was stored under
        // kUiKitShaderFirstLocalID + i.
        for (size_t i = 0; i < uiKitShaders.size(); ++i)
            writer.MapExternalObject(uiKitShaders[i].first->GetInstanceID(), sharedFile,
                                     (int32_t)(kUiKitShaderFirstLocalID + (int64_t)i));
        if (demo.texture != nullptr)
            writer.MapExternalObject(demo.texture->GetInstanceID(), sharedFile, (int32_t)kDemoTextureLocalID);
        if (demo.sprite != nullptr)
            writer.MapExternalObject(demo.sprite->GetInstanceID(), sharedFile, (int32_t)kDemoSpriteLocalID);
        if (particleMaterial != nullptr)
        {
            writer.MapExternalObject(particleShader->GetInstanceID(), sharedFile, (int32_t)kParticleShaderLocalID);
            writer.MapExternalObject(particleTexture->GetInstanceID(), sharedFile, (int32_t)kParticleTextureLocalID);
            writer.MapExternalObject(particleMaterial->GetInstanceID(), sharedFile, (int32_t)kParticleMaterialLocalID);
        }
        if (spriteMaterial != nullptr)
        {
            writer.MapExternalObject(spriteShader->GetInstanceID(), sharedFile, (int32_t)kSpriteShaderLocalID);
            writer.MapExternalObject(spriteMaterial->GetInstanceID(), sharedFile, (int32_t)kSpriteMaterialLocalID);
        }
        if (lineMaterial != nullptr)
            writer.MapExternalObject(lineMaterial->GetInstanceID(), sharedFile, (int32_t)kLineMaterialLocalID);
    }
    if (builtinFont || blitCopyShader != nullptr || haloShader != nullptr || flareShader != nullptr || prePassLighting != nullptr ||
        collectShadows != nullptr || combineDepthNormals != nullptr)
    {
        // The "library/" prefix is part of the reference only: WriteDefaultResources puts the file
        // straight into the Data folder under its plain name. The file is added once, as soon as
        // one of the objects kept in it exists.
        resourcesFile = writer.AddExternalFile(std::string("library/") + kDefaultResourcesFileName);
        if (builtinFont)
        {
            writer.MapExternalObject(font->GetInstanceID(), resourcesFile, (int32_t)kBuiltinFontLocalID);
            writer.MapExternalObject(fontMaterial->GetInstanceID(), resourcesFile, (int32_t)kFontMaterialLocalID);
        }
        if (blitCopyShader != nullptr)
            writer.MapExternalObject(blitCopyShader->GetInstanceID(), resourcesFile, (int32_t)kBlitCopyShaderLocalID);
        if (haloShader != nullptr)
            writer.MapExternalObject(haloShader->GetInstanceID(), resourcesFile, (int32_t)kHaloShaderLocalID);
        if (flareShader != nullptr)
            writer.MapExternalObject(flareShader->GetInstanceID(), resourcesFile, (int32_t)kFlareShaderLocalID);
        if (prePassLighting != nullptr)
            writer.MapExternalObject(prePassLighting->GetInstanceID(), resourcesFile,
                                     (int32_t)kPrePassLightingShaderLocalID);
        if (collectShadows != nullptr)
            writer.MapExternalObject(collectShadows->GetInstanceID(), resourcesFile,
                                     (int32_t)kPrePassCollectShadowsShaderLocalID);
        if (combineDepthNormals != nullptr)
            writer.MapExternalObject(combineDepthNormals->GetInstanceID(), resourcesFile,
                                     (int32_t)kCombineDepthNormalsShaderLocalID);
    }
}

// Adds the global managers, then the scripting manager, then the lightmap and render settings.
// Each manager is configured and filled before it is handed to the writer. Slots that are omitted
// or have no manager use up no local ID: if the first slot is left out, the next one stored gets
// ID 1.
void DataFolderWriting::AddStoredManagers(SerializedFileWriter& writer, int64_t& localID)
{
    for (int slot : kStoredManagerSlots)
    {
        const std::vector<int>& omitted = options.omittedManagerSlots;
        if (std::find(omitted.begin(), omitted.end(), slot) != omitted.end())
            continue;
        // Null when the manager cannot be made, and the slot is then passed over without an error.
        if (GameManager* manager = NewManager(slot))
        {
            ConfigureManager(slot, *manager, options);
            // Resource lookups lower the path's A-Z before comparing keys.
            if (slot == kScriptMapperSlot && diffuse != nullptr)
                static_cast<ScriptMapper*>(manager)->AddShader(diffuse, "Diffuse");
            if (slot == kScriptMapperSlot && blitCopyShader != nullptr)
                static_cast<ScriptMapper*>(manager)->AddShader(blitCopyShader, "Hidden/BlitCopy");
            if (slot == kScriptMapperSlot && haloShader != nullptr)
                static_cast<ScriptMapper*>(manager)->AddShader(haloShader, "Hidden/Internal-Halo");
            if (slot == kScriptMapperSlot && flareShader != nullptr)
                static_cast<ScriptMapper*>(manager)->AddShader(flareShader, "Hidden/Internal-Flare");
            if (slot == kScriptMapperSlot && prePassLighting != nullptr)
                static_cast<ScriptMapper*>(manager)->AddShader(prePassLighting,
                                                              "Hidden/Internal-PrePassLighting");
            if (slot == kScriptMapperSlot && collectShadows != nullptr)
                static_cast<ScriptMapper*>(manager)->AddShader(collectShadows,
                                                              "Hidden/Internal-PrePassCollectShadows");
            if (slot == kScriptMapperSlot && combineDepthNormals != nullptr)
                static_cast<ScriptMapper*>(manager)->AddShader(combineDepthNormals,
                                                              "Hidden/Internal-CombineDepthNormals");
            // Scripts find the vertex-colour shader by name (the demo's GL triangle).
            if (slot == kScriptMapperSlot && lineShader != nullptr)
                static_cast<ScriptMapper*>(manager)->AddShader(lineShader, "Unlit/Vertex Color");
            // These names are the ones the engine and scripts look shaders up by. They come from
            // uiKitShaders, so a shader that could not be made has no entry here.
            if (slot == kScriptMapperSlot)
                for (const std::pair<Shader*, std::string>& kit : uiKitShaders)
                    static_cast<ScriptMapper*>(manager)->AddShader(kit.first, kit.second.c_str());
            // Keeps keys with instance IDs. MapFirstSceneReferences has already tied these IDs to
            // the shared assets, where the prefab, texts and textures are stored. The scripted
            // test is needed because there is no prefab without scripts.
            if (slot == kResourceManagerSlot && scripted)
            {
                ResourceManager& resources = static_cast<ResourceManager&>(*manager);
                resources.AddResource(kStartupPrefabKey, save.prefab->GetInstanceID());
                for (const std::pair<std::string, TextAsset*>& text : save.texts)
                    resources.AddResource(text.first.c_str(), text.second->GetInstanceID());
                for (const std::pair<std::string, Texture2D*>& texture : save.textures)
                    resources.AddResource(texture.first.c_str(), texture.second->GetInstanceID());
            }
            writer.AddObject(++localID, *manager);
            managers.push_back(manager);
        }
    }
    // Not added to managers here: MakeSharedAssets has already listed it, and a second entry would
    // destroy it twice.
    if (scripted)
        writer.AddObject(++localID, *save.manager);
    // The demo texture serves as the lightmap, so without it no lightmap settings are stored.
    if (LightmapSettings* lightmaps = demo.texture != nullptr ? NewDemoLightmapSettings(demo.texture) : nullptr)
    {
        writer.AddObject(++localID, *lightmaps);
        managers.push_back(lightmaps);
    }
    // The call gets the writer and the running ID because it may store objects that the settings
    // refer to; the settings then take the next free ID.
    if (RenderSettings* renderSettings = NewDemoRenderSettings(writer, localID, managers))
    {
        writer.AddObject(++localID, *renderSettings);
        managers.push_back(renderSettings);
    }
}

// Stores the objects found by fixed local ID in the default resources. The whole file depends on
// the error shader: if that cannot be made, nothing is written here. Shaders and materials made by
// earlier steps are only added, since they are already listed for destruction, while objects made
// here are listed too.
void DataFolderWriting::WriteDefaultResources()
{
    // The default resources: the built-in table's error and clear shaders.
    if (Shader* errorShader = NewShaderAsset(ErrorShaderText()))
    {
        Shader* clearShader = NewShaderAsset(ClearShaderText());
        SerializedFileWriter resources;
        resources.AddObject(kErrorShaderLocalID, *errorShader);
        resources.AddObject(kClearShaderLocalID, *clearShader);
        if (blitCopyShader != nullptr)
            resources.AddObject(kBlitCopyShaderLocalID, *blitCopyShader);
        if (haloShader != nullptr)
            resources.AddObject(kHaloShaderLocalID, *haloShader);
        if (flareShader != nullptr)
            resources.AddObject(kFlareShaderLocalID, *flareShader);
        if (prePassLighting != nullptr)
            resources.AddObject(kPrePassLightingShaderLocalID, *prePassLighting);
        if (collectShadows != nullptr)
            resources.AddObject(kPrePassCollectShadowsShaderLocalID, *collectShadows);
        if (combineDepthNormals != nullptr)
            resources.AddObject(kCombineDepthNormalsShaderLocalID, *combineDepthNormals);
        // The immediate-mode GUI's materials are made from these at run time.
        const std::pair<int64_t, std::string> guiShaders[] = {
            {kGUITextureClipShaderLocalID, GUITextureClipShaderText()},
            {kGUITextureClipTextShaderLocalID, GUITextureClipTextShaderText()},
            {kGUITextureShaderLocalID, GUITextureShaderText()},
            {kGUITextureBlitShaderLocalID, GUITextureBlitShaderText()}};
        // Each shader is made inside the loop, so one that fails leaves out only itself; the
        // others keep their fixed IDs.
        for (const auto& [guiID, guiText] : guiShaders)
            if (Shader* guiShader = NewShaderAsset(guiText))
            {
                resources.AddObject(guiID, *guiShader);
                managers.push_back(guiShader);
            }
        // The light volumes, the six primitives' meshes and the spot lights' default cookie.
        const std::pair<int64_t, Mesh*> builtinMeshes[] = {{kIcosphereMeshLocalID, NewIcosphereMesh()},
                                                           {kIcosahedronMeshLocalID, NewIcosahedronMesh()},
                                                           {kPyramidMeshLocalID, NewPyramidMesh()},
                                                           {kCubeMeshLocalID, NewPrimitiveCubeMesh()},
                                                           {kNewCylinderMeshLocalID, NewPrimitiveCylinderMesh()},
                                                           {kNewSphereMeshLocalID, NewPrimitiveSphereMesh()},
                                                           {kNewCapsuleMeshLocalID, NewPrimitiveCapsuleMesh()},
                                                           {kNewPlaneMeshLocalID, NewPrimitivePlaneMesh()},
                                                           {kQuadMeshLocalID, NewPrimitiveQuadMesh()}};
        // All nine meshes have been made by the time the loop starts. A null one is skipped and
        // leaves its ID unused, and the others are both stored and listed for destruction.
        for (const auto& [meshID, mesh] : builtinMeshes)
            if (mesh != nullptr)
            {
                resources.AddObject(meshID, *mesh);
                managers.push_back(mesh);
            }
        if (Texture2D* softCookie = MakeSoftSpotCookie())
        {
            resources.AddObject(kSoftSpotCookieLocalID, *softCookie);
            managers.push_back(softCookie);
        }
        // This helper and the two after it receive the writer and the list of objects to destroy,
        // so they store what they make and hand over its ownership themselves.
        AddBuiltinGUISkin(resources, managers);
        AddBuiltinAuthorizationPromptScript(resources, managers);
        AddBuiltinTerrainScript(resources, managers);
        if (spriteMaterial != nullptr)
        {
            resources.AddObject(kSpritesDefaultShaderLocalID, *spriteShader);
            resources.AddObject(kSpritesDefaultMaterialLocalID, *spriteMaterial);
        }
        // The built-in font, its glyph texture and the material that draws it.
        if (builtinFont)
        {
            fontShader->SetObjectName("Font");
            fontTexture->SetObjectName("Font Texture");
            // One alpha byte for each texel, so the 256 by 256 texture takes 65,536 bytes. The
            // size has to be set before the texture is stored.
            fontTexture->ResetFormatAndSize(256, 256, kTexFormatAlpha8, 0, 1, 0);
            fontMaterial->SetObjectName("Font Material");
            fontMaterial->SetShader(fontShader);
            fontMaterial->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(fontTexture);
            // Comes before the other setters, which it would otherwise undo.
            font->ResetToDefaults();
            font->SetObjectName("Arial");
            font->SetConvertCase(kDynamicFontConvertCase);
            font->SetFontSize(16);
            font->SetLineSpacing(19);
            font->SetAscent(DataFolderBuiltinFont::kAscent);
            // The bytes of the font file are copied into the font, so the built data carries the
            // font and does not need the source file later.
            font->SetFontData(Font::FontData(fontBytes.begin(), fontBytes.end()));
            font->GetFontNamesForWrite().push_back(EngineString("Arial"));
            font->SetTexture(PPtr<Texture>(fontTexture));
            font->SetMaterial(PPtr<Qorta::Material>(fontMaterial));
            // The font refers to the texture and material, and the material to the shader and
            // texture. All four are stored in this one file, so no external references are needed
            // among them.
            resources.AddObject(kFontMaterialLocalID, *fontMaterial);
            resources.AddObject(kFontShaderLocalID, *fontShader);
            resources.AddObject(kBuiltinFontLocalID, *font);
            resources.AddObject(kFontTextureLocalID, *fontTexture);
        }
        written = written && WriteFile(folder / kDefaultResourcesFileName, resources.Build(), error);
        managers.push_back(errorShader);
        managers.push_back(clearShader);
    }
}

} // namespace

// The writing object exists only for this one call, which is what makes its references to options
// and error valid throughout. RegisterClassesForDataBuilding has to be called first, as objects
// are created by class ID.
bool WriteDataFolder(const std::string& dataFolder, const DataFolderOptions& options, std::string& error)
{
    return DataFolderWriting(dataFolder, options, error).Write();
}

// One "key=value" line for each option that is set, the server first; an empty option leaves out
// its line, and with both empty the text is empty. Values are copied as they are, so each should
// be a single line.
std::string BundleInfoText(const DataFolderOptions& options)
{
    std::string text;
    if (!options.hardwareStatsServer.empty())
        text += std::string(kHardwareStatsServerKey) + "=" + options.hardwareStatsServer + "\n";
    if (!options.hardwareStatsText.empty())
        text += std::string(kHardwareStatsTextKey) + "=" + options.hardwareStatsText + "\n";
    return text;
}

bool WriteAssemblyDigest(const std::string& assemblyPath, std::string& error)
{
    std::ifstream file(assemblyPath, std::ios::binary);
    // The extra brackets round the first argument are needed: without them the line would declare
    // a function instead of a string. The iterators read the stream's buffer directly and do not
    // set the stream's end or fail flags, so a test of file below shows whether it was opened.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const EngineString digest = AssemblyDigestText(bytes.data(), bytes.size());
    std::ofstream out(assemblyPath + kAssemblyDigestSuffix, std::ios::binary | std::ios::trunc);
    out.write(digest.data(), std::streamsize(digest.size()));
    // Closed before the check, because the last buffered bytes are written only now; a full disk
    // would show up here and set the fail flag that the next test reads.
    out.close();
    if (!file || !out)
    {
        error = "could not record the digest of " + assemblyPath;
        return false;
    }
    return true;
}

// Has to run before WriteDataFolder, and in this order: the registry exists before anything is
// entered in it, the scripting manager's callbacks are added before the classes are registered,
// and the message handler table is created before the classes are initialised and built after
// that.
void RegisterClassesForDataBuilding()
{
    Object::InitializeRegistry();
    RegisterCoreClassCallbacks();
    // The scripting manager's class comes with the scripting runtime, which
    // the builder does not start; the builder only stores its assembly list.
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    // Sprites trace their meshes from their texture's pixels, read through the blitter.
    RegisterImageBlitter();
    CreateMessageHandlerTable();
    InitializeAllClasses();
    BuildMessageHandlerTable();
    // Comes last, once the classes are registered and initialised, so that the manager table can
    // work with their IDs.
    GlobalManagerTable::SetupClassIDs();
}

// Undoes the registration in roughly the opposite order, with the registry last because the class
// clean-up before it still needs it. Objects made for a data folder must be gone by then;
// WriteDataFolder destroys its own before it returns from a finished run.
void UnregisterClassesForDataBuilding()
{
    DestroyMessageHandlerTable();
    // Puts empty slots in place of the registered blitter, so nothing registered here stays behind
    // for a later run.
    Registered<ImageBlitterSlots>() = {};
    CleanupAllClasses();
    Object::CleanupRegistry();
}
