// The scripts' mouse messages over scenes built here: orthographic cameras
// over the default 128 x 128 window, 2D box colliders (1 unit, 12.8 px at
// orthographic size 5), and frames of pointer position and button 0.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class MouseRecorder : MonoBehaviour
    {
        public static List<string> heard = new List<string>();
        void Note(string message) { heard.Add(gameObject.name + " " + message); }
        void OnMouseDown() { Note("down"); }
        void OnMouseUpAsButton() { Note("button"); }
        void OnMouseUp() { Note("up"); }
        void OnMouseDrag() { Note("drag"); }
        void OnMouseEnter() { Note("enter"); }
        void OnMouseOver() { Note("over"); }
        void OnMouseExit() { Note("exit"); }
    }

    // Gone at once when released over: the press is its last message.
    public class DestroyedOnRelease : MonoBehaviour
    {
        void OnMouseUpAsButton()
        {
            MouseRecorder.heard.Add(gameObject.name + " button");
            Object.DestroyImmediateDefault(gameObject);
        }
    }

    // Takes the camera that found it away on the press.
    public class DestroysTheCamera : MonoBehaviour
    {
        public static GameObject taken;
        void OnMouseDown()
        {
            MouseRecorder.heard.Add(gameObject.name + " takes the camera");
            Object.DestroyImmediateDefault(taken);
        }
    }

    public class SendMouseEventsTests
    {
        const int kMouse0 = 323;
        const float kCentre = 64f;
        const float kPixelsPerUnit = 12.8f;
        readonly List<GameObject> m_Made = new List<GameObject>();
        MouseEventSlots.RayIntersector2D m_Saved2D;
        MouseEventSlots.PhysicsRayHitTester m_Saved3D;

        static readonly MethodInfo kDispatch =
            typeof(Camera).Assembly.GetType("QortaEngine.SendMouseEvents").GetMethod("DoSendMouseEvents", BindingFlags.NonPublic | BindingFlags.Static);

        static void Dispatch(int mouseCaptured, int skipTextureCameras)
        {
            kDispatch.Invoke(null, new object[] { mouseCaptured, skipTextureCameras });
        }

        int m_OldScreenWidth, m_OldScreenHeight;

        [SetUp]
        public void Start()
        {
            m_Saved2D = MouseEventSlots.Physics2DRayIntersection;
            m_Saved3D = MouseEventSlots.PhysicsRaycast;
            // The pixel numbers below are for a 128 x 128 screen; the cameras'
            // window follows the screen once a frame runs.
            TestEngine.SetScreenSize(128, 128, out m_OldScreenWidth, out m_OldScreenHeight);
            TestEngine.RunFrame();
            Frame(-1000f, -1000f, false);
            MouseRecorder.heard.Clear();
        }

        [TearDown]
        public void End()
        {
            foreach (GameObject made in m_Made)
                Object.DestroyImmediateDefault(made);
            m_Made.Clear();
            MouseEventSlots.Physics2DRayIntersection = m_Saved2D;
            MouseEventSlots.PhysicsRaycast = m_Saved3D;
            MouseEventSlots.GUILayerHitTest = MouseEventSlots.EngineGUILayerHitTest;
            // Forget every hit, so the next test starts from nothing under the pointer.
            Frame(-1000f, -1000f, false);
            TestEngine.SetKeyState(kMouse0, false);
            TestEngine.NewInputFrame();
            int width, height;
            TestEngine.SetScreenSize(m_OldScreenWidth, m_OldScreenHeight, out width, out height);
        }

        Camera MakeCamera(string name, float x, CameraClearFlags clearFlags)
        {
            GameObject holder = new GameObject(name);
            m_Made.Add(holder);
            holder.transform.position = new Vector3(x, 0f, -10f);
            Camera camera = (Camera)holder.AddComponent("Camera");
            // Enabled explicitly: the camera list holds enabled cameras only.
            camera.enabled = true;
            camera.orthographic = true;
            camera.orthographicSize = 5f;
            camera.clearFlags = clearFlags;
            return camera;
        }

        GameObject MakeBox(string name, float x, int layer = 0)
        {
            GameObject box = new GameObject(name);
            m_Made.Add(box);
            box.layer = layer;
            box.transform.position = new Vector3(x, 0f, 0f);
            box.AddComponent("BoxCollider2D");
            box.AddComponentByType(typeof(MouseRecorder));
            return box;
        }

        // The dispatcher takes its native camera pass with the engine's own 2D
        // intersection in the slot; the same intersection behind another
        // delegate takes the managed pass.
        static void ChoosePass(bool managed)
        {
            if (managed)
                MouseEventSlots.Physics2DRayIntersection = (ray, results, distance, mask) =>
                    Physics2D.RayIntersectionIntoArray(ray, results, distance, mask);
        }

        static void Frame(float x, float y, bool down, int mouseCaptured = 0, int skipTextureCameras = 1)
        {
            TestEngine.NewInputFrame();
            TestEngine.SetMousePosition(x, y);
            TestEngine.SetKeyState(kMouse0, down);
            Dispatch(mouseCaptured, skipTextureCameras);
        }

        // A frame: the pointer over a box at x units (null: away), the button,
        // GUI capture, whether cameras drawing into a texture are passed over.
        struct Step
        {
            public float? at;
            public bool down;
            public int captured;
            public int skipTextureCameras;
            public string heard;
            public Step(float? at, bool down, string heard, int captured = 0, int skipTextureCameras = 1)
            {
                this.at = at; this.down = down; this.heard = heard; this.captured = captured;
                this.skipTextureCameras = skipTextureCameras;
            }
        }

        void Run(string name, Step[] steps)
        {
            for (int i = 0; i < steps.Length; ++i)
            {
                MouseRecorder.heard.Clear();
                float x = steps[i].at.HasValue ? kCentre + steps[i].at.Value * kPixelsPerUnit : 2f;
                Frame(x, kCentre, steps[i].down, steps[i].captured, steps[i].skipTextureCameras);
                Assert.AreEqual(steps[i].heard, string.Join(",", MouseRecorder.heard.ToArray()), name + ", frame " + i);
            }
        }

        [Test]
        public void FramesOfPointerAndButtonGiveTheMessages([Values(false, true)] bool managedPass)
        {
            ChoosePass(managedPass);
            MakeCamera("camera", 0f, CameraClearFlags.Skybox);
            MakeBox("A", 0f);
            MakeBox("B", 3f);
            Run("press and release over one object", new[]
            {
                new Step(0f, false, "A enter,A over"),
                new Step(0f, true, "A down,A over"),
                new Step(0f, true, "A drag,A over"),
                new Step(0f, false, "A button,A up,A over"),
            });
            Run("release elsewhere", new[]
            {
                new Step(0f, true, "A down,A over"),
                new Step(null, true, "A drag,A exit"),
                new Step(null, true, "A drag"),
                new Step(null, false, "A up"),
            });
            Run("from A to B in one frame", new[]
            {
                new Step(0f, false, "A enter,A over"),
                new Step(3f, false, "A exit,B enter,B over"),
            });
            Run("the GUI takes the mouse", new[]
            {
                new Step(3f, false, "B over"),
                new Step(3f, false, "B exit", 1),
                new Step(3f, false, "B enter,B over"),
            });
        }

        [Test]
        public void ATouchOnAGuiTextureReachesItsScript([Values(false, true)] bool managedPass)
        {
            if (managedPass)
                MouseEventSlots.GUILayerHitTest = delegate(Camera c, Vector3 p, out GameObject hit)
                {
                    return MouseEventSlots.EngineGUILayerHitTest(c, p, out hit);
                };
            Camera camera = MakeCamera("camera", 0f, CameraClearFlags.Skybox);
            camera.gameObject.AddComponent("GUILayer");
            GameObject element = new GameObject("T");
            m_Made.Add(element);
            // The middle quarter of the 128 x 128 view: pixels 32 to 96.
            element.transform.position = new Vector3(0.5f, 0.5f, 0f);
            element.transform.localScale = new Vector3(0.5f, 0.5f, 1f);
            element.AddComponent("GUITexture");
            element.AddComponentByType(typeof(MouseRecorder));
            // The layer takes the element into its registry when it draws.
            TestEngine.RunFrame();
            var steps = new[]
            {
                new { x = 40f, down = false, heard = "T enter,T over" },
                new { x = 40f, down = true, heard = "T down,T over" },
                new { x = 40f, down = false, heard = "T button,T up,T over" },
                new { x = 20f, down = false, heard = "T exit" },
            };
            for (int i = 0; i < steps.Length; ++i)
            {
                MouseRecorder.heard.Clear();
                Frame(steps[i].x, kCentre, steps[i].down);
                Assert.AreEqual(steps[i].heard, string.Join(",", MouseRecorder.heard.ToArray()), "frame " + i);
            }
        }

        [Test]
        public void AnObjectDestroyedByItsOwnMessageGetsNoMore()
        {
            MakeCamera("camera", 0f, CameraClearFlags.Skybox);
            GameObject gone = MakeBox("gone", 0f);
            m_Made.Remove(gone);
            gone.AddComponentByType(typeof(DestroyedOnRelease));
            // The 3D kind finds the same object; the 2D kind runs after it in the same frame.
            MouseEventSlots.PhysicsRaycast = (Ray ray, float distance, int mask, out GameObject hit) =>
            {
                hit = gone;
                return gone != null;
            };
            Run("destroyed on release", new[]
            {
                new Step(0f, false, "gone enter,gone over,gone enter,gone over"),
                new Step(0f, true, "gone down,gone over,gone down,gone over"),
                new Step(0f, false, "gone button,gone button"),
                new Step(0f, false, ""),
            });
        }

        [Test]
        public void ACameraDestroyedByAMessageEndsItsHits([Values(false, true)] bool managedPass)
        {
            ChoosePass(managedPass);
            Camera camera = MakeCamera("camera", 0f, CameraClearFlags.Skybox);
            DestroysTheCamera.taken = camera.gameObject;
            GameObject box = MakeBox("A", 0f);
            box.AddComponentByType(typeof(DestroysTheCamera));
            Run("camera destroyed on the press", new[]
            {
                new Step(0f, false, "A enter,A over"),
                new Step(0f, true, "A down,A takes the camera"),
                new Step(0f, true, ""),
                new Step(0f, false, ""),
            });
        }

        [Test]
        public void LayerTwoIsNeverHit([Values(false, true)] bool managedPass)
        {
            ChoosePass(managedPass);
            MakeCamera("camera", 0f, CameraClearFlags.Skybox);
            MakeBox("hidden", 0f, 2);
            Run("layer 2", new[] { new Step(0f, true, ""), new Step(0f, false, "") });
        }

        [Test]
        public void ACameraThatClearsForgetsWhatAnEarlierOneFound([Values(false, true)] bool managedPass)
        {
            ChoosePass(managedPass);
            MakeCamera("sees", 0f, CameraClearFlags.Depth);
            Camera later = MakeCamera("looks away", 100f, CameraClearFlags.Skybox);
            MakeBox("A", 0f);
            foreach (CameraClearFlags flags in new[] { CameraClearFlags.Skybox, CameraClearFlags.SolidColour })
            {
                later.clearFlags = flags;
                Run("later camera clears with " + flags, new[] { new Step(0f, false, "") });
            }
            foreach (CameraClearFlags flags in new[] { CameraClearFlags.Depth, CameraClearFlags.Nothing })
            {
                later.clearFlags = flags;
                Run("later camera keeps with " + flags, new[] { new Step(0f, false, "A enter,A over"), new Step(null, false, "A exit") });
            }
        }

        [Test]
        public void TheRayCastsReachAsFarAsTheClipPlanesAndTheMasksAllow()
        {
            Camera camera = MakeCamera("camera", 0f, CameraClearFlags.Skybox);
            camera.nearClipPlane = 1f;
            camera.farClipPlane = 21f;
            camera.cullingMask = 0x0F;
            camera.eventMask = 0x3C;
            List<string> casts = new List<string>();
            GameObject target = MakeBox("A", 0f);
            MouseEventSlots.Physics2DRayIntersection = (ray, results, distance, mask) =>
            {
                casts.Add("2D " + distance + " " + mask);
                return 0;
            };
            MouseEventSlots.PhysicsRaycast = (Ray ray, float distance, int mask, out GameObject hit) =>
            {
                casts.Add("3D " + distance + " " + mask);
                hit = target;
                return true;
            };
            Run("3D slot", new[] { new Step(0f, false, "A enter,A over") });
            // Straight ahead: |(21 - 1) / 1|; masks 0x0F & 0x3C without layer 2.
            Assert.AreEqual(new[] { "3D 21 8", "2D 20 8" }, casts.ToArray());

            casts.Clear();
            camera.eventMask = 0;
            Run("no event mask", new[] { new Step(0f, false, "A exit") });
            CollectionAssert.IsEmpty(casts);
        }

        // What a camera lets through, for both passes: the pointer inside its
        // pixel rectangle (left edge in, right edge out), the box within its
        // clip planes and on a layer its culling and event masks both hold.
        [Test]
        public void TheCameraDecidesWhatThePointerReaches([Values(false, true)] bool managedPass)
        {
            ChoosePass(managedPass);
            Camera camera = MakeCamera("camera", 0f, CameraClearFlags.Skybox);
            GameObject box = MakeBox("A", 0f, 3);
            var rows = new[]
            {
                // far plane, culling mask, event mask, viewport's left, box (units), pointer x (pixels), heard
                new { far = 11f, culling = ~0, events = ~0, left = 0f, box = 0f, pointer = kCentre, heard = "A enter,A over" },
                // From z -9.7 as far as z -1: short of the box at z 0.
                new { far = 9f, culling = ~0, events = ~0, left = 0f, box = 0f, pointer = kCentre, heard = "" },
                new { far = 11f, culling = ~0x08, events = ~0, left = 0f, box = 0f, pointer = kCentre, heard = "" },
                new { far = 11f, culling = ~0, events = ~0x08, left = 0f, box = 0f, pointer = kCentre, heard = "" },
                new { far = 11f, culling = ~0, events = 0, left = 0f, box = 0f, pointer = kCentre, heard = "" },
                // The right half of the screen, 2.5 units either side: its left
                // edge (pixel 64) is in, the half pixel before it out.
                new { far = 11f, culling = ~0, events = ~0, left = 0.5f, box = -2.5f, pointer = kCentre, heard = "A enter,A over" },
                new { far = 11f, culling = ~0, events = ~0, left = 0.5f, box = -2.5f, pointer = kCentre - 0.5f, heard = "" },
            };
            foreach (var row in rows)
            {
                camera.farClipPlane = row.far;
                camera.cullingMask = row.culling;
                camera.eventMask = row.events;
                camera.rect = new Rect(row.left, 0f, 1f - row.left, 1f);
                box.transform.position = new Vector3(row.box, 0f, 0f);
                MouseRecorder.heard.Clear();
                Frame(row.pointer, kCentre, false);
                string name = "far " + row.far + ", culling " + row.culling + ", events " + row.events + ", left " + row.left + ", box " + row.box + " at " + row.pointer;
                Assert.AreEqual(row.heard, string.Join(",", MouseRecorder.heard.ToArray()), name);
                Frame(-1000f, -1000f, false);
            }
        }

        [Test]
        public void ARayAlongTheScreenPlaneReachesWithoutLimit()
        {
            Camera camera = MakeCamera("sideways", 0f, CameraClearFlags.Skybox);
            // A third of a turn about (1, 1, 1): forward becomes +x, its z exactly 0.
            camera.transform.rotation = new Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
            float seen = 0f;
            MouseEventSlots.Physics2DRayIntersection = (ray, results, distance, mask) => { seen = distance; return 0; };
            Frame(kCentre, kCentre, false);
            Assert.IsTrue(float.IsPositiveInfinity(seen), "distance " + seen);
        }

        [Test]
        public void ACameraDrawingIntoATextureIsPassedOverWhenAsked([Values(false, true)] bool managedPass)
        {
            ChoosePass(managedPass);
            Camera camera = MakeCamera("into a texture", 0f, CameraClearFlags.Skybox);
            // The texture is as large as the screen: the same pixel finds the same box.
            RenderTexture texture = new RenderTexture(128, 128, 0);
            try
            {
                camera.targetTexture = texture;
                Assert.AreEqual(texture, camera.targetTexture);
                MakeBox("A", 0f);
                Run("into a texture", new[]
                {
                    new Step(0f, true, ""),
                    new Step(0f, true, "A enter,A over", 0, 0),
                    new Step(0f, false, "A exit"),
                    new Step(0f, true, "A down,A enter,A over", 0, 0),
                    new Step(0f, false, "A up,A exit"),
                });
                camera.targetTexture = null;
                Run("back on the screen", new[] { new Step(0f, false, "A enter,A over") });
                // A destroyed texture is no target: the camera is not passed over.
                camera.targetTexture = texture;
                Object.DestroyImmediateDefault(texture);
                Run("texture destroyed", new[] { new Step(0f, false, "A over") });
            }
            finally
            {
                camera.targetTexture = null;
                if (texture != null)
                    Object.DestroyImmediateDefault(texture);
            }
        }

        [Test]
        public void AColliderOnABodyReportsTheBodysObject([Values(false, true)] bool managedPass)
        {
            ChoosePass(managedPass);
            MakeCamera("camera", 0f, CameraClearFlags.Skybox);
            GameObject body = new GameObject("body");
            m_Made.Add(body);
            Rigidbody2D rigidbody = (Rigidbody2D)body.AddComponent("Rigidbody2D");
            rigidbody.isKinematic = true;
            body.AddComponentByType(typeof(MouseRecorder));
            GameObject part = MakeBox("part", 0f);
            part.transform.parent = body.transform;
            Run("collider on a body", new[] { new Step(0f, true, "body down,body enter,body over"), new Step(0f, false, "body button,body up,body over") });
        }

        // The 3D kind as the engine ships it: a perspective camera at the
        // origin looking down +z, a unit box collider 3 units ahead; the
        // pointer at the centre of the screen is over it, near the corner not.
        [Test]
        public void ATouchOnABoxColliderAheadGivesItsMessages([Values(false, true)] bool managedPass)
        {
            if (managedPass)
                MouseEventSlots.PhysicsRaycast = (Ray ray, float distance, int mask, out GameObject hit) =>
                    m_Saved3D(ray, distance, mask, out hit);
            Camera camera = MakeCamera("camera", 0f, CameraClearFlags.Skybox);
            camera.orthographic = false;
            camera.transform.position = Vector3.zero;
            GameObject box = new GameObject("box");
            m_Made.Add(box);
            box.transform.position = new Vector3(0f, 0f, 3f);
            box.AddComponent("BoxCollider");
            box.AddComponentByType(typeof(MouseRecorder));
            var rows = new[]
            {
                new { what = "over the box", x = kCentre, layer = 0, events = ~0, heard = new[] { "box down,box enter,box over", "box button,box up,box over" } },
                new { what = "over empty space", x = 4f, layer = 0, events = ~0, heard = new[] { "", "" } },
                new { what = "outside the event mask", x = kCentre, layer = 5, events = ~(1 << 5), heard = new[] { "", "" } },
            };
            foreach (var row in rows)
            {
                box.layer = row.layer;
                camera.eventMask = row.events;
                for (int frame = 0; frame < 2; ++frame)
                {
                    MouseRecorder.heard.Clear();
                    Frame(row.x, kCentre, frame == 0);
                    Assert.AreEqual(row.heard[frame], string.Join(",", MouseRecorder.heard.ToArray()), row.what + ", frame " + frame);
                }
                Frame(-1000f, -1000f, false);
            }
        }

        [Test]
        public void EmptySlotsLeaveTheirKindOfHitEmpty()
        {
            MakeCamera("camera", 0f, CameraClearFlags.Skybox);
            MakeBox("A", 0f);
            MouseEventSlots.Physics2DRayIntersection = null;
            Run("no 2D slot", new[] { new Step(0f, true, ""), new Step(0f, false, "") });
        }
    }
}

