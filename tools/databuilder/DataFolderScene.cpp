// What every scene of a Data folder is made of: the global managers, the
// scene's named objects, its camera, lights and colliders, and the files they
// go into.
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/physics/Joint.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/gameobject/AddComponent.h"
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
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceArchive.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/render/Camera.h"
#include "runtime/render/LensFlare.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/lights/Light.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextMesh.h"
#include "tools/writers/DemoCubeMesh.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/elements/GUILayer.h"
#include "runtime/gui/elements/GUIText.h"
#include "runtime/gui/elements/GUITexture.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace DataFolderParts;

namespace DataFolderParts
{
// Writes the bytes as they are, replacing what the file held. The error text is set on failure
// alone, so a caller should read it only after a false result.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error)
{
    // Binary mode keeps newline bytes from being translated on Windows, which would shift the
    // offsets inside a serialized file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), (std::streamsize)bytes.size());
    // Closing before the test flushes the buffered bytes, so a full disk shows up in the stream
    // state. A failed open also leaves that state set, so the one test below covers open, write
    // and close.
    file.close();
    if (!file)
    {
        error = "could not write " + path.string();
        return false;
    }
    return true;
}

// Makes the manager for one slot of the global manager table, with default settings and its class
// name as object name. The result is null for an empty slot or a class that can't be created, so
// callers have to test it.
GameManager* NewManager(int slot)
{
    ClassID classID = GlobalManagerTableInstance().classIDs[slot];
    if (classID == kClassIDNone)
        return nullptr;
    Object* object = Object::CreateByClassID(classID, 0, kMemManager, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->ResetToDefaults();
    object->SetObjectName(GlobalManagerClassName(slot));
    // The cast is unchecked and relies on the table listing manager classes in its slots.
    return static_cast<GameManager*>(object);
}

// Fills in the settings that differ from the defaults; a slot without a branch here leaves its
// manager untouched. User tag i gets the ID kFirstUserTag + i, and a name that already has an ID
// is skipped, so a second call registers nothing twice.
void ConfigureManager(int slot, GameManager& manager, const DataFolderOptions& options)
{
    // The tag manager stores the user tags registered when it is written.
    if (slot == kTagManagerSlot)
        for (size_t i = 0; i < sizeof(kDataFolderUserTags) / sizeof(kDataFolderUserTags[0]); ++i)
            if (TagManager::TagNameToID(kDataFolderUserTags[i]) < 0)
                TagManager::RegisterTag(uint32_t(kFirstUserTag + i), kDataFolderUserTags[i]);
    if (slot == kPlayerSettingsSlot)
    {
        // The slot alone decides the cast, so the manager passed in must be the one made for that
        // same slot.
        PlayerSettings& player = static_cast<PlayerSettings&>(manager);
        player.m_CompanyName = "Qorta";
        player.m_ProductName = "Qorta Demo";
        player.m_RunInBackground = options.runInBackground;
        player.m_DefaultScreenOrientation = options.defaultScreenOrientation;
        player.m_TargetIOSGraphics = options.targetIOSGraphics;
    }
    else if (slot == kBuildSettingsSlot)
    {
        BuildSettings& build = static_cast<BuildSettings&>(manager);
        // The list is emptied first so that configuring the same manager again does not double the
        // scenes. The order of the paths becomes the order of the levels.
        build.m_Levels.clear();
        // A game build wins over plugin tests: with both options set, plugins is false and the
        // game's scene paths are taken.
        const bool plugins = options.pluginTests && !options.game;
        for (const std::string& path : options.game ? DataFolderGameScenePaths()
                                       : plugins    ? DataFolderPluginScenePaths()
                                                    : DataFolderScenePaths())
            build.m_Levels.emplace_back(path.c_str());
        build.m_Version = options.buildVersion.c_str();
        build.m_UsesOnMouseEvents = options.usesOnMouseEvents;
    }
}

// A game object and then its components, each under the next local ID.
void WriteGameObject(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& gameObject)
{
    // The counter holds the last ID used, so it is raised before each write. Starting at 10, an
    // object with two components takes 11, 12 and 13, and the caller gets 13 back.
    writer.AddObject(++localID, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(++localID, *gameObject.ComponentAtIndex(i));
}

// The first scene's lightmap settings: one lightmap, the demo picture.
LightmapSettings* NewDemoLightmapSettings(Texture2D* lightmap)
{
    // There is no writer here, so storing both the settings and the lightmap they refer to is up
    // to the caller.
    auto* settings = static_cast<LightmapSettings*>(
        Object::CreateByClassID(kClassLightmapSettings, 0, kMemManager, kCreateObjectDefault));
    if (settings == nullptr)
        return nullptr;
    settings->ResetToDefaults();
    LightmapData data;
    data.m_Lightmap = PPtr<Texture2D>(lightmap);
    settings->SetLightmaps({data});
    return settings;
}

// The first scene's render settings: ambient (0.2, 0.2, 0.2) and the flat-faced
// sky; its shader and material are written before it.
RenderSettings* NewDemoRenderSettings(SerializedFileWriter& writer, int64_t& localID, std::vector<Object*>& managers)
{
    // Without a record for the class the result is null, and nothing has been written or added to
    // the managers by then.
    if (Object::FindClassRecord(kClassRenderSettings) == nullptr)
        return nullptr;
    auto* settings = static_cast<RenderSettings*>(
        Object::CreateByClassID(kClassRenderSettings, 0, kMemManager, kCreateObjectDefault));
    // Defaults come first, because a later reset would undo the ambient light and the sky set
    // below.
    settings->ResetToDefaults();
    const float ambient = DataFolderDemoFrame::kAmbient;
    settings->SetAmbientLight(ColorRGBAf(ambient, ambient, ambient, 1.0f));
    // If no shader comes back, the settings are still returned, just without a sky material.
    if (Shader* sky = NewShaderAsset(SixSidedSkyShaderText()))
    {
        auto* material = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        material->SetObjectName("Flat Faces Sky");
        material->SetShader(sky);
        // The shader takes the lower ID: with the counter at 20, it becomes 21 and the material
        // 22. Both also join the managers list, while the settings object itself is only returned,
        // so the caller has to keep track of it.
        writer.AddObject(++localID, *sky);
        writer.AddObject(++localID, *material);
        managers.push_back(sky);
        managers.push_back(material);
        settings->SetSkybox(material);
    }
    return settings;
}
} // namespace DataFolderParts

namespace
{
// The first scene's directional light, on "Directional Light".
void AddSceneLights(const std::vector<Qorta::GameObject*>& objects, int shadowType)
{
    // A build without the light class leaves the scene unlit instead of failing.
    if (Object::FindClassRecord(kClassLight) == nullptr)
        return;
    for (Qorta::GameObject* gameObject : objects)
    {
        // Wrapping the name in a std::string compares the text rather than addresses, and the
        // match is exact, including case and spaces.
        if (std::string(gameObject->GetObjectName()) != "Directional Light")
            continue;
        // The list of names ends with a null pointer that marks its end. The temporary vector
        // lives until the call returns, so the pointer from data() must not be kept longer.
        AddComponentsByNames(*gameObject, std::vector<const char*>{"Light", nullptr}.data());
        if (auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(kClassLight)))
        {
            // The reset has to precede the setters, or it would wipe the type, color, intensity
            // and shadow type again.
            light->ResetToDefaults();
            light->SetType(kLightDirectional);
            light->SetColor(DataFolderDemoFrame::LightColor());
            light->SetIntensity(DataFolderDemoFrame::kLightIntensity);
            light->SetShadowType(shadowType);
            light->SetEnabledStored(true);
            // The direction belongs to the object's transform, not to the light component.
            gameObject->FindTransformComponent()->SetLocalRotation(DataFolderDemoFrame::LightRotation());
        }
    }
}

// The first scene's camera, on "Main Camera": the sky behind what it sees,
// and the lens flares over it.
void AddSceneCamera(const std::vector<Qorta::GameObject*>& objects, int renderingPath)
{
    if (Object::FindClassRecord(kClassCamera) == nullptr)
        return;
    for (Qorta::GameObject* gameObject : objects)
    {
        if (std::string(gameObject->GetObjectName()) != "Main Camera")
            continue;
        AddComponentsByNames(*gameObject, std::vector<const char*>{"Camera", nullptr}.data());
        if (auto* camera = static_cast<Camera*>(gameObject->FindComponentExactClass(kClassCamera)))
        {
            camera->ResetToDefaults();
            camera->SetClearFlags(kCameraClearSkybox);
            // Sets the bits of all layers except the UI panel's, so this camera leaves that layer
            // out. If the layer were 5, the mask would be 0xFFFFFFDF.
            camera->SetCullingMask(~(1u << DataFolderUiPanel::kLayer));
            camera->SetRenderingPath(renderingPath);
            camera->SetEnabledStored(true);
        }
        // The screen-space GUI elements draw over the main camera's image.
        if (Object::FindClassRecord(GUILayer::kClassID) != nullptr)
            AddComponentsByNames(*gameObject, std::vector<const char*>{"GUILayer", nullptr}.data());
        // The GUI and flare layers are tested separately from the camera, so a build lacking one
        // of these classes still gets the other. They follow the camera in the component order,
        // which is also the order of their local IDs.
        if (Object::FindClassRecord(kClassFlareLayer) != nullptr)
            AddComponentsByNames(*gameObject, std::vector<const char*>{"FlareLayer", nullptr}.data());
    }
}

// The first scene's button: a box collider that touch rays find.
void AddSceneColliders(const std::vector<Qorta::GameObject*>& objects)
{
    if (Object::FindClassRecord(kClassBoxCollider) == nullptr)
        return;
    for (Qorta::GameObject* gameObject : objects)
    {
        if (std::string(gameObject->GetObjectName()) != "Button")
            continue;
        // The position is set before the collider is looked up, so the object moves to its place
        // even when no collider could be added.
        gameObject->FindTransformComponent()->SetLocalPosition(DataFolderButton::Position());
        AddComponentsByNames(*gameObject, std::vector<const char*>{"BoxCollider", nullptr}.data());
        if (auto* box = static_cast<BoxCollider*>(gameObject->FindComponentExactClass(kClassBoxCollider)))
            box->SetSize(DataFolderButton::Size());
    }
}

// cameraScripts (the demo's DemoTriangle and DemoGlyphText) go on the first
// scene's main camera.
// The demo's "level0" view (DataFolderLevelView) on the scene's objects, with
// "Level Light" added to them; the cube mesh goes into the scene's file.
void AddLevelView(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& objects,
                  std::vector<Object*>& assets, Qorta::Material* material)
{
    using V = DataFolderLevelView;
    // The view needs the camera, renderer and light classes together. Testing them up front means
    // a partial build adds no stray cube or light to the scene file.
    if (Object::FindClassRecord(kClassCamera) == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr ||
        Object::FindClassRecord(kClassLight) == nullptr)
        return;
    Mesh* cube = NewDemoCubeMesh();
    assets.push_back(cube);
    // The mesh is written here, ahead of the scene's objects, so its local ID is lower than
    // theirs. The assets list keeps hold of it for the caller.
    writer.AddObject(++localID, *cube);
    Qorta::GameObject* light = NewGameObjectWithComponents("Level Light", "Transform", "Light", nullptr);
    // The light is appended before the loop below starts, since growing the vector during a range
    // loop would invalidate its iterators. The caller finds the new object by comparing the list's
    // size before and after.
    objects.push_back(light);
    if (auto* component = static_cast<Light*>(light->FindComponentExactClass(kClassLight)))
    {
        component->ResetToDefaults();
        component->SetType(kLightDirectional);
        component->SetColor(DataFolderDemoFrame::LightColor());
        component->SetIntensity(DataFolderDemoFrame::kLightIntensity);
        // AddSceneLights runs later but matches "Directional Light" only, so these values stay as
        // set here and the shadow type remains at its default.
        component->SetEnabledStored(true);
        light->FindTransformComponent()->SetLocalRotation(DataFolderDemoFrame::LightRotation());
    }
    for (Qorta::GameObject* gameObject : objects)
    {
        const std::string name = gameObject->GetObjectName();
        if (name == "Main Camera")
        {
            AddComponentsByNames(*gameObject, std::vector<const char*>{"Camera", nullptr}.data());
            if (auto* camera = static_cast<Camera*>(gameObject->FindComponentExactClass(kClassCamera)))
            {
                camera->ResetToDefaults();
                camera->SetClearFlags(kCameraClearSolidColor);
                camera->SetBackgroundColor(V::Background());
                camera->SetEnabledStored(true);
            }
            // The camera object is finished here and skips the mesh part below.
            continue;
        }
        if (name != "Player" && name != "Ground")
            continue;
        AddComponentsByNames(*gameObject, std::vector<const char*>{"MeshFilter", "MeshRenderer", nullptr}.data());
        Transform* transform = gameObject->FindTransformComponent();
        // Player and Ground share one cube mesh and differ by transform: both get a position, but
        // Ground alone is scaled.
        transform->SetLocalPosition(name == "Player" ? V::PlayerPosition() : V::GroundPosition());
        if (name == "Ground")
            transform->SetLocalScale(V::GroundScale());
        static_cast<MeshFilter*>(gameObject->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
        if (material != nullptr)
        {
            MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
            // The slot count is set first so that slot 0 exists when the material is put into it.
            // With no material given, the renderer keeps the slots it was created with.
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
        }
    }
}
} // namespace

namespace DataFolderParts
{
// Builds one scene in two stages: objects are created and given their components, and only then
// written. A component added after the final loop would get no local ID and be absent from the
// file.
void AddSceneObjects(SerializedFileWriter& writer, int64_t& localID, const SceneObjects& scene,
                     std::vector<Qorta::GameObject*>& roots, AudioClip* tone, AudioClip* chime, int cameraRenderingPath,
                     const std::vector<MonoScript*>& cameraScripts, int lightShadowType,
                     const LevelViewAssets& levelView)
{
    std::vector<Qorta::GameObject*> objects;
    for (const char* name : scene.roots)
        if (name != nullptr)
            objects.push_back(NewGameObjectWithComponents(name, "Transform", nullptr));
    // Destroying a root destroys its children with it.
    roots.insert(roots.end(), objects.begin(), objects.end());
    if (scene.child != nullptr)
    {
        Qorta::GameObject* child = NewGameObjectWithComponents(scene.child, "Transform", nullptr);
        // The child hangs under the first root, so a scene that names a child must name at least
        // one root as well. It joins objects, to be written, but not roots, since its parent's
        // destruction takes it along.
        child->FindTransformComponent()->SetParent(objects.front()->FindTransformComponent());
        objects.push_back(child);
    }
    if (tone != nullptr)
        AddSceneSound(objects, tone);
    if (chime != nullptr)
    {
        // Remembers where the new objects begin. With three roots and a child the size is 4, so an
        // object added by the chime lands at index 4 and becomes a root, while the child at index
        // 3 stays out.
        const size_t before = objects.size();
        AddSceneChime(objects, chime);
        roots.insert(roots.end(), objects.begin() + (std::ptrdiff_t)before, objects.end());
    }
    // This branch and the "mainData" one below exclude each other by file name, so a "Main Camera"
    // gets its camera component from just one of them.
    if (levelView.assets != nullptr && std::string(scene.fileName) == "level0")
    {
        const size_t before = objects.size();
        AddLevelView(writer, localID, objects, *levelView.assets, levelView.material);
        roots.insert(roots.end(), objects.begin() + (std::ptrdiff_t)before, objects.end());
    }
    // Colliders and lights are tried for each scene whatever its file; the object names "Button"
    // and "Directional Light" decide whether something is added.
    AddSceneColliders(objects);
    AddSceneLights(objects, lightShadowType);
    if (std::string(scene.fileName) == "mainData")
    {
        AddSceneCamera(objects, cameraRenderingPath);
        // The scripts go on after AddSceneCamera has run, so they come behind the camera and its
        // layers in the component order, in the order of the cameraScripts list.
        for (Qorta::GameObject* gameObject : objects)
            if (std::string(gameObject->GetObjectName()) == "Main Camera")
                for (MonoScript* cameraScript : cameraScripts)
                    AddScript(*gameObject, *cameraScript);
    }
    // IDs continue from whatever was written above. Entering with 100, "level0" gives its cube
    // 101, the first object 102 and that object's first component 103.
    for (Qorta::GameObject* gameObject : objects)
    {
        WriteGameObject(writer, localID, *gameObject);
    }

}

// A game object of the start-up scene with one game script and its stored fields.
void AddGameObject(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                   const SaveObjects& save, const char* name, const char* script, const std::string& fields)
{
    // The script is looked up before anything is created, so an unknown name leaves the file, the
    // counter and the roots unchanged, with no error reported.
    MonoScript* found = ScriptNamed(save, script);
    if (found == nullptr)
        return;
    Qorta::GameObject* gameObject = NewGameObjectWithComponents(name, "Transform", nullptr);
    MonoBehaviour* behaviour = AddScript(*gameObject, *found);
    roots.push_back(gameObject);
    // The behaviour is matched by address, and its stored fields are appended to its own bytes.
    // The object is written at once, so components added to it afterwards would not reach the
    // file.
    AddWithFields(writer, localID, *gameObject, {{behaviour, &fields}});
}
} // namespace DataFolderParts
