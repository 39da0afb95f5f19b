// The copy buffer: one process-wide string, touched only from the main thread.
#include "runtime/core/utility/CopyBuffer.h"

// Never destroyed: static destructors run after the allocator router is detached.
static EngineString& CopyBufferStorage()
{
    static EngineString* buffer = QORTA_NEW(EngineString, kMemString)();
    return *buffer;
}

const EngineString& CopyBuffer()
{
    return CopyBufferStorage();
}

void SetCopyBuffer(std::string_view text)
{
    CopyBufferStorage().assign(text);
}
