// The game's scripts as the builder stores them: the scripting manager, the
// script assets, the save kit's prefab and script fields in their stored form.
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/TextAsset.h"
#include "tools/writers/SerializedFileWriter.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace DataFolderParts;

namespace
{
const char kGameAssemblyName[] = "Assembly-CSharp.dll";
// The demo's scene tour: given among the game assemblies, the first scene
// gets a "Level Tour" object whose script loads the next scene in its place.
const char kDemoAssemblyName[] = "QortaDemo.dll";
const char kUiAssemblyName[] = "QortaEngine.UI.dll";
const char kPointListsAssemblyName[] = "PointLists.dll";
const char kStartupPrefabName[] = "Tolq_Prefab";

// The save kit's objects: the game's scripts, the start-up prefab (stored in
// the shared assets) and the first scene's legacy save defaults. The builder
// runs no managed code, so the behaviours have no instance: their own fields
// come from their write pass and the script fields are appended in order.
// The start-up scene's game scripts (a --game build).
const char* const kGameStartupScripts[] = {"AppConfigHolder", "VariantSettingsTable", "LanguageController", "UIFontAsset",
                                           "LanguageFontTable", "RemoteDataController", "AdController", "SaveDataController",
                                           "StartupLoader"};
} // namespace

namespace DataFolderParts
{
MonoBehaviour* AddScript(Qorta::GameObject& gameObject, MonoScript& script)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetEnabledStored(true);
    gameObject.AddComponentInternal(behaviour);
    // The builder runs no managed code: only the reference is stored.
    behaviour->SetStoredScriptReference(script.GetInstanceID());
    return behaviour;
}

