// Combines the meshes of static game objects into a few batches at run time:
// the managed combine chooses, orders and cuts the objects, the engine makes
// the combined vertices, then gives each sub-mesh its index range.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    public sealed class StaticBatchingUtility
    {
        // Every loaded game object at or below root (all of them for null).
        public static void CombineStaticObjects(GameObject staticBatchRoot)
        {
            StaticBatch.Combine(staticBatchRoot, false);
        }

        // The given objects; root (may be null) becomes their batches' root.
        public static void CombineStaticObjects(GameObject[] gos, GameObject staticBatchRoot)
        {
            StaticBatch.CombineGameObjects(gos, staticBatchRoot);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Mesh InternalCombineVertices(MeshSubsetCombineUtility.MeshInstance[] meshes, string meshName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalCombineIndices(MeshSubsetCombineUtility.SubMeshInstance[] submeshes, Mesh combinedMesh);
    }

    // The two records the batching combine hands to the engine.
    internal class MeshSubsetCombineUtility
    {
        [StructLayout(LayoutKind.Sequential)]
        public struct MeshInstance
        {
            public int meshInstanceId;
            public Matrix4x4 transform;
            public Vector4 lightmapTilingOffset;
        }

        [StructLayout(LayoutKind.Sequential)]
        public struct SubMeshInstance
        {
            public int meshInstanceId;
            public int vertexOffset;
            public int gameObjectInstanceId;
            public int subMeshIndex;
            public Matrix4x4 transform;
        }
    }
}
