// The demo's data, made by code: every object is an engine object written by
// its own write pass, so the player reads exactly what a build of these
// classes would store.
#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioSource.h"

#include "runtime/core/gameobject/GameObject.h"
#include "runtime/core/gameobject/Transform.h"
#include "runtime/core/managers/GameManager.h"
#include "runtime/core/managers/GlobalManagerTable.h"
#include "runtime/core/object/ClassRegistry.h"
#include "runtime/core/object/CoreClassList.h"
#include "runtime/core/object/MessageHandlerTable.h"
#include "runtime/player/AddComponent.h"
#include "runtime/player/DestroyRules.h"
#include "runtime/player/PlayerSettings.h"
#include "runtime/player/PreloadData.h"
#include "runtime/serialize/BuildSettings.h"
#include "testing/SerializedFileWriter.h"
#include "testing/WavWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{
const int kPreloadDataLocalID = 1;

// Written into "mainData" in this order, when their classes are registered.
const int kStoredManagerSlots[] = {
    kPlayerSettingsSlot, kInputManagerSlot, kTagManagerSlot, kGraphicsSettingsSlot, kTimeManagerSlot,
    kDelayedCallManagerSlot, kBuildSettingsSlot, kQualitySettingsSlot, kResourceManagerSlot,
    kAudioManagerSlot,
};

// The scenes: the first lives in "mainData", the others in "level0", "level1".
struct SceneObjects
{
    const char* fileName;
    const char* roots[3];
    const char* child; // parented to the first root, or null
};
const SceneObjects kScenes[] = {
    {"mainData", {"Main Camera", "Title", "Directional Light"}, nullptr},
    {"level0", {"Main Camera", "Player", "Ground"}, "Player Shadow"},
    {"level1", {"Main Camera", "Score Board", nullptr}, "Score Text"},
};

bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), (std::streamsize)bytes.size());
    file.close();
    if (!file)
    {
        error = "could not write " + path.string();
        return false;
    }
    return true;
}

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
    return static_cast<GameManager*>(object);
}

void ConfigureManager(int slot, GameManager& manager, const DataFolderOptions& options)
{
    if (slot == kPlayerSettingsSlot)
    {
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
        build.m_Levels.clear();
        for (const std::string& path : DataFolderScenePaths())
            build.m_Levels.emplace_back(path.c_str());
        build.m_Version = options.buildVersion.c_str();
    }
}

// Game objects with a transform each, written with their components after
// the objects already in the writer.
void AddSceneSound(const std::vector<Qorta::GameObject*>& objects, AudioClip* tone);

void AddSceneObjects(SerializedFileWriter& writer, int64_t& localID, const SceneObjects& scene,
                     std::vector<Qorta::GameObject*>& roots, AudioClip* tone)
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
        child->FindTransformComponent()->SetParent(objects.front()->FindTransformComponent());
        objects.push_back(child);
    }
    if (tone != nullptr)
        AddSceneSound(objects, tone);
    for (Qorta::GameObject* gameObject : objects)
    {
        writer.AddObject(++localID, *gameObject);
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            writer.AddObject(++localID, *gameObject->ComponentAtIndex(i));
    }

}

// The first scene's sound: the camera hears, the title plays the tone clip.
AudioClip* NewToneClip()
{
    if (Object::FindClassRecord(kClassAudioClip) == nullptr)
        return nullptr;
    std::vector<float> tone = MakeSineTone(DataFolderTone::kFrequency, DataFolderTone::kPeak,
                                           DataFolderTone::kSampleRate, 1, DataFolderTone::kSampleRate);
    std::string wav = BuildWavFile(tone, 1, DataFolderTone::kSampleRate, WavSampleFormat::kPcm16);
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetObjectName("Tone");
    clip->SetStoredForm(0, kAudioTypeWAV, true, false, 0, reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    return clip;
}

void AddSceneSound(const std::vector<Qorta::GameObject*>& objects, AudioClip* tone)
{
    for (Qorta::GameObject* gameObject : objects)
    {
        const std::string name = gameObject->GetObjectName();
        if (name == "Main Camera")
        {
            AddComponentsByNames(*gameObject, std::vector<const char*>{"AudioListener", nullptr}.data());
            if (auto* listener = static_cast<AudioListener*>(gameObject->FindComponentExactClass(kClassAudioListener)))
                listener->SetEnabledStored(true);
        }
        else if (name == "Title")
        {
            AddComponentsByNames(*gameObject, std::vector<const char*>{"AudioSource", nullptr}.data());
            gameObject->FindTransformComponent()->SetLocalPosition(Vector3f(0.0f, 0.0f, DataFolderTone::kSourceDistance));
            if (auto* source = static_cast<AudioSource*>(gameObject->FindComponentExactClass(kClassAudioSource)))
            {
                source->SetEnabledStored(true);
                source->Settings().clip = PPtr<AudioClip>(tone);
                source->Settings().loop = true;
            }
        }
    }
}
} // namespace

