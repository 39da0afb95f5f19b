#include "runtime/serialize/LoadedObjectQueues.h"
#include "runtime/core/managers/GameManager.h"
#include "runtime/core/managers/GlobalManagerTable.h"
#include "runtime/core/tests/SceneTestFixture.h"

namespace
{
// Kept outside the fixture because the collector is a plain function with no way to reach the
// fixture object.
GlobalManagerCandidates gStoredManagers;

void CollectStoredManagers(const char* fileName, GlobalManagerCandidates& candidates)
{
    // For other file names the candidates stay as they were passed in.
    if (std::string(fileName) == "mainData")
        candidates = gStoredManagers;
}

class Managers : public SceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        // Seven global managers and one level manager, class 104. No audio manager is among them,
        // and the loading test depends on that.
        standIns.insert(standIns.end(), {
            {129, kClassGlobalGameManager, "PlayerSettings", false}, {13, kClassGlobalGameManager, "InputManager", false},
            {78, kClassGlobalGameManager, "TagManager", false},      {141, kClassGlobalGameManager, "BuildSettings", false},
            {30, kClassGlobalGameManager, "GraphicsSettings", false}, {47, kClassGlobalGameManager, "QualitySettings", false},
            {5, kClassGlobalGameManager, "TimeManager", false},      {104, kClassLevelGameManager, "RenderSettings", false},
        });
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        // The list outlives each fixture object, so entries of the previous test or case have to
        // be dropped here.
        gStoredManagers.clear();
        SetGlobalManagerCandidateCollector(CollectStoredManagers);
    }
    void TearDown() override
    {
        // The collector is removed before the base class tears down, so it is no longer installed
        // for whatever runs next.
        SetGlobalManagerCandidateCollector(nullptr);
        SceneTest::TearDown();
    }

    GameManager* Store(ClassID classID)
    {
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, 0);
        // A candidate is a class and an instance ID, not a pointer, so the loading code has to
        // look the object up.
        gStoredManagers.push_back({classID, object->GetInstanceID()});
        return static_cast<GameManager*>(object);
    }
    void StoreAllBut(ClassID missing)
    {
        // These are the seven global managers. Passing -1 as the missing class matches none of
        // them, so all are stored.
        for (ClassID classID : {129, 13, 78, 141, 30, 47, 5})
            if (classID != missing)
                Store(classID);
    }
};
} // namespace

TEST_F(Managers, BaseClassesAreAbstractAndManagersAreNamedAfterTheirClass)
{
    for (ClassID abstract : {kClassLevelGameManager, kClassGlobalGameManager, kClassGameManager})
        EXPECT_EQ(Object::CreateByClassID(abstract, 0, kMemBaseObject, 0), nullptr) << abstract;
    EXPECT_STREQ(Store(5)->GetObjectName(), "TimeManager");
    EXPECT_STREQ(Store(104)->GetObjectName(), "RenderSettings");
}

TEST_F(Managers, ADestroyedManagerLeavesOnlyItsOwnSlot)
{
    GameManager* time = Store(5);
    GameManager* tags = Store(78);
    SetGlobalManagerSlot(kTimeManagerSlot, time);
    SetGlobalManagerSlot(kTagManagerSlot, tags);
    DestroyObjectWithChecks(time, 0);
    EXPECT_EQ(GlobalManagerAt(kTimeManagerSlot), nullptr);
    EXPECT_EQ(GlobalManagerAt(kTagManagerSlot), tags);
    // This second time manager was never put in a slot, so destroying it must not touch the table.
    DestroyObjectWithChecks(Store(5), 0);
    EXPECT_EQ(GlobalManagerAt(kTagManagerSlot), tags) << "a manager outside the table changes nothing";
}

