// The handles managed Terrain scripts hold for their native terrain
// instances. A script holds a number, never an address: every call looks
// the number up, so a stale or forged value finds nothing instead of
// memory. Numbers are never given out twice.
#pragma once

#include <cstdint>
#include <memory>

class TerrainInstance;

namespace TerrainInstanceHandles
{
// Takes the instance; the handle is never 0.
intptr_t Add(std::unique_ptr<TerrainInstance> instance);
// Null for 0, an unknown or a released handle.
TerrainInstance* Find(intptr_t handle);
// Destroys the instance; false when the handle was not live.
bool Release(intptr_t handle);
int LiveCount();
} // namespace TerrainInstanceHandles
