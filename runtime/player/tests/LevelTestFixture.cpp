/*
 * Builds and stores the scenes that the level tests load. SetUp adds the preload list and lightmap
 * settings classes to the stored-scene fixture, and NewPlainObject makes the roots. WriteLevel
 * turns them into a file and destroys them, so a pointer from NewPlainObject is dead afterwards
 * and FindLive is the way to reach an object by name.
 */
#include "runtime/player/tests/LevelTestFixture.h"

#include "runtime/player/PreloadManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "tools/writers/SerializedFileWriter.h"

void LevelTest::AddStandIns(std::vector<StandInClass>& standIns)
{
    standIns.push_back({kClassStandInTimeManager, kClassGlobalGameManager, "TimeManager", false});
    standIns.push_back({kClassStandInRenderSettings, kClassLevelGameManager, "RenderSettings", false});
}

void LevelTest::SetUp()
{
    StoredSceneTest::SetUp();
    PreloadData::RegisterClass();
    RegisterClassWithBase(kClassLightmapSettings, kClassLevelGameManager, nullptr, "LightmapSettings",
                          sizeof(TestLightmapSettings), ProduceObject<TestLightmapSettings>, false);
    RegisterAllClasses();
    GlobalManagerTable::SetupClassIDs();
}

void LevelTest::TearDown()
{
    PreloadManager::DestroyInstance();
    StoredSceneTest::TearDown();
}

Qorta::GameObject* LevelTest::NewPlainObject(const char* name)
{
    Qorta::GameObject* gameObject = NewObject(name);
    Add<TestPlain>(gameObject, kClassTestPlain);
    return gameObject;
}

void LevelTest::WriteLevel(const char* fileName, const std::vector<Qorta::GameObject*>& gameObjects,
                           const std::vector<Object*>& extraObjects)
{
    SerializedFileWriter writer;
    // Local IDs run on across all objects: two roots with two components each take 1 to 3 and 4 to
    // 6, and the first extra object takes 7.
    int localID = 0;
    for (Qorta::GameObject* gameObject : gameObjects)
    {
        writer.AddObject(++localID, *gameObject);
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            writer.AddObject(++localID, *gameObject->ComponentAtIndex(i));
    }
    for (Object* object : extraObjects)
        writer.AddObject(++localID, *object);
    WriteFixture(fileName, writer);
    for (Qorta::GameObject* gameObject : gameObjects)
        DestroyGameObjectHierarchy(*gameObject);
    for (Object* object : extraObjects)
        DestroyObjectWithChecks(object, 0);
    // Drops what building and destroying the originals logged, so a test reads only later events.
    SceneLog().clear();
}

Qorta::GameObject* LevelTest::FindLive(const char* name)
{
    std::vector<Object*> live;
    Object::FindAllDerivedObjectPointers(kClassGameObject, &live, 0);
    // The first match wins, so a test needs distinct names to know which object it gets.
    for (Object* object : live)
        if (std::string(object->GetObjectName()) == name)
            return static_cast<Qorta::GameObject*>(object);
    return nullptr;
}
