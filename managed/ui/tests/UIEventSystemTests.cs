// The event system: which system is active, which module processes input in
// a frame, selection changes, and the order of raycast results.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.EventSystems;
using QortaEngine.Tests;

namespace QortaEngine.UI.Tests
{
    // A module whose wish to be active the test sets, counting its frames.
    public class CountingModule : InputModuleBase
    {
        public bool wants;
        public int frames, activations;
        public override void ProcessFrame() { ++frames; }
        public override bool WantsActivation() { return wants && base.WantsActivation(); }
        public override void OnModuleActivated() { ++activations; }
    }

    [TestFixture]
    public class UIEventSystemTests
    {
        UiEventScene scene;

        [SetUp]
        public void Make() { scene = new UiEventScene(); }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        [Test]
        public void OfTwoSystemsOnlyTheFirstIsActive()
        {
            UIEventSystem first = scene.Make("First").AddComponent<UIEventSystem>();
            CountingModule firstModule = first.gameObject.AddComponent<CountingModule>();
            UIEventSystem second = scene.Make("Second").AddComponent<UIEventSystem>();
            CountingModule secondModule = second.gameObject.AddComponent<CountingModule>();
            Assert.AreSame(first, UIEventSystem.activeSystem);
            scene.Frame();
            scene.Frame();
            Assert.AreEqual(1, firstModule.frames, "switched to, then processing");
            Assert.AreEqual(0, secondModule.activations + secondModule.frames);

            first.enabled = false;
            Assert.IsNull(UIEventSystem.activeSystem, "the second does not take over");
            second.enabled = false;
            second.enabled = true;
            Assert.AreSame(second, UIEventSystem.activeSystem);
        }

        [Test]
        public void TheFrameAModuleSwitchesProcessesNoInput()
        {
            UIEventSystem system = scene.Make("System").AddComponent<UIEventSystem>();
            CountingModule a = system.gameObject.AddComponent<CountingModule>();
            CountingModule b = system.gameObject.AddComponent<CountingModule>();
            scene.Frame();
            Assert.AreSame(a, system.activeModule, "none wants it: the first supported");
            scene.Frame();
            Assert.AreEqual(1, a.frames);
            b.wants = true;
            scene.Frame();
            Assert.AreSame(b, system.activeModule);
            Assert.AreEqual(1, a.frames);
            Assert.AreEqual(0, b.frames, "the switch frame");
            scene.Frame();
            Assert.AreEqual(1, b.frames);
        }

        [Test]
        public void SelectionChangesSendDeselectAndSelectOnce()
        {
            UIEventSystem system = scene.Make("System").AddComponent<UIEventSystem>();
            GameObject a = scene.Make("A");
            SelectionLog aLog = a.AddComponent<SelectionLog>();
            GameObject b = scene.Make("B");
            b.AddComponent<SelectionLog>();
            system.SetSelection(a);
            system.SetSelection(a);
            Assert.AreEqual("A select", EventLog.Joined(), "the same object again sends nothing");

            // A select handler that selects again is refused.
            aLog.onSelect = d => system.SetSelection(b);
            system.SetSelection(null);
            EventLog.lines.Clear();
            NativeCalls.StartLogCapture();
            system.SetSelection(a);
            StringAssert.Contains("refused", NativeCalls.StopLogCapture());
            Assert.AreSame(a, system.selection);
            Assert.IsNull(system.previousSelection);
            Assert.AreEqual("A select", EventLog.Joined());
        }

