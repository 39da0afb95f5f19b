// Objects read as the loading thread reads them and integrated on the main
// thread: progress, the time budget, awake order, block loads of whole files,
// and records asked for before they are complete.
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/serialize/LoadProgress.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/tests/PersistentTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Reads objects through LoadObjectsThreaded, LoadObjectsForIntegration or LoadObjectById, which
// leaves them as pending records, and then integrates these in different ways. Until then an
// object can be reached through PendingObjectFor but not by the normal ID lookup. The tests read
// StoredLog() to see which objects awoke and in what order, and use its hooks to act in the middle
// of a load or an awake pass. IntegrateThreadedObjects works only after
// SetIntegrationAllowed(true), while the other integration calls here run without it.
class PersistentIntegrationTest : public PersistentManagerTest
{
protected:
    // A file of `count` objects of the class, local IDs 1..count, values 100 + local.
    std::string WriteObjects(const std::string& name, int count, ClassID classID = kClassTestAsset)
    {
        SerializedFileWriter file;
        for (int local = 1; local <= count; ++local)
            AddStoredEntry(file, local, classID, 100 + local);
        return WriteFixture(name, file);
    }
    // Local ID 0 stands for the empty reference and gives 0 without asking the manager. The result
    // keeps the order of the arguments, so it can serve as a load list or as an expected awake
    // order.
    std::vector<int> IDsOf(const std::string& path, std::initializer_list<int> locals)
    {
        std::vector<int> ids;
        for (int local : locals)
            ids.push_back(local == 0 ? 0 : m_Manager->InstanceIdFor(path, local));
        return ids;
    }
};

// Full weight and nothing done yet, so the value reaches 1 when all of total has been stepped.
LoadProgress NewProgress(float* value, float total) { return LoadProgress{value, 1.0f, total, 0.0f}; }
}

TEST(LoadProgress, StepsWriteTheWeightedFraction)
{
    float value = -1;
    LoadProgress progress = {&value, 0.5f, 4.0f, 0.0f};
    // Each step writes 0.5 x done / 4: the first gives 0.125 and the fourth 0.5. The fifth goes
    // past the total and is held at the weight.
    const float expected[] = {0.125f, 0.25f, 0.375f, 0.5f, 0.5f};
    for (float e : expected)
    {
        progress.Step();
        EXPECT_FLOAT_EQ(value, e);
    }
    // Without a total there is no fraction to compute, and the result is 1 rather than the weight
    // of 0.5.
    LoadProgress none = {&value, 0.5f, 0.0f, 0.0f};
    none.Step();
    EXPECT_EQ(value, 1.0f) << "a total of 0 writes 1";
}

TEST_F(PersistentIntegrationTest, ListLoadSkipsLiveAndUnknownIDsCountingEach)
{
    std::string path = WriteObjects("level0", 4);
    int liveID = m_Manager->InstanceIdFor(path, 4);
    // Resolving loads object 4 right away, which makes its ID live. Its awakening is cleared from
    // the log below, so that only the threaded load is compared.
    ASSERT_NE(PPtrResolve(liveID), nullptr);
    StoredLog().awakened.clear();
    StoredLog().awakeModes.clear();

    // With the two IDs added below the list has seven entries, of which three lead to a read: the
    // 0, the live object, the unknown ID and the repeat are skipped.
    std::vector<int> ids = IDsOf(path, {1, 0, 2, 4, 3});
    ids.push_back(123456); // unknown to the remapper
    ids.push_back(ids[0]); // listed twice: read once
    float value = 0;
    LoadProgress progress = NewProgress(&value, (float)ids.size());
    m_Manager->LoadObjectsThreaded(ids.data(), (int)ids.size(), &progress);
    EXPECT_EQ(progress.doneCount, (float)ids.size()) << "one step per listed ID, skipped or not";
    EXPECT_FLOAT_EQ(value, 1.0f);

    for (int id : IDsOf(path, {1, 2, 3}))
    {
        EXPECT_TRUE(m_Manager->IsPendingOrLoading(id));
        EXPECT_NE(m_Manager->PendingObjectFor(id), nullptr);
        EXPECT_EQ(Object::InstanceIDToObjectNoLock(id), nullptr) << "not visible before integration";
        EXPECT_TRUE(m_Manager->IsLoadableInstanceID(id));
    }
    // A live object must not be read a second time, so it has no pending record.
    EXPECT_EQ(m_Manager->PendingObjectFor(liveID), nullptr);
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_FALSE(m_Manager->HasPendingIntegration());
    EXPECT_EQ(StoredLog().awakened, IDsOf(path, {1, 2, 3}));
    for (int id : IDsOf(path, {1, 2, 3}))
        EXPECT_NE(Object::InstanceIDToObjectNoLock(id), nullptr);
}

