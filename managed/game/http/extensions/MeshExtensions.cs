// In-place edits of a mesh's vertices and normals: each reads the array once,
// changes it and writes it back; vertex edits recompute the bounds.
using QortaEngine;

namespace QorExtensions
{
    public static class MeshExtensions
    {
        public static void Scale(this Mesh mesh, float factor)
        {
            Vector3[] vertices = mesh.vertices;
            for (int i = 0; i < vertices.Length; ++i)
                vertices[i] = vertices[i] * factor;
            WriteVertices(mesh, vertices);
        }

        public static void Scale(this Mesh mesh, Vector3 factors)
        {
            Vector3[] vertices = mesh.vertices;
            for (int i = 0; i < vertices.Length; ++i)
                vertices[i] = new Vector3(vertices[i].x * factors.x, vertices[i].y * factors.y, vertices[i].z * factors.z);
            WriteVertices(mesh, vertices);
        }

        // Each vertex moves along its own normal by a fresh random share of
        // amount. A mesh with fewer normals than vertices fails at the first
        // vertex without one, before anything is written back.
        public static void Roughen(this Mesh mesh, float amount)
        {
            Vector3[] vertices = mesh.vertices;
            Vector3[] normals = mesh.normals;
            for (int i = 0; i < vertices.Length; ++i)
            {
                float r = RandomUtil.Value;
                vertices[i] = vertices[i] + normals[i] * (r * amount);
            }
            WriteVertices(mesh, vertices);
        }

        // The triangles keep their winding: only the shading turns inside out.
        public static void FlipNormals(this Mesh mesh)
        {
            Vector3[] normals = mesh.normals;
            for (int i = 0; i < normals.Length; ++i)
                normals[i] = normals[i] * -1f;
            mesh.normals = normals;
        }

        static void WriteVertices(Mesh mesh, Vector3[] vertices)
        {
            mesh.vertices = vertices;
            mesh.RecalculateBounds();
        }
    }
}
