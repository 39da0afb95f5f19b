// The background load of a resource path (the scripts' Resources.LoadAsync):
// what the resource manager collects for the path, queued on the loading
// thread as one preload operation.
#pragma once

#include <string_view>

class PreloadLevelOperation;

// The caller holds the creator's reference. Without a resource manager, or
// for a path with nothing under it, the operation is born done.
PreloadLevelOperation* LoadResourcesAtPathAsync(std::string_view path);
