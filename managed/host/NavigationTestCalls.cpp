// Internal calls through which the managed navigation tests give the scene a
// navigation mesh: an 8 x 8 floor of unit quads at y 0 with a 2 x 2 block
// (x 3..5, z 3..5) left out, or cut in two halves, named by the scene's
// settings; and taking it away again.
#include "managed/host/TestInternalCalls.h"

#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/Object.h"
#include "tools/writers/NavMeshTileWriter.h"

#include <string>

#include <mono/metadata/loader.h>

namespace
{
NavMeshSettings* s_Settings = nullptr;
NavMesh* s_Asset = nullptr;

// The 8 x 8 floor without the cells a skip names.
template<class Skip>
std::string FloorSet(Skip skip)
{
    NavMeshSetWriter set;
    set.tileWidth = set.tileHeight = 8.0f;
    set.maxTiles = 1;
    set.maxPolys = 256;
    NavMeshTileWriter tile;
    tile.bmin = {0, -1, 0};
    tile.bmax = {8, 1, 8};
    tile.AddQuadGrid(8, 8, 0.0f, skip);
    set.records.push_back({1u << 8, tile.Build()});
    return set.Build();
}

void UnloadTestNavigation()
{
    if (s_Settings != nullptr)
    {
        if (GlobalManagerAt(kNavMeshSettingsSlot) == s_Settings)
            SetGlobalManagerSlot(kNavMeshSettingsSlot, nullptr);
        DestroyObjectNoChecks(s_Settings);
    }
    if (s_Asset != nullptr)
        DestroyObjectNoChecks(s_Asset);
    s_Settings = nullptr;
    s_Asset = nullptr;
}

void LoadFloor(const std::string& blob)
{
    UnloadTestNavigation();
    s_Asset = static_cast<NavMesh*>(Object::CreateByClassID(kClassNavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    s_Asset->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
    s_Settings = static_cast<NavMeshSettings*>(
        Object::CreateByClassID(NavMeshSettings::kClassID, 0, kMemManager, kCreateObjectDefault));
    s_Settings->SetNavMesh(s_Asset);
    SetGlobalManagerSlot(kNavMeshSettingsSlot, s_Settings);
    s_Settings->AwakeAfterLoad(kDidLoadFromDisk);
}

void LoadTestNavigation()
{
    LoadFloor(FloorSet([](int c, int r) { return c >= 3 && c < 5 && r >= 3 && r < 5; }));
}

// Two halves, x 0..3 and x 5..8, that no polygon joins.
void LoadSplitNavigation()
{
    LoadFloor(FloorSet([](int c, int) { return c >= 3 && c < 5; }));
}

struct NavigationTestCall
{
    const char* name;
    const void* function;
};
const NavigationTestCall kNavigationTestCalls[] = {
    {"QortaEngine.Tests.NavigationTestCalls::LoadBlockFloor", (const void*)LoadTestNavigation},
    {"QortaEngine.Tests.NavigationTestCalls::LoadSplitFloor", (const void*)LoadSplitNavigation},
    {"QortaEngine.Tests.NavigationTestCalls::UnloadNavigation", (const void*)UnloadTestNavigation},
};
} // namespace

void RegisterNavigationTestCalls()
{
    for (const NavigationTestCall& call : kNavigationTestCalls)
        mono_add_internal_call(call.name, call.function);
}
