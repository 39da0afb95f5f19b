// A loading thread reads a batch and waits for its integration while the main
// thread integrates with a budget and resolves objects of the same batch.
#include "runtime/core/threads/Thread.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/tests/PersistentTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"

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
protected:
    // A file of `count` objects, each referring to the next of its ring of
    // `ringSize` (the last to the first), so that awakening one resolves another.
    std::vector<int> WriteRings(int count, int ringSize)
    {
        SerializedFileWriter file;
        for (int local = 1; local <= count; ++local)
        {
            int first = local - (local - 1) % ringSize;
            int next = (local - first + 1) % ringSize + first;
            AddStoredEntry(file, local, local % 3 == 0 ? kClassTestComponent : kClassTestAsset, local, 0, next);
        }
        std::string path = WriteFixture("level0", file);
        std::vector<int> ids;
        for (int local = 1; local <= count; ++local)
            ids.push_back(m_Manager->InstanceIdFor(path, local));
        return ids;
    }

    // Runs the loading job on its own thread while the main thread integrates
    // with a budget, looks at pending records and, when asked, resolves
    // objects of the batch (and so may read them itself).
    void LoadWhileTheMainThreadIntegrates(LoadingJob& job, bool mainThreadResolves)
    {
        job.manager = m_Manager;
        Thread loadingThread;
        loadingThread.SetName("QortaPreload");
        loadingThread.Start(RunLoadingJob, &job);
        size_t next = job.instanceIDs.size() - 1;
        while (!job.done)
        {
            m_Manager->IntegrateThreadedObjects(0.0005);
            // From the far end of the batch, which the loading thread reaches last.
            int instanceID = job.instanceIDs[next];
            next = next == 0 ? job.instanceIDs.size() - 1 : next - 1;
            if (mainThreadResolves)
            {
                EXPECT_NE(PPtrResolve3(instanceID), nullptr);
            }
            else
                m_Manager->PendingObjectFor(instanceID);
        }
        loadingThread.Join(0);

        EXPECT_FALSE(m_Manager->HasPendingIntegration());
        std::set<int> awakened(StoredLog().awakened.begin(), StoredLog().awakened.end());
        EXPECT_EQ(awakened.size(), StoredLog().awakened.size()) << "every object awakened once";
        EXPECT_EQ(awakened, std::set<int>(job.instanceIDs.begin(), job.instanceIDs.end()));
    }

    StoredTestObject* Loaded(int instanceID)
    {
        return dynamic_cast<StoredTestObject*>(Object::InstanceIDToObjectNoLock(instanceID));
    }
};

TEST_F(PersistentManagerConcurrency, MainThreadResolvesWhileTheLoadingThreadReads)
{
    LoadingJob job;
    job.instanceIDs = WriteRings(400, 400);
    LoadWhileTheMainThreadIntegrates(job, true);
    for (int id : job.instanceIDs)
    {
        StoredTestObject* object = Loaded(id);
        ASSERT_NE(object, nullptr) << id;
        EXPECT_NE(object->m_Reference.Resolve(), nullptr);
    }
}

// Reads that resolve their references pull the rest of each ring in on
// demand, and the last of a ring gets the first, whose read is in progress.
TEST_F(PersistentManagerConcurrency, BackReferencesResolvedWhileReadingOnTheLoadingThread)
{
    const int kRingSize = 3;
    LoadingJob job;
    job.instanceIDs = WriteRings(300, kRingSize);
    StoredLog().resolveOnRead = true;
    LoadWhileTheMainThreadIntegrates(job, false);
    EXPECT_EQ(StoredLog().loadingThreadAwakes, (int)job.instanceIDs.size()) << "all read on the loading thread";
    for (size_t i = 0; i < job.instanceIDs.size(); ++i)
    {
        StoredTestObject* object = Loaded(job.instanceIDs[i]);
        ASSERT_NE(object, nullptr) << i;
        size_t next = i % kRingSize == kRingSize - 1 ? i + 1 - kRingSize : i + 1;
        EXPECT_EQ(object->m_ResolvedOnRead, Loaded(job.instanceIDs[next])) << i;
    }
}