TEST_F(PersistentIntegrationTest, ZeroBudgetIntegratesOneRecordPerCall)
{
    std::string path = WriteObjects("level0", 3);
    // The list order differs from the local IDs, and the time-sliced integration must keep the
    // list order.
    std::vector<int> ids = IDsOf(path, {3, 1, 2});
    m_Manager->LoadObjectsThreaded(ids.data(), 3, nullptr);

    m_Manager->IntegrateThreadedObjects(0);
    EXPECT_TRUE(StoredLog().awakened.empty()) << "nothing while integration is not allowed";
    m_Manager->SetIntegrationAllowed(true);
    for (size_t call = 1; call <= 3; ++call)
    {
        // Even a budget of 0 integrates one record, so loading advances on every call. After the
        // second call the log holds the first two IDs of the list.
        m_Manager->IntegrateThreadedObjects(0);
        EXPECT_EQ(StoredLog().awakened, std::vector<int>(ids.begin(), ids.begin() + call)) << "call " << call;
    }
    EXPECT_EQ(StoredLog().awakeModes, (std::vector<int>{3, 3, 3}));
    EXPECT_FALSE(m_Manager->HasPendingIntegration());
    // Calls once more with nothing left pending.
    m_Manager->IntegrateThreadedObjects(0);
    m_Manager->SetIntegrationAllowed(false);

    // A generous budget takes everything in one call.
    StoredLog().awakened.clear();
    std::string other = WriteObjects("level1", 3);
    std::vector<int> otherIDs = IDsOf(other, {1, 2, 3});
    m_Manager->LoadObjectsThreaded(otherIDs.data(), 3, nullptr);
    m_Manager->SetIntegrationAllowed(true);
    m_Manager->IntegrateThreadedObjects(1000.0);
    EXPECT_EQ(StoredLog().awakened, otherIDs);
    m_Manager->SetIntegrationAllowed(false);
}

TEST_F(PersistentIntegrationTest, AllAtOnceAwakesByClassQueues)
{
    SerializedFileWriter file;
    // Local IDs follow this order, so the expected list can be read from it: the manager is the
    // fourth entry and awakes first, the behaviour is the first entry and awakes last.
    const ClassID classes[] = {kClassMonoBehaviour, kClassTestAsset, kClassGameObject, kClassTestManager,
                               kClassTestCanvas, kClassTestRigidbody2D, kClassTestAnimator, kClassTestTerrainData};
    for (int i = 0; i < 8; ++i)
        AddStoredEntry(file, i + 1, classes[i], i);
    std::string path = WriteFixture("level0", file);
    std::vector<int> ids = IDsOf(path, {1, 2, 3, 4, 5, 6, 7, 8});
    m_Manager->LoadObjectsThreaded(ids.data(), 8, nullptr);
    // Integrating everything at once sorts by class queue, unlike the time-sliced calls, which
    // follow the list.
    m_Manager->IntegrateAllThreadedObjects();
    // managers, assets, rigid bodies, canvases, game objects, animators, terrain data, behaviours
    EXPECT_EQ(StoredLog().awakened, IDsOf(path, {4, 2, 6, 5, 3, 7, 8, 1}));
}

