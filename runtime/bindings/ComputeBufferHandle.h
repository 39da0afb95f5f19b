// The managed ComputeBuffer keeps its native buffer's pointer in its first
// field; every binding that takes a buffer reads it here.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

class ComputeBuffer;

// The native buffer of a managed buffer; null for a null or released one.
ComputeBuffer* ComputeBufferOf(MonoObject* buffer);
void SetComputeBufferOf(MonoObject* buffer, ComputeBuffer* native);
// The buffer's device id; 0 for none.
int ComputeBufferIDOf(MonoObject* buffer);
