// The native part of a managed MaterialPropertyBlock: the block and a
// reference count, kept in the pointer field right after the managed header.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

struct ScriptPropertyBlock
{
    MaterialPropertyBlock block;
    int referenceCount = 1;
};

// The native block of a managed one, or null (for a null reference too).
MaterialPropertyBlock* ScriptPropertyBlockOf(MonoObject* managed);