const std::vector<std::string>& DataFolderScenePaths()
{
    static const std::vector<std::string> kPaths = {"Assets/Scenes/Title.unity", "Assets/Scenes/Game.unity",
                                                    "Assets/Scenes/Results.unity"};
    return kPaths;
}

bool WriteDataFolder(const std::string& dataFolder, const DataFolderOptions& options, std::string& error)
{
    std::filesystem::path folder(dataFolder);
    std::error_code code;
    std::filesystem::create_directories(folder / "Managed", code);
    if (code)
    {
        error = "could not create " + (folder / "Managed").string();
        return false;
    }

    std::vector<Object*> managers;
    std::vector<Qorta::GameObject*> sceneRoots;
    bool written = true;
    for (const SceneObjects& scene : kScenes)
    {
        SerializedFileWriter writer;
        int64_t localID = 0;
        if (std::string(scene.fileName) == "mainData")
        {
            for (int slot : kStoredManagerSlots)
            {
                const std::vector<int>& omitted = options.omittedManagerSlots;
                if (std::find(omitted.begin(), omitted.end(), slot) != omitted.end())
                    continue;
                if (GameManager* manager = NewManager(slot))
                {
                    ConfigureManager(slot, *manager, options);
                    writer.AddObject(++localID, *manager);
                    managers.push_back(manager);
                }
            }
        }
        AudioClip* tone = std::string(scene.fileName) == "mainData" ? NewToneClip() : nullptr;
        AddSceneObjects(writer, localID, scene, sceneRoots, tone);
        if (tone != nullptr)
        {
            writer.AddObject(++localID, *tone);
            managers.push_back(tone);
        }
        written = written && WriteFile(folder / scene.fileName, writer.Build(), error);
    }

    // The first scene's preload list; nothing in it needs preloading yet.
    PreloadData* preload = static_cast<PreloadData*>(
        Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, kCreateObjectDefault));
    SerializedFileWriter shared;
    shared.AddObject(kPreloadDataLocalID, *preload);
    written = written && WriteFile(folder / "sharedassets0.assets", shared.Build(), error);
    managers.push_back(preload);

    for (Qorta::GameObject* gameObject : sceneRoots)
        DestroyGameObjectHierarchy(*gameObject);
    for (Object* object : managers)
        DestroyObjectNoChecks(object);

    if (written && !options.engineAssembly.empty())
    {
        std::filesystem::path assembly(options.engineAssembly);
        std::filesystem::copy_file(assembly, folder / "Managed" / assembly.filename(),
                                   std::filesystem::copy_options::overwrite_existing, code);
        if (code)
        {
            error = "could not copy " + options.engineAssembly + ": " + code.message();
            written = false;
        }
    }
    return written;
}

void RegisterClassesForDataBuilding()
{
    Object::InitializeRegistry();
    RegisterCoreClassCallbacks();
    RegisterAllClasses();
    CreateMessageHandlerTable();
    InitializeAllClasses();
    BuildMessageHandlerTable();
    GlobalManagerTable::SetupClassIDs();
}

void UnregisterClassesForDataBuilding()
{
    DestroyMessageHandlerTable();
    CleanupAllClasses();
    Object::CleanupRegistry();
}
