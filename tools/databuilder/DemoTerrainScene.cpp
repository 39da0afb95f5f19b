// The demo's terrain scene ("Assets/Scenes/Terrain.scene").
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/shaders/Shader.h"
#include "runtime/render/Camera.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/lights/Light.h"
#include "runtime/terrain/TerrainData.h"
#include "tools/databuilder/DataFolderTerrain.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace DataFolderParts;

namespace DataFolderParts
{
// The tour's terrain scene (DataFolderTerrain): its camera, light and ambient,
// the terrain's assets and a behaviour running the built-in "Terrain" script
// over them. The tree shader is the first scene's shared asset.
void AddDemoTerrainScene(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         std::vector<Object*>& assets, const std::vector<std::pair<Shader*, std::string>>& sharedShaders,
                         MonoScript& script)
{
    using T = DataFolderTerrain;
    // Tested before the first change, so when one of these classes is not registered there is no
    // terrain scene at all: localID, roots, assets and the writer stay as they came in.
    if (Object::FindClassRecord(kClassCamera) == nullptr || Object::FindClassRecord(kClassLight) == nullptr ||
        Object::FindClassRecord(kClassRenderSettings) == nullptr)
        return;
    Shader* treeShader = nullptr;
    // The shared file is entered before the search because its index is needed to map a match. It
    // stays entered even when no tree shader is found.
    const int sharedFile = writer.AddExternalFile(kSharedAssetsFileName);
    for (size_t i = 0; i < sharedShaders.size(); ++i)
        if (sharedShaders[i].second == "Nature/Terrain/Tree")
        {
            treeShader = sharedShaders[i].first;
            // The shader lives in the shared file, so its local ID is worked out from its place in
            // sharedShaders: i = 3 gives kUiKitShaderFirstLocalID + 3. The list must therefore
            // keep the order in which those shaders were numbered, or the reference would land on
            // another object. There is no break, so with two entries of this name the later one is
            // used.
            writer.MapExternalObject(treeShader->GetInstanceID(), sharedFile, (int32_t)(kUiKitShaderFirstLocalID + (int64_t)i));
        }
    // treeShader is still null here when the search found nothing. When no terrain data comes
    // back, the function stops before it has written an object or used up an ID itself.
    const DataFolderTerrainAssets terrain = NewDataFolderTerrainAssets(treeShader, assets);
    if (terrain.data == nullptr)
        return;

    auto* renderSettings = static_cast<RenderSettings*>(
        Object::CreateByClassID(kClassRenderSettings, 0, kMemManager, kCreateObjectDefault));
    // The defaults come first, because a later reset would wipe the ambient colour.
    renderSettings->ResetToDefaults();
    const float ambient = DataFolderDemoFrame::kAmbient;
    renderSettings->SetAmbientLight(ColorRGBAf(ambient, ambient, ambient, 1.0f));
    // localID holds the last ID handed out, so it is raised before use: with 10 on entry, the
    // render settings get 11.
    writer.AddObject(++localID, *renderSettings);
    assets.push_back(renderSettings);

    Qorta::GameObject* camera = NewGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
    auto* cameraComponent = static_cast<Camera*>(camera->FindComponentExactClass(kClassCamera));
    cameraComponent->ResetToDefaults();
    cameraComponent->SetClearFlags(kCameraClearSolidColor);
    cameraComponent->SetBackgroundColor(T::Background());
    cameraComponent->SetEnabledStored(true);
    Qorta::GameObject* light = NewGameObjectWithComponents("Terrain Light", "Transform", "Light", nullptr);
    auto* lightComponent = static_cast<Light*>(light->FindComponentExactClass(kClassLight));
    lightComponent->ResetToDefaults();
    lightComponent->SetType(kLightDirectional);
    lightComponent->SetColor(DataFolderDemoFrame::LightColor());
    lightComponent->SetIntensity(DataFolderDemoFrame::kLightIntensity);
    // Without shadows the ground's colour is the splat blend's alone.
    lightComponent->SetShadowType(0);
    lightComponent->SetEnabledStored(true);
    light->FindTransformComponent()->SetLocalRotation(DataFolderDemoFrame::LightRotation());

    // What the data refers to before the data.
    for (Object* object : terrain.stored)
        writer.AddObject(++localID, *object);
    WriteGameObject(writer, localID, *terrain.treePrefab);
    // Kept in its own variable because localID moves on with later writes, while the terrain
    // behaviour's first field below must still name this number.
    const int64_t dataID = ++localID;
    writer.AddObject(dataID, *terrain.data);

    // The terrain behaviour refers to the built-in script in the default resources.
    const int resourcesFile = writer.AddExternalFile(std::string("library/") + kDefaultResourcesFileName);
    // The mapping is made before the ground is written, so that the behaviour's script reference
    // can resolve to the resources file.
    writer.MapExternalObject(script.GetInstanceID(), resourcesFile, (int32_t)kTerrainScriptLocalID);
    Qorta::GameObject* ground = NewGameObjectWithComponents("Demo Terrain", "Transform", nullptr);
    ground->FindTransformComponent()->SetLocalPosition(T::Position());
    // The returned behaviour is kept because it ties the field bytes to this component in
    // AddWithFields.
    MonoBehaviour* behaviour = AddScript(*ground, script);
    // The Terrain script's stored fields in declaration order: the data, no
    // material template, the tree, detail and height-map settings, shadows,
    // lightmap index and size, trees and foliage drawn, detail patches collected.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)dataID)
                                   .Reference(0, 0)
                                   .Float(5000.0f)
                                   .Float(50.0f)
                                   .Float(5.0f)
                                   .Int(50)
                                   .Float(80.0f)
                                   .Float(1.0f)
                                   .Float(1.0f)
                                   .Float(1000.0f)
                                   .Int(0)
                                   .Bool(true)
                                   .Int(-1)
                                   .Int(1024)
                                   .Bool(true)
                                   .Bool(true)
                                   .Bytes();
    // The ground is left out of this loop because its behaviour needs the field bytes, which
    // AddWithFields takes together with the object.
    for (Qorta::GameObject* gameObject : {camera, light})
        WriteGameObject(writer, localID, *gameObject);
    AddWithFields(writer, localID, *ground, {{behaviour, &fields}});
    // The tree prefab was written earlier, ahead of the terrain data, but joins the roots here
    // with the other three.
    for (Qorta::GameObject* gameObject : {terrain.treePrefab, camera, light, ground})
        roots.push_back(gameObject);
}
} // namespace DataFolderParts
