// The three ways the mouse events find what lies under the pointer, reached
// through slots until their owners call in directly: the GUI layer's hit
// test, the 3D physics ray cast and the 2D ray intersection. An empty slot
// leaves that kind of hit empty. All three are filled here with the engine's
// own, which the dispatcher recognises to take its one-call native pass.
// The slots are internal: a script that replaced one would decide what every
// other script's mouse events hit.
namespace QortaEngine
{
    public static class MouseEventSlots
    {
        // False when the camera has no GUI layer; otherwise hit is the hit element's game object, or null.
        public delegate bool GUILayerHitTester(Camera camera, Vector3 position, out GameObject hit);
        // The game object of the hit's rigid body when it has a live one, else of the collider; false without a hit.
        public delegate bool PhysicsRayHitTester(Ray ray, float distance, int layerMask, out GameObject hit);
        // Writes at most results.Length hits; gives the number written.
        public delegate int RayIntersector2D(Ray ray, RaycastHit2D[] results, float distance, int layerMask);

        internal static readonly GUILayerHitTester EngineGUILayerHitTest = HitTestGUILayer;
        internal static GUILayerHitTester GUILayerHitTest = EngineGUILayerHitTest;
        // The engine's own ray cast, recognised like the 2D one below.
        internal static readonly PhysicsRayHitTester EnginePhysicsRaycast = RaycastThroughPhysics;
        internal static PhysicsRayHitTester PhysicsRaycast = EnginePhysicsRaycast;
        // The engine's own intersection, which the dispatcher recognises to
        // take its native camera pass.
        internal static readonly RayIntersector2D EngineRayIntersection2D = Physics2D.RayIntersectionIntoArray;
        internal static RayIntersector2D Physics2DRayIntersection = EngineRayIntersection2D;

        static bool HitTestGUILayer(Camera camera, Vector3 position, out GameObject hit)
        {
            hit = null;
            GUILayer layer = camera.FindComponentTyped<GUILayer>();
            if (layer == null || !layer.enabled)
                return false;
            GUIElement element = layer.HitTest(position);
            hit = element != null ? element.gameObject : null;
            return true;
        }

        static bool RaycastThroughPhysics(Ray ray, float distance, int layerMask, out GameObject hit)
        {
            RaycastHit found;
            hit = null;
            if (!Physics.RaycastRayWithHit(ray, out found, distance, layerMask))
                return false;
            Rigidbody body = found.rigidbody;
            Collider collider = found.collider;
            hit = body ? body.gameObject : collider ? collider.gameObject : null;
            return true;
        }
    }
}
