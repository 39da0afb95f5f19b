// Loads through the loading thread: the shared-assets preload list, the
// level's objects held back until activation, the three integrations, resource
// loads and the unused-asset unload.
#include "runtime/core/threads/ThreadID.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/player/UnloadUnusedAssetsOperation.h"
#include "runtime/player/tests/LevelTestFixture.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/serialize/PersistentManager.h"
#include "tools/writers/SerializedFileWriter.h"

#include <algorithm>

namespace
{
struct StartupRecord
{
    std::vector<std::string> calls;
};
// Global because the recorders installed in the start-up slots are plain functions that have no
// fixture to write to.
StartupRecord gStartup;

// Plays the part of the start-up code in the ReplaceLevel slot. After noting the call it still has
// to hand the queues to IntegrateReplacementLevel, or the level's objects would never go live and
// the checks after the load would fail.
void RecordReplaceLevel(const char* levelPath, LoadedObjectQueues& queues, int levelIndex)
{
    gStartup.calls.push_back(std::string("replace ") + levelPath + " " + std::to_string(levelIndex));
    IntegrateReplacementLevel(levelPath, queues);
}
void RecordPostLoad() { gStartup.calls.push_back("post-load"); }

class LevelLoadConcurrency : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        gStartup = StartupRecord();
        // Empties the slots first, so that just the post-load recorder is installed. ReplaceLevel
        // stays empty until a test fills it.
        Registered<PlayerStartupSlots>() = {};
        Registered<PlayerStartupSlots>().PostLoadStep = RecordPostLoad;
    }
    void TearDown() override
    {
        // The recorders are taken out before the base class tears down, so nothing in there can
        // call them.
        Registered<PlayerStartupSlots>() = {};
        LevelTest::TearDown();
    }

    // A level of two plain roots, a scene manager, a global manager and a
    // lightmap settings object.
    void WriteSceneFile(const char* fileName)
    {
        // These three are stored after the two roots and their components, as local IDs 7 to 9.
        // The test with the hand-made preload list counts on nine objects in the file, so adding
        // one here means changing its loop as well.
        std::vector<Object*> managers = {
            Object::CreateByClassID(kClassStandInRenderSettings, 0, kMemBaseObject, 0),
            Object::CreateByClassID(kClassStandInTimeManager, 0, kMemBaseObject, 0),
            Object::CreateByClassID(kClassLightmapSettings, 0, kMemBaseObject, 0),
        };
        WriteLevel(fileName, {NewPlainObject("first"), NewPlainObject("second")}, managers);
    }

    // A shared-assets file whose preload list (local ID 1) names its local ID 2.
    void WriteSharedAssets(const char* fileName)
    {
        // Both objects are of the preload class. The second is merely something for the list to
        // name, and its own list stays empty.
        PreloadData* list = static_cast<PreloadData*>(Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, 0));
        PreloadData* asset = static_cast<PreloadData*>(Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, 0));
        list->m_Assets.push_back(PPtr<Object>(asset->GetInstanceID()));
        SerializedFileWriter writer;
        writer.AddObject(1, *list);
        writer.AddObject(2, *asset);
        WriteFixture(fileName, writer);
        // The objects go once the file is written, so what the tests find later under the file's
        // IDs has been loaded from it.
        DestroyObjectWithChecks(list, 0);
        DestroyObjectWithChecks(asset, 0);
    }

    // Counts the live objects of the class together with those of classes derived from it.
    static int CountLive(ClassID classID)
    {
        std::vector<int> live;
        Object::FindAllDerivedObjects(classID, &live, 0);
        return (int)live.size();
    }
};
} // namespace

