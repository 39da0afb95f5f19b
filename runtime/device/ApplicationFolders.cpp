// Application folders from the device container, and the bundle's information.
#include "runtime/device/ApplicationFolders.h"

#include "platform/ios/DeviceBackup.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceContainer.h"

#include <cstring>

namespace
{
    const char kLaunchStoryboardNameKey[] = "UILaunchStoryboardName";
}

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
    DeviceBackup::SetExcluded(std::string(path));
}

void IncludePathInBackup(std::string_view path)
{
    DeviceBackup::ClearExcluded(std::string(path));
}

EngineString SearchPathForDirectory(int directoryCode)
{
    switch (directoryCode)
    {
        case kLibraryDirectory: return LibraryFolderPath();
        case kDocumentDirectory: return DocumentsFolderPath();
        case kCachesDirectory: return CachesFolderPath();
        default: return EngineString();
    }
}

std::vector<EngineString> SystemFontFolders()
{
    std::vector<EngineString> folders;
    for (const std::string& folder : DeviceContainer::SystemFontFolders())
        folders.emplace_back(folder);
    return folders;
}

const char* LaunchStoryboardName()
{
    // A local static: a second caller waits for the first read instead of
    // seeing "already read" before the name is there. Kept for the run.
    static const char* const s_LaunchStoryboardName = [] {
        std::string name;
        return DeviceBundle::InfoValue(kLaunchStoryboardNameKey, name) ? strdup(name.c_str()) : nullptr;
    }();
    return s_LaunchStoryboardName;
}
