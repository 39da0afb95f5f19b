// The hierarchy tools: paths, new children, layers, destruction while
// playing, activation in compatibility mode, type names, named calls, and the
// bounds, shifts and resizes of widgets.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    public class InvokeProbe : MonoBehaviour
    {
        public int calls;
        void Poke() { ++calls; }
    }

    // Takes another object away when called: disposed (out of the hierarchy
    // at once) or destroyed outright.
    public class VictimProbe : MonoBehaviour
    {
        public GameObject victim;
        public bool outright;
        public int calls;
        void Poke()
        {
            ++calls;
            if (victim && outright)
                Object.DestroyImmediateDefault(victim);
            else if (victim)
                UiTools.Dispose(victim);
        }
    }

    [TestFixture]
    public class UiToolsObjectsTests
    {
        GameObject root;

        [SetUp]
        public void MakeRoot() { root = new GameObject("Root"); }

        [TearDown]
        public void DestroyRoot()
        {
            if (root)
                Object.DestroyImmediateDefault(root);
        }

        GameObject Child(GameObject parent, string name)
        {
            GameObject go = UiTools.NewChild(parent);
            go.name = name;
            return go;
        }

        [Test]
        public void HierarchyPathsListTheNamesFromTheRoot()
        {
            GameObject child = Child(Child(root, "Parent"), "Child");
            Assert.AreEqual("Root", UiTools.HierarchyPath(root));
            Assert.AreEqual("Root/Parent/Child", UiTools.HierarchyPath(child));
            Assert.AreEqual("", UiTools.HierarchyPath(null));
            Assert.AreSame(root, UiTools.TopmostObject(child));
        }

        [Test]
        public void ANewChildSitsAtItsParentsOriginOnItsLayer()
        {
            root.layer = 5;
            root.transform.localScale = new Vector3(2f, 2f, 2f);
            root.transform.position = new Vector3(3f, 4f, 5f);
            GameObject child = UiTools.NewChild(root);
            Assert.AreSame(root.transform, child.transform.parent);
            Assert.AreEqual(Vector3.zero, child.transform.localPosition);
            Assert.AreEqual(Vector3.one, child.transform.localScale);
            Assert.AreEqual(5, child.layer);
            GameObject loose = UiTools.NewChild(null);
            try
            {
                Assert.IsNull(loose.transform.parent);
                Assert.AreEqual(0, loose.layer);
            }
            finally
            {
                Object.DestroyImmediateDefault(loose);
            }
            InvokeProbe probe = UiTools.NewChildWith<InvokeProbe>(root);
            Assert.AreEqual("UiKit.Tests.InvokeProbe", probe.gameObject.name);
            Assert.AreSame(probe, UiTools.EnsureComponent<InvokeProbe>(probe.gameObject));
        }

        [Test]
        public void LayersBelowLeaveTheStartAndTheTreeFormChangesIt()
        {
            GameObject grandchild = Child(Child(root, "A"), "B");
            UiTools.ApplyLayerBelow(root.transform, 8);
            Assert.AreEqual(0, root.layer);
            Assert.AreEqual(8, grandchild.layer);
            UiTools.ApplyLayerTree(root, 9);
            Assert.AreEqual(9, root.layer);
            Assert.AreEqual(9, grandchild.layer);
        }

        [Test]
        public void DisposingWhilePlayingLeavesTheParentAtOnce()
        {
            GameObject child = Child(root, "Doomed");
            UiTools.Dispose(child);
            Assert.AreEqual(0, root.transform.childCount);
            Assert.IsTrue(child != null, "goes at the end of the frame");
            TestEngine.Frames(1);
            Assert.IsTrue(child == null);
            UiTools.Dispose(null);
        }

        // Compatibility mode turns the children on only when none is on itself.
        [TestCase(false, false, true, true)]
        [TestCase(true, false, true, false)]
        public void TurningOnInCompatibilityMode(bool firstOn, bool secondOn, bool firstAfter, bool secondAfter)
        {
            GameObject first = Child(root, "First"), second = Child(root, "Second");
            first.SetActive(firstOn);
            second.SetActive(secondOn);
            root.SetActive(false);
            UiTools.TurnOn(root.transform, true);
            Assert.IsTrue(root.activeSelf);
            Assert.AreEqual(firstAfter, first.activeSelf);
            Assert.AreEqual(secondAfter, second.activeSelf);
        }

        [Test]
        public void SwitchingAndActivityTests()
        {
            GameObject child = Child(root, "Child");
            InvokeProbe probe = child.AddComponent<InvokeProbe>();
            UiTools.Switch(root, false);
            Assert.IsFalse(root.activeSelf);
            Assert.IsFalse(UiTools.GameObjectIsActive(child));
            Assert.IsFalse(UiTools.BehaviourIsActive(probe));
            UiTools.Switch(root, true);
            Assert.IsTrue(UiTools.BehaviourIsActive(probe));
            probe.enabled = false;
            Assert.IsFalse(UiTools.BehaviourIsLive(probe));
            UiTools.SwitchChildren(root, false);
            Assert.IsFalse(child.activeSelf);
            UiTools.Switch(null, true);
            Assert.IsFalse(UiTools.GameObjectIsActive(null));
            Assert.IsTrue(UiTools.IsDescendant(root.transform, child.transform));
            Assert.IsTrue(UiTools.IsDescendant(root.transform, root.transform));
            Assert.IsFalse(UiTools.IsDescendant(child.transform, root.transform));
            Assert.IsFalse(UiTools.IsDescendant(null, root.transform));
        }

        [Test]
        public void SwitchingOnAttachesTheWidgetsBelowToTheirPanel()
        {
            UIPanel panel = root.AddComponent<UIPanel>();
            UIWidget widget = UiTools.NewChildWith<UIWidget>(UiTools.NewChild(root));
            // A widget joins a panel once it has started.
            TestEngine.Frames(1);
            root.SetActive(false);
            UiTools.Switch(root, true);
            Assert.AreSame(panel, widget.panel);
            UiTools.NotifyParentChanged(root);
            Assert.AreSame(panel, widget.UiRectParentLookup());
        }

        [Test]
        public void ShortTypeNamesDropTheKitAndEngineFronts()
        {
            Assert.AreEqual("Widget", UiTools.ShortTypeName<UIWidget>());
            Assert.AreEqual("Camera", UiTools.ShortTypeName<Camera>());
            Assert.AreEqual(UiLiterals.NullObjectName, UiTools.ShortTypeName((Object)null));
            Assert.AreEqual("GameObject", UiTools.ShortTypeName(root));
        }

        [Test]
        public void NamedCallsReachPrivateMethodsDownTheTree()
        {
            InvokeProbe top = root.AddComponent<InvokeProbe>();
            InvokeProbe below = Child(root, "Child").AddComponent<InvokeProbe>();
            UiTools.InvokeOn<InvokeProbe>(root, "Poke");
            UiTools.InvokeOnTree<InvokeProbe>(root, "Poke");
            UiTools.InvokeOnTree<InvokeProbe>(root, "Missing");
            Assert.AreEqual(2, top.calls);
            Assert.AreEqual(1, below.calls);
        }

        [Test]
        public void RoundingGoesToTheEvenNeighbourAndSnapsTheTree()
        {
            Assert.AreEqual(new Vector3(2f, 4f, -2f), UiTools.RoundVector(new Vector3(2.5f, 3.5f, -2.4f)));
            GameObject child = Child(root, "Child");
            child.transform.localPosition = new Vector3(1.4f, 2.6f, 0f);
            UiTools.SnapTree(root.transform);
            Assert.AreEqual(new Vector3(1f, 3f, 0f), child.transform.localPosition);
        }

        [Test]
        public void ACallThatTakesASiblingAwayDoesNotDerailTheWalk()
        {
            GameObject a = Child(root, "a"), b = Child(root, "b"), c = Child(root, "c");
            a.AddComponent<VictimProbe>().victim = b;
            VictimProbe last = c.AddComponent<VictimProbe>();
            UiTools.InvokeOnTree<VictimProbe>(root, "Poke");
            Assert.AreEqual(1, last.calls);
            Object.DestroyImmediateDefault(b);
        }

        [Test]
        public void ABroadcastPassesOverAnObjectDestroyedOnTheWay()
        {
            VictimProbe x = Child(root, "x").AddComponent<VictimProbe>();
            VictimProbe y = Child(root, "y").AddComponent<VictimProbe>();
            x.victim = y.gameObject;
            y.victim = x.gameObject;
            x.outright = y.outright = true;
            UiTools.SendToAll("Poke");
            Assert.IsTrue(x == null ^ y == null);
        }

        [Test]
        public void SendToAllReachesEveryObject()
        {
            InvokeProbe probe = root.AddComponent<InvokeProbe>();
            UiTools.SendToAll("Poke");
            Assert.AreEqual(1, probe.calls);
            UiTools.SendToAll("NobodyHasThis");
        }
    }

    [TestFixture]
    public class UiMathWidgetTests
    {
        GameObject root;

        [SetUp]
        public void MakeRoot() { root = new GameObject("Root"); }

        [TearDown]
        public void DestroyRoot() { Object.DestroyImmediateDefault(root); }

        UIWidget Widget(GameObject parent, float x, float y)
        {
            UIWidget w = UiTools.NewChildWith<UIWidget>(parent);
            w.transform.localPosition = new Vector3(x, y, 0f);
            return w;
        }

        // A centre-pivot widget keeps an even width: the difference loses its
        // low bit and is shared by both sides.
        [TestCase(105f, 104)]
        [TestCase(103f, 102)]
        [TestCase(101f, 100)]
        [TestCase(60f, 60)]
        public void CentreResizeKeepsEvenSizes(float wanted, int width)
        {
            UIWidget w = Widget(root, 10f, 0f);
            UiMath.DragResize(w, 4, wanted, 100f);
            Assert.AreEqual(width, w.width);
            Assert.AreEqual(100, w.height);
            Assert.AreEqual(10f, w.transform.localPosition.x);
        }

        [Test]
        public void ShiftingRoundsHalvesUp()
        {
            UIWidget w = Widget(root, 0f, 0f);
            UiMath.ShiftWidget(w, 0.5f, -0.5f);
            Assert.AreEqual(new Vector3(1f, 0f, 0f), w.transform.localPosition);
        }

        [Test]
        public void BoundsOfWidgetsAndOfNone()
        {
            Widget(root, 0f, 0f);
            Widget(root, 100f, 50f);
            Bounds local = UiMath.LocalWidgetBounds(root.transform);
            Assert.AreEqual(new Vector3(-50f, -50f, 0f), local.min);
            Assert.AreEqual(new Vector3(150f, 100f, 0f), local.max);
            root.transform.position = new Vector3(5f, 0f, 0f);
            Assert.AreEqual(new Vector3(155f, 100f, 0f), UiMath.WorldWidgetBounds(root.transform).max);
            var empty = new GameObject("Empty");
            empty.transform.position = new Vector3(7f, 8f, 0f);
            try
            {
                Assert.AreEqual(Vector3.zero, UiMath.LocalWidgetBounds(empty.transform).center);
                Assert.AreEqual(new Vector3(7f, 8f, 0f), UiMath.WorldWidgetBounds(empty.transform).center);
            }
            finally
            {
                Object.DestroyImmediateDefault(empty);
            }
        }

        [Test]
        public void AClippingPanelStandsForItsWidgetsAndInactiveChildrenAreSkipped()
        {
            UIPanel panel = UiTools.NewChildWith<UIPanel>(root);
            panel.clipMode = PanelClipMode.Soft;
            panel.SetClipRect(0f, 0f, 40f, 20f);
            Widget(panel.gameObject, 500f, 500f);
            Bounds b = UiMath.LocalWidgetBounds(root.transform);
            Assert.AreEqual(new Vector3(20f, 10f, 0f), b.max);
            UIWidget hidden = Widget(root, -400f, 0f);
            hidden.gameObject.SetActive(false);
            Assert.AreEqual(-20f, UiMath.LocalWidgetBounds(root.transform).min.x);
            Assert.AreEqual(-450f, UiMath.LocalWidgetBounds(root.transform, true).min.x);
        }
    }
}
