// Managed AsyncOperation handles: the engine makes them around its operations,
// and coroutines find the operation behind a yielded handle.
#pragma once

#include <mono/metadata/object.h>

class AsyncOperation;

// A new managed handle that takes over one reference of the operation; null
// without a scripting manager (the reference is then dropped).
MonoObject* WrapAsyncOperation(AsyncOperation* operation);
// The same handle as an instance of klass (a subclass of AsyncOperation),
// created without running its constructor.
MonoObject* WrapAsyncOperationAs(AsyncOperation* operation, MonoClass* klass);
// The operation held by a handle's first field; null for null or a disposed handle.
AsyncOperation* AsyncOperationOfHandle(MonoObject* handle);
// The operation behind a yielded handle, or null for anything else.
AsyncOperation* AsyncOperationOfScriptObject(MonoObject* yielded);
