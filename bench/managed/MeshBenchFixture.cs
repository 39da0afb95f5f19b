// The managed side of the mesh vertices benchmark: a script that writes a
// full mesh's positions and reads them back.
using QortaEngine;

namespace MeshBench
{
    public static class Fixture
    {
        static Mesh s_Mesh;
        static Vector3[] s_Positions;

        // A mesh and a position array of the count; 1 when the mesh took them.
        public static int Prepare(int count)
        {
            s_Positions = new Vector3[count];
            for (int i = 0; i < count; ++i)
                s_Positions[i] = new Vector3(i, i * 0.5f, -i);
            s_Mesh = new Mesh();
            s_Mesh.vertices = s_Positions;
            return s_Mesh.vertexCount == count && s_Mesh.vertices[count - 1] == s_Positions[count - 1] ? 1 : 0;
        }

        public static int Set(int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
                s_Mesh.vertices = s_Positions;
            return passes;
        }

        public static int Get(int passes)
        {
            int length = 0;
            for (int pass = 0; pass < passes; ++pass)
                length = s_Mesh.vertices.Length;
            return length;
        }

        // Sets and gets the vertices, passes times; the length read last.
        public static int SetGet(int passes)
        {
            int length = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                s_Mesh.vertices = s_Positions;
                length = s_Mesh.vertices.Length;
            }
            return length;
        }
    }
}
