// A managed Coroutine handle is finalized on the runtime's own thread, which
// goes on running while the exit path destroys the script manager (the test
// host and the player both destroy it before the runtime's last
// finalization): the release the finalizer queues must not need the manager.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
class CoroutineHandleFinalizer : public ScriptingTest
{
protected:
    Coroutine*& RecordField(MonoObject* handle)
    {
        MonoClassField* field = ScriptClassGetFieldFromName(ScriptObjectGetClass(handle), "m_Ptr");
        return *reinterpret_cast<Coroutine**>(reinterpret_cast<char*>(handle) + ScriptFieldGetOffset(field));
    }
};
} // namespace

TEST_F(CoroutineHandleFinalizer, QueuesTheReleaseOfItsRecordWhileTheManagerIsGone)
{
    MonoClass* handleClass = m_Manager->GetBuiltins().Class(kBuiltinCoroutine);
    ASSERT_NE(nullptr, handleClass);
    ASSERT_NE(nullptr, ScriptClassGetFieldFromName(handleClass, "m_Ptr"));
    Coroutine record{};
    record.refCount = 1;
    MarkCoroutineHeldByScript(&record);
    MonoObject* handle = ScriptObjectNew(handleClass);
    RecordField(handle) = &record;

    // As while the manager is being destroyed: its slot is already empty.
    SetGlobalManagerSlot(kMonoManagerSlot, nullptr);
    QueueCoroutineReleaseOfManagedObject(handle);
    SetGlobalManagerSlot(kMonoManagerSlot, m_Manager);
    ASSERT_EQ(m_Manager, MonoManagerPointer());
    DrainCoroutineReleases();
    EXPECT_EQ(0, record.ownedByScript);

    // The record lives on this stack: a lost release is made here, and the
    // handle's own finalizer, whenever it runs, finds no record.
    if (record.ownedByScript != 0)
    {
        QueueCoroutineReleaseFromScript(&record);
        DrainCoroutineReleases();
    }
    RecordField(handle) = nullptr;
}
