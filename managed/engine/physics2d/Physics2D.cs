// The script face of the 2D world: settings, collision ignoring and every
// query in its three shapes (one hit by value, all hits in a new array, hits
// written into the caller's array). Short overloads drop arguments from the
// right: maximum depth, minimum depth, layer mask, distance.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public struct RaycastHit2D : IComparable<RaycastHit2D>
    {
        Vector2 m_Centroid;
        Vector2 m_Point;
        Vector2 m_Normal;
        float m_Distance;
        float m_Fraction;
#pragma warning disable 649 // written by the engine
        Collider2D m_Collider;
#pragma warning restore 649

        public Vector2 shapeCenter { get { return m_Centroid; } set { m_Centroid = value; } }
        public Vector2 point { get { return m_Point; } set { m_Point = value; } }
        public Vector2 normal { get { return m_Normal; } set { m_Normal = value; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }
        public float fraction { get { return m_Fraction; } set { m_Fraction = value; } }
        public Collider2D collider { get { return m_Collider; } }

        public Rigidbody2D rigidbody
        {
            get { return m_Collider != null ? m_Collider.attachedRigidbody : null; }
        }

        public Transform transform
        {
            get
            {
                Rigidbody2D body = rigidbody;
                if (body != null)
                    return body.transform;
                return m_Collider != null ? m_Collider.transform : null;
            }
        }

        // Hits with a live collider first, by ascending fraction; two hits
        // without one are equal, so that sorting keeps its contract.
        public int Compare(RaycastHit2D other)
        {
            bool live = m_Collider != null;
            bool otherLive = other.m_Collider != null;
            if (!live)
                return otherLive ? 1 : 0;
            if (!otherLive)
                return -1;
            return m_Fraction.CompareTo(other.m_Fraction);
        }

        // Sorting an array or list of hits orders them by Compare.
        int IComparable<RaycastHit2D>.CompareTo(RaycastHit2D other) { return Compare(other); }

        public static implicit operator bool(RaycastHit2D hit) { return hit.m_Collider != null; }
    }

    public class Physics2D
    {
        public const int IgnoreRaycastLayerMask = 1 << 2;
        public const int DefaultRaycastLayerMask = ~IgnoreRaycastLayerMask;
        public const int EveryLayerMask = ~0;

        static List<Rigidbody2D> m_HeldBodies = new List<Rigidbody2D>();

        public static extern int velocityIterations { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int positionIterations { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static Vector2 gravity
        {
            get { Vector2 value; INTERNAL_get_gravity(out value); return value; }
            set { INTERNAL_set_gravity(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_gravity(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_gravity(ref Vector2 value);
        public static extern bool raycastsHitTriggers { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool raycastsStartInColliders { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool deleteStopsCallbacks { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool changeStopsCallbacks { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float velocityThreshold { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float maxLinearCorrection { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float maxAngularCorrection { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float maxTranslationSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float maxRotationSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float minPenetrationForPenalty { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float baumgarteScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float baumgarteTOIScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float timeToSleep { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float linearSleepTolerance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float angularSleepTolerance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void IgnoreCollision(Collider2D collider1, Collider2D collider2, bool ignore);
        public static void IgnoreCollision(Collider2D collider1, Collider2D collider2) { IgnoreCollision(collider1, collider2, true); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetIgnoreCollision(Collider2D collider1, Collider2D collider2);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
        public static void IgnoreLayerCollision(int layer1, int layer2) { IgnoreLayerCollision(layer1, layer2, true); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetIgnoreLayerCollision(int layer1, int layer2);

        const float kNegInf = float.NegativeInfinity;
        const float kPosInf = float.PositiveInfinity;

        static void CheckResults(Array results)
        {
            if (results == null)
                throw new ArgumentNullException("results");
        }

        // Line casts.
        public static RaycastHit2D Linecast(Vector2 start, Vector2 end, int layerMask, float minDepth, float maxDepth)
        {
            RaycastHit2D hit = new RaycastHit2D();
            INTERNAL_CALL_Internal_Linecast(ref start, ref end, layerMask, minDepth, maxDepth, out hit);
            return hit;
        }
        public static RaycastHit2D Linecast(Vector2 start, Vector2 end, int layerMask, float minDepth) { return Linecast(start, end, layerMask, minDepth, kPosInf); }
        public static RaycastHit2D Linecast(Vector2 start, Vector2 end, int layerMask) { return Linecast(start, end, layerMask, kNegInf, kPosInf); }
        public static RaycastHit2D Linecast(Vector2 start, Vector2 end) { return Linecast(start, end, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static RaycastHit2D[] LinecastAll(Vector2 start, Vector2 end, int layerMask, float minDepth, float maxDepth) { return INTERNAL_CALL_LinecastAll(ref start, ref end, layerMask, minDepth, maxDepth); }
        public static RaycastHit2D[] LinecastAll(Vector2 start, Vector2 end, int layerMask, float minDepth) { return LinecastAll(start, end, layerMask, minDepth, kPosInf); }
        public static RaycastHit2D[] LinecastAll(Vector2 start, Vector2 end, int layerMask) { return LinecastAll(start, end, layerMask, kNegInf, kPosInf); }
        public static RaycastHit2D[] LinecastAll(Vector2 start, Vector2 end) { return LinecastAll(start, end, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static int LinecastNonAlloc(Vector2 start, Vector2 end, RaycastHit2D[] results, int layerMask, float minDepth, float maxDepth)
        {
            CheckResults(results);
            return INTERNAL_CALL_LinecastNonAlloc(ref start, ref end, results, layerMask, minDepth, maxDepth);
        }
        public static int LinecastNonAlloc(Vector2 start, Vector2 end, RaycastHit2D[] results, int layerMask, float minDepth) { return LinecastNonAlloc(start, end, results, layerMask, minDepth, kPosInf); }
        public static int LinecastNonAlloc(Vector2 start, Vector2 end, RaycastHit2D[] results, int layerMask) { return LinecastNonAlloc(start, end, results, layerMask, kNegInf, kPosInf); }
        public static int LinecastNonAlloc(Vector2 start, Vector2 end, RaycastHit2D[] results) { return LinecastNonAlloc(start, end, results, DefaultRaycastLayerMask, kNegInf, kPosInf); }

        // Ray casts.
        public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth)
        {
            RaycastHit2D hit = new RaycastHit2D();
            INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, distance, layerMask, minDepth, maxDepth, out hit);
            return hit;
        }
        public static RaycastHit2D RaycastFromMinDepth(Vector2 origin, Vector2 direction, float distance, int layerMask, float minDepth) { return Raycast(origin, direction, distance, layerMask, minDepth, kPosInf); }
        public static RaycastHit2D RaycastAnyDepth(Vector2 origin, Vector2 direction, float distance, int layerMask) { return Raycast(origin, direction, distance, layerMask, kNegInf, kPosInf); }
        public static RaycastHit2D RaycastWithDistance(Vector2 origin, Vector2 direction, float distance) { return Raycast(origin, direction, distance, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static RaycastHit2D RaycastDefaults(Vector2 origin, Vector2 direction) { return Raycast(origin, direction, kPosInf, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static RaycastHit2D[] RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth) { return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, layerMask, minDepth, maxDepth); }
        public static RaycastHit2D[] RaycastAllFromMinDepth(Vector2 origin, Vector2 direction, float distance, int layerMask, float minDepth) { return RaycastAll(origin, direction, distance, layerMask, minDepth, kPosInf); }
        public static RaycastHit2D[] RaycastAllAnyDepth(Vector2 origin, Vector2 direction, float distance, int layerMask) { return RaycastAll(origin, direction, distance, layerMask, kNegInf, kPosInf); }
        public static RaycastHit2D[] RaycastAllWithDistance(Vector2 origin, Vector2 direction, float distance) { return RaycastAll(origin, direction, distance, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static RaycastHit2D[] RaycastAllDefaults(Vector2 origin, Vector2 direction) { return RaycastAll(origin, direction, kPosInf, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static int RaycastNonAlloc(Vector2 origin, Vector2 direction, RaycastHit2D[] results, float distance, int layerMask, float minDepth, float maxDepth)
        {
            CheckResults(results);
            return INTERNAL_CALL_RaycastNonAlloc(ref origin, ref direction, results, distance, layerMask, minDepth, maxDepth);
        }
        public static int RaycastNonAlloc(Vector2 origin, Vector2 direction, RaycastHit2D[] results, float distance, int layerMask, float minDepth) { return RaycastNonAlloc(origin, direction, results, distance, layerMask, minDepth, kPosInf); }
        public static int RaycastNonAlloc(Vector2 origin, Vector2 direction, RaycastHit2D[] results, float distance, int layerMask) { return RaycastNonAlloc(origin, direction, results, distance, layerMask, kNegInf, kPosInf); }
        public static int RaycastNonAlloc(Vector2 origin, Vector2 direction, RaycastHit2D[] results, float distance) { return RaycastNonAlloc(origin, direction, results, distance, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static int RaycastNonAlloc(Vector2 origin, Vector2 direction, RaycastHit2D[] results) { return RaycastNonAlloc(origin, direction, results, kPosInf, DefaultRaycastLayerMask, kNegInf, kPosInf); }

        // Circle casts.
        public static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth)
        {
            RaycastHit2D hit = new RaycastHit2D();
            INTERNAL_CALL_Internal_CircleCast(ref origin, radius, ref direction, distance, layerMask, minDepth, maxDepth, out hit);
            return hit;
        }
        public static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction, float distance, int layerMask, float minDepth) { return CircleCast(origin, radius, direction, distance, layerMask, minDepth, kPosInf); }
        public static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction, float distance, int layerMask) { return CircleCast(origin, radius, direction, distance, layerMask, kNegInf, kPosInf); }
        public static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction, float distance) { return CircleCast(origin, radius, direction, distance, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction) { return CircleCast(origin, radius, direction, kPosInf, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static RaycastHit2D[] CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth) { return INTERNAL_CALL_CircleCastAll(ref origin, radius, ref direction, distance, layerMask, minDepth, maxDepth); }
        public static RaycastHit2D[] CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance, int layerMask, float minDepth) { return CircleCastAll(origin, radius, direction, distance, layerMask, minDepth, kPosInf); }
        public static RaycastHit2D[] CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance, int layerMask) { return CircleCastAll(origin, radius, direction, distance, layerMask, kNegInf, kPosInf); }
        public static RaycastHit2D[] CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance) { return CircleCastAll(origin, radius, direction, distance, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static RaycastHit2D[] CircleCastAll(Vector2 origin, float radius, Vector2 direction) { return CircleCastAll(origin, radius, direction, kPosInf, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static int CircleCastNonAlloc(Vector2 origin, float radius, Vector2 direction, RaycastHit2D[] results, float distance, int layerMask, float minDepth, float maxDepth)
        {
            CheckResults(results);
            return INTERNAL_CALL_CircleCastNonAlloc(ref origin, radius, ref direction, results, distance, layerMask, minDepth, maxDepth);
        }
        public static int CircleCastNonAlloc(Vector2 origin, float radius, Vector2 direction, RaycastHit2D[] results, float distance, int layerMask, float minDepth) { return CircleCastNonAlloc(origin, radius, direction, results, distance, layerMask, minDepth, kPosInf); }
        public static int CircleCastNonAlloc(Vector2 origin, float radius, Vector2 direction, RaycastHit2D[] results, float distance, int layerMask) { return CircleCastNonAlloc(origin, radius, direction, results, distance, layerMask, kNegInf, kPosInf); }
        public static int CircleCastNonAlloc(Vector2 origin, float radius, Vector2 direction, RaycastHit2D[] results, float distance) { return CircleCastNonAlloc(origin, radius, direction, results, distance, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static int CircleCastNonAlloc(Vector2 origin, float radius, Vector2 direction, RaycastHit2D[] results) { return CircleCastNonAlloc(origin, radius, direction, results, kPosInf, DefaultRaycastLayerMask, kNegInf, kPosInf); }

        // Box casts (angle in degrees).
        public static RaycastHit2D BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth)
        {
            RaycastHit2D hit = new RaycastHit2D();
            INTERNAL_CALL_Internal_BoxCast(ref origin, ref size, angle, ref direction, distance, layerMask, minDepth, maxDepth, out hit);
            return hit;
        }
        public static RaycastHit2D BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction, float distance, int layerMask, float minDepth) { return BoxCast(origin, size, angle, direction, distance, layerMask, minDepth, kPosInf); }
        public static RaycastHit2D BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction, float distance, int layerMask) { return BoxCast(origin, size, angle, direction, distance, layerMask, kNegInf, kPosInf); }
        public static RaycastHit2D BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction, float distance) { return BoxCast(origin, size, angle, direction, distance, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static RaycastHit2D BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction) { return BoxCast(origin, size, angle, direction, kPosInf, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static RaycastHit2D[] BoxCastAll(Vector2 origin, Vector2 size, float angle, Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth) { return INTERNAL_CALL_BoxCastAll(ref origin, ref size, angle, ref direction, distance, layerMask, minDepth, maxDepth); }
        public static RaycastHit2D[] BoxCastAll(Vector2 origin, Vector2 size, float angle, Vector2 direction, float distance, int layerMask, float minDepth) { return BoxCastAll(origin, size, angle, direction, distance, layerMask, minDepth, kPosInf); }
        public static RaycastHit2D[] BoxCastAll(Vector2 origin, Vector2 size, float angle, Vector2 direction, float distance, int layerMask) { return BoxCastAll(origin, size, angle, direction, distance, layerMask, kNegInf, kPosInf); }
        public static RaycastHit2D[] BoxCastAll(Vector2 origin, Vector2 size, float angle, Vector2 direction, float distance) { return BoxCastAll(origin, size, angle, direction, distance, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static RaycastHit2D[] BoxCastAll(Vector2 origin, Vector2 size, float angle, Vector2 direction) { return BoxCastAll(origin, size, angle, direction, kPosInf, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static int BoxCastNonAlloc(Vector2 origin, Vector2 size, float angle, Vector2 direction, RaycastHit2D[] results, float distance, int layerMask, float minDepth, float maxDepth)
        {
            CheckResults(results);
            return INTERNAL_CALL_BoxCastNonAlloc(ref origin, ref size, angle, ref direction, results, distance, layerMask, minDepth, maxDepth);
        }
        public static int BoxCastNonAlloc(Vector2 origin, Vector2 size, float angle, Vector2 direction, RaycastHit2D[] results, float distance, int layerMask, float minDepth) { return BoxCastNonAlloc(origin, size, angle, direction, results, distance, layerMask, minDepth, kPosInf); }
        public static int BoxCastNonAlloc(Vector2 origin, Vector2 size, float angle, Vector2 direction, RaycastHit2D[] results, float distance, int layerMask) { return BoxCastNonAlloc(origin, size, angle, direction, results, distance, layerMask, kNegInf, kPosInf); }
        public static int BoxCastNonAlloc(Vector2 origin, Vector2 size, float angle, Vector2 direction, RaycastHit2D[] results, float distance) { return BoxCastNonAlloc(origin, size, angle, direction, results, distance, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static int BoxCastNonAlloc(Vector2 origin, Vector2 size, float angle, Vector2 direction, RaycastHit2D[] results) { return BoxCastNonAlloc(origin, size, angle, direction, results, kPosInf, DefaultRaycastLayerMask, kNegInf, kPosInf); }

        // A 3D ray against the 2D world.
        public static RaycastHit2D GetRayIntersection(Ray ray, float distance, int layerMask)
        {
            RaycastHit2D hit = new RaycastHit2D();
            INTERNAL_CALL_Internal_GetRayIntersection(ref ray, distance, layerMask, out hit);
            return hit;
        }
        public static RaycastHit2D GetRayIntersection(Ray ray, float distance) { return GetRayIntersection(ray, distance, DefaultRaycastLayerMask); }
        public static RaycastHit2D GetRayIntersection(Ray ray) { return GetRayIntersection(ray, kPosInf, DefaultRaycastLayerMask); }
        public static RaycastHit2D[] GetRayIntersectionAll(Ray ray, float distance, int layerMask) { return INTERNAL_CALL_GetRayIntersectionAll(ref ray, distance, layerMask); }
        public static RaycastHit2D[] GetRayIntersectionAll(Ray ray, float distance) { return GetRayIntersectionAll(ray, distance, DefaultRaycastLayerMask); }
        public static RaycastHit2D[] GetRayIntersectionAll(Ray ray) { return GetRayIntersectionAll(ray, kPosInf, DefaultRaycastLayerMask); }
        public static int RayIntersectionIntoArray(Ray ray, RaycastHit2D[] results, float distance, int layerMask)
        {
            CheckResults(results);
            return INTERNAL_CALL_GetRayIntersectionNonAlloc(ref ray, results, distance, layerMask);
        }
        public static int RayIntersectionIntoArrayWithDistance(Ray ray, RaycastHit2D[] results, float distance) { return RayIntersectionIntoArray(ray, results, distance, DefaultRaycastLayerMask); }
        public static int RayIntersectionIntoArrayDefaults(Ray ray, RaycastHit2D[] results) { return RayIntersectionIntoArray(ray, results, kPosInf, DefaultRaycastLayerMask); }

        // Overlaps.
        public static Collider2D OverlapPoint(Vector2 point, int layerMask, float minDepth, float maxDepth) { return INTERNAL_CALL_OverlapPoint(ref point, layerMask, minDepth, maxDepth); }
        public static Collider2D OverlapPointFromMinDepth(Vector2 point, int layerMask, float minDepth) { return OverlapPoint(point, layerMask, minDepth, kPosInf); }
        public static Collider2D OverlapPointAnyDepth(Vector2 point, int layerMask) { return OverlapPoint(point, layerMask, kNegInf, kPosInf); }
        public static Collider2D OverlapPointDefaults(Vector2 point) { return OverlapPoint(point, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static Collider2D[] OverlapPointAll(Vector2 point, int layerMask, float minDepth, float maxDepth) { return INTERNAL_CALL_OverlapPointAll(ref point, layerMask, minDepth, maxDepth); }
        public static Collider2D[] OverlapPointAllFromMinDepth(Vector2 point, int layerMask, float minDepth) { return OverlapPointAll(point, layerMask, minDepth, kPosInf); }
        public static Collider2D[] OverlapPointAllAnyDepth(Vector2 point, int layerMask) { return OverlapPointAll(point, layerMask, kNegInf, kPosInf); }
        public static Collider2D[] OverlapPointAllDefaults(Vector2 point) { return OverlapPointAll(point, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static int OverlapPointNonAlloc(Vector2 point, Collider2D[] results, int layerMask, float minDepth, float maxDepth)
        {
            CheckResults(results);
            return INTERNAL_CALL_OverlapPointNonAlloc(ref point, results, layerMask, minDepth, maxDepth);
        }
        public static int OverlapPointNonAlloc(Vector2 point, Collider2D[] results, int layerMask, float minDepth) { return OverlapPointNonAlloc(point, results, layerMask, minDepth, kPosInf); }
        public static int OverlapPointNonAlloc(Vector2 point, Collider2D[] results, int layerMask) { return OverlapPointNonAlloc(point, results, layerMask, kNegInf, kPosInf); }
        public static int OverlapPointNonAlloc(Vector2 point, Collider2D[] results) { return OverlapPointNonAlloc(point, results, DefaultRaycastLayerMask, kNegInf, kPosInf); }

        public static Collider2D OverlapCircle(Vector2 point, float radius, int layerMask, float minDepth, float maxDepth) { return INTERNAL_CALL_OverlapCircle(ref point, radius, layerMask, minDepth, maxDepth); }
        public static Collider2D OverlapCircle(Vector2 point, float radius, int layerMask, float minDepth) { return OverlapCircle(point, radius, layerMask, minDepth, kPosInf); }
        public static Collider2D OverlapCircle(Vector2 point, float radius, int layerMask) { return OverlapCircle(point, radius, layerMask, kNegInf, kPosInf); }
        public static Collider2D OverlapCircle(Vector2 point, float radius) { return OverlapCircle(point, radius, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static Collider2D[] OverlapCircleAll(Vector2 point, float radius, int layerMask, float minDepth, float maxDepth) { return INTERNAL_CALL_OverlapCircleAll(ref point, radius, layerMask, minDepth, maxDepth); }
        public static Collider2D[] OverlapCircleAll(Vector2 point, float radius, int layerMask, float minDepth) { return OverlapCircleAll(point, radius, layerMask, minDepth, kPosInf); }
        public static Collider2D[] OverlapCircleAll(Vector2 point, float radius, int layerMask) { return OverlapCircleAll(point, radius, layerMask, kNegInf, kPosInf); }
        public static Collider2D[] OverlapCircleAll(Vector2 point, float radius) { return OverlapCircleAll(point, radius, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static int OverlapCircleNonAlloc(Vector2 point, float radius, Collider2D[] results, int layerMask, float minDepth, float maxDepth)
        {
            CheckResults(results);
            return INTERNAL_CALL_OverlapCircleNonAlloc(ref point, radius, results, layerMask, minDepth, maxDepth);
        }
        public static int OverlapCircleNonAlloc(Vector2 point, float radius, Collider2D[] results, int layerMask, float minDepth) { return OverlapCircleNonAlloc(point, radius, results, layerMask, minDepth, kPosInf); }
        public static int OverlapCircleNonAlloc(Vector2 point, float radius, Collider2D[] results, int layerMask) { return OverlapCircleNonAlloc(point, radius, results, layerMask, kNegInf, kPosInf); }
        public static int OverlapCircleNonAlloc(Vector2 point, float radius, Collider2D[] results) { return OverlapCircleNonAlloc(point, radius, results, DefaultRaycastLayerMask, kNegInf, kPosInf); }

        public static Collider2D OverlapArea(Vector2 pointA, Vector2 pointB, int layerMask, float minDepth, float maxDepth) { return INTERNAL_CALL_OverlapArea(ref pointA, ref pointB, layerMask, minDepth, maxDepth); }
        public static Collider2D OverlapArea(Vector2 pointA, Vector2 pointB, int layerMask, float minDepth) { return OverlapArea(pointA, pointB, layerMask, minDepth, kPosInf); }
        public static Collider2D OverlapArea(Vector2 pointA, Vector2 pointB, int layerMask) { return OverlapArea(pointA, pointB, layerMask, kNegInf, kPosInf); }
        public static Collider2D OverlapArea(Vector2 pointA, Vector2 pointB) { return OverlapArea(pointA, pointB, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static Collider2D[] OverlapAreaAll(Vector2 pointA, Vector2 pointB, int layerMask, float minDepth, float maxDepth) { return INTERNAL_CALL_OverlapAreaAll(ref pointA, ref pointB, layerMask, minDepth, maxDepth); }
        public static Collider2D[] OverlapAreaAll(Vector2 pointA, Vector2 pointB, int layerMask, float minDepth) { return OverlapAreaAll(pointA, pointB, layerMask, minDepth, kPosInf); }
        public static Collider2D[] OverlapAreaAll(Vector2 pointA, Vector2 pointB, int layerMask) { return OverlapAreaAll(pointA, pointB, layerMask, kNegInf, kPosInf); }
        public static Collider2D[] OverlapAreaAll(Vector2 pointA, Vector2 pointB) { return OverlapAreaAll(pointA, pointB, DefaultRaycastLayerMask, kNegInf, kPosInf); }
        public static int OverlapAreaNonAlloc(Vector2 pointA, Vector2 pointB, Collider2D[] results, int layerMask, float minDepth, float maxDepth)
        {
            CheckResults(results);
            return INTERNAL_CALL_OverlapAreaNonAlloc(ref pointA, ref pointB, results, layerMask, minDepth, maxDepth);
        }
        public static int OverlapAreaNonAlloc(Vector2 pointA, Vector2 pointB, Collider2D[] results, int layerMask, float minDepth) { return OverlapAreaNonAlloc(pointA, pointB, results, layerMask, minDepth, kPosInf); }
        public static int OverlapAreaNonAlloc(Vector2 pointA, Vector2 pointB, Collider2D[] results, int layerMask) { return OverlapAreaNonAlloc(pointA, pointB, results, layerMask, kNegInf, kPosInf); }
        public static int OverlapAreaNonAlloc(Vector2 pointA, Vector2 pointB, Collider2D[] results) { return OverlapAreaNonAlloc(pointA, pointB, results, DefaultRaycastLayerMask, kNegInf, kPosInf); }

        // Makes the dynamic bodies under the objects kinematic while they are
        // dragged, and restores those it changed on the next call. Bodies
        // destroyed since they were held are skipped; the list is always
        // cleared.
        public static void HoldBodiesForDrag(bool dragging, GameObject[] objects)
        {
            List<Rigidbody2D> held = m_HeldBodies;
            m_HeldBodies = new List<Rigidbody2D>();
            foreach (Rigidbody2D body in held)
                if (body != null)
                    body.isKinematic = false;
            if (!dragging)
                return;
            if (objects == null)
                throw new ArgumentNullException("objects");
            foreach (GameObject gameObject in objects)
            {
                if (gameObject == null)
                    continue;
                foreach (Rigidbody2D body in gameObject.GetComponentsRecursive<Rigidbody2D>(false))
                {
                    if (body.isKinematic)
                        continue;
                    body.isKinematic = true;
                    m_HeldBodies.Add(body);
                }
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_Linecast(ref Vector2 start, ref Vector2 end, int layerMask, float minDepth, float maxDepth, out RaycastHit2D hit);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern RaycastHit2D[] INTERNAL_CALL_LinecastAll(ref Vector2 start, ref Vector2 end, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_LinecastNonAlloc(ref Vector2 start, ref Vector2 end, RaycastHit2D[] results, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_Raycast(ref Vector2 origin, ref Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth, out RaycastHit2D hit);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern RaycastHit2D[] INTERNAL_CALL_RaycastAll(ref Vector2 origin, ref Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_RaycastNonAlloc(ref Vector2 origin, ref Vector2 direction, RaycastHit2D[] results, float distance, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_CircleCast(ref Vector2 origin, float radius, ref Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth, out RaycastHit2D hit);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern RaycastHit2D[] INTERNAL_CALL_CircleCastAll(ref Vector2 origin, float radius, ref Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_CircleCastNonAlloc(ref Vector2 origin, float radius, ref Vector2 direction, RaycastHit2D[] results, float distance, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_BoxCast(ref Vector2 origin, ref Vector2 size, float angle, ref Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth, out RaycastHit2D hit);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern RaycastHit2D[] INTERNAL_CALL_BoxCastAll(ref Vector2 origin, ref Vector2 size, float angle, ref Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_BoxCastNonAlloc(ref Vector2 origin, ref Vector2 size, float angle, ref Vector2 direction, RaycastHit2D[] results, float distance, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_GetRayIntersection(ref Ray ray, float distance, int layerMask, out RaycastHit2D hit);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern RaycastHit2D[] INTERNAL_CALL_GetRayIntersectionAll(ref Ray ray, float distance, int layerMask);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_GetRayIntersectionNonAlloc(ref Ray ray, RaycastHit2D[] results, float distance, int layerMask);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Collider2D INTERNAL_CALL_OverlapPoint(ref Vector2 point, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Collider2D[] INTERNAL_CALL_OverlapPointAll(ref Vector2 point, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_OverlapPointNonAlloc(ref Vector2 point, Collider2D[] results, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Collider2D INTERNAL_CALL_OverlapCircle(ref Vector2 point, float radius, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Collider2D[] INTERNAL_CALL_OverlapCircleAll(ref Vector2 point, float radius, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_OverlapCircleNonAlloc(ref Vector2 point, float radius, Collider2D[] results, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Collider2D INTERNAL_CALL_OverlapArea(ref Vector2 pointA, ref Vector2 pointB, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Collider2D[] INTERNAL_CALL_OverlapAreaAll(ref Vector2 pointA, ref Vector2 pointB, int layerMask, float minDepth, float maxDepth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_OverlapAreaNonAlloc(ref Vector2 pointA, ref Vector2 pointB, Collider2D[] results, int layerMask, float minDepth, float maxDepth);
    }
}