TEST_F(PersistentIntegrationTest, WholeFileBlockLoadUsesBlockIDs)
{
    SerializedFileWriter file;
    AddStoredEntry(file, 2, kClassTestAsset, 1, 0, 5); // refers to the last object of the file
    AddStoredEntry(file, 3, kClassTestAsset, 2, 0, 9); // refers past the block: refused
    AddStoredEntry(file, 5, kClassTestAsset, 3, 0, 2);
    AddStoredEntry(file, 7, kClassTestAbstract, 4);    // not creatable: left out
    std::string path = WriteFixture("level0", file);
    // Hands out an ID before the load, so the block has to begin above it.
    m_Manager->InstanceIdFor(path, 1);                  // highest ID 2
    float value = 0;
    // The caller passes a total of 0; the load fills in the number of objects it reads, which is 3
    // of the 4 entries.
    LoadProgress progress = NewProgress(&value, 0);
    DynamicArray<int> ids(kMemTempAlloc);
    // A null list with count -1 asks for the whole file, and the true asks for block IDs. The call
    // returns 0 on success and 1 when the file is missing, as checked at the end.
    ASSERT_EQ(m_Manager->LoadObjectsForIntegration(path, nullptr, ids, -1, true, &progress), 0);
    ASSERT_EQ(ids.size(), 3u);
    // Local 2 becomes 4 + 4 = 8, local 3 becomes 10 and local 5 becomes 14. The gap at local 4
    // stays unused, and local 7 gets no ID because it cannot be created.
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{8, 10, 14})) << "base 4 + 2 x local";
    EXPECT_EQ(progress.totalCount, 3.0f);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_EQ(m_Manager->InstanceIdFor(path, 9), 16) << "the block ended; IDs continue after it";

    m_Manager->IntegrateAllThreadedObjects();
    StoredTestObject* first = dynamic_cast<StoredTestObject*>(Object::InstanceIDToObjectNoLock(8));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Reference.GetInstanceID(), 14);
    // Local 9 would map to 22, beyond the block's last ID of 14, so the reference is read as
    // empty.
    EXPECT_EQ(dynamic_cast<StoredTestObject*>(Object::InstanceIDToObjectNoLock(10))->m_Reference.GetInstanceID(), 0);
    EXPECT_FALSE(first->IsPersistent()) << "block objects cannot be traced back to their file";

    DynamicArray<int> none(kMemTempAlloc);
    EXPECT_EQ(m_Manager->LoadObjectsForIntegration(m_Folder / "missing", nullptr, none, -1, true, nullptr), 1);
}

TEST_F(PersistentIntegrationTest, ChosenObjectsOfAFileGetMappedIDs)
{
    std::string path = WriteObjects("level0", 4);
    int liveID = m_Manager->InstanceIdFor(path, 2);
    // Makes local 2 live before the load.
    ASSERT_NE(PPtrResolve(liveID), nullptr);
    const int locals[] = {1, 2, 4};
    DynamicArray<int> ids(kMemTempAlloc);
    ASSERT_EQ(m_Manager->LoadObjectsForIntegration(path, locals, ids, 3, false, nullptr), 0);
    // The live object leaves a 0 in its place, so the result still lines up with locals.
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{IDsOf(path, {1})[0], 0, IDsOf(path, {4})[0]}));
    EXPECT_TRUE(m_Manager->PendingObjectFor(ids[0])->IsPersistent());
    // Integrates the last object ahead of the first; a single record can be taken out of order.
    Object* integrated = m_Manager->IntegrateObjectByID(ids[2]);
    ASSERT_NE(integrated, nullptr);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(ids[2]), integrated);
    // Fetched before resolving, because the record is gone once the object is integrated.
    Object* pending = m_Manager->PendingObjectFor(ids[0]);
    EXPECT_EQ(PPtrResolve(ids[0]), pending) << "resolving a pending ID integrates its record instead of reading the file again";
    EXPECT_FALSE(m_Manager->HasPendingIntegration());
}

