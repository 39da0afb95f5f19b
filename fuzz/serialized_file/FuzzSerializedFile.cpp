// Opening a serialized file and loading every object in it into live objects,
// both ways the engine loads: as a scene (read as the loading thread reads,
// then integrated and awakened in class order) and object by object on first
// use. Everything loaded is destroyed again through the destroy rules.
#include "fuzz/FuzzProcess.h"
#include "fuzz/FuzzScene.h"

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/scene/object/Object.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/SerializedFile.h"
#include "testing/SerializedFileWriter.h"

#include <vector>

namespace
{
const char kFileName[] = "level0";

void LoadAsScene(const std::string& path)
{
    PathNamePersistentManager::Create();
    DynamicArray<int> instanceIDs(kMemTempAlloc);
    PersistentManager& manager = PersistentManagerInstance();
    manager.LoadObjectsForIntegration(path, nullptr, instanceIDs, -1, true, nullptr);
    manager.IntegrateAllThreadedObjects();
    DestroyAllObjects();
    PersistentManager::DestroyGlobal();
}

void LoadOnFirstUse(const std::string& path)
{
    PathNamePersistentManager::Create();
    PersistentManager& manager = PersistentManagerInstance();
    std::vector<int32_t> localIDs;
    manager.EnterLock();
    if (AssetFileStream* stream = manager.StreamForPath(path))
        stream->CollectCreatableObjects(localIDs);
    manager.LeaveLock();
    for (int32_t localID : localIDs)
        PPtrResolve(manager.InstanceIdFor(path, localID));
    DestroyAllObjects();
    PersistentManager::DestroyGlobal();
}
} // namespace

void WriteFuzzSeeds()
{
    for (int version : {8, 9})
    {
        for (bool bigEndian : {false, true})
        {
            std::string suffix = "-v" + std::to_string(version) + (bigEndian ? "-be" : "-le");
            FuzzScene scene;
            SerializedFileWriter writer;
            writer.SetFormatVersion(version);
            writer.SetBigEndian(bigEndian);
            scene.AddTo(writer);
            FuzzSeeds::Add("scene" + suffix, writer.Build());

            SerializedFileWriter managers;
            managers.SetFormatVersion(version);
            managers.SetBigEndian(bigEndian);
            managers.SetLongLocalIDs(version == 9);
            scene.AddManagersTo(managers);
            FuzzSeeds::Add("managers" + suffix, managers.Build());
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteScratchFile(kFileName, data, size);
    LoadAsScene(path);
    LoadOnFirstUse(path);
    return 0;
}