bool MakeSaveObjects(SaveObjects& save, const DataFolderOptions& options)
{
    save.manager = static_cast<MonoManager*>(
        Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, kCreateObjectDefault));
    if (save.manager == nullptr)
        return false;
    save.manager->SetObjectName("MonoManager");
    const bool tour = !options.game && !options.pluginTests && !options.persistenceScene &&
                      std::any_of(options.gameAssemblies.begin(), options.gameAssemblies.end(), [](const std::string& path) {
                          return std::filesystem::path(path).filename() == kDemoAssemblyName;
                      });
    // The masked panel of the tour's second scene is made of the UI system's
    // components, so the tour's Data folder loads the UI assembly too.
    const bool ui = tour && std::any_of(options.gameAssemblies.begin(), options.gameAssemblies.end(), [](const std::string& path) {
                        return std::filesystem::path(path).filename() == kUiAssemblyName;
                    });
    std::vector<EngineString> assemblies = {"QortaEngine.dll", "", kGameAssemblyName};
    const bool persistence = options.persistenceScene && !options.game && !options.pluginTests;
    if (tour || persistence)
        assemblies.push_back(kDemoAssemblyName);
    if (ui)
        assemblies.push_back(kUiAssemblyName);
    // The point-list holder's assembly, when given, is one of the build's script assemblies.
    if (std::any_of(options.gameAssemblies.begin(), options.gameAssemblies.end(), [](const std::string& path) {
            return std::filesystem::path(path).filename() == kPointListsAssemblyName;
        }))
        assemblies.push_back(kPointListsAssemblyName);
    save.manager->SetAssemblyNames(assemblies);
    for (const char* name : {"TolqDefaults", "TolqStartup", "BrenwickOldDefaults", "LevelTour", "DemoBoundMembers",
                             "DemoTriangle", "DemoGlyphText", "DemoMeshQuad", "DemoUiPanel", "UIScreenRoot", "DemoUiLabels",
                              "DemoUiButton", "DemoUiScroll", "DemoUiReveal", "DemoTouchCube", "DemoCanvasQuads", "DemoWebCamQuad",
                              "DemoGyroCube", "DemoGuiWindow", "DemoPrimitiveSphere", "DemoUiLists", "DemoUiDrag",
                              "DemoWalker", "DemoAnimatorDriver", "DemoDebugOverlay", "DemoNavigation", "DemoProceduralQuad"})
    {
        const bool tourScript = std::string(name) == "LevelTour" || std::string(name) == "DemoBoundMembers" ||
                                std::string(name) == "DemoTriangle" || std::string(name) == "DemoGlyphText" ||
                                std::string(name) == "DemoMeshQuad" || std::string(name) == "DemoUiPanel" ||
                                std::string(name) == "DemoUiLabels" || std::string(name) == "DemoUiButton" ||
                                 std::string(name) == "DemoUiScroll" || std::string(name) == "DemoUiReveal" ||
                                 std::string(name) == "DemoTouchCube" || std::string(name) == "DemoCanvasQuads" ||
                                 std::string(name) == "DemoWebCamQuad" || std::string(name) == "DemoGyroCube" ||
                                 std::string(name) == "DemoGuiWindow" || std::string(name) == "DemoPrimitiveSphere" ||
                                 std::string(name) == "DemoUiLists" || std::string(name) == "DemoUiDrag" ||
                                 std::string(name) == "DemoWalker" || std::string(name) == "DemoAnimatorDriver" ||
                                 std::string(name) == "DemoDebugOverlay" || std::string(name) == "DemoNavigation" ||
                                 std::string(name) == "DemoProceduralQuad";
        // The UI demo's screen root is the game's own class.
        const bool uiDemoScript = std::string(name) == "UIScreenRoot";
        if ((tourScript || uiDemoScript) && !tour)
            continue;
        MonoScript* script = static_cast<MonoScript*>(
            Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
        script->SetObjectName(name);
        script->Init(EngineString(), name, "", tourScript ? kDemoAssemblyName : kGameAssemblyName, false);
        save.scripts.push_back(script);
    }
    std::vector<const char*> gameScripts;
    if (options.game)
    {
        gameScripts.assign(std::begin(kGameStartupScripts), std::end(kGameStartupScripts));
        gameScripts.insert(gameScripts.end(), std::begin(kPlayFieldScripts), std::end(kPlayFieldScripts));
    }
    else if (options.pluginTests)
        gameScripts.assign(std::begin(kPluginTestScripts), std::end(kPluginTestScripts));
    if (persistence)
    {
        MonoScript* script = static_cast<MonoScript*>(
            Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
        script->SetObjectName("DemoPersistenceScene");
        script->Init(EngineString(), "DemoPersistenceScene", "", kDemoAssemblyName, false);
        save.scripts.push_back(script);
    }
    for (const char* name : gameScripts)
    {
        MonoScript* script = static_cast<MonoScript*>(
            Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
        script->SetObjectName(name);
        script->Init(EngineString(), name, "", kGameAssemblyName, false);
        save.scripts.push_back(script);
    }
    // The UI system's classes of the masked panel, and the demo's graphic.
    const struct
    {
        const char* name;
        const char* nameSpace;
        const char* assembly;
    } uiScripts[] = {{"UIEventSystem", "QortaEngine.EventSystems", kUiAssemblyName},
                     {"TouchScreenInputModule", "QortaEngine.EventSystems", kUiAssemblyName},
                     {"CanvasGraphicRaycaster", "QortaEngine.EventSystems", kUiAssemblyName},
                     {"StencilMask", "QortaEngine.UI", kUiAssemblyName},
                     {"DemoMaskGraphic", "", kDemoAssemblyName},
                     {"DemoUiImages", "", kDemoAssemblyName},
                     {"DemoUiControls", "", kDemoAssemblyName}};
    for (const auto& entry : uiScripts)
    {
        if (!ui)
            break;
        MonoScript* script = static_cast<MonoScript*>(
            Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
        script->SetObjectName(entry.name);
        script->Init(EngineString(), entry.name, entry.nameSpace, entry.assembly, false);
        save.scripts.push_back(script);
    }
    if (tour)
    {
        save.tour = NewGameObjectWithComponents("Level Tour", "Transform", nullptr);
        AddScript(*save.tour, *save.scripts[3]);
        // A script of the demo's assembly, kept with the others and, when the
        // tour carries it, added to the tour.
        const auto demoScript = [&save](const char* name, bool onTour) {
            MonoScript* script = static_cast<MonoScript*>(
                Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
            script->SetObjectName(name);
            script->Init(EngineString(), name, "", kDemoAssemblyName, false);
            save.scripts.push_back(script);
            if (onTour)
                AddScript(*save.tour, *script);
        };
        // The tour also shows the demo's ads.
        demoScript("DemoAds", true);
        if (options.mouseTarget)
            demoScript("DemoMouseTarget", false);
        if (options.particleCollisionProbe)
            demoScript("DemoParticleCollisionProbe", false);
        if (options.particleCollisionProbe && options.particleCollisionBreaker)
            demoScript("DemoParticleCollisionBreaker", false);
        // Scripts the tour carries for player tests.
        for (const std::string& name : options.probeScripts)
            demoScript(name.c_str(), true);
    }

    save.prefab = NewGameObjectWithComponents(kStartupPrefabName, "Transform", nullptr);
    save.tolqDefaults = AddScript(*save.prefab, *save.scripts[0]);
    AddScript(*save.prefab, *save.scripts[1]);
    save.tolqDefaultsFields = SaveDefaultsStoredFields(options.saveDefaults);
    save.legacy = NewGameObjectWithComponents("Save Settings", "Transform", nullptr);
    save.legacyDefaults = AddScript(*save.legacy, *save.scripts[2]);
    save.legacyDefaultsFields = LegacySaveDefaultsStoredFields(options.legacySavePassword);

    // Resource lookups lower the path's A-Z before comparing keys.
    auto addText = [&save](const std::string& path, const std::string& text) {
        TextAsset* asset = static_cast<TextAsset*>(
            Object::CreateByClassID(kClassTextAsset, 0, kMemBaseObject, kCreateObjectDefault));
        asset->SetObjectName(path.substr(path.rfind('/') + 1).c_str());
        asset->SetScriptRaw(EngineString(text.c_str()));
        std::string key = path;
        std::transform(key.begin(), key.end(), key.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
        save.texts.emplace_back(key, asset);
    };
    addText("GameConfig/AppConfig", AppConfigXml(options.appConfig));
    addText("GameData/" + options.appConfig.identifier, DefaultGameDataXml());
    if (!options.savePassword.empty())
        addText("GameConfig/SavePassword", options.savePassword);
    if (options.game)
    {
        addText(DataFolderGameTexts::kAssetName, DataFolderGameTexts::Csv());
        save.gameTexts = save.texts.back().second;
        using S = DataFolderPlayFieldScreens;
        for (int page = 0; page < 2 && Object::FindClassRecord(kClassTexture2D) != nullptr; ++page)
        {
            auto* texture =
                static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
            if (texture == nullptr)
                break;
            texture->SetObjectName(S::kStoryPictures[page]);
            texture->ResetFormatAndSize(S::kStoryPictureTexelsWide, S::kStoryPictureTexelsHigh, kTexFormatRGBA32, 0, 1, 0);
            texture->SetFilterMode(TextureSettings::kFilterNearest);
            texture->SetWrapMode(TextureSettings::kWrapClamp);
            if (uint8_t* texels = texture->GetRawImageData())
                for (int j = 0; j < S::kStoryPictureTexelsHigh; ++j)
                    for (int i = 0; i < S::kStoryPictureTexelsWide; ++i)
                        S::StoryPictureTexel(page, i, j, texels + ((size_t)j * S::kStoryPictureTexelsWide + i) * 4);
            save.textures.emplace_back(std::string("story/") + S::kStoryPictures[page], texture);
        }
    }
    return true;
}

// Adds the game object and its components; the script components listed get
// those stored fields after their own.
void AddWithFields(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& gameObject,
                   const std::vector<std::pair<const Object*, const std::string*>>& scriptFields)
{
    writer.AddObject(++localID, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Object& component = *gameObject.ComponentAtIndex(i);
        const std::string* fields = nullptr;
        for (const auto& listed : scriptFields)
            if (listed.first == &component)
                fields = listed.second;
        int64_t id = ++localID;
        if (fields == nullptr)
        {
            writer.AddObject(id, component);
            continue;
        }
        // The game object's component list refers to it as to any object here.
        writer.MapExternalObject(component.GetInstanceID(), 0, (int32_t)id);
        writer.AddObjectBytes(id, kClassMonoBehaviour, writer.WriteBody(component) + *fields);
    }
}

// The save kit's script components get their fields.
void AddWithScriptFields(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& gameObject,
                         const SaveObjects& save)
{
    AddWithFields(writer, localID, gameObject,
                  {{save.tolqDefaults, &save.tolqDefaultsFields}, {save.legacyDefaults, &save.legacyDefaultsFields}});
}

MonoScript* ScriptNamed(const SaveObjects& save, const char* name)
{
    for (MonoScript* script : save.scripts)
        if (std::string(script->GetObjectName()) == name)
            return script;
    return nullptr;
}
} // namespace DataFolderParts
