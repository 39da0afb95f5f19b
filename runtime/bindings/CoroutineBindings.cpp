// Internal call of the managed Coroutine class: its finalizer hands the
// native record back. Finalizers run on the runtime's own thread, so the
// release is queued for the main thread.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/scripting/Coroutine.h"

namespace
{
void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    QueueCoroutineReleaseOfManagedObject(self);
}

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Coroutine::ReleaseCoroutine", &Coroutine_CUSTOM_ReleaseCoroutine),
};
} // namespace

InternalCallGroup CoroutineBindingRows() { return MakeInternalCallGroup(kRows); }
