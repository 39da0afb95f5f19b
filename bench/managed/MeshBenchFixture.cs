// The managed side of the array benchmarks: a script that writes a full
// mesh's positions, or a texture's pixels, and reads them back.
using QortaEngine;

namespace MeshBench
{
    public static class Fixture
    {
        static Mesh s_Mesh;
        static Vector3[] s_Positions;
        static Texture2D s_Texture;
        static Color32[] s_Pixels;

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

        // A side x side RGBA32 texture and a pixel array; 1 when the texture took them.
        public static int PrepareTexture(int side)
        {
            s_Pixels = new Color32[side * side];
            for (int i = 0; i < s_Pixels.Length; ++i)
                s_Pixels[i] = new Color32((byte)i, (byte)(i >> 8), (byte)(i >> 16), 255);
            s_Texture = new Texture2D(side, side, TextureFormat.RGBA32, false);
            s_Texture.SetPixels32(s_Pixels);
            Color32 last = s_Texture.GetPixels32()[s_Pixels.Length - 1];
            return last.r == s_Pixels[s_Pixels.Length - 1].r && last.g == s_Pixels[s_Pixels.Length - 1].g ? 1 : 0;
        }

        public static int SetPixels32(int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
                s_Texture.SetPixels32(s_Pixels);
            return passes;
        }

        public static int GetPixels32(int passes)
        {
            int length = 0;
            for (int pass = 0; pass < passes; ++pass)
                length = s_Texture.GetPixels32().Length;
            return length;
        }

        // Sets and gets the pixels, passes times; the length read last.
        public static int SetGetPixels32(int passes)
        {
            int length = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                s_Texture.SetPixels32(s_Pixels);
                length = s_Texture.GetPixels32().Length;
            }
            return length;
        }
    }
}
