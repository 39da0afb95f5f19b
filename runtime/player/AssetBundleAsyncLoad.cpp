// A bundle asset's preload range, queued on the loading thread or loaded at once.
#include "runtime/player/AssetBundleAsyncLoad.h"

#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/serialize/AssetBundle.h"

namespace
{
// Finds the bundle entry for a path and hands its preload instance IDs to a PreloadLevelOperation,
// with finished operations standing in where there is nothing to load, so that LoadAssetAsync has
// one kind of result.
bool IsLoaded(const AssetInfo& info)
{
    return Object::InstanceIDToObjectLocked(info.asset.GetInstanceID()) != nullptr;
}
} // namespace

PreloadLevelOperation* LoadAssetAsync(AssetBundle& bundle, std::string_view path)
{
    const AssetInfo* info = bundle.SelectEntry(path);
    // The null test has to come first, because IsLoaded takes the entry by reference.
    if (info == nullptr || IsLoaded(*info))
        return PreloadLevelOperation::CreateFinished();
    std::vector<int> preload = bundle.PreloadInstanceIDs(*info);
    if (preload.empty())
        return PreloadLevelOperation::CreateFinished();
    return PreloadLevelOperation::CreatePreload(preload.data(), int(preload.size()),
                                                PreloadLevelOperation::kLoadAssetBundle);
}
