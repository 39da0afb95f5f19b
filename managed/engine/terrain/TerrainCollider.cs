// The collider of a terrain: a height field of its terrain data, with the
// capsules of trees whose prefabs carry one.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class TerrainCollider : Collider
    {
        public TerrainCollider() {}

        public extern TerrainData terrainData
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