namespace QortaEngine.Tests
{
    // A touchable object's script: it notes the press and the releases, and its
    // release throws an exception wrapping another.
    public class TouchedScript : MonoBehaviour
    {
        public static List<string> heard = new List<string>();
        void OnMouseDown() { heard.Add("down"); }
        void OnMouseUpAsButton() { heard.Add("button"); }
        void OnMouseUp()
        {
            heard.Add("up");
            try
            {
                FailInside();
            }
            catch (Exception e)
            {
                throw new InvalidOperationException("released", e);
            }
        }
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
        void FailInside() { throw new ArgumentException("touched"); }
    }

    public class PlayerMouseEventsTests
    {
        [Test]
        public void ATouchReachesTheObjectUnderItThroughThePlayerLoop()
        {
            GameObject holder = new GameObject("camera");
            holder.transform.position = new Vector3(0f, 0f, -10f);
            Camera camera = (Camera)holder.AddComponent("Camera");
            camera.enabled = true;
            camera.orthographic = true;
            // Half the view is 100 units: the box under any touch on the screen.
            camera.orthographicSize = 100f;
            GameObject box = new GameObject("touched");
            box.transform.localScale = new Vector3(400f, 400f, 1f);
            box.AddComponent("BoxCollider2D");
            box.AddComponentByType(typeof(TouchedScript));
            List<string> log = new List<string>();
            Application.RegisterLogCallback((message, trace, type) => log.Add(message + "\n" + trace));
            TouchedScript.heard.Clear();
            try
            {
                TestEngine.SetUsesOnMouseEvents(true);
                // As the shell does each frame: the touches (and the mouse they stand in for), then the loop.
                TestEngine.FeedTouch(0, 30f, 40f, 1.0, 1);
                TestEngine.AdvanceTouches();
                TestEngine.Frames(1);
                Assert.AreEqual("down", string.Join(",", TouchedScript.heard.ToArray()), "mouse at " + Input.mousePosition);
                TestEngine.FeedTouch(3, 30f, 40f, 1.1, 1);
                TestEngine.AdvanceTouches();
                TestEngine.Frames(1);
                TestEngine.AdvanceTouches();
                TestEngine.Frames(1);
            }
            finally
            {
                TestEngine.SetUsesOnMouseEvents(false);
                Application.RegisterLogCallback(null);
                TestEngine.ResetTouches();
                Object.DestroyImmediateDefault(box);
                Object.DestroyImmediateDefault(holder);
            }
            Assert.AreEqual("down,button,up", string.Join(",", TouchedScript.heard.ToArray()));
            string thrown = log.Find(entry => entry.StartsWith("ArgumentException: touched\n"));
            Assert.IsNotNull(thrown, string.Join("\n----\n", log.ToArray()));
            string[] lines = thrown.Split('\n');
            StringAssert.StartsWith("QortaEngine.Tests.TouchedScript.FailInside ()", lines[1], thrown);
            StringAssert.Contains("\nRethrow as InvalidOperationException: released\n", thrown);
            StringAssert.DoesNotContain("[0x", thrown);
        }
    }
}
