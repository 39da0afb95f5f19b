// The script cache registry between the main thread and the loading thread:
// both resolve scripts of one class at once, and a release on one thread
// must never free the cache that the other has just found.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/scripting/MonoScriptCache.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <atomic>
#include <thread>

namespace
{
class MonoScriptCacheConcurrency : public ScriptCacheTest {};

// Runs the body on a thread attached to the runtime, as the loading thread is.
template<class Body>
std::thread AttachedThread(Body body)
{
    MonoDomain* domain = ScriptCurrentDomain();
    return std::thread([domain, body]() {
        MonoThread* attached = ScriptAttachCurrentThread(domain);
        body();
        ScriptDetachThread(attached);
    });
}

TEST_F(MonoScriptCacheConcurrency, TwoThreadsBuildingOneClassGetOneCache)
{
    MonoClass* klass = CacheClass("Counter");
    std::atomic<int> arrived{0};
    MonoScriptCache* built[2] = {nullptr, nullptr};
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = AttachedThread([&, i]() {
            ++arrived;
            while (arrived.load() < 2)
                std::this_thread::yield();
            built[i] = MonoScriptCache::Build(klass, false, nullptr);
        });
    for (std::thread& thread : threads)
        thread.join();

    ASSERT_NE(nullptr, built[0]);
    EXPECT_EQ(built[0], built[1]);
    EXPECT_EQ(3, MonoScriptCache::RefCount(built[0])) << "both threads and the registry";
    EXPECT_EQ(1, m_Manager->ScriptCacheCount());
    EXPECT_NE(nullptr, built[0]->GetThunk(kSlotUpdate)) << "built on an attached thread";
    MonoScriptCache::Release(built[0]);
    MonoScriptCache::Release(built[1]);
    EXPECT_EQ(0, m_Manager->ScriptCacheCount());
}

// Each round frees the cache (only the registry is left holding it) while
// the other thread looks it up: a lookup that retained after the lock was
// gone would take a reference to freed memory, which the address sanitizer
// reports and the counts below would show.
TEST_F(MonoScriptCacheConcurrency, BuildAndReleaseOfOneClassOnTwoThreads)
{
    MonoClass* klass = CacheClass("Counter");
    const int kRounds = 2000;
    std::atomic<int> wrong{0};
    auto churn = [&]() {
        for (int round = 0; round < kRounds; ++round)
        {
            MonoScriptCache* cache = MonoScriptCache::Build(klass, false, nullptr);
            if (cache->GetClass() != klass || cache->GetMethod(kSlotUpdate).IsNull() || MonoScriptCache::RefCount(cache) < 2)
                ++wrong;
            MonoScriptCache::Release(cache);
        }
    };
    std::thread loading = AttachedThread(churn);
    churn();
    loading.join();

    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(0, m_Manager->ScriptCacheCount()) << "the last release let the registry go";
}
} // namespace
