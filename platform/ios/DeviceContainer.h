// The application's bundle and sandbox folders. On Linux they all live under
// one root folder: chosen by a test, by the environment variable
// QORTA_DEVICE_ROOT, or by default the user's data folder ("qorta/device").
//
//   <root>/Qorta.app              the bundle; its "Data" folder is the player's data
//   <root>/Documents
//   <root>/Library
//   <root>/Library/Caches
//   <root>/Library/Preferences    the user defaults
//   <root>/System/Library/Fonts   the system's fonts (Cache, AppFonts, Core, Extra)
//
// The sandbox folders exist from the moment a root is in use, as they do on
// an installed device; the bundle is whatever the data builder put there.
#pragma once

#include <string>
#include <vector>

class DeviceContainer
{
public:
    static const char* const kRootEnvironmentVariable;
    static const char* const kBundleName;

    // An empty root goes back to the default.
    static void SetRoot(const std::string& root);
    // A bundle somewhere else than under the root (a player started on a Data
    // folder's parent); an empty path goes back to <root>/Qorta.app.
    static void SetBundlePath(const std::string& bundlePath);
    static std::string Root();

    static std::string BundlePath();
    static std::string DocumentsPath();
    static std::string LibraryPath();
    static std::string CachesPath();
    static std::string PreferencesPath();
    // The system font folders, in the system's order; they exist only where
    // a test or the data builder put fonts.
    static std::vector<std::string> SystemFontFolders();
};
