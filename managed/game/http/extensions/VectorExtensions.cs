// Nearness of two points.
using QortaEngine;

namespace QorExtensions
{
    public static class VectorExtensions
    {
        // Strict: points exactly the tolerance apart are not near.
        public static bool IsNear(this Vector3 a, Vector3 b, float tolerance)
        {
            return (a - b).length < tolerance;
        }
    }
}
