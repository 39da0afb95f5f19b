// A thread attached to the runtime on the stack (and so under the thread id)
// of runtime threads that have finished and been joined. The runtime makes
// its threads through its collector's pthread_create and joins them with the
// plain pthread_join, so the collector keeps each finished thread's record;
// glibc hands the joined thread's cached stack to the next thread of the same
// stack size, which then shares the dead thread's pthread_t. The loading
// thread met this now and then and crashed in its first allocation.
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include <pthread.h>
#include <string>

// The collector's thread creation, which the runtime's own threads go through,
// its table of known threads, and its own way of taking its lock.
extern "C" {
int GC_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
void* GC_lookup_thread(pthread_t thread);
void GC_lock(void);
}

namespace
{
const size_t kStackSize = 0x80000;

void* CollectorRecordOf(pthread_t thread)
{
    pthread_mutex_lock(ScriptCollectorLock());
    void* record = GC_lookup_thread(thread);
    pthread_mutex_unlock(ScriptCollectorLock());
    return record;
}

struct ReuseResult
{
    MonoDomain* domain = nullptr;
    pthread_t self{};
    bool allocated = false;
    bool survivedCollection = false;
};

void* Finish(void*) { return nullptr; }

void* AttachAllocateAndDetach(void* argument)
{
    ReuseResult& result = *static_cast<ReuseResult*>(argument);
    result.self = pthread_self();
    MonoThread* thread = ScriptAttachCurrentThread(result.domain);
    MonoString* text = mono_string_new(result.domain, "allocated on the reused stack");
    result.allocated = text != nullptr;
    // The collector scans this thread's stack, which keeps the string.
    mono_gc_collect(mono_gc_max_generation());
    char* back = mono_string_to_utf8(text);
    result.survivedCollection = back != nullptr && std::string(back) == "allocated on the reused stack";
    mono_free(back);
    ScriptDetachThread(thread);
    return nullptr;
}

struct KnownRecords
{
    MonoDomain* domain = nullptr;
    void* afterFirst = nullptr;
    void* afterSecond = nullptr;
};

void* AttachDetachAndAttachAgain(void* argument)
{
    KnownRecords& records = *static_cast<KnownRecords*>(argument);
    MonoThread* thread = ScriptAttachCurrentThread(records.domain);
    records.afterFirst = CollectorRecordOf(pthread_self());
    ScriptDetachThread(thread);
    thread = ScriptAttachCurrentThread(records.domain);
    records.afterSecond = CollectorRecordOf(pthread_self());
    ScriptDetachThread(thread);
    return nullptr;
}
} // namespace

TEST(ScriptingThreadReuse, AThreadOnAJoinedRuntimeThreadsStackAttachesAndAllocates)
{
    ASSERT_TRUE(StartScriptingForTests());
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackSize);

    // One finished runtime thread, or two on the same stack: each leaves a
    // record under the same id.
    for (int finishedRuntimeThreads : {1, 2})
    {
        SCOPED_TRACE(finishedRuntimeThreads);
        pthread_t runtimeThreads[2];
        for (int i = 0; i < finishedRuntimeThreads; ++i)
        {
            ASSERT_EQ(0, GC_pthread_create(&runtimeThreads[i], &attributes, Finish, nullptr));
            ASSERT_EQ(0, pthread_join(runtimeThreads[i], nullptr));
        }
        ReuseResult result;
        result.domain = mono_get_root_domain();
        pthread_t engineThread;
        ASSERT_EQ(0, pthread_create(&engineThread, &attributes, AttachAllocateAndDetach, &result));
        ASSERT_EQ(0, pthread_join(engineThread, nullptr));

        for (int i = 0; i < finishedRuntimeThreads; ++i)
            EXPECT_TRUE(pthread_equal(runtimeThreads[i], result.self)) << "each thread took the joined one's stack";
        EXPECT_TRUE(result.allocated);
        EXPECT_TRUE(result.survivedCollection);
    }
    pthread_attr_destroy(&attributes);
}

// The records of threads the collector already knows stay: the main thread's,
// and a worker's that attaches again after a detach.
TEST(ScriptingThreadReuse, AThreadTheCollectorKnowsKeepsItsRecord)
{
    ASSERT_TRUE(StartScriptingForTests());
    void* mainRecord = CollectorRecordOf(pthread_self());
    ASSERT_NE(nullptr, mainRecord);
    ScriptAttachCurrentThread(mono_get_root_domain());
    EXPECT_EQ(mainRecord, CollectorRecordOf(pthread_self()));

    KnownRecords records;
    records.domain = mono_get_root_domain();
    pthread_t worker;
    ASSERT_EQ(0, pthread_create(&worker, nullptr, AttachDetachAndAttachAgain, &records));
    ASSERT_EQ(0, pthread_join(worker, nullptr));
    EXPECT_NE(nullptr, records.afterFirst);
    EXPECT_EQ(records.afterFirst, records.afterSecond);
}

// The lock is the one the collector itself takes, not the program's copy.
TEST(ScriptingThreadReuse, TheCollectorsLockIsTheOneItTakes)
{
    ASSERT_TRUE(StartScriptingForTests());
    pthread_mutex_t* lock = ScriptCollectorLock();
    ASSERT_NE(nullptr, lock);
    Dl_info lockIn{}, collectorIn{};
    ASSERT_NE(0, dladdr(lock, &lockIn));
    ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&GC_lookup_thread), &collectorIn));
    ASSERT_STREQ(collectorIn.dli_fname, lockIn.dli_fname);
    GC_lock();
    EXPECT_EQ(EBUSY, pthread_mutex_trylock(lock));
    pthread_mutex_unlock(lock);
}
