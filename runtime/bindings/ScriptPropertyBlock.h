// The native part of a managed MaterialPropertyBlock: the block, owned by the
// managed object alone and kept in the pointer field right after its header.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

struct ScriptPropertyBlock
{
    MaterialPropertyBlock block;
};

// The native block of a managed one, or null (for a null reference too).
MaterialPropertyBlock* ScriptPropertyBlockOf(MonoObject* managed);
