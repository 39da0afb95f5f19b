// The rebuild registry, run through the canvases' will-render event: stage
// order, depth order, single rebuilds, destroyed elements, refused requeues
// and failing elements.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    // An element over a game object, logging "<name> <stage>".
    public class LoggedElement : ICanvasElement
    {
        readonly GameObject m_Object;
        public RebuildStage? requeueAt;
        public RebuildStage? throwAt;
        // Run at that stage from inside the rebuild, as a graphic's own code may.
        public RebuildStage? reenterAt;
        public Action reenter;

        public LoggedElement(GameObject go) { m_Object = go; }

        public Transform transform { get { return m_Object.transform; } }
        public bool IsElementDestroyed() { return m_Object == null; }

        public void RebuildForStage(RebuildStage stage)
        {
            EventLog.lines.Add(m_Object.name + " " + (int)stage);
            if (requeueAt == stage)
                CanvasRebuildRegistry.QueueGraphicRebuild(this);
            if (reenterAt == stage)
                reenter();
            if (throwAt == stage)
                throw new InvalidOperationException("rebuild fault");
        }
    }

    // An element that is itself an engine object.
    public class ComponentElement : MonoBehaviour, ICanvasElement
    {
        public void RebuildForStage(RebuildStage stage) { EventLog.lines.Add(name + " " + (int)stage); }
        public bool IsElementDestroyed() { return this == null; }
    }

    // An element whose rebuild destroys its own object or its parent, then throws.
    public class DestroyingElement : MonoBehaviour, ICanvasElement
    {
        public bool destroyParent;
        public void RebuildForStage(RebuildStage stage)
        {
            EventLog.lines.Add(name + " " + (int)stage);
            if (stage != RebuildStage.LayoutStage)
                return;
            Object.DestroyImmediateDefault(destroyParent ? transform.parent.gameObject : gameObject);
            throw new InvalidOperationException("rebuild fault after the destroy");
        }
        public bool IsElementDestroyed() { return this == null; }
    }

    [TestFixture]
    public class CanvasRebuildRegistryTests
    {
        UiEventScene scene;

        [SetUp]
        public void Make() { scene = new UiEventScene(); }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        [Test]
        public void LayoutRunsParentsFirstThenGraphicsEachElementOnce()
        {
            GameObject root = scene.Make("Root");
            GameObject middle = scene.Make("Middle", root);
            LoggedElement deep = new LoggedElement(scene.Make("Deep", middle));
            LoggedElement top = new LoggedElement(root);
            LoggedElement mid = new LoggedElement(middle);
            CanvasRebuildRegistry.QueueLayoutRebuild(deep);
            CanvasRebuildRegistry.QueueLayoutRebuild(top);
            CanvasRebuildRegistry.QueueLayoutRebuild(mid);
            CanvasRebuildRegistry.QueueLayoutRebuild(deep);
            CanvasRebuildRegistry.QueueGraphicRebuild(top);
            CanvasRebuildRegistry.QueueGraphicRebuild(top);
            CanvasRebuildRegistry.QueueLayoutRebuild(null);
            CanvasRebuildRegistry.QueueGraphicRebuild(null);
            Canvas.RefreshCanvasesNow();
            Assert.AreEqual("Root 0, Middle 0, Deep 0, Root 1, Middle 1, Deep 1, Root 2, Middle 2, Deep 2, Root 3, Root 4", EventLog.Joined());
            EventLog.lines.Clear();
            Canvas.RefreshCanvasesNow();
            Assert.AreEqual("", EventLog.Joined(), "both queues are empty after a run");
        }

        // The registry keeps each transform's depth from frame to frame: a new
        // parent for the element or for one above it, made between two runs,
        // must reorder the next run.
        [Test]
        public void ANewParentBetweenRunsReordersTheNextRun()
        {
            GameObject root = scene.Make("Root");
            GameObject middle = scene.Make("Middle", root);
            GameObject other = scene.Make("Other");
            LoggedElement deep = new LoggedElement(scene.Make("Deep", middle));
            LoggedElement lone = new LoggedElement(scene.Make("Lone", other));
            Func<string> run = () =>
            {
                EventLog.lines.Clear();
                CanvasRebuildRegistry.QueueLayoutRebuild(deep);
                CanvasRebuildRegistry.QueueLayoutRebuild(lone);
                Canvas.RefreshCanvasesNow();
                return string.Join(", ", EventLog.lines.FindAll(line => line.EndsWith(" 0")).ToArray());
            };
            Assert.AreEqual("Lone 0, Deep 0", run());
            Assert.AreEqual("Lone 0, Deep 0", run());
            deep.transform.SetParent(null, false);
            Assert.AreEqual("Deep 0, Lone 0", run(), "the element itself moved up");
            deep.transform.SetParent(middle.transform, false);
            Assert.AreEqual("Lone 0, Deep 0", run(), "and back down");
            other.transform.parent = middle.transform;
            Assert.AreEqual("Deep 0, Lone 0", run(), "a transform above the element moved down");
            other.transform.SetParent(null, true);
            Assert.AreEqual("Lone 0, Deep 0", run(), "and back up");
        }

        [Test]
        public void DestroyedElementsAreNeverCalled()
        {
            GameObject gone = scene.Make("Gone");
            ComponentElement element = gone.AddComponent<ComponentElement>();
            ComponentElement kept = scene.Make("Kept").AddComponent<ComponentElement>();
            CanvasRebuildRegistry.QueueLayoutRebuild(element);
            CanvasRebuildRegistry.QueueGraphicRebuild(element);
            CanvasRebuildRegistry.QueueGraphicRebuild(kept);
            Object.DestroyImmediateDefault(gone);
            Canvas.RefreshCanvasesNow();
            Assert.AreEqual("Kept 3, Kept 4", EventLog.Joined());
        }

        // An element whose rebuild asks for the canvases again, in either
        // stage kind, gets its nested run refused with a message; the run it
        // is in goes on and every element is rebuilt once a stage.
        [Test]
        public void ARunAskedForFromInsideARebuildIsRefused()
        {
            MethodInfo perform = typeof(CanvasRebuildRegistry).GetMethod("PerformRebuilds", BindingFlags.Instance | BindingFlags.NonPublic);
            var cases = new[] {
                new { name = "RefreshCanvasesNow in layout", at = RebuildStage.LayoutStage, direct = false },
                new { name = "RefreshCanvasesNow in graphics", at = RebuildStage.PreRenderStage, direct = false },
                new { name = "the handler itself in layout", at = RebuildStage.PostLayoutStage, direct = true },
                new { name = "the handler itself in graphics", at = RebuildStage.LatePreRenderStage, direct = true },
            };
            foreach (var c in cases)
            {
                EventLog.lines.Clear();
                bool direct = c.direct;
                LoggedElement reentrant = new LoggedElement(scene.Make("Reentrant")) { reenterAt = c.at };
                reentrant.reenter = () =>
                {
                    if (direct)
                        perform.Invoke(CanvasRebuildRegistry.instance, null);
                    else
                        Canvas.RefreshCanvasesNow();
                };
                LoggedElement other = new LoggedElement(scene.Make("Other"));
                CanvasRebuildRegistry.QueueLayoutRebuild(reentrant);
                CanvasRebuildRegistry.QueueGraphicRebuild(reentrant);
                CanvasRebuildRegistry.QueueGraphicRebuild(other);
                NativeCalls.StartLogCapture();
                Canvas.RefreshCanvasesNow();
                string log = NativeCalls.StopLogCapture();
                Assert.AreEqual("Reentrant 0, Reentrant 1, Reentrant 2, Reentrant 3, Other 3, Reentrant 4, Other 4", EventLog.Joined(), c.name);
                StringAssert.Contains("the nested ", log, c.name);
                Assert.IsFalse(CanvasRebuildRegistry.IsRebuildingLayout(), c.name);
                Assert.IsFalse(CanvasRebuildRegistry.IsRebuildingGraphics(), c.name);
                EventLog.lines.Clear();
                Canvas.RefreshCanvasesNow();
                Assert.AreEqual("", EventLog.Joined(), c.name + ": both queues are empty after the run");
            }
        }

        // The rebuild's own exception is logged (not one raised by the log's
        // context), and the run's later stages and elements still run.
        [Test]
        public void AnElementThatDestroysItselfOrItsParentAndThrowsIsLoggedAndTheRunGoesOn()
        {
            foreach (string kind in new[] { "own object", "parent", "plain element's object" })
            {
                EventLog.lines.Clear();
                GameObject parent = scene.Make("Parent");
                GameObject holder = scene.Make("Element", parent);
                ICanvasElement element;
                if (kind == "plain element's object")
                {
                    GameObject doomed = holder;
                    LoggedElement plain = new LoggedElement(holder) { reenterAt = RebuildStage.LayoutStage, throwAt = RebuildStage.LayoutStage };
                    plain.reenter = () => Object.DestroyImmediateDefault(doomed);
                    element = plain;
                }
                else
                {
                    DestroyingElement component = holder.AddComponent<DestroyingElement>();
                    component.destroyParent = kind == "parent";
                    element = component;
                }
                LoggedElement other = new LoggedElement(scene.Make("Other"));
                CanvasRebuildRegistry.QueueLayoutRebuild(element);
                CanvasRebuildRegistry.QueueLayoutRebuild(other);
                CanvasRebuildRegistry.QueueGraphicRebuild(other);
                NativeCalls.StartLogCapture();
                Canvas.RefreshCanvasesNow();
                string log = NativeCalls.StopLogCapture();
                StringAssert.Contains("rebuild fault", log, kind);
                StringAssert.DoesNotContain("NullReferenceException", log, kind);
                Assert.AreEqual("Other 0, Element 0, Other 1, Element 1, Other 2, Other 3, Other 4", EventLog.Joined(), kind);
                Assert.IsFalse(CanvasRebuildRegistry.IsRebuildingLayout(), kind);
                if (parent != null)
                    Object.DestroyImmediateDefault(parent);
            }
        }

        [Test]
        public void ARequeueFromTheGraphicStagesIsRefusedAndAThrowStopsNothing()
        {
            LoggedElement requeuer = new LoggedElement(scene.Make("Requeuer")) { requeueAt = RebuildStage.PreRenderStage };
            LoggedElement thrower = new LoggedElement(scene.Make("Thrower")) { throwAt = RebuildStage.PrelayoutStage };
            CanvasRebuildRegistry.QueueGraphicRebuild(requeuer);
            CanvasRebuildRegistry.QueueLayoutRebuild(thrower);
            NativeCalls.StartLogCapture();
            Canvas.RefreshCanvasesNow();
            string log = NativeCalls.StopLogCapture();
            Assert.AreEqual("Thrower 0, Thrower 1, Thrower 2, Requeuer 3, Requeuer 4", EventLog.Joined());
            StringAssert.Contains("rebuild fault", log);
            StringAssert.Contains("was not queued", log);
            Assert.IsFalse(CanvasRebuildRegistry.IsRebuildingGraphics());
            EventLog.lines.Clear();
            Canvas.RefreshCanvasesNow();
            Assert.AreEqual("", EventLog.Joined(), "the refused request left nothing queued");
        }
    }
}
