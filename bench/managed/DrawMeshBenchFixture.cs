// The managed side of the one-frame draw benchmark: a script's loop of
// Graphics.DrawMesh(mesh, matrix, material, layer), the same loop calling the
// internal call behind it with a record prepared once (the benchmark binds
// Fixture::Internal_DrawMeshMatrix to the engine's function), and the managed
// bytes a thousand draws add.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using QortaEngine;

namespace DrawMeshBench
{
    // The engine's record of a draw at a matrix, laid out as Graphics passes it.
    [StructLayout(LayoutKind.Sequential)]
    public struct DrawMeshMatrixRecord
    {
        public int layer;
        public int submeshIndex;
        public Matrix4x4 matrix;
        public int castShadows;
        public int receiveShadows;
    }

    public static class Fixture
    {
        static Mesh s_Mesh;
        static Material s_Material;
        static Matrix4x4 s_Matrix;

        // A quad mesh and the matrix; 1 when the mesh took its geometry.
        public static int Prepare(int unused)
        {
            s_Mesh = new Mesh();
            s_Mesh.vertices = new[] { new Vector3(-1, -1, 0), new Vector3(1, -1, 0), new Vector3(1, 1, 0), new Vector3(-1, 1, 0) };
            s_Mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
            s_Matrix = Matrix4x4.identity;
            s_Matrix.m03 = 2f;
            return s_Mesh.vertexCount == 4 ? 1 : 0;
        }

        public static void Use(Material material) { s_Material = material; }
        public static Mesh PreparedMesh() { return s_Mesh; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawMeshMatrix(ref DrawMeshMatrixRecord arguments, MaterialPropertyBlock properties, Material material, Mesh mesh, Camera camera);

        public static int DrawThroughInternalCall(int count)
        {
            DrawMeshMatrixRecord record = new DrawMeshMatrixRecord();
            record.matrix = s_Matrix;
            record.castShadows = 1;
            record.receiveShadows = 1;
            for (int i = 0; i < count; ++i)
                Internal_DrawMeshMatrix(ref record, null, s_Material, s_Mesh, null);
            return count;
        }

        public static int Draw(int count)
        {
            for (int i = 0; i < count; ++i)
                Graphics.DrawMesh(s_Mesh, s_Matrix, s_Material, 0);
            return count;
        }

        // The same count of the cheapest internal call (an empty device call):
        // what the managed-to-native transition alone costs.
        public static int Transitions(int count)
        {
            for (int i = 0; i < count; ++i)
                GL.InvalidateState();
            return count;
        }

        // Bytes of the managed heap that 1,000 draws add (after one to warm up).
        public static int BytesPerThousand(int unused)
        {
            Draw(1);
            long before = GC.GetTotalMemory(false);
            Draw(1000);
            long after = GC.GetTotalMemory(false);
            return (int)(after - before);
        }
    }
}
