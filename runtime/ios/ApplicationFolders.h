// The application's bundle and sandbox folders, and the backup exclusion mark.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <string_view>

EngineString ApplicationBundlePath();
// Empty when unknown.
EngineString DocumentsFolderPath();
// Empty when unknown.
EngineString CachesFolderPath();
// The user domain's library folder, the root of the bundle cache.
EngineString LibraryFolderPath();
// Keeps the file or folder out of the device backup.
void ExcludePathFromBackup(std::string_view path);
