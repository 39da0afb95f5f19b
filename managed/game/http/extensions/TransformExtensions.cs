// Distances and directions between a transform and points, the nearest and
// farthest of several transforms, line of sight, the rectangle a transform
// covers on screen, and the direct children.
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

        // The first thing a ray toward the target meets must be the target
        // itself (a body's transform stands for its colliders): anything in
        // between, or a target without a collider, answers false. Objects on
        // the ignore-raycast layer do not block.
        public static bool CanSee(this Transform transform, Transform target)
        {
            RaycastHit hit;
            Vector3 from = transform.position;
            if (!Physics.RaycastWithHitDefaults(from, target.position - from, out hit))
                return false;
            return hit.transform == target;
        }

        // A rectangle of the given size centred on the transform as the main
        // camera shows it, with y measured down from the screen's top edge.
        public static Rect ScreenRect(this Transform transform, float width, float height)
        {
            Vector3 p = Camera.main.WorldToScreenPoint(transform.position);
            float top = (float)Screen.height - p.y;
            return new Rect(p.x - width / 2f, top - height / 2f, width, height);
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
