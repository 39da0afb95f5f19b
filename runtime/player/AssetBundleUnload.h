// Releasing a bundle: its files are closed in the persistent manager and
// the objects loaded from them are destroyed or detached from the files.
#pragma once

#include <string_view>

class AssetBundle;

// Holds the loading thread's operation lock for the whole unload. The bundle
// object itself is destroyed.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);
// Destroys every live object of the file and forgets the file's IDs.
void UnloadAllObjectsOfFile(std::string_view fileName);
