// The manager bases and the manager table: managers read from a "mainData"
// written by the fixture writer, created from code when missing, refused when
// surplus, and the scene managers collected after a scene load.
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/serialize/GlobalManagerLoading.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "tools/writers/SerializedFileWriter.h"

namespace
{
// The seven global managers registered here, in the order they are stored.
const ClassID kStoredGlobalManagers[] = {129, 13, 78, 141, 30, 47, 5};

class Managers : public StoredSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.insert(standIns.end(), {
            {129, kClassGlobalGameManager, "PlayerSettings", false}, {13, kClassGlobalGameManager, "InputManager", false},
            {78, kClassGlobalGameManager, "TagManager", false},      {141, kClassGlobalGameManager, "BuildSettings", false},
            {30, kClassGlobalGameManager, "GraphicsSettings", false}, {47, kClassGlobalGameManager, "QualitySettings", false},
            {5, kClassGlobalGameManager, "TimeManager", false},      {104, kClassLevelGameManager, "RenderSettings", false},
        });
    }

    // A file of managers; the base classes store nothing, so each body is empty.
    void WriteManagers(const char* name, const std::vector<ClassID>& classes)
    {
        SerializedFileWriter writer;
        for (size_t i = 0; i < classes.size(); ++i)
            writer.AddObjectBytes((int64_t)i + 1, classes[i], "");
        WriteFixture(name, writer);
    }
    void WriteMainDataWithout(ClassID missing)
    {
        std::vector<ClassID> classes;
        for (ClassID classID : kStoredGlobalManagers)
            if (classID != missing)
                classes.push_back(classID);
        WriteManagers("mainData", classes);
    }
    GameManager* CreateFromCode(ClassID classID)
    {
        return static_cast<GameManager*>(Object::CreateByClassID(classID, 0, kMemBaseObject, 0));
    }
};
} // namespace

TEST_F(Managers, BaseClassesAreAbstractAndManagersAreNamedAfterTheirClass)
{
    for (ClassID abstract : {kClassLevelGameManager, kClassGlobalGameManager, kClassGameManager})
        EXPECT_EQ(Object::CreateByClassID(abstract, 0, kMemBaseObject, 0), nullptr) << abstract;
    EXPECT_STREQ(CreateFromCode(5)->GetObjectName(), "TimeManager");
    EXPECT_STREQ(CreateFromCode(104)->GetObjectName(), "RenderSettings");
}

TEST_F(Managers, ADestroyedManagerLeavesOnlyItsOwnSlot)
{
    GameManager* time = CreateFromCode(5);
    GameManager* tags = CreateFromCode(78);
    SetGlobalManagerSlot(kTimeManagerSlot, time);
    SetGlobalManagerSlot(kTagManagerSlot, tags);
    DestroyObjectWithChecks(time, 0);
    EXPECT_EQ(GlobalManagerAt(kTimeManagerSlot), nullptr);
    EXPECT_EQ(GlobalManagerAt(kTagManagerSlot), tags);
    DestroyObjectWithChecks(CreateFromCode(5), 0);
    EXPECT_EQ(GlobalManagerAt(kTagManagerSlot), tags) << "a manager outside the table changes nothing";
}