TEST_F(PersistentIntegrationTest, RecordsAskedForBeforeTheyAreComplete)
{
    std::string path = WriteObjects("level0", 2);
    std::vector<int> ids = IDsOf(path, {1, 2});
    std::string logged = LoggedDuring([&] {
        EXPECT_EQ(m_Manager->IntegrateObjectByID(ids[0]), nullptr) << "no record: no message";
    });
    EXPECT_EQ(logged, "");

    // While the first object awakes on the loading thread its record is not complete yet.
    static PersistentManager* manager;
    static std::string seen;
    manager = m_Manager;
    seen.clear();
    StoredLog().onLoadingThreadAwake = [](Object* object) {
        ConsoleCapture capture;
        // Integration is allowed here so that the incomplete record is the one thing holding it
        // back.
        manager->SetIntegrationAllowed(true);
        manager->IntegrateThreadedObjects(1.0);
        // The second call shows that the stall is reported again and not just once.
        manager->IntegrateThreadedObjects(1.0);
        // Asking for the incomplete record by ID gives null and logs the activation error, in
        // contrast to the silent null for an ID without a record.
        EXPECT_EQ(manager->IntegrateObjectByID(object->GetInstanceID()), nullptr);
        manager->SetIntegrationAllowed(false);
        seen = capture.Finish();
        // The hook removes itself, so the second object loads without it.
        StoredLog().onLoadingThreadAwake = nullptr;
    };
    m_Manager->LoadObjectsThreaded(ids.data(), 2, nullptr);
    const char* messages[] = {"Stalling Integration because ThreadAwake for object is not completed",
                              "Internal thread activation error. Activating object that has not been fully thread loaded."};
    for (const char* message : messages)
    {
        size_t first = seen.find(message);
        EXPECT_NE(first, std::string::npos) << message;
        if (std::string(message).find("Stalling") == 0)
        {
            EXPECT_NE(seen.find(message, first + 1), std::string::npos) << "logged on each call";
        }
    }
    EXPECT_TRUE(StoredLog().awakened.empty()) << "the stalled record blocked the ones behind it";
    // By now the load has returned and both records are complete, so they integrate in list order.
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_EQ(StoredLog().awakened, ids);
}

