// The engine's stand-in for the system clipboard, which the scripts read and
// write, and identity callbacks for hooks that must be given but change nothing.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <string_view>

const EngineString& CopyBuffer();
void SetCopyBuffer(std::string_view text);

inline void* IdentityPointer(void* pointer) { return pointer; }
inline int IdentityInt(int value) { return value; }