        [Test]
        public void ResultsSortByCameraThenPrioritiesThenSortingDepthDistanceAndIndex()
        {
            GameObject far = scene.Make("Far Camera");
            far.AddComponent<Camera>().depth = 0f;
            GameObject near = scene.Make("Near Camera");
            near.AddComponent<Camera>().depth = 1f;
            RegionRaycaster one = scene.Make("One").AddComponent<RegionRaycaster>();
            RegionRaycaster other = scene.Make("Other").AddComponent<RegionRaycaster>();
            GameObject hit = scene.Make("Hit");

            // Each case: lhs and rhs, and the expected sign of the comparison.
            var cases = new[] {
                new { name = "camera depth 1 beats 0 whatever the layers", lhs = Hit(one, hit, 9, 9, 9, 1f, 0f), rhs = Hit(other, hit, 0, 0, 0, 1f, 1f), lhsCamera = far, rhsCamera = near, lhsSort = 0, rhsSort = 0, sign = 1 },
                new { name = "sort priority", lhs = Hit(one, hit, 0, 0, 0, 1f, 0f), rhs = Hit(other, hit, 5, 0, 0, 1f, 1f), lhsCamera = (GameObject)null, rhsCamera = near, lhsSort = 2, rhsSort = 1, sign = -1 },
                new { name = "sorting layer", lhs = Hit(one, hit, 1, 9, 9, 1f, 0f), rhs = Hit(one, hit, 2, 0, 0, 1f, 1f), lhsCamera = far, rhsCamera = far, lhsSort = 0, rhsSort = 0, sign = 1 },
                new { name = "sorting order", lhs = Hit(one, hit, 1, 3, 0, 1f, 0f), rhs = Hit(one, hit, 1, 2, 9, 1f, 1f), lhsCamera = far, rhsCamera = far, lhsSort = 0, rhsSort = 0, sign = -1 },
                new { name = "graphic depth", lhs = Hit(one, hit, 1, 3, 4, 1f, 0f), rhs = Hit(one, hit, 1, 3, 5, 0.5f, 1f), lhsCamera = far, rhsCamera = far, lhsSort = 0, rhsSort = 0, sign = 1 },
                new { name = "distance, nearer first", lhs = Hit(one, hit, 1, 3, 4, 2f, 0f), rhs = Hit(one, hit, 1, 3, 4, 3f, 1f), lhsCamera = far, rhsCamera = far, lhsSort = 0, rhsSort = 0, sign = -1 },
                new { name = "index", lhs = Hit(one, hit, 1, 3, 4, 2f, 4f), rhs = Hit(one, hit, 1, 3, 4, 2f, 1f), lhsCamera = far, rhsCamera = far, lhsSort = 0, rhsSort = 0, sign = 1 },
            };
            StringAssert.Contains("sorting layer: 9", cases[0].lhs.ToString());
            Assert.IsNotNull(new RaycastResult().ToString(), "a text form for an empty result too");
            foreach (var c in cases)
            {
                one.viewFrom = c.lhsCamera != null ? c.lhsCamera.GetComponent<Camera>() : null;
                other.viewFrom = c.rhsCamera != null ? c.rhsCamera.GetComponent<Camera>() : null;
                one.sortPriority = c.lhsSort;
                other.sortPriority = c.rhsSort;
                Assert.AreEqual(c.sign, System.Math.Sign(UIEventSystem.CompareResults(c.lhs, c.rhs)), c.name);
                Assert.AreEqual(-c.sign, System.Math.Sign(UIEventSystem.CompareResults(c.rhs, c.lhs)), c.name + ", swapped");
            }

            // A result without a raycaster, or with a destroyed one, is ordered by its own fields.
            RaycastResult orphan = Hit(null, hit, 1, 3, 4, 1f, 0f);
            Assert.AreEqual(-1, System.Math.Sign(UIEventSystem.CompareResults(orphan, Hit(one, hit, 1, 3, 4, 2f, 1f))));
            RaycasterBase gone = scene.Make("Gone").AddComponent<RegionRaycaster>();
            RaycastResult stale = Hit(gone, hit, 1, 3, 4, 3f, 0f);
            Object.DestroyImmediateDefault(gone.gameObject);
            Assert.AreEqual(1, System.Math.Sign(UIEventSystem.CompareResults(stale, Hit(one, hit, 1, 3, 4, 2f, 1f))));
        }

        static RaycastResult Hit(RaycasterBase raycaster, GameObject target, int layer, int order, int depth, float distance, float index)
        {
            RaycastResult result = new RaycastResult();
            result.hitObject = target;
            result.raycaster = raycaster;
            result.sortLayerId = layer;
            result.sortOrder = order;
            result.graphicDepth = depth;
            result.hitDistance = distance;
            result.hitIndex = index;
            return result;
        }
    }
}
