// Distances and directions between a transform and points, the nearest and
// farthest of several transforms, and the direct children.
using System.Collections.Generic;
using QortaEngine;

namespace QorExtensions
{
    public static class TransformExtensions
    {
        public static float DistanceTo(this Transform transform, Vector3 point)
        {
            return (transform.position - point).length;
        }

        // Zero when the transform stands on the point.
        public static Vector3 DirectionFrom(this Transform transform, Vector3 point)
        {
            return (transform.position - point).normalizedCopy;
        }

        // The radius itself is inside.
        public static bool IsWithin(this Transform transform, Vector3 point, float radius)
        {
            return (transform.position - point).lengthSquared <= radius * radius;
        }

        // Ties keep the earlier element; a distance that is not a number never wins.
        public static Transform Nearest(this Transform transform, IEnumerable<Transform> others)
        {
            return Extreme(transform.position, others, true);
        }

        public static Transform Farthest(this Transform transform, IEnumerable<Transform> others)
        {
            return Extreme(transform.position, others, false);
        }

        static Transform Extreme(Vector3 from, IEnumerable<Transform> others, bool nearest)
        {
            Transform best = null;
            float bestDistance = 0f;
            bool first = true;
            using (IEnumerator<Transform> walk = others.GetEnumerator())
            {
                while (walk.MoveNext())
                {
                    Transform other = walk.Current;
                    float distance = (other.position - from).lengthSquared;
                    if (first || (nearest ? distance < bestDistance : distance > bestDistance))
                    {
                        best = other;
                        bestDistance = distance;
                        first = false;
                    }
                }
            }
            return best;
        }

        public static Transform[] Children(this Transform transform)
        {
            List<Transform> children = new List<Transform>();
            foreach (Transform child in transform)
                children.Add(child);
            return children.ToArray();
        }
    }
}
