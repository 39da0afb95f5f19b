// A loading thread reads a batch and waits for its integration while the main
// thread integrates with a budget and resolves objects of the same batch.
#include "runtime/core/threads/Thread.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/tests/PersistentTestSupport.h"
#include "testing/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace
{
struct LoadingJob
{
    PersistentManager* manager;
    std::vector<int> instanceIDs;
    std::atomic<bool> done{false};
};

int RunLoadingJob(void* userData)
{
    LoadingJob& job = *static_cast<LoadingJob*>(userData);
    // Two batches, as a scene load reads its assets and then its objects.
    size_t half = job.instanceIDs.size() / 2;
    job.manager->LoadObjectsThreaded(job.instanceIDs.data(), (int)half, nullptr);
    job.manager->LoadObjectsThreaded(job.instanceIDs.data() + half, (int)(job.instanceIDs.size() - half), nullptr);
    job.manager->WaitForIntegration();
    job.done = true;
    return 0;
}
}

class PersistentManagerConcurrency : public PersistentManagerTest
{
};

TEST_F(PersistentManagerConcurrency, MainThreadResolvesWhileTheLoadingThreadReads)
{
    const int kObjects = 400;
    SerializedFileWriter file;
    // Each object refers to its neighbour, so awakening one resolves another.
    for (int local = 1; local <= kObjects; ++local)
        AddStoredEntry(file, local, local % 3 == 0 ? kClassTestComponent : kClassTestAsset, local, 0,
                       local % kObjects + 1);
    std::string path = WriteFixture("level0", file);

    LoadingJob job;
    job.manager = m_Manager;
    for (int local = 1; local <= kObjects; ++local)
        job.instanceIDs.push_back(m_Manager->InstanceIdFor(path, local));

    Thread loadingThread;
    loadingThread.SetName("QortaPreload");
    loadingThread.Start(RunLoadingJob, &job);
    size_t next = kObjects - 1;
    while (!job.done)
    {
        m_Manager->IntegrateThreadedObjects(0.0005);
        // Resolve from the far end of the batch, which the loading thread reaches last.
        if (next > 0)
        {
            EXPECT_NE(PPtrResolve3(job.instanceIDs[next--]), nullptr);
        }
    }
    loadingThread.Join(0);

    EXPECT_FALSE(m_Manager->HasPendingIntegration());
    std::set<int> awakened(StoredLog().awakened.begin(), StoredLog().awakened.end());
    EXPECT_EQ(awakened.size(), StoredLog().awakened.size()) << "every object awakened once";
    EXPECT_EQ(awakened, std::set<int>(job.instanceIDs.begin(), job.instanceIDs.end()));
    for (int id : job.instanceIDs)
    {
        StoredTestObject* object = dynamic_cast<StoredTestObject*>(Object::InstanceIDToObjectNoLock(id));
        ASSERT_NE(object, nullptr) << id;
        EXPECT_NE(object->m_Reference.Resolve(), nullptr);
    }
}
