// The load queues: the class order of awakening, ascending IDs within a queue,
// and the script order of behaviours.
#include "runtime/scene/transfer/LoadedObjectQueues.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/scene/SceneRegistrations.h"

#include "runtime/serialize/tests/PersistentTestSupport.h"

#include <gtest/gtest.h>

// Fills load queues with objects that are not registered yet, runs an awake pass and compares the
// IDs logged in StoredLog().awakened with the expected order. The tests that awake objects go
// through Add, RegisterAll and then one of the two awake calls. QueueOfEachClass checks the
// class-to-queue mapping behind AwakeAll without creating objects.
class LoadedObjectQueuesTest : public StoredObjectTest
{
};

TEST_F(LoadedObjectQueuesTest, QueueOfEachClass)
{
    // kClassTestAnimator expects queue 5, but kClassTestAnimatorSubclass expects 4 like the plain
    // components, so a class does not get the animator queue by relation alone.
    struct Case { ClassID classID; int queue; } cases[] = {
        {kClassGameManager, 0}, {kClassTestManager, 0}, {kClassTestAsset, 1}, {kClassEditorExtension, 1},
        {kClassTestRigidbody2D, 2}, {kClassTestRigidbody, 2}, {kClassTestCanvas, 3}, {kClassGameObject, 4},
        {kClassComponent, 4}, {kClassTestComponent, 4}, {kClassTestAnimator, 5}, {kClassTestTerrainData, 6},
        {kClassMonoBehaviour, 7}, {kClassTestAnimatorSubclass, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadedObjectQueues::QueueIndexForClassID(c.classID), c.queue) << "class " << c.classID;
}

TEST_F(LoadedObjectQueuesTest, AwakeAllGoesByClassThenAscendingID)
{
    LoadedObjectQueues queues;
    queues.Init(kMemSerialization);
    struct Added { ClassID classID; int instanceID; } added[] = {
        {kClassMonoBehaviour, 40}, {kClassTestAsset, 30}, {kClassGameObject, 24}, {kClassTestAsset, 12},
        {kClassTestTerrainData, 8}, {kClassTestAnimator, 6}, {kClassTestCanvas, 50}, {kClassTestRigidbody, 52},
        {kClassTestComponent, 22}, {kClassTestManager, 60},
    };
    for (const Added& a : added)
        queues.Add(NewUnregisteredStoredObject(a.classID, a.instanceID));
    queues.RegisterAll();
    queues.AwakeAll(kDidLoadThreaded);
    // Queue 1 turns the added order 30, 12 into 12, 30. Component 22 and game object 24 share
    // queue 4, so the ID decides between them although 24 was added first.
    EXPECT_EQ(StoredLog().awakened, (std::vector<int>{60, 12, 30, 52, 50, 22, 24, 6, 8, 40}));
    for (int mode : StoredLog().awakeModes)
        EXPECT_EQ(mode, kDidLoadThreaded);
    queues.ClearAll();
}

namespace
{
// Integer division puts 10002 and 10004 in the same group, and the minus sign lets higher groups
// awake earlier.
int OrderByTenThousands(Object* behaviour) { return -(behaviour->GetInstanceID() / 10000); }
}

TEST_F(LoadedObjectQueuesTest, ScriptOrderedKeepsInsertionOrderExceptBehaviours)
{
    Registered<ScriptBehaviourSlots>().executionOrderOf = OrderByTenThousands;
    LoadedObjectQueues queues;
    const struct { ClassID classID; int instanceID; } added[] = {
        {kClassTestAsset, 30}, {kClassTestAsset, 12}, {kClassMonoBehaviour, 10002}, {kClassMonoBehaviour, 10004},
        {kClassMonoBehaviour, 20002}, {kClassMonoBehaviour, 2}, {kClassGameObject, 44},
    };
    for (const auto& a : added)
        queues.Add(NewUnregisteredStoredObject(a.classID, a.instanceID));
    queues.RegisterAll();
    queues.AwakeAllScriptOrdered(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Orders: 20002 → -2, 1000x → -1, 2 → 0; equal orders larger ID first.
    EXPECT_EQ(StoredLog().awakened, (std::vector<int>{30, 12, 44, 20002, 10004, 10002, 2}));
    // The slot is shared state, so it is emptied before other tests run.
    Registered<ScriptBehaviourSlots>().executionOrderOf = nullptr;
}

TEST_F(LoadedObjectQueuesTest, DestroyedEntriesAreSkipped)
{
    LoadedObjectQueues queues;
    queues.Add(NewUnregisteredStoredObject(kClassTestAsset, 4));
    Object* doomed = NewUnregisteredStoredObject(kClassTestAsset, 6);
    queues.Add(doomed);
    queues.RegisterAll();
    // Destroyed after registration, while the queue still holds its entry; the awake pass has to
    // notice that by itself.
    Object::DeleteObjectLocked(doomed);
    queues.AwakeAll(kDidLoadThreaded);
    EXPECT_EQ(StoredLog().awakened, (std::vector<int>{4}));
}