TEST_F(PersistentIntegrationTest, LoadByIDOnTheLoadingThreadIsIntegratedOnce)
{
    std::string path = WriteObjects("level0", 2);
    std::vector<int> ids = IDsOf(path, {1, 2});
    Object* loaded = m_Manager->LoadObjectById(ids[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(m_Manager->LoadObjectById(ids[0]), loaded) << "the pending object, not a second one";
    EXPECT_TRUE(m_Manager->IsPendingOrLoading(ids[0]));
    // The first ID is already pending, so its record is kept and only the second object is read.
    m_Manager->LoadObjectsThreaded(ids.data(), 2, nullptr);
    EXPECT_EQ(m_Manager->PendingObjectFor(ids[0]), loaded);
    // Resolving integrates the first object, which leaves the second for the call below. The log
    // must then hold both IDs once.
    EXPECT_EQ(PPtrResolve(ids[0]), loaded);
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_EQ(StoredLog().awakened, ids);
}

TEST_F(PersistentIntegrationTest, AnObjectDestroyedEarlierInTheAwakePassIsNotReadAgain)
{
    std::string path = WriteObjects("level0", 3);
    std::vector<int> ids = IDsOf(path, {1, 2, 3});
    m_Manager->LoadObjectsThreaded(ids.data(), 3, nullptr);

    // The first object's awake destroys the second (as an unload would: it
    // stays loadable from its file).
    static int doomed;
    doomed = ids[1];
    StoredLog().onAwake = [](Object* object) {
        // The doomed object must not destroy itself. When the third object awakes the lookup finds
        // nothing, so the deletion happens once.
        if (object->GetInstanceID() != doomed)
            if (Object* victim = Object::InstanceIDToObjectNoLock(doomed))
                Object::DeleteObjectLocked(victim);
    };
    // All objects are registered before the first one awakes; otherwise the hook could not find
    // its victim, and the second object would awake after all.
    m_Manager->IntegrateAllThreadedObjects();
    StoredLog().onAwake = nullptr;
    EXPECT_EQ(StoredLog().awakened, (std::vector<int>{ids[0], ids[2]}));
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(ids[1]), nullptr) << "not read again from the file";
    // Destroying the object does not remove its entry in the file, so it can still be loaded
    // later.
    EXPECT_TRUE(m_Manager->IsLoadableInstanceID(ids[1]));
}

// Reading an object may resolve references back to objects whose read is
// still in progress in the same load: a pair that refers to each other, an
// object that refers to itself and a ring of three. The first of each is
// asked for; the others are read on demand from inside its read.
TEST_F(PersistentIntegrationTest, BackReferencesWithinOneLoadGetTheObjectBeingRead)
{
    // Index 0 is filler. Objects 1 and 2 refer to each other, 3 refers to itself, and 4, 5 and 6
    // form the ring 4 to 5 to 6 to 4.
    const int kTargets[] = {0, 2, 1, 3, 5, 6, 4}; // by local ID
    enum Load { kMainThread, kListOfFirsts, kListOfAll, kWholeFileBlock };
    const struct
    {
        const char* name;
        Load load;
    } cases[] = {{"on the main thread", kMainThread},
                 {"a list of the first of each", kListOfFirsts},
                 {"a list of all, in order", kListOfAll},
                 {"the whole file in a block", kWholeFileBlock}};
    StoredLog().resolveOnRead = true;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileWriter file;
        for (int local = 1; local <= 6; ++local)
            AddStoredEntry(file, local, kClassTestAsset, local, 0, kTargets[local]);
        // A file name for each case keeps the IDs and live objects of an earlier case from
        // satisfying this one.
        std::string path = WriteFixture(std::string("level-") + std::to_string((int)c.load), file);
        StoredLog().awakened.clear();

        // The leading 0 lets ids be indexed by local ID.
        std::vector<int> ids = IDsOf(path, {0, 1, 2, 3, 4, 5, 6});
        std::string logged = LoggedDuring([&] {
            if (c.load == kMainThread)
            {
                // Object 1 brings in 2, and object 4 brings in 5 and 6, so three calls load all
                // six.
                for (int local : {1, 3, 4})
                    EXPECT_NE(PPtrResolve(ids[local]), nullptr);
                // Objects resolved on the main thread are visible at once, so the checks for
                // pending objects do not apply.
                return;
            }
            if (c.load == kWholeFileBlock)
            {
                DynamicArray<int> blockIDs(kMemTempAlloc);
                // A failed ASSERT leaves only this lambda; the checks after it still run.
                ASSERT_EQ(m_Manager->LoadObjectsForIntegration(path, nullptr, blockIDs, -1, true, nullptr), 0);
                ASSERT_EQ(blockIDs.size(), 6u);
                // Block IDs replace the mapped ones from index 1 on, so the checks below work for
                // every way of loading.
                std::copy(blockIDs.begin(), blockIDs.end(), ids.begin() + 1);
            }
            else
            {
                std::vector<int> list = c.load == kListOfAll ? IDsOf(path, {1, 2, 3, 4, 5, 6}) : IDsOf(path, {1, 3, 4});
                m_Manager->LoadObjectsThreaded(list.data(), (int)list.size(), nullptr);
            }
            for (int local = 1; local <= 6; ++local)
                EXPECT_EQ(Object::InstanceIDToObjectNoLock(ids[local]), nullptr) << "not visible before integration";
            m_Manager->IntegrateAllThreadedObjects();
        });
        EXPECT_EQ(logged, "");
        EXPECT_FALSE(m_Manager->HasPendingIntegration());

        std::vector<int> awakened = StoredLog().awakened;
        // The awake order depends on the way of loading, so only the set of IDs and their number
        // are compared. This needs ids to be ascending by local ID.
        std::sort(awakened.begin(), awakened.end());
        EXPECT_EQ(awakened, std::vector<int>(ids.begin() + 1, ids.end())) << "every object awakened once";
        for (int local = 1; local <= 6; ++local)
        {
            StoredTestObject* object = dynamic_cast<StoredTestObject*>(Object::InstanceIDToObjectNoLock(ids[local]));
            ASSERT_NE(object, nullptr) << "local " << local;
            EXPECT_EQ(object->m_Value, local);
            // The pointer seen during the read must be the object that ended up registered. When 2
            // is read from inside the read of 1, its reference has to give that unfinished object
            // 1 and not a second copy.
            EXPECT_EQ(object->m_ResolvedOnRead, Object::InstanceIDToObjectNoLock(ids[kTargets[local]]))
                << "local " << local << " refers to local " << kTargets[local];
        }
    }
}
