// The rect base: anchored rects refresh once each per frame after the rects
// they hang on, the enable-only mode refreshes once, re-parenting moves the
// rect between child lists, and invalidation reaches registered rects only.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    // Counts the anchor steps the base asks for.
    public class CountingRect : AnchoredRect
    {
        public int applied;
        public int refreshed;
        protected override void AfterStart() { }
        public override void PlaceRectangle(float x, float y, float width, float height) { }
        protected override void ApplyAnchors() { ++applied; }
        public override void OnRefreshed() { ++refreshed; }
        public override Vector3[] WorldCornerPoints() { return new Vector3[4]; }
        public override Vector3[] LocalCornerPoints() { return new Vector3[4]; }
        public override float CombinedAlphaFor(int frameNumber) { return 1f; }
        public override float alpha { get { return 1f; } set { } }
        public AnchoredRect Parent() { return UiRectParentLookup(); }
    }

    [TestFixture]
    public class AnchoredRectTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject go in made)
                Object.DestroyImmediateDefault(go);
            made.Clear();
        }

        CountingRect Rect(string name, Transform parent = null)
        {
            var go = new GameObject(name);
            made.Add(go);
            if (parent != null)
                go.transform.parent = parent;
            return go.AddComponent<CountingRect>();
        }

        [Test]
        public void MutuallyAnchoredRectsRefreshOnceEachPerFrame()
        {
            CountingRect a = Rect("a"), b = Rect("b");
            a.leftEdge.followed = b.transform;
            b.leftEdge.followed = a.transform;
            TestEngine.Frames(1);
            int appliedA = a.applied, appliedB = b.applied;
            TestEngine.Frames(1);
            Assert.AreEqual(1, a.applied - appliedA);
            Assert.AreEqual(1, b.applied - appliedB);
            a.RefreshAnchors();
            Assert.AreEqual(1, a.applied - appliedA, "a second call in the frame does nothing");
        }

        [TestCase(AnchorRefresh.EveryFrame, 3)]
        [TestCase(AnchorRefresh.WhenEnabled, 1)]
        public void AnchorsApplyByMode(AnchorRefresh mode, int applied)
        {
            CountingRect target = Rect("target");
            CountingRect r = Rect("r");
            r.refreshMode = mode;
            r.topEdge.followed = target.transform;
            TestEngine.Frames(3);
            Assert.AreEqual(applied, r.applied);
            Assert.AreEqual(3, r.refreshed);
        }

        [Test]
        public void AFreeRectNeverAppliesAnchorsButRefreshesEveryFrame()
        {
            CountingRect r = Rect("r");
            TestEngine.Frames(2);
            Assert.AreEqual(0, r.applied);
            Assert.AreEqual(2, r.refreshed);
        }

        [Test]
        public void ReparentingMovesTheRectBetweenChildLists()
        {
            CountingRect first = Rect("first"), second = Rect("second");
            CountingRect child = Rect("child", first.transform);
            TestEngine.Frames(1);
            Assert.IsTrue(first.childRects.Contains(child));
            child.transform.parent = second.transform;
            TestEngine.Frames(1);
            Assert.IsFalse(first.childRects.Contains(child));
            Assert.IsTrue(second.childRects.Contains(child));
            Assert.AreSame(second, child.Parent());
        }

        // Each rect is in its parent's list once, however its enables and moves interleave.
        [Test]
        public void ARectMovedWhileDisabledIsListedOnceUnderItsNewParent()
        {
            CountingRect first = Rect("first"), second = Rect("second");
            CountingRect child = Rect("child", first.transform);
            TestEngine.Frames(1);
            child.enabled = false;
            child.transform.parent = second.transform;
            child.enabled = true;
            TestEngine.Frames(1);
            Assert.AreEqual(1, second.childRects.count);
            child.enabled = false;
            Assert.AreEqual(0, second.childRects.count);
            Assert.AreEqual(0, first.childRects.count);
        }

        [Test]
        public void ADestroyedPlainTargetFallsBackToTheRectsOwnPosition()
        {
            var eye = new GameObject("eye", typeof(Camera));
            made.Add(eye);
            eye.tag = "MainCamera";
            var target = new GameObject("target");
            CountingRect r = Rect("r");
            r.transform.localPosition = new Vector3(7f, 8f, 0f);
            r.leftEdge.followed = target.transform;
            r.ResolveAnchors();
            Assert.IsNotNull(r.leftEdge.followedCamera);
            Object.DestroyImmediateDefault(target);
            Assert.AreEqual(new Vector3(7f, 8f, 0f), r.AnchorTargetLocalPosition(r.leftEdge, null));
        }

        [Test]
        public void InvalidationSkipsRectsThatAreNotRegistered()
        {
            CountingRect top = Rect("top");
            CountingRect registered = Rect("registered", top.transform);
            CountingRect disabled = Rect("disabled", top.transform);
            TestEngine.Frames(1);
            disabled.enabled = false;
            registered.rectChanged = disabled.rectChanged = false;
            top.InvalidateRect(true);
            Assert.IsTrue(registered.rectChanged);
            Assert.IsFalse(disabled.rectChanged);
        }

        [Test]
        public void OffsetsGoToTheirEdgesWithFractionsLeftBottomRightTop()
        {
            CountingRect target = Rect("target");
            CountingRect r = Rect("r");
            r.AnchorToObjectWithOffsets(target.gameObject, 1, 2, 3, 4);
            CollectionAssert.AreEqual(new[] { 1, 2, 3, 4 },
                new[] { r.leftEdge.pixels, r.bottomEdge.pixels, r.rightEdge.pixels, r.topEdge.pixels });
            CollectionAssert.AreEqual(new[] { 0f, 0f, 1f, 1f },
                new[] { r.leftEdge.fraction, r.bottomEdge.fraction, r.rightEdge.fraction, r.topEdge.fraction });
            Assert.AreSame(target, r.leftEdge.followedRect);
        }
    }
}
