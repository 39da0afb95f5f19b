/*
 * Gathers the instance IDs of a path's entries and their dependencies and hands them over as one
 * background load; without a resource manager the set stays empty.
 */
#include "runtime/player/ResourceAsyncLoad.h"

#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/player/ResourceLookup.h"
#include "runtime/player/ResourceManager.h"

#include <set>
#include <vector>

PreloadLevelOperation* LoadResourcesAtPathAsync(std::string_view path)
{
    std::set<int> instanceIDs;
    if (const ResourceManager* manager = ResourceManagerInstance())
    {
        std::vector<int> collected = CollectResourceIDsForAsyncLoad(*manager, path);
        instanceIDs.insert(collected.begin(), collected.end());
    }
    return LoadResourceAsync(instanceIDs);
}