TEST_F(Managers, PreloadingTheEarlyManagersFromMainData)
{
    struct Case { const char* name; bool written; ClassID missing; const char* error; } cases[] = {
        {"all present", true, -1, ""},
        {"tag manager missing (not early)", true, 78, ""},
        {"build settings missing", true, 141, "Could..... not preload global game manager #10   i=2"},
        {"player settings missing", true, 129, "Could..... not preload global game manager #0   i=0"},
        {"no mainData", false, -1, "Could..... not preload global game manager #0   i=0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.written)
            WriteMainDataWithout(c.missing);
        EngineString error;
        PreloadGlobalManagers(error, "mainData");
        EXPECT_EQ(error, c.error);
        if (!error.empty())
            continue;
        for (int slot : {0, 1, 10, 6, 11})
        {
            GameManager* manager = GlobalManagerAt(slot);
            ASSERT_NE(manager, nullptr) << slot;
            EXPECT_STREQ(manager->GetObjectName(), GlobalManagerClassName(slot));
            EXPECT_TRUE(manager->IsPersistent()) << "read from the file, not created";
        }
        EXPECT_EQ(GlobalManagerAt(kTimeManagerSlot), nullptr) << "only the early managers are read";
    }
}

TEST_F(Managers, LoadingCreatesMissingManagersAndRefusesSurplusOnes)
{
    struct Case { const char* name; ClassID missing; int extraTimeManagers; const char* output; const char* result; } cases[] = {
        {"all present", -1, 0, "", ""},
        {"tag manager missing", 78, 0, "Loading manager failed, creating from code 78\n", ""},
        {"a second time manager alive", -1, 1, "", "PlayerLoadGlobalManagers:  Too many instances of TimeManager\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteMainDataWithout(c.missing);
        for (int i = 0; i < c.extraTimeManagers; ++i)
            CreateFromCode(5);
        EngineString result;
        EXPECT_EQ(Output([&] { PlayerLoadGlobalManagers(result, "mainData"); }), c.output);
        EXPECT_EQ(result, c.result);
        // Success moves stored IDs of later files above the start-up range; failure does not.
        int laterStoredID = PersistentManagerInstance().InstanceIdFor("level0", 1);
        EXPECT_EQ(laterStoredID > 10000, result.empty()) << laterStoredID;
        if (!result.empty())
            continue;
        EXPECT_STREQ(GlobalManagerAt(kTagManagerSlot)->GetObjectName(), "TagManager");
        EXPECT_EQ(GlobalManagerAt(kTagManagerSlot)->IsPersistent(), c.missing != 78);
        int timeManagerLocalID = c.missing == -1 ? 7 : 6; // stored last
        EXPECT_EQ(GlobalManagerAt(kTimeManagerSlot)->GetInstanceID(),
                  PersistentManagerInstance().InstanceIdFor("mainData", timeManagerLocalID));
        EXPECT_EQ(GlobalManagerAt(kAudioManagerSlot), nullptr) << "an unregistered class leaves its slot empty";
        EXPECT_LE(CreateFromCode(5)->GetInstanceID(), -10000) << "run-time IDs move below the reserved range";
    }

    TearDown();
    SetUp();
    for (ClassID classID : {129, 13, 78, 141, 30, 47})
        CreateFromCode(classID);
    EngineString error;
    ValidateGlobalManagers(error);
    EXPECT_EQ(error, " Missing TimeManager");
}

TEST_F(Managers, SceneManagersAreCollectedCreatedAndDestroyed)
{
    struct Case { const char* name; std::vector<ClassID> scene; bool created; const char* output; } cases[] = {
        {"no render settings", {}, true, ""},
        {"one render settings", {104}, false, ""},
        {"two render settings", {104, 104}, false, "Multiple managers are loaded of type: RenderSettings"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteManagers("level0", c.scene);
        LoadedObjectQueues queues;
        LoadSceneIntoQueues("level0", queues);
        std::string output = Output([&] { CollectLevelManagers(queues); });
        EXPECT_EQ(output.find("Multiple managers") != std::string::npos, *c.output != 0) << output;
        EXPECT_NE(output.find(c.output), std::string::npos);
        EXPECT_EQ(queues.Queue(0).size(), 0u) << "the manager queue is awakened and emptied";

        GameManager* kept = GlobalManagerAt(kRenderSettingsSlot);
        ASSERT_NE(kept, nullptr);
        EXPECT_STREQ(kept->GetObjectName(), "RenderSettings");
        std::vector<Object*> live;
        Object::FindAllDerivedObjectPointers(104, &live, 0);
        EXPECT_EQ(live.size(), c.created ? 1u : c.scene.size());
        EXPECT_EQ(kept, *std::min_element(live.begin(), live.end())) << "the lowest address wins";
        EXPECT_EQ(kept->GetInstanceID() < 0, c.created) << "a missing one is created from code";

        std::vector<int> ids;
        CollectLevelManagerIDs(ids);
        EXPECT_EQ(ids, std::vector<int>{kept->GetInstanceID()});
        DestroyLevelManagers();
        EXPECT_EQ(GlobalManagerAt(kRenderSettingsSlot), nullptr);
        EXPECT_EQ(Object::InstanceIDToObjectNoLock(ids[0]), nullptr);
        EXPECT_NE(GlobalManagerAt(kTimeManagerSlot), nullptr) << "global managers stay";
    }
}
