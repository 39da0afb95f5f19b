// The scripts' mouse messages: each frame the player loop asks what lies
// under the pointer for every camera (a GUI element, a 3D collider, a 2D
// collider), and each of the three kinds of hit runs its own state machine
// of press, release, drag, enter, over and exit against the previous frame.
// Steady frames allocate nothing: the camera array and the 2D result are reused.
// With the slots as the engine ships them (no GUI-layer hit test, its own 3D
// ray cast and 2D intersection) the camera pass runs natively in one internal
// call a frame; any other slot takes the managed pass, which does the same.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    internal static class SendMouseEvents
    {
        const string MouseDownMessage = "OnMouseDown";
        const string MouseUpAsButtonMessage = "OnMouseUpAsButton";
        const string MouseUpMessage = "OnMouseUp";
        const string MouseDragMessage = "OnMouseDrag";
        const string MouseOverMessage = "OnMouseOver";
        const string MouseExitMessage = "OnMouseExit";
        const string MouseEnterMessage = "OnMouseEnter";

        // Layer 2 never receives mouse events.
        const int kIgnoreRaycastLayerBit = 4;
        const int kGuiLayerHit = 0;
        const int kPhysicsHit = 1;
        const int kPhysics2DHit = 2;

        struct HitInfo
        {
            public GameObject target;
            public Camera camera;

            // A receiver may destroy the object: what would follow it in the
            // same frame (the release after the release as a button, the over
            // after the enter) is dropped instead of raising.
            public void SendMessage(string name)
            {
                if (IsLive(target))
                    target.SendMessage(name, null, SendMessageOptions.NoReceiverRequired);
            }

            public static implicit operator bool(HitInfo hit)
            {
                return IsLive(hit.target) && IsLive(hit.camera);
            }

            public static bool Compare(HitInfo lhs, HitInfo rhs)
            {
                return SameObject(lhs.target, rhs.target) && SameObject(lhs.camera, rhs.camera);
            }
        }

        // The engine's object equality and truth test, which settle live
        // wrappers without an internal call; one wrapper is its own object.
        static bool IsLive(Object o) { return o; }

        static bool SameObject(Object a, Object b) { return (object)a == (object)b || a == b; }

        static readonly HitInfo[] lastHit = { new HitInfo(), new HitInfo(), new HitInfo() };
        static readonly HitInfo[] mouseDownHit = { new HitInfo(), new HitInfo(), new HitInfo() };
        static readonly HitInfo[] currentHit = { new HitInfo(), new HitInfo(), new HitInfo() };
        static readonly RaycastHit2D[] hit2D = new RaycastHit2D[1];
        static Camera[] cameras;

        // Mouse button 0 and, unless the GUI has the mouse, the camera pass
        // for the 3D and 2D kinds over the engine's own ray casts: bit 0 set
        // with a 3D hit, bit 1 with a 2D one; each with the hit's object (null
        // for a collider without one) and the camera that found it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_ShippedPass(int mouseCaptured, int skipTextureCameras, out GameObject target3D,
            out Camera camera3D, out GameObject target2D, out Camera camera2D, out bool pressed, out bool held,
            out GameObject targetGUI, out Camera cameraGUI);

        static bool ShippedSlots()
        {
            return (object)MouseEventSlots.GUILayerHitTest == (object)MouseEventSlots.EngineGUILayerHitTest
                && (object)MouseEventSlots.PhysicsRaycast == (object)MouseEventSlots.EnginePhysicsRaycast
                && (object)MouseEventSlots.Physics2DRayIntersection == (object)MouseEventSlots.EngineRayIntersection2D;
        }

        static bool IsEmpty(HitInfo hit) { return (object)hit.target == null && (object)hit.camera == null; }

        static bool ClearsBehind(CameraClearFlags flags)
        {
            return flags == CameraClearFlags.Skybox || flags == CameraClearFlags.SolidColour;
        }

        static void DoSendMouseEvents(int mouseCaptured, int skipTextureCameras)
        {
            for (int i = 0; i < currentHit.Length; ++i)
                currentHit[i] = new HitInfo();

            // The button does not change during the call: read once for the three kinds.
            bool pressed, held;
            if (ShippedSlots())
            {
                GameObject target3D, target2D, targetGUI;
                Camera camera3D, camera2D, cameraGUI;
                int found = INTERNAL_CALL_ShippedPass(mouseCaptured, skipTextureCameras, out target3D, out camera3D,
                    out target2D, out camera2D, out pressed, out held, out targetGUI, out cameraGUI);
                if ((found & 4) != 0)
                {
                    currentHit[kGuiLayerHit].target = targetGUI;
                    currentHit[kGuiLayerHit].camera = cameraGUI;
                }
                if ((found & 1) != 0)
                {
                    currentHit[kPhysicsHit].target = target3D;
                    currentHit[kPhysicsHit].camera = camera3D;
                }
                if ((found & 2) != 0)
                {
                    currentHit[kPhysics2DHit].target = target2D;
                    currentHit[kPhysics2DHit].camera = camera2D;
                }
            }
            else
            {
                if (mouseCaptured == 0)
                    ManagedCameraPass(skipTextureCameras);
                pressed = Input.GetMouseButtonDown(0);
                held = Input.GetMouseButton(0);
            }
            for (int i = 0; i < currentHit.Length; ++i)
            {
                // Nothing found now, before or when pressed: no message, no state to keep.
                if (IsEmpty(currentHit[i]) && IsEmpty(lastHit[i]) && IsEmpty(mouseDownHit[i]))
                    continue;
                SendEvents(i, currentHit[i], pressed, held);
            }
        }

        // The camera pass over the slots, for any other delegate in them.
        static void ManagedCameraPass(int skipTextureCameras)
        {
            Vector3 mousePosition = Input.mousePosition;
            int count = Camera.allCamerasCount;
            if (cameras == null || cameras.Length != count)
                cameras = new Camera[count];
            Camera.GetAllCameras(cameras);
            foreach (Camera camera in cameras)
            {
                if (!IsLive(camera) || (skipTextureCameras != 0 && IsLive(camera.targetTexture)))
                    continue;
                if (!camera.pixelRect.ContainsVector3(mousePosition))
                    continue;

                GameObject guiHit;
                if (MouseEventSlots.GUILayerHitTest != null && MouseEventSlots.GUILayerHitTest(camera, mousePosition, out guiHit))
                {
                    if (guiHit != null)
                    {
                        currentHit[kGuiLayerHit].target = guiHit;
                        currentHit[kGuiLayerHit].camera = camera;
                    }
                    else
                    {
                        currentHit[kGuiLayerHit] = new HitInfo();
                    }
                }

                int eventMask = camera.eventMask;
                if (eventMask == 0)
                    continue;

                Ray ray = camera.ScreenPointToRay(mousePosition);
                float z = ray.direction.z;
                float distance = Mathf.NearlyEqual(0f, z)
                    ? float.PositiveInfinity
                    : (float)System.Math.Abs(((double)camera.farClipPlane - camera.nearClipPlane) / z);
                int layerMask = camera.cullingMask & eventMask & ~kIgnoreRaycastLayerBit;
                bool clearsBehind = ClearsBehind(camera.clearFlags);

                GameObject hit3D;
                if (MouseEventSlots.PhysicsRaycast != null && MouseEventSlots.PhysicsRaycast(ray, distance + 1f, layerMask, out hit3D))
                {
                    currentHit[kPhysicsHit].target = hit3D;
                    currentHit[kPhysicsHit].camera = camera;
                }
                else if (clearsBehind)
                {
                    currentHit[kPhysicsHit] = new HitInfo();
                }

                int written = MouseEventSlots.Physics2DRayIntersection != null
                    ? MouseEventSlots.Physics2DRayIntersection(ray, hit2D, distance, layerMask)
                    : 0;
                if (written == 1)
                {
                    Collider2D collider = hit2D[0].collider;
                    Rigidbody2D body = IsLive(collider) ? collider.attachedRigidbody : null;
                    currentHit[kPhysics2DHit].target = IsLive(body) ? body.gameObject : IsLive(collider) ? collider.gameObject : null;
                    currentHit[kPhysics2DHit].camera = camera;
                }
                else if (clearsBehind)
                {
                    currentHit[kPhysics2DHit] = new HitInfo();
                }
            }
        }

        static void SendEvents(int i, HitInfo hit, bool pressed, bool held)
        {

            if (pressed)
            {
                if (hit)
                {
                    mouseDownHit[i] = hit;
                    mouseDownHit[i].SendMessage(MouseDownMessage);
                }
            }
            else if (!held)
            {
                if (mouseDownHit[i])
                {
                    if (HitInfo.Compare(hit, mouseDownHit[i]))
                        mouseDownHit[i].SendMessage(MouseUpAsButtonMessage);
                    mouseDownHit[i].SendMessage(MouseUpMessage);
                    mouseDownHit[i] = new HitInfo();
                }
            }
            else if (mouseDownHit[i])
            {
                mouseDownHit[i].SendMessage(MouseDragMessage);
            }

            if (HitInfo.Compare(hit, lastHit[i]))
            {
                if (hit)
                    hit.SendMessage(MouseOverMessage);
            }
            else
            {
                if (lastHit[i])
                    lastHit[i].SendMessage(MouseExitMessage);
                if (hit)
                {
                    hit.SendMessage(MouseEnterMessage);
                    hit.SendMessage(MouseOverMessage);
                }
            }
            lastHit[i] = hit;
        }
    }
}