TEST_F(LevelLoadConcurrency, ARefusedActivationReadsEverythingButKeepsTheLevelOutOfReachUntilAllowed)
{
    WriteSceneFile("level1");
    WriteSharedAssets("sharedassets1.assets");
    PreloadManager& manager = PreloadManagerInstance();
    // The last argument says whether the load must finish within one frame. With false it may
    // spread over several, which leaves room to hold the activation back.
    PreloadLevelOperation* operation = PreloadLevelOperation::Create(
        "level1", "sharedassets1.assets", 1, PreloadLevelOperation::kLoadLevelAdditive, false);
    // Has to come before the first PlayerLoopStep, since activation takes place in that step and
    // could otherwise be over already.
    operation->AssignAllowSceneActivation(false);

    // An activation wrongly let through ends the operation instead.
    while (manager.WaitingOperation() != operation && !operation->QueryIsDone())
    {
        manager.PlayerLoopStep();
        // Gives the loading thread time to read between two steps.
        Thread::SleepSeconds(0.002);
    }
    // The loop ends either way, and this tells a waiting operation from one that has finished.
    ASSERT_EQ(manager.WaitingOperation(), operation);
    // More frames must not wear the refusal down: the checks below have to find the operation
    // still waiting.
    for (int frame = 0; frame < 5; ++frame)
        manager.PlayerLoopStep();

    // Local ID 2 is the asset that the stored list names; the list itself is local ID 1.
    const int listedAsset = PersistentManagerInstance().InstanceIdFor("sharedassets1.assets", 2);
    ASSERT_EQ(operation->PreloadList().size(), 1u);
    EXPECT_EQ(operation->PreloadList()[0], listedAsset);
    EXPECT_NE(Object::InstanceIDToObjectNoLock(listedAsset), nullptr) << "the preload list is integrated first";
    // Progress stands at 0.9 while everything is read but activation is refused, and reaches 1
    // with the activation.
    EXPECT_EQ(operation->QueryProgress(), 0.9f);
    EXPECT_FALSE(operation->QueryIsDone());
    EXPECT_EQ(FindLive("first"), nullptr) << "the level's objects wait in the operation's queues";

    operation->AssignAllowSceneActivation(true);
    // One step is enough now, as the reading is done and just the integration is left.
    manager.PlayerLoopStep();
    EXPECT_TRUE(operation->QueryIsDone());
    EXPECT_EQ(operation->QueryProgress(), 1.0f);
    ASSERT_NE(FindLive("first"), nullptr);
    ASSERT_NE(FindLive("second"), nullptr);
    EXPECT_EQ(CountLive(kClassStandInRenderSettings), 0) << "an additive level brings no scene managers";
    EXPECT_EQ(CountLive(kClassLightmapSettings), 0) << "its lightmap settings are merged and destroyed";
    // The time manager stored in the level file is not read, and an additive load does not create
    // one in its place.
    EXPECT_EQ(CountLive(kClassStandInTimeManager), 0);
    EXPECT_FALSE(PersistentManagerInstance().IsStreamLoaded("level1")) << "a scene file is closed once live";
    // The test holds a reference of its own, which keeps the operation readable after the manager
    // has finished with it. It must not be used past this call.
    operation->DropReference();
}