TEST_F(Managers, PreloadingTheEarlyManagers)
{
    // The "i" in the messages is the index in the order 0, 1, 10, 6, 11, the same order the loop
    // below uses: slot 10 is at index 2, slot 1 at index 1.
    struct Case { const char* name; ClassID missing; bool wrongClass; const char* error; } cases[] = {
        {"all present", -1, false, ""},
        {"tag manager missing (not early)", 78, false, ""},
        {"build settings missing", 141, false, "Could..... not preload global game manager #10   i=2"},
        {"input manager of the wrong class", 13, true, "Could..... not preload global game manager #1   i=1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StoreAllBut(c.missing);
        // The entry claims class 13 but carries the ID of a class 78 object, so trusting the
        // candidate's class alone would let it through.
        if (c.wrongClass)
            gStoredManagers.push_back({13, Store(78)->GetInstanceID()});
        EngineString error;
        PreloadGlobalManagers(error, "mainData");
        EXPECT_EQ(error, c.error);
        for (int slot : {0, 1, 10, 6, 11})
            EXPECT_TRUE(!error.empty() || GlobalManagerAt(slot) != nullptr) << slot;
    }
}

TEST_F(Managers, LoadingCreatesMissingManagersAndRefusesSurplusOnes)
{
    // A missing manager is created and only noted in the output, so the result stays empty. A
    // surplus one is an error in the result, and the slots are not looked at in that case.
    struct Case { const char* name; ClassID missing; int extraTimeManagers; const char* output; const char* result; } cases[] = {
        {"all present", -1, 0, "", ""},
        {"tag manager missing", 78, 0, "Loading manager failed, creating from code 78\n", ""},
        {"two time managers", -1, 1, "", "PlayerLoadGlobalManagers:  Too many instances of TimeManager\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StoreAllBut(c.missing);
        // Created directly, without an entry in gStoredManagers, so the surplus has to be found
        // among the living objects.
        for (int i = 0; i < c.extraTimeManagers; ++i)
            Object::CreateByClassID(5, 0, kMemBaseObject, 0);
        EngineString result;
        EXPECT_EQ(Output([&] { PlayerLoadGlobalManagers(result, "mainData"); }), c.output);
        EXPECT_EQ(result, c.result);
        if (result.empty())
        {
            EXPECT_STREQ(GlobalManagerAt(kTagManagerSlot)->GetObjectName(), "TagManager");
            EXPECT_EQ(GlobalManagerAt(kAudioManagerSlot), nullptr) << "an unregistered class leaves its slot empty";
        }
    }

    TearDown();
    SetUp();
    // The time manager is left out, and no load runs that would create it before the check.
    for (ClassID classID : {129, 13, 78, 141, 30, 47})
        Store(classID);
    EngineString error;
    ValidateGlobalManagers(error);
    EXPECT_EQ(error, " Missing TimeManager");
}

TEST_F(Managers, SceneManagersAreCollectedCreatedAndDestroyed)
{
    LoadedObjectQueues queues;
    // The queues are empty, so no render settings can come from them.
    CollectLevelManagers(queues);
    GameManager* created = GlobalManagerAt(kRenderSettingsSlot);
    ASSERT_NE(created, nullptr) << "a scene without render settings gets default ones";
    EXPECT_STREQ(created->GetObjectName(), "RenderSettings");

    GameManager* second = Store(104);
    std::string output = Output([&] { CollectLevelManagers(queues); });
    EXPECT_NE(output.find("Multiple managers are loaded of type: RenderSettings"), std::string::npos);
    // std::min compares addresses here. The manager at the lower address takes the slot, whichever
    // of the two was created first.
    EXPECT_EQ(GlobalManagerAt(kRenderSettingsSlot), std::min(created, second));

    std::vector<int> ids;
    CollectLevelManagerIDs(ids);
    // The stored IDs are only those of level managers. They are read before the destruction
    // because the slot is null afterwards, and the ID is still needed to show that the object
    // itself is gone.
    EXPECT_EQ(ids, std::vector<int>{GlobalManagerAt(kRenderSettingsSlot)->GetInstanceID()});
    DestroyLevelManagers();
    EXPECT_EQ(GlobalManagerAt(kRenderSettingsSlot), nullptr);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(ids[0]), nullptr);
    EXPECT_NE(GlobalManagerAt(kTimeManagerSlot), nullptr) << "global managers stay";
}
