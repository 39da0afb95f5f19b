// Wrappers requested by several attached threads at once: every thread gets
// the one wrapper that the object keeps.
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/transfer/TransferFlags.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
class ManagedWrapperConcurrency : public BindingsTest
{
};
} // namespace

TEST_F(ManagedWrapperConcurrency, RacingThreadsGetTheSameWrapper)
{
    const int kThreads = 6;
    const int kObjects = 200;
    std::vector<Object*> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(NewObject("raced"));

    std::vector<std::vector<MonoObject*>> seen(kThreads, std::vector<MonoObject*>(kObjects, nullptr));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            MonoThread* attached = ScriptAttachCurrentThread(mono_get_root_domain());
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            // Half the threads walk backwards so that each object is raced.
            for (int i = 0; i < kObjects; ++i)
            {
                int index = t % 2 == 0 ? i : kObjects - 1 - i;
                seen[t][index] = GetOrCreateManagedWrapper(objects[index]);
            }
            ScriptDetachThread(attached);
        });
    for (std::thread& thread : threads)
        thread.join();

    for (int i = 0; i < kObjects; ++i)
    {
        MonoObject* kept = ToMonoObject(objects[i]->GetManagedWrapper());
        ASSERT_NE(kept, nullptr) << i;
        EXPECT_EQ(ScriptObjectCachedPtr(kept), objects[i]) << i;
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[t][i], kept) << "thread " << t << ", object " << i;
    }
}

// The loading thread asks for wrappers by ID while the main thread destroys
// the objects: an object is only touched while the map still holds it, so the
// reader gets the wrapper or null, never a freed object.
TEST_F(ManagedWrapperConcurrency, LoadingThreadWrappersRaceDestruction)
{
    const int kRounds = 20;
    const int kObjects = 64;
    for (int round = 0; round < kRounds; ++round)
    {
        std::vector<Object*> objects;
        std::vector<int> ids;
        for (int i = 0; i < kObjects; ++i)
        {
            objects.push_back(NewObject("raced"));
            ids.push_back(objects.back()->GetInstanceID());
        }
        std::atomic<bool> started{false}, done{false};
        std::thread loader([&] {
            MonoThread* attached = ScriptAttachCurrentThread(mono_get_root_domain());
            started.store(true);
            while (!done.load())
                for (int i = kObjects - 1; i >= 0; --i)
                {
                    MonoObject* wrapper = InstanceIDToScriptingObjectForTransfer(ids[i], kTransferOnLoadingThread);
                    if (wrapper != nullptr)
                    {
                        EXPECT_EQ(ScriptObjectInstanceIDField(wrapper), ids[i]);
                    }
                }
            ScriptDetachThread(attached);
        });
        while (!started.load())
            std::this_thread::yield();
        for (Object* object : objects)
            DestroyObjectImmediateFromScript(object);
        done.store(true);
        loader.join();
        for (int id : ids)
            EXPECT_EQ(InstanceIDToScriptingObjectForTransfer(id, kTransferOnLoadingThread), nullptr);
    }
}
