// Base directory and absolute paths.
#include "runtime/core/files/BaseDirectory.h"

#include "runtime/core/utility/PathUtility.h"

// Never destroyed: static destructors run after the allocator router is detached.
static EngineString& BaseDirectoryStorage()
{
    static EngineString* directory = QORTA_NEW(EngineString, kMemString)();
    return *directory;
}

EngineString MakeAbsolutePath(std::string_view path)
{
    if (!path.empty() && path.front() == '/')
        return EngineString(path);
    return JoinPath(BaseDirectoryStorage(), path);
}

void SetBaseDirectory(std::string_view path)
{
    BaseDirectoryStorage().assign(path);
}

void ClearBaseDirectory()
{
    EngineString().swap(BaseDirectoryStorage());
}

const EngineString& BaseDirectory()
{
    return BaseDirectoryStorage();
}
