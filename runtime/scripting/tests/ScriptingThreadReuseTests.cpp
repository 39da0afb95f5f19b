// A thread attached to the runtime on the stack (and so under the thread id)
// of a runtime thread that has finished and been joined. The runtime makes
// its threads through its collector's pthread_create and joins them with the
// plain pthread_join, so the collector keeps the finished thread's record;
// glibc hands the joined thread's cached stack to the next thread of the same
// stack size, which then shares the dead thread's pthread_t. The loading
// thread met this now and then and crashed in its first allocation.
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <pthread.h>
#include <string>

// The collector's thread creation, which the runtime's own threads go through.
extern "C" int GC_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

namespace
{
const size_t kStackSize = 0x80000;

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
} // namespace

TEST(ScriptingThreadReuse, AThreadOnAJoinedRuntimeThreadsStackAttachesAndAllocates)
{
    ASSERT_TRUE(StartScriptingForTests());
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackSize);

    // As the runtime makes and joins its threads.
    pthread_t runtimeThread;
    ASSERT_EQ(0, GC_pthread_create(&runtimeThread, &attributes, Finish, nullptr));
    ASSERT_EQ(0, pthread_join(runtimeThread, nullptr));

    ReuseResult result;
    result.domain = mono_get_root_domain();
    pthread_t engineThread;
    ASSERT_EQ(0, pthread_create(&engineThread, &attributes, AttachAllocateAndDetach, &result));
    ASSERT_EQ(0, pthread_join(engineThread, nullptr));
    pthread_attr_destroy(&attributes);

    EXPECT_TRUE(pthread_equal(runtimeThread, result.self)) << "the new thread took the joined thread's stack and id";
    EXPECT_TRUE(result.allocated);
    EXPECT_TRUE(result.survivedCollection);
}
