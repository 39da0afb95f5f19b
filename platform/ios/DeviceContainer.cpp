// The container's root and folders.
#include "platform/ios/DeviceContainer.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

// Decides where the application's folders live and builds their paths from one root. The root is
// settled lazily: the first path request resolves the default and creates the sandbox folders,
// unless SetRoot did so before. The root and the bundle override are shared state behind one
// mutex, which is not recursive, so code holding it must not call CurrentRoot.
const char* const DeviceContainer::kRootEnvironmentVariable = "QORTA_DEVICE_ROOT";
const char* const DeviceContainer::kBundleName = "Qorta.app";

namespace
{
    std::mutex s_RootMutex;
    std::string s_Root;
    std::string s_BundlePath;

    // Tries the sources in order and treats an empty variable like an unset one. With only
    // HOME=/home/u set, the result is /home/u/.local/share/qorta/device. It takes no lock, so
    // callers may hold s_RootMutex.
    std::string DefaultRoot()
    {
        const char* chosen = getenv(DeviceContainer::kRootEnvironmentVariable);
        if (chosen && *chosen)
            return chosen;
        const char* data = getenv("XDG_DATA_HOME");
        if (data && *data)
            return std::string(data) + "/qorta/device";
        const char* home = getenv("HOME");
        if (home && *home)
            return std::string(home) + "/.local/share/qorta/device";
        return "/tmp/qorta/device";
    }

    // mkdir -p; failures show up later when the folders are used.
    void MakeFolders(const std::string& path)
    {
        // Creates each prefix in turn: "/a/b" makes "/a", then "/a/b". The search starts at 1 so
        // that the leading slash does not give an empty prefix. The end test must come before the
        // step, because npos + 1 wraps to 0 and would start over.
        for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1))
        {
            std::string prefix = path.substr(0, slash);
            if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
                return;
            if (slash == std::string::npos)
                return;
        }
    }

    void InstallSandbox(const std::string& root)
    {
        MakeFolders(root + "/Documents");
        // This creates Library as well, as the parent of Caches.
        MakeFolders(root + "/Library/Caches");
        MakeFolders(root + "/Library/Preferences");
    }

    // The root in use, resolving and installing the default on first use.
    std::string CurrentRoot()
    {
        std::lock_guard<std::mutex> lock(s_RootMutex);
        // Empty means not settled yet. Once set, later changes to the environment have no effect
        // until SetRoot is called with an empty string.
        if (s_Root.empty())
        {
            s_Root = DefaultRoot();
            InstallSandbox(s_Root);
        }
        return s_Root;
    }
}

void DeviceContainer::SetRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(s_RootMutex);
    s_Root = root.empty() ? DefaultRoot() : root;
    // "/tmp/x//" becomes "/tmp/x", so that appended folders get a single slash. The size test
    // keeps a root of "/" from becoming empty, which would read as unsettled.
    while (s_Root.size() > 1 && s_Root.back() == '/')
        s_Root.pop_back();
    InstallSandbox(s_Root);
}

std::string DeviceContainer::Root()
{
    return CurrentRoot();
}

void DeviceContainer::SetBundlePath(const std::string& bundlePath)
{
    std::lock_guard<std::mutex> lock(s_RootMutex);
    s_BundlePath = bundlePath;
    while (s_BundlePath.size() > 1 && s_BundlePath.back() == '/')
        s_BundlePath.pop_back();
}

std::string DeviceContainer::BundlePath()
{
    {
        // The inner scope releases the mutex before CurrentRoot locks it again; holding it across
        // that call would deadlock.
        std::lock_guard<std::mutex> lock(s_RootMutex);
        if (!s_BundlePath.empty())
            return s_BundlePath;
    }
    return CurrentRoot() + "/" + kBundleName;
}

std::string DeviceContainer::DocumentsPath()
{
    return CurrentRoot() + "/Documents";
}

std::string DeviceContainer::LibraryPath()
{
    return CurrentRoot() + "/Library";
}

std::string DeviceContainer::CachesPath()
{
    return CurrentRoot() + "/Library/Caches";
}

std::string DeviceContainer::PreferencesPath()
{
    return CurrentRoot() + "/Library/Preferences";
}

std::vector<std::string> DeviceContainer::SystemFontFolders()
{
    // Only the paths are built; no folder is created here.
    std::string fonts = CurrentRoot() + "/System/Library/Fonts/";
    return { fonts + "Cache", fonts + "AppFonts", fonts + "Core", fonts + "Extra" };
}