TEST_F(LevelLoadConcurrency, EachLoadTypeIntegratesItsLevelWithinTheFrameThatMustFinishIt)
{
    struct Case
    {
        const char* name;
        const char* levelPath;
        const char* sharedAssetsPath;
        int loadType;
        bool replaceSlot;
        std::vector<std::string> startupCalls;
        int sceneManagers;
    };
    // Replacing loads run the post-load step, and with the slot filled the replacement is recorded
    // ahead of it. The additive and first-level rows fill the slot too, so their empty lists show
    // that those load types pass both functions by.
    const Case cases[] = {
        {"replacing, slot empty", "level1", "sharedassets1.assets", PreloadLevelOperation::kLoadLevel, false,
         {"post-load"}, 1},
        {"replacing, through the start-up code", "level1", "sharedassets1.assets", PreloadLevelOperation::kLoadLevel,
         true, {"replace level1 1", "post-load"}, 1},
        {"additive", "level1", "sharedassets1.assets", PreloadLevelOperation::kLoadLevelAdditive, true, {}, 0},
        {"first level", "mainData", "sharedassets0.assets", PreloadLevelOperation::kLoadMainData, true, {}, 1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        WriteSceneFile(test.levelPath);
        WriteSharedAssets(test.sharedAssetsPath);
        gStartup = StartupRecord();
        Registered<PlayerStartupSlots>().ReplaceLevel = test.replaceSlot ? RecordReplaceLevel : nullptr;

        PreloadLevelOperation* operation =
            PreloadLevelOperation::Create(test.levelPath, test.sharedAssetsPath, 1, test.loadType, true);
        // A single step has to complete the load, since the operation was created with true as its
        // last argument. The step waits for the loading thread instead of returning early.
        PreloadManagerInstance().PlayerLoopStep();
        EXPECT_TRUE(operation->QueryIsDone());
        EXPECT_EQ(gStartup.calls, test.startupCalls);
        ASSERT_NE(FindLive("first"), nullptr);
        const std::vector<std::string> awakened = {"first awake 3", "second awake 3"};
        EXPECT_EQ(SceneLog(), awakened) << "woken once, with the threaded mode";
        EXPECT_EQ(CountLive(kClassStandInRenderSettings), test.sceneManagers);
        EXPECT_EQ(GlobalManagerAt(kRenderSettingsSlot) != nullptr, test.sceneManagers > 0)
            << "a loaded scene manager takes its slot";
        EXPECT_EQ(CountLive(kClassStandInTimeManager), test.sceneManagers > 0 ? 1 : 0)
            << "the stored global manager is never read; a scene load makes a missing one from code";
        operation->DropReference();

        // The next case starts from an empty scene.
        PreloadManager::DestroyInstance();
        for (const char* name : {"first", "second"})
            if (Qorta::GameObject* live = FindLive(name))
                DestroyGameObjectHierarchy(*live);
        DestroyLevelManagers();
        // Whatever is still in the manager slots is destroyed as well. A manager left behind would
        // be counted in the next case, and the additive row expects none.
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            if (GameManager* manager = GlobalManagerAt(slot))
                DestroyObjectWithChecks(manager, 0);
        // Cleared after the destruction, so that nothing logged during it can get into the next
        // case's comparison.
        SceneLog().clear();
    }
}

TEST_F(LevelLoadConcurrency, AHostilePreloadListNamingOtherFilesNeitherDuplicatesNorBreaksTheLevel)
{
    WriteSceneFile("level1");
    // Every object of the level itself (local IDs 1 to 9: two game objects
    // with two components each, then the three managers), a file ID past the
    // file's externals, an object of a file that does not exist, and null.
    SerializedFileWriter writer;
    // The returned number is the file ID by which references in this file name the other file.
    const int levelFile = writer.AddExternalFile("level1");
    const int missingFile = writer.AddExternalFile("no such file");
    auto word = [](int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    // The 12 is the number of pairs that follow, each a file ID and a local ID: nine for the
    // level's objects, one with an unknown file ID, one into the missing file, and null. The count
    // has to be kept in step with the pairs, because the body is put together from raw words.
    std::string body = word(0) + word(12);
    for (int localID = 1; localID <= 9; ++localID)
        body += word(levelFile) + word(localID);
    body += word(missingFile + 5) + word(1);
    body += word(missingFile) + word(1);
    body += word(0) + word(0);
    // Local ID 1 is where WriteSharedAssets also puts its list, so the load finds this one in the
    // same place.
    writer.AddObjectBytes(1, kClassPreloadData, body);
    WriteFixture("sharedassets1.assets", writer);

    for (int loadType : {PreloadLevelOperation::kLoadLevel, PreloadLevelOperation::kLoadLevelAdditive})
    {
        SCOPED_TRACE(loadType);
        PreloadLevelOperation* operation =
            PreloadLevelOperation::Create("level1", "sharedassets1.assets", 1, loadType, true);
        PreloadManagerInstance().PlayerLoopStep();
        EXPECT_TRUE(operation->QueryIsDone());
        EXPECT_EQ(operation->QueryProgress(), 1.0f);
        EXPECT_EQ(operation->PreloadList().size(), 0u) << "freed once the level is live";
        // Collects the game objects themselves instead of asking by name, because a lookup that
        // returns one object per name would not reveal a second copy.
        std::vector<Object*> live;
        Object::FindAllDerivedObjectPointers(kClassGameObject, &live, 0);
        std::vector<std::string> names;
        // IDs are kept for the clean-up, not pointers. Destroying one hierarchy may take other
        // objects along, and looking the ID up again gives null for those.
        std::vector<int> liveIDs;
        for (Object* object : live)
        {
            names.push_back(object->GetObjectName());
            liveIDs.push_back(object->GetInstanceID());
        }
        // Sorted because the order in which the objects are found is not part of what is tested.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
        // Whether there is one at all depends on the load type. Two would mean that the list had
        // brought in a copy of its own.
        EXPECT_LE(CountLive(kClassStandInTimeManager), 1);
        operation->DropReference();

        PreloadManager::DestroyInstance();
        for (int instanceID : liveIDs)
            if (Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID)))
                DestroyGameObjectHierarchy(*gameObject);
        DestroyLevelManagers();
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            if (GameManager* manager = GlobalManagerAt(slot))
                DestroyObjectWithChecks(manager, 0);
        SceneLog().clear();
        // Destroyed stored objects are gone in the open file; read it afresh.
        PersistentManagerInstance().CloseStream("level1");
        PersistentManagerInstance().CloseStream("sharedassets1.assets");
    }
}

