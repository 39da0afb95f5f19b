// The terrain instance handle table: a map from an ever-growing number.
#include "runtime/bindings/TerrainInstanceHandles.h"

#include "runtime/terrain/TerrainInstance.h"

#include <map>

namespace
{
struct TerrainHandleTable
{
    std::map<intptr_t, std::unique_ptr<TerrainInstance>> live;
    intptr_t next = 1;
};
TerrainHandleTable& Table()
{
    static TerrainHandleTable table;
    return table;
}
} // namespace

namespace TerrainInstanceHandles
{
intptr_t Add(std::unique_ptr<TerrainInstance> instance)
{
    TerrainHandleTable& table = Table();
    const intptr_t handle = table.next++;
    table.live.emplace(handle, std::move(instance));
    return handle;
}

TerrainInstance* Find(intptr_t handle)
{
    TerrainHandleTable& table = Table();
    auto entry = table.live.find(handle);
    return entry != table.live.end() ? entry->second.get() : nullptr;
}

bool Release(intptr_t handle)
{
    TerrainHandleTable& table = Table();
    auto entry = table.live.find(handle);
    if (entry == table.live.end())
        return false;
    // Out of the table before the instance goes: its destruction may call
    // back into code that looks handles up.
    std::unique_ptr<TerrainInstance> instance = std::move(entry->second);
    table.live.erase(entry);
    instance.reset();
    return true;
}

int LiveCount() { return (int)Table().live.size(); }
} // namespace TerrainInstanceHandles
