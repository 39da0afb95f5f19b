// Application folders from the device container.
#include "runtime/ios/ApplicationFolders.h"

#include "platform/ios/DeviceBackup.h"
#include "platform/ios/DeviceContainer.h"

// Turns the device container's path answers into engine strings, asking again on each call and
// keeping nothing here, and passes backup exclusions on to the device layer.
EngineString ApplicationBundlePath()
{
    return EngineString(DeviceContainer::BundlePath());
}

EngineString DocumentsFolderPath()
{
    return EngineString(DeviceContainer::DocumentsPath());
}

EngineString CachesFolderPath()
{
    return EngineString(DeviceContainer::CachesPath());
}

EngineString LibraryFolderPath()
{
    return EngineString(DeviceContainer::LibraryPath());
}

void ExcludePathFromBackup(std::string_view path)
{
    // A string_view need not end in a NUL, so the path goes on as an owned string.
    DeviceBackup::SetExcluded(std::string(path));
}