TEST_F(LevelLoadConcurrency, ResourceLoadsReadTheirSetInAscendingOrderOrAreBornFinished)
{
    // An empty set has nothing to read, so the operation comes back finished without passing
    // through the manager. The caller still owns a reference and has to drop it.
    PreloadLevelOperation* none = LoadResourceAsync({});
    EXPECT_TRUE(none->QueryIsDone());
    EXPECT_EQ(none->QueryProgress(), 1.0f);
    EXPECT_FALSE(PreloadManagerInstance().IsBusy()) << "nothing is queued";
    none->DropReference();

    WriteSharedAssets("resources.assets");
    PersistentManager& persistent = PersistentManagerInstance();
    // The IDs are put in with local ID 2 first, but a std::set iterates in ascending order, and
    // the operation's list has to match that order exactly.
    const std::set<int> wanted = {persistent.InstanceIdFor("resources.assets", 2),
                                  persistent.InstanceIdFor("resources.assets", 1)};
    PreloadLevelOperation* operation = LoadResourceAsync(wanted);
    EXPECT_EQ(std::vector<int>(operation->PreloadList().begin(), operation->PreloadList().end()),
              std::vector<int>(wanted.begin(), wanted.end()));
    // This load may take several frames, so the loop keeps stepping until the operation reports
    // that it is done.
    while (!operation->QueryIsDone())
    {
        PreloadManagerInstance().PlayerLoopStep();
        Thread::SleepSeconds(0.002);
    }
    EXPECT_TRUE(operation->QueryIsDone());
    EXPECT_EQ(operation->QueryProgress(), 1.0f);
    for (int instanceID : wanted)
        EXPECT_NE(Object::InstanceIDToObjectNoLock(instanceID), nullptr);
    operation->DropReference();
}

TEST_F(LevelLoadConcurrency, TheUnusedAssetUnloadRunsOnTheMainThreadFollowingManagedReferences)
{
    // Static, so that the lambda can use it without a capture. It outlives the test body and is
    // therefore cleared at the start, in case the test is repeated in one process.
    static std::vector<std::string> unloads;
    unloads.clear();
    Registered<UnloadUnusedAssetsSlots>().UnloadUnusedAssets = [](bool followManagedReferences) {
        // The thread is noted at the moment of the call, which tells an unload made from the
        // player loop from one made on the loading thread.
        unloads.push_back(std::string(CurrentThreadIsMainThread() ? "main" : "other") +
                          (followManagedReferences ? " following" : " not following"));
    };
    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Create();
    while (!operation->QueryIsDone())
    {
        PreloadManagerInstance().PlayerLoopStep();
        Thread::SleepSeconds(0.001);
    }
    EXPECT_TRUE(operation->QueryIsDone());
    EXPECT_EQ(operation->QueryProgress(), 1.0f);
    // The list has exactly one entry, so the unload ran once and was told to follow managed
    // references.
    EXPECT_EQ(unloads, std::vector<std::string>{"main following"});
    // Emptied so that no later unload calls this test's lambda.
    Registered<UnloadUnusedAssetsSlots>() = {};
    operation->DropReference();
}
