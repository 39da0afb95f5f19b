// Internal calls of the managed AsyncOperation handle: every call reads the
// native pointer first, and a handle without one raises "GetRef". The field is
// a plain field a script can overwrite: an address is taken only when it is an
// operation whose reference a handle holds (one each wrap, let go by its
// destroy), so a copied or forged field neither reaches freed memory nor
// drops a reference that is not its own.
#include "runtime/bindings/AsyncOperationBindings.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/AsyncOperation.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// The handle's one field, right after the object header.
AsyncOperation*& PointerField(MonoObject* handle)
{
    return *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(handle) + sizeof(MonoObject));
}

// The references handles hold. Kept to the end of the process: finalizers
// may let go late.
OwnedRecordSet& HeldOperations()
{
    static OwnedRecordSet* held = new OwnedRecordSet();
    return *held;
}

AsyncOperation* HeldOperationOf(MonoObject* handle)
{
    AsyncOperation* operation = handle != nullptr ? PointerField(handle) : nullptr;
    return HeldOperations().Contains(operation) ? operation : nullptr;
}

AsyncOperation* OperationOrRaise(MonoObject* self)
{
    AsyncOperation* operation = HeldOperationOf(self);
    if (operation == nullptr)
        (void)ThrowNullReferenceException("GetRef");
    return operation;
}

// Drops the handle's reference once: the field is cleared first.
void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self)
{
    AsyncOperation* operation = OperationOrRaise(self);
    if (operation == nullptr)
        return;
    PointerField(self) = nullptr;
    if (HeldOperations().Release(operation))
        operation->DropReference();
}

MonoBoolean AsyncOperation_Get_Custom_PropIsDone(MonoObject* self)
{
    AsyncOperation* operation = OperationOrRaise(self);
    return operation != nullptr && operation->QueryIsDone() ? 1 : 0;
}

float AsyncOperation_Get_Custom_PropProgress(MonoObject* self)
{
    AsyncOperation* operation = OperationOrRaise(self);
    return operation != nullptr ? operation->QueryProgress() : 0.0f;
}

int AsyncOperation_Get_Custom_PropPriority(MonoObject* self)
{
    AsyncOperation* operation = OperationOrRaise(self);
    return operation != nullptr ? operation->QueryPriority() : 0;
}

// The value is checked before the handle: a negative priority on an empty
// handle logs and then raises.
void AsyncOperation_Set_Custom_PropPriority(MonoObject* self, int priority)
{
    if (priority < 0)
    {
        LogString(kLogModeError, "Priority can't be set to negative value");
        priority = 0;
    }
    if (AsyncOperation* operation = OperationOrRaise(self))
        operation->AssignPriority(priority);
}

MonoBoolean AsyncOperation_Get_Custom_PropAllowSceneActivation(MonoObject* self)
{
    AsyncOperation* operation = OperationOrRaise(self);
    return operation != nullptr && operation->QueryAllowSceneActivation() ? 1 : 0;
}

void AsyncOperation_Set_Custom_PropAllowSceneActivation(MonoObject* self, MonoBoolean allow)
{
    if (AsyncOperation* operation = OperationOrRaise(self))
        operation->AssignAllowSceneActivation(allow != 0);
}

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.AsyncOperation::InternalDestroy", &AsyncOperation_CUSTOM_InternalDestroy),
    INTERNAL_CALL_ROW("QortaEngine.AsyncOperation::get_isDone", &AsyncOperation_Get_Custom_PropIsDone),
    INTERNAL_CALL_ROW("QortaEngine.AsyncOperation::get_progress", &AsyncOperation_Get_Custom_PropProgress),
    INTERNAL_CALL_ROW("QortaEngine.AsyncOperation::get_priority", &AsyncOperation_Get_Custom_PropPriority),
    INTERNAL_CALL_ROW("QortaEngine.AsyncOperation::set_priority", &AsyncOperation_Set_Custom_PropPriority),
    INTERNAL_CALL_ROW("QortaEngine.AsyncOperation::get_allowSceneActivation", &AsyncOperation_Get_Custom_PropAllowSceneActivation),
    INTERNAL_CALL_ROW("QortaEngine.AsyncOperation::set_allowSceneActivation", &AsyncOperation_Set_Custom_PropAllowSceneActivation),
};

MonoClass* HandleClass()
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(kBuiltinAsyncOperation) : nullptr;
}
} // namespace

MonoObject* WrapAsyncOperation(AsyncOperation* operation) { return WrapAsyncOperationAs(operation, HandleClass()); }

AsyncOperation* AsyncOperationOfHandle(MonoObject* handle) { return HeldOperationOf(handle); }

MonoObject* WrapAsyncOperationAs(AsyncOperation* operation, MonoClass* klass)
{
    MonoObject* handle = klass != nullptr ? ScriptObjectNew(klass) : nullptr;
    if (handle == nullptr)
    {
        if (operation != nullptr)
            operation->DropReference();
        return nullptr;
    }
    PointerField(handle) = operation != nullptr ? HeldOperations().Adopt(operation) : nullptr;
    return handle;
}

AsyncOperation* AsyncOperationOfScriptObject(MonoObject* yielded)
{
    MonoClass* klass = HandleClass();
    if (yielded == nullptr || klass == nullptr)
        return nullptr;
    MonoClass* yieldedClass = mono_object_get_class(yielded);
    if (yieldedClass != klass && !ScriptClassIsSubclassOf(yieldedClass, klass))
        return nullptr;
    return HeldOperationOf(yielded);
}

InternalCallGroup AsyncOperationBindingRows() { return MakeInternalCallGroup(kRows); }
