// Loading a bundle asset's preload range: on the loading thread for scripts
// that wait on the result, or at once for the main-asset getter.
#pragma once

#include <string_view>

class AssetBundle;
class PreloadLevelOperation;

// An empty path selects the main asset. A path with no entry, an asset that
// is already loaded or an empty preload range give a finished operation.
// The caller holds the creator's reference.
PreloadLevelOperation* LoadAssetAsync(AssetBundle& bundle, std::string_view path);
