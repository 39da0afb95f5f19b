// The application's bundle and sandbox folders, the system font folders, the
// bundle's launch storyboard, and the backup exclusion mark.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <string_view>
#include <vector>

EngineString ApplicationBundlePath();
// Empty when unknown.
EngineString DocumentsFolderPath();
// Empty when unknown.
EngineString CachesFolderPath();
// The user domain's library folder, the root of the bundle cache.
EngineString LibraryFolderPath();
// The system's search-path codes for the user domain's folders.
enum SearchPathDirectory
{
    kLibraryDirectory = 5,
    kDocumentDirectory = 9,
    kCachesDirectory = 13,
};
// The folder of a search-path code; empty for a code the device has no folder for.
EngineString SearchPathForDirectory(int directoryCode);

// The four folders the system font list scans, in the system's order.
std::vector<EngineString> SystemFontFolders();

// The bundle's "UILaunchStoryboardName", read at the first call and the same
// pointer for the rest of the run; null when the bundle has none.
const char* LaunchStoryboardName();

// Keeps the file or folder out of the device backup; IncludePathInBackup
// takes it back in. Failures (a missing file) are not reported.
void ExcludePathFromBackup(std::string_view path);
void IncludePathInBackup(std::string_view path);
