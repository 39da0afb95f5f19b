// Application folders from the platform's bundle and sandbox folders.
#include "runtime/device/ApplicationPaths.h"

#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/device/ApplicationFolders.h"

// Builds the bundle paths by joining fixed names, and passes the sandbox folders through a shared
// check that creates them on demand.
EngineString DataPath()
{
    return JoinPath(ApplicationBundlePath(), "Data");
}

EngineString StreamingAssetsPath()
{
    return JoinPath(DataPath(), "Raw");
}

static EngineString ExistingFolderOrEmpty(EngineString folder)
{
    // The empty test comes first, so an unknown folder never reaches the file system calls.
    if (folder.empty() || IsExistingDirectory(folder) || CreateDirectoryRecursive(folder))
        return folder;
    return EngineString();
}

EngineString PersistentDataPath()
{
    return ExistingFolderOrEmpty(DocumentsFolderPath());
}

EngineString TemporaryCachePath()
{
    return ExistingFolderOrEmpty(CachesFolderPath());
}
