// Scripts that destroy objects from inside the engine's own calls into them:
// every callback, destroying its own object, its behaviour, its parent, its
// child or its sibling, at once or at the end of the frame. The engine keeps
// running, destroys what was asked (unless the call is refused with a
// message), and leaves no live object pointing at a destroyed one.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class DestroyInCallback : MonoBehaviour
    {
        // Read in Awake, which runs before AddComponent returns.
        public static string s_When, s_Whom;
        public static bool s_Immediate;
        public static int s_Calls;

        string when, whom;
        bool immediate, done;

        void Awake()
        {
            when = s_When;
            whom = s_Whom;
            immediate = s_Immediate;
            Hit("Awake");
        }
        void OnEnable() { Hit("OnEnable"); }
        void Start() { Hit("Start"); }
        void Update() { Hit("Update"); }
        void LateUpdate() { Hit("LateUpdate"); }
        void FixedUpdate() { Hit("FixedUpdate"); }
        void OnDisable() { Hit("OnDisable"); }
        void OnDestroy() { Hit("OnDestroy"); }
        void OnPreCull() { Hit("OnPreCull"); }
        void OnPreRender() { Hit("OnPreRender"); }
        void OnPostRender() { Hit("OnPostRender"); }
        void OnRenderObject() { Hit("OnRenderObject"); }
        void OnWillRenderObject() { Hit("OnWillRenderObject"); }
        void OnBecameVisible() { Hit("OnBecameVisible"); }
        void OnTriggerEnter(Collider other) { Hit("OnTriggerEnter"); }

        void Hit(string name)
        {
            if (name != when || done)
                return;
            done = true;
            ++s_Calls;
            Transform t = transform;
            Object target = whom == "behaviour" ? (Object)this
                : whom == "self" ? (Object)gameObject
                : whom == "parent" ? (Object)t.parent.gameObject
                : whom == "child" ? (Object)t.GetChild(0).gameObject
                : (Object)t.parent.GetChild(t.GetSiblingIndex() == 0 ? 1 : 0).gameObject;
            if (immediate)
                Object.DestroyImmediateDefault(target);
            else
                Object.DestroyNoDelay(target);
        }
    }

    // Makes a piece from its camera's OnPostRender and renders another camera
    // at once, as a minimap or mirror script does.
    public class MakeAndRenderAfterPost : MonoBehaviour
    {
        public Func<GameObject> make;
        public Camera other;
        public GameObject made;

        void OnPostRender()
        {
            if (made != null || make == null)
                return;
            made = make();
            other.Render();
        }
    }

    public class LifeCycleDestroyTests
    {
        static readonly string[] kCallbacks = {
            "Awake", "OnEnable", "Start", "Update", "LateUpdate", "FixedUpdate", "OnDisable", "OnDestroy",
            "OnPreCull", "OnPreRender", "OnPostRender", "OnRenderObject", "OnWillRenderObject", "OnBecameVisible",
            "OnTriggerEnter",
        };
        static readonly string[] kTargets = { "self", "behaviour", "parent", "child", "sibling" };

        Mesh mesh;
        Material material;

        [SetUp]
        public void MakeMeshAndMaterial()
        {
            RenderTestCalls.UseFixedFunctionPasses();
            mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(-1, -1, 5), new Vector3(1, -1, 5), new Vector3(0, 1, 5) };
            mesh.triangles = new[] { 0, 1, 2 };
            mesh.RecalculateBounds();
            material = new Material(MaterialShaderApiTests.kShaderText);
        }

        [TearDown]
        public void DropMeshAndMaterial()
        {
            Object.DestroyImmediateDefault(material);
            Object.DestroyImmediateDefault(mesh);
            DestroyInCallback.s_When = null;
        }

        // A triangle in front of the camera, which sits at the origin with them all.
        GameObject Piece(string name, Transform parent)
        {
            GameObject piece = new GameObject(name);
            piece.transform.parent = parent;
            piece.AddComponent<MeshFilter>().sharedMesh = mesh;
            piece.AddComponent<MeshRenderer>().sharedMaterial = material;
            return piece;
        }

        static void CheckLinks(GameObject[] pieces, List<string> failures, string name)
        {
            foreach (GameObject piece in pieces)
            {
                if (piece == null)
                    continue;
                Transform parent = piece.transform.parent;
                if ((object)parent != null && parent == null)
                    failures.Add(name + ": " + piece.name + " names a destroyed parent");
                for (int i = 0; i < piece.transform.childCount; ++i)
                    if (piece.transform.GetChild(i) == null)
                        failures.Add(name + ": " + piece.name + " holds a destroyed child");
            }
        }

        // What the callback's own trigger is: most come with frames, the
        // disable and destroy ones with the destroy of the hierarchy.
        void Drive(string when, GameObject root, GameObject holder)
        {
            if (when == "OnDisable")
                Object.DestroyNoDelay(root);
            else if (when == "OnDestroy")
                Object.DestroyImmediateDefault(holder);
            Camera camera = holder != null ? holder.GetComponent<Camera>() : null;
            if (camera != null)
                camera.Render();
            TestEngine.Frames(3);
        }

        // The scene refuses new entries while a camera's callbacks run: a
        // renderer made then joins it at the next pass, and is drawn.
        [Test]
        public void ARendererMadeInsideACameraCallbackJoinsTheScene()
        {
            GameObject first = new GameObject("first camera");
            first.AddComponent<Camera>();
            GameObject second = new GameObject("second camera");
            Camera other = second.AddComponent<Camera>();
            MakeAndRenderAfterPost script = first.AddComponent<MakeAndRenderAfterPost>();
            script.other = other;
            script.make = () => Piece("made in a callback", null);
            try
            {
                first.GetComponent<Camera>().Render();
                Assert.IsNotNull(script.made, "the callback ran");
                TestEngine.Frames(2);
                other.Render();
                Assert.IsTrue(script.made.GetComponent<MeshRenderer>().isVisible, "the new renderer joined the scene");
            }
            finally
            {
                if (script.made != null)
                    Object.DestroyImmediateDefault(script.made);
                Object.DestroyImmediateDefault(first);
                Object.DestroyImmediateDefault(second);
            }
        }

        [Test]
        public void EveryCallbackMayDestroyAnyNeighbourAtOnceOrLater()
        {
            var failures = new List<string>();
            foreach (string when in kCallbacks)
                foreach (string whom in kTargets)
                    foreach (bool immediate in new[] { true, false })
                    {
                        string name = when + " destroys " + whom + (immediate ? " at once" : " later");
                        GameObject root = Piece("root", null);
                        GameObject sibling = Piece("sibling", root.transform);
                        GameObject holder = Piece("holder", root.transform);
                        GameObject child = Piece("child", holder.transform);
                        holder.AddComponent<Camera>();
                        if (when == "OnTriggerEnter")
                        {
                            holder.AddComponent<BoxCollider>().isTrigger = true;
                            holder.AddComponent<Rigidbody>().isKinematic = true;
                            sibling.AddComponent<BoxCollider>();
                        }
                        GameObject[] pieces = { root, sibling, holder, child };
                        DestroyInCallback.s_When = when;
                        DestroyInCallback.s_Whom = whom;
                        DestroyInCallback.s_Immediate = immediate;
                        DestroyInCallback.s_Calls = 0;
                        NativeCalls.StartLogCapture();
                        DestroyInCallback script = holder.AddComponent<DestroyInCallback>();
                        Drive(when, root, holder);
                        string log = NativeCalls.StopLogCapture();
                        if (DestroyInCallback.s_Calls != 1)
                            failures.Add(name + ": called " + DestroyInCallback.s_Calls + " times");
                        Object target = whom == "behaviour" ? (Object)script
                            : whom == "self" ? holder : whom == "parent" ? root : whom == "child" ? child : (Object)sibling;
                        // Refused with a message: a second destroy of what is being destroyed, and
                        // an immediate destroy from a physics message.
                        if (target != null && !log.Contains("Destroying object multiple times") && !log.Contains("not permitted during physics"))
                            failures.Add(name + ": still there; log: " + log);
                        CheckLinks(pieces, failures, name);
                        if (root != null)
                            Object.DestroyImmediateDefault(root);
                        foreach (GameObject piece in pieces)
                            if (piece != null)
                                Object.DestroyImmediateDefault(piece);
                        TestEngine.Frames(1);
                    }
            Assert.IsEmpty(failures, string.Join("\n", failures.ToArray()));
        }
    }
}
