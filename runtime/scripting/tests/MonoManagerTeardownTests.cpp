// The script manager's slot while the manager is destroyed: readers cast what
// the slot holds to the whole manager, so it is empty before the manager's
// base parts (with the script caches they free) go.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoScriptCache.h"
#include "runtime/scripting/ScriptingRegistrations.h"

namespace
{
class MonoManagerTeardown : public ScriptCacheTest
{
};

int gDestroyedCommands = 0;
bool gSlotEmptyWhileCommandsWent = false;
int gCommandLists = 0;

// Reads the slot as it stands, without casting what it holds.
void RecordSlotAndDestroy(void* commands)
{
    ++gDestroyedCommands;
    gSlotEmptyWhileCommandsWent = GlobalManagerByIndex(kMonoManagerSlot) == nullptr;
    EXPECT_EQ(&gCommandLists, commands);
}
} // namespace

TEST_F(MonoManagerTeardown, TheSlotIsEmptyWhileTheBasePartsFreeTheScriptCaches)
{
    MonoScriptCache* cache = MonoScriptCache::Build(CacheClass("Counter"), false, nullptr);
    ASSERT_NE(nullptr, cache);
    ASSERT_TRUE(cache->PublishFieldCommands(&gCommandLists));
    // The caller's reference goes while no manager is in the slot, so that
    // only the registry's is left: the manager's destruction frees the cache.
    SetGlobalManagerSlot(kMonoManagerSlot, nullptr);
    MonoScriptCache::Release(cache);
    SetGlobalManagerSlot(kMonoManagerSlot, m_Manager);
    ASSERT_EQ(1, m_Manager->ScriptCacheCount());

    const ScriptFieldCommandSlots saved = Registered<ScriptFieldCommandSlots>();
    Registered<ScriptFieldCommandSlots>() = {RecordSlotAndDestroy};
    gDestroyedCommands = 0;
    gSlotEmptyWhileCommandsWent = false;
    MonoManager* manager = m_Manager;
    m_Manager = nullptr;
    DestroyTestManager(manager);
    Registered<ScriptFieldCommandSlots>() = saved;

    EXPECT_EQ(1, gDestroyedCommands);
    EXPECT_TRUE(gSlotEmptyWhileCommandsWent);
    EXPECT_EQ(nullptr, MonoManagerPointer());
}
