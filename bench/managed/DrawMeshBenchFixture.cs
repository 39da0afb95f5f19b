// The managed side of the one-frame draw benchmark: a script's loop of
// Graphics.DrawMesh(mesh, matrix, material, layer), and the managed bytes a
// thousand such draws add.
using System;
using QortaEngine;

namespace DrawMeshBench
{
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
