// The scene mesh as triangles: the vertices, three indices a triangle and the
// navigation layer of each triangle.
namespace QortaEngine
{
    public struct NavMeshTriangulationData
    {
        public Vector3[] vertices;
        public int[] indices;
        public int[] layers;
    }
}
