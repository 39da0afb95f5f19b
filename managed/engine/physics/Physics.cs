// The 3D physics world as scripts see it: its settings and its scene
// queries. Overloads only fill in the defaults (no distance limit, every
// layer but layer 2) and forward to one full form per family; the engine
// normalises directions and answers too-short ones with no hit.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class Physics
    {
        public const int IgnoreRaycastLayerMask = 1 << 2;
        public const int DefaultRaycastLayerMask = ~IgnoreRaycastLayerMask;
        public const int EveryLayerMask = ~0;

        public Physics() {}

        // --- settings

        public static Vector3 gravity
        {
            get { Vector3 value; INTERNAL_get_gravity(out value); return value; }
            set { INTERNAL_set_gravity(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_gravity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_gravity(ref Vector3 value);

        public static extern float minPenetrationForPenalty
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern float bounceThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        // A second name for the same value.
        public static float bounceTreshold { get { return bounceThreshold; } set { bounceThreshold = value; } }
        public static extern float sleepVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern float sleepAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern float maxAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern int solverIterationCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        // The engine always reads 0 and ignores writes.
        public static extern float penetrationPenaltyForce
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // --- the bridges of the single-hit calls

        static bool Internal_Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, out hitInfo, distance, layerMask);
        }
        static bool Internal_RaycastTest(Vector3 origin, Vector3 direction, float distance, int layerMask)
        {
            return INTERNAL_CALL_Internal_RaycastTest(ref origin, ref direction, distance, layerMask);
        }
        static bool Internal_CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return INTERNAL_CALL_Internal_CapsuleCast(ref point1, ref point2, radius, ref direction, out hitInfo, distance, layerMask);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Raycast(ref Vector3 origin, ref Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_RaycastTest(ref Vector3 origin, ref Vector3 direction, float distance, int layerMask);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_CapsuleCast(ref Vector3 point1, ref Vector3 point2, float radius, ref Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask);

        // --- Raycast

        public static bool RaycastDefaults(Vector3 origin, Vector3 direction) { return Raycast(origin, direction, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static bool RaycastWithDistance(Vector3 origin, Vector3 direction, float distance) { return Raycast(origin, direction, distance, DefaultRaycastLayerMask); }
        public static bool Raycast(Vector3 origin, Vector3 direction, float distance, int layerMask)
        {
            return Internal_RaycastTest(origin, direction, distance, layerMask);
        }

        public static bool RaycastWithHitDefaults(Vector3 origin, Vector3 direction, out RaycastHit hitInfo) { return RaycastWithHit(origin, direction, out hitInfo, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static bool RaycastWithHitAndDistance(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float distance) { return RaycastWithHit(origin, direction, out hitInfo, distance, DefaultRaycastLayerMask); }
        public static bool RaycastWithHit(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Internal_Raycast(origin, direction, out hitInfo, distance, layerMask);
        }

        public static bool RaycastRayDefaults(Ray ray) { return RaycastRay(ray, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static bool RaycastRayWithDistance(Ray ray, float distance) { return RaycastRay(ray, distance, DefaultRaycastLayerMask); }
        public static bool RaycastRay(Ray ray, float distance, int layerMask) { return Raycast(ray.origin, ray.direction, distance, layerMask); }

        public static bool RaycastRayWithHitDefaults(Ray ray, out RaycastHit hitInfo) { return RaycastRayWithHit(ray, out hitInfo, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static bool RaycastRayWithHitAndDistance(Ray ray, out RaycastHit hitInfo, float distance) { return RaycastRayWithHit(ray, out hitInfo, distance, DefaultRaycastLayerMask); }
        public static bool RaycastRayWithHit(Ray ray, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return RaycastWithHit(ray.origin, ray.direction, out hitInfo, distance, layerMask);
        }

        // --- RaycastAll

        public static RaycastHit[] RaycastAllAlongRayDefaults(Ray ray) { return RaycastAllAlongRay(ray, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static RaycastHit[] RaycastAllAlongRayWithDistance(Ray ray, float distance) { return RaycastAllAlongRay(ray, distance, DefaultRaycastLayerMask); }
        public static RaycastHit[] RaycastAllAlongRay(Ray ray, float distance, int layerMask) { return RaycastAllFromPoint(ray.origin, ray.direction, distance, layerMask); }

        public static RaycastHit[] RaycastAllFromPointDefaults(Vector3 origin, Vector3 direction) { return INTERNAL_CALL_RaycastAll(ref origin, ref direction, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static RaycastHit[] RaycastAllFromPointWithDistance(Vector3 origin, Vector3 direction, float distance) { return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, DefaultRaycastLayerMask); }
        public static RaycastHit[] RaycastAllFromPoint(Vector3 origin, Vector3 direction, float distance, int layerMask)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, layerMask);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit[] INTERNAL_CALL_RaycastAll(ref Vector3 origin, ref Vector3 direction, float distance, int layerMask);

        // --- Linecast

        public static bool Linecast(Vector3 start, Vector3 end) { return Linecast(start, end, DefaultRaycastLayerMask); }
        public static bool Linecast(Vector3 start, Vector3 end, int layerMask)
        {
            Vector3 direction = end - start;
            return Raycast(start, direction, LineLength(direction), layerMask);
        }
        public static bool Linecast(Vector3 start, Vector3 end, out RaycastHit hitInfo) { return Linecast(start, end, out hitInfo, DefaultRaycastLayerMask); }
        public static bool Linecast(Vector3 start, Vector3 end, out RaycastHit hitInfo, int layerMask)
        {
            Vector3 direction = end - start;
            return RaycastWithHit(start, direction, out hitInfo, LineLength(direction), layerMask);
        }

        static float LineLength(Vector3 v) { return (float)System.Math.Sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

        // --- overlaps

        public static Collider[] OverlapSphere(Vector3 position, float radius) { return INTERNAL_CALL_OverlapSphere(ref position, radius, EveryLayerMask); }
        public static Collider[] OverlapSphere(Vector3 position, float radius, int layerMask)
        {
            return INTERNAL_CALL_OverlapSphere(ref position, radius, layerMask);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider[] INTERNAL_CALL_OverlapSphere(ref Vector3 position, float radius, int layerMask);

        public static bool CheckSphere(Vector3 position, float radius) { return CheckSphere(position, radius, DefaultRaycastLayerMask); }
        public static bool CheckSphere(Vector3 position, float radius, int layerMask)
        {
            return INTERNAL_CALL_CheckSphere(ref position, radius, layerMask);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_CheckSphere(ref Vector3 position, float radius, int layerMask);

        public static bool CheckCapsule(Vector3 start, Vector3 end, float radius) { return CheckCapsule(start, end, radius, DefaultRaycastLayerMask); }
        public static bool CheckCapsule(Vector3 start, Vector3 end, float radius, int layerMask)
        {
            return INTERNAL_CALL_CheckCapsule(ref start, ref end, radius, layerMask);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_CheckCapsule(ref Vector3 start, ref Vector3 end, float radius, int layerMask);

        // --- CapsuleCast and SphereCast

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction) { return CapsuleCast(point1, point2, radius, direction, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, float distance) { return CapsuleCast(point1, point2, radius, direction, distance, DefaultRaycastLayerMask); }
        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, float distance, int layerMask)
        {
            RaycastHit hit = new RaycastHit();
            return Internal_CapsuleCast(point1, point2, radius, direction, out hit, distance, layerMask);
        }

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, out RaycastHit hitInfo) { return CapsuleCast(point1, point2, radius, direction, out hitInfo, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, out RaycastHit hitInfo, float distance) { return CapsuleCast(point1, point2, radius, direction, out hitInfo, distance, DefaultRaycastLayerMask); }
        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Internal_CapsuleCast(point1, point2, radius, direction, out hitInfo, distance, layerMask);
        }

        public static bool SphereCast(Vector3 origin, float radius, Vector3 direction, out RaycastHit hitInfo) { return SphereCast(origin, radius, direction, out hitInfo, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static bool SphereCast(Vector3 origin, float radius, Vector3 direction, out RaycastHit hitInfo, float distance) { return SphereCast(origin, radius, direction, out hitInfo, distance, DefaultRaycastLayerMask); }
        public static bool SphereCast(Vector3 origin, float radius, Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Internal_CapsuleCast(origin, origin, radius, direction, out hitInfo, distance, layerMask);
        }

        public static bool SphereCast(Ray ray, float radius) { return SphereCast(ray, radius, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static bool SphereCast(Ray ray, float radius, float distance) { return SphereCast(ray, radius, distance, DefaultRaycastLayerMask); }
        public static bool SphereCast(Ray ray, float radius, float distance, int layerMask)
        {
            RaycastHit hit = new RaycastHit();
            return Internal_CapsuleCast(ray.origin, ray.origin, radius, ray.direction, out hit, distance, layerMask);
        }

        public static bool SphereCast(Ray ray, float radius, out RaycastHit hitInfo) { return SphereCast(ray, radius, out hitInfo, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static bool SphereCast(Ray ray, float radius, out RaycastHit hitInfo, float distance) { return SphereCast(ray, radius, out hitInfo, distance, DefaultRaycastLayerMask); }
        public static bool SphereCast(Ray ray, float radius, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Internal_CapsuleCast(ray.origin, ray.origin, radius, ray.direction, out hitInfo, distance, layerMask);
        }

        public static RaycastHit[] CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction) { return INTERNAL_CALL_CapsuleCastAll(ref point1, ref point2, radius, ref direction, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static RaycastHit[] CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction, float distance) { return INTERNAL_CALL_CapsuleCastAll(ref point1, ref point2, radius, ref direction, distance, DefaultRaycastLayerMask); }
        public static RaycastHit[] CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction, float distance, int layerMask)
        {
            return INTERNAL_CALL_CapsuleCastAll(ref point1, ref point2, radius, ref direction, distance, layerMask);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit[] INTERNAL_CALL_CapsuleCastAll(ref Vector3 point1, ref Vector3 point2, float radius, ref Vector3 direction, float distance, int layerMask);

        public static RaycastHit[] SphereCastAll(Vector3 origin, float radius, Vector3 direction) { return SphereCastAll(origin, radius, direction, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static RaycastHit[] SphereCastAll(Vector3 origin, float radius, Vector3 direction, float distance) { return SphereCastAll(origin, radius, direction, distance, DefaultRaycastLayerMask); }
        public static RaycastHit[] SphereCastAll(Vector3 origin, float radius, Vector3 direction, float distance, int layerMask)
        {
            return CapsuleCastAll(origin, origin, radius, direction, distance, layerMask);
        }
        public static RaycastHit[] SphereCastAll(Ray ray, float radius) { return SphereCastAll(ray, radius, float.PositiveInfinity, DefaultRaycastLayerMask); }
        public static RaycastHit[] SphereCastAll(Ray ray, float radius, float distance) { return SphereCastAll(ray, radius, distance, DefaultRaycastLayerMask); }
        public static RaycastHit[] SphereCastAll(Ray ray, float radius, float distance, int layerMask)
        {
            return CapsuleCastAll(ray.origin, ray.origin, radius, ray.direction, distance, layerMask);
        }

        // --- collision switches

        public static void IgnoreCollision(Collider collider1, Collider collider2) { IgnoreCollision(collider1, collider2, true); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IgnoreCollision(Collider collider1, Collider collider2, bool ignore);

        public static void IgnoreLayerCollision(int layer1, int layer2) { IgnoreLayerCollision(layer1, layer2, true); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IgnoreLayerCollision(int layer1, int layer2, bool ignore);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetIgnoreLayerCollision(int layer1, int layer2);
    }
}
