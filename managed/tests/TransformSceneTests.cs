// Scripts arranging a scene through transforms: parenting that keeps the
// world pose, children following their parent, walking and finding children,
// and a hierarchy cloned and destroyed as one.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class TransformSceneTests
    {
        // Transforms are compared with ==: NUnit's own equality would walk
        // them as collections of their children.
        static void AssertNear(Vector3 expected, Vector3 actual, string what)
        {
            Assert.IsTrue((expected - actual).lengthSquared < 1e-8f, what + ": expected " + expected + ", got " + actual);
        }

        [Test]
        public void ParentMoveWalkCloneAndDestroy()
        {
            GameObject a = new GameObject("TransformA");
            GameObject b = new GameObject("TransformB");
            GameObject c = new GameObject("TransformC");
            a.transform.position = new Vector3(10f, 0f, 0f);
            a.transform.localScale = new Vector3(2f, 2f, 2f);
            b.transform.position = new Vector3(1f, 2f, 3f);

            b.transform.parent = a.transform;
            AssertNear(new Vector3(1f, 2f, 3f), b.transform.position, "parenting keeps B's world position");
            AssertNear(new Vector3(-4.5f, 1f, 1.5f), b.transform.localPosition, "in A's space");
            c.transform.SetParent(a.transform, false);
            AssertNear(new Vector3(10f, 0f, 0f), c.transform.position, "SetParent(false) keeps C's local values");

            a.transform.position = new Vector3(10f, 5f, 0f);
            AssertNear(new Vector3(1f, 7f, 3f), b.transform.position, "B follows A");

            List<string> names = new List<string>();
            foreach (Transform child in a.transform)
                names.Add(child.name);
            CollectionAssert.AreEqual(new[] { "TransformB", "TransformC" }, names);
            Assert.IsTrue(b.transform == a.transform.Find("TransformB"), "a child by name");
            Assert.IsTrue(a.transform == b.transform.Find(".."), "the parent");
            Assert.IsTrue(c.transform == b.transform.Find("/TransformA/TransformC"), "from the scene's roots");
            Assert.IsTrue(a.transform.Find("Missing") == null, "no such child");
            Assert.IsTrue(a.transform == c.transform.root, "the root");
            Assert.IsTrue(c.transform.IsChildOf(a.transform));

            GameObject clone = (GameObject)Object.Instantiate(a);
            Assert.AreEqual(2, clone.transform.childCount, "the clone copies the hierarchy");
            Transform copied = clone.transform.Find("TransformB");
            Assert.IsTrue(copied != null && copied != b.transform, "a copy of B, not B");

            Object.DestroyNoDelay(a);
            Assert.IsTrue(b != null, "the children live for the rest of the frame");
            TestEngine.Frames(1);
            Assert.IsTrue(a == null && b == null && c == null, "a destroyed parent takes its children");
            Assert.IsTrue(clone != null);
            Object.DestroyNoDelay(clone);
            TestEngine.Frames(1);
        }

        [Test]
        public void RefusedReparentingLeavesTheHierarchy()
        {
            GameObject a = new GameObject("CycleA");
            GameObject b = new GameObject("CycleB");
            b.transform.parent = a.transform;
            a.transform.parent = b.transform;
            Assert.IsTrue(a.transform.parent == null, "a parent cannot move under its child");
            Assert.IsTrue(a.transform == b.transform.parent);
            Assert.Throws<QortaException>(() => a.transform.GetChild(a.transform.childCount));
            Object.DestroyNoDelay(a);
            TestEngine.Frames(1);
        }

        // The flag is read in place for a live transform: it must still follow
        // every change of the subtree and every clear, and a dead transform
        // must still raise as the engine's own read does.
        [Test]
        public void TheChangedFlagFollowsTheSubtreeAndADeadTransformRaises()
        {
            GameObject a = new GameObject("FlagA");
            GameObject b = new GameObject("FlagB");
            b.transform.parent = a.transform;
            a.transform.hasChanged = false;
            b.transform.hasChanged = false;
            Assert.IsFalse(a.transform.hasChanged || b.transform.hasChanged, "cleared");
            a.transform.position = new Vector3(1f, 0f, 0f);
            Assert.IsTrue(a.transform.hasChanged && b.transform.hasChanged, "a move marks the subtree");
            b.transform.hasChanged = false;
            Assert.IsTrue(a.transform.hasChanged && !b.transform.hasChanged, "a clear is the transform's own");

            Transform dead = b.transform;
            Object.DestroyNoDelay(a);
            TestEngine.Frames(1);
            Assert.Throws<System.NullReferenceException>(() => Assert.IsFalse(dead.hasChanged));
        }

        [Test]
        public void TheChangeCountMovesWithThePoseAboveWhateverTheFlag()
        {
            GameObject a = new GameObject("CountA");
            GameObject b = new GameObject("CountB");
            b.transform.parent = a.transform;
            int before = b.transform.changeCount;
            Assert.AreEqual(before, b.transform.changeCount, "a read");
            b.transform.hasChanged = false;
            Assert.AreEqual(before, b.transform.changeCount, "a clear");
            a.transform.position = new Vector3(1f, 0f, 0f);
            int moved = b.transform.changeCount;
            Assert.AreNotEqual(before, moved, "a move above");
            a.transform.position = new Vector3(2f, 0f, 0f);
            Assert.AreNotEqual(moved, b.transform.changeCount, "a move with the flag still set");

            Transform dead = b.transform;
            Object.DestroyNoDelay(a);
            TestEngine.Frames(1);
            Assert.Throws<System.NullReferenceException>(() => Assert.AreEqual(0, dead.changeCount));
        }
    }
}
