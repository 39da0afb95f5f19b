// What changed in a terrain asset, sent to its users with "OnTerrainChanged".
using System;

namespace QortaEngine
{
    [Flags]
    public enum TerrainChangedFlags
    {
        HeightsChanged = 1,
        TreesChanged = 2,
        HeightsChangedLodDeferred = 4,
        FlushAllRenderers = 8,
        DetailsChangedNow = 16,
        DataBeingDestroyed = 256,
    }
}
