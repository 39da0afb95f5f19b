// Rectangles, distances and nearest transforms, and the searches and edits of
// a small hierarchy built in code.
using System.Collections.Generic;
using NUnit.Framework;
using QorExtensions;
using QortaEngine;
using Object = QortaEngine.Object;

namespace HTTP.Tests
{
    public class SpatialHierarchyTests
    {
        [TestCase(1f, 1f, true)]        // a shared corner
        [TestCase(1f, 0f, true)]        // a shared edge
        [TestCase(1.0001f, 0f, false)]
        [TestCase(-1.5f, 0.5f, false)]
        [TestCase(0.5f, -0.5f, true)]
        public void TouchingRectanglesOverlap(float x, float y, bool expected)
        {
            Rect a = new Rect(0f, 0f, 1f, 1f), b = new Rect(x, y, 1f, 1f);
            Assert.AreEqual(expected, RectExtensions.Overlaps(a, b));
            Assert.AreEqual(expected, RectExtensions.OverlapsAny(a, new[] { new Rect(5f, 5f, 1f, 1f), b }));
        }

        [Test]
        public void CornersGrowByTheMarginInOrder()
        {
            Vector2[] corners = new Rect(0f, 0f, 2f, 1f).Corners(0.5f);
            CollectionAssert.AreEqual(new[] { new Vector2(-0.5f, -0.5f), new Vector2(-0.5f, 1.5f), new Vector2(2.5f, 1.5f), new Vector2(2.5f, -0.5f) },
                                      corners);
            Assert.IsFalse(new Rect(0f, 0f, 1f, 1f).OverlapsAny(new Rect[0]));
        }

        [TestCase(5f, true, false)]     // exactly the radius and the tolerance
        [TestCase(5.001f, true, true)]
        [TestCase(4.999f, false, false)]
        public void WithinIncludesTheRadiusAndNearExcludesTheTolerance(float limit, bool within, bool near)
        {
            GameObject at = new GameObject("at");
            at.transform.position = new Vector3(3f, 4f, 0f);
            Assert.AreEqual(within, at.transform.IsWithin(Vector3.zero, limit));
            Assert.AreEqual(near, at.transform.position.IsNear(Vector3.zero, limit));
            Assert.AreEqual(5f, at.transform.DistanceTo(Vector3.zero), 1e-6f);
            Assert.AreEqual(new Vector3(0.6f, 0.8f, 0f), at.transform.DirectionFrom(Vector3.zero));
            Assert.AreEqual(Vector3.zero, at.transform.DirectionFrom(at.transform.position));
            Object.DestroyImmediateDefault(at);
        }

        [Test]
        public void TiesKeepTheEarlierTransform()
        {
            GameObject from = new GameObject("from");
            Transform[] others = new Transform[4];
            float[] xs = { 2f, -2f, 5f, -5f };
            for (int i = 0; i < others.Length; ++i)
            {
                others[i] = new GameObject("other " + i).transform;
                others[i].position = new Vector3(xs[i], 0f, 0f);
            }
            Assert.AreSame(others[0], from.transform.Nearest(others));
            Assert.AreSame(others[2], from.transform.Farthest(others));
            Assert.IsNull(from.transform.Nearest(new Transform[0]));
            Object.DestroyImmediateDefault(from);
            foreach (Transform other in others)
                Object.DestroyImmediateDefault(other.gameObject);
        }

        // tree
        //   alpha
        //     alpha-one
        //       target        (found first: a subtree before its next sibling)
        //     beta
        //   target
        //     alpha-two
        static GameObject Tree()
        {
            GameObject tree = new GameObject("tree");
            Transform alpha = tree.transform.CreateChild("alpha").transform;
            Transform alphaOne = alpha.CreateChild("alpha-one").transform;
            alphaOne.CreateChild("target");
            alpha.CreateChild("beta");
            tree.transform.CreateChild("target").transform.CreateChild("alpha-two");
            return tree;
        }

        static string Path(Transform t)
        {
            return t.parent == null ? t.name : Path(t.parent) + "/" + t.name;
        }

        [Test]
        public void SearchesWalkDepthFirstInChildOrder()
        {
            GameObject tree = Tree();
            List<string> found = new List<string>();
            foreach (GameObject match in tree.FindChildrenContaining("alpha"))
                found.Add(Path(match.transform));
            CollectionAssert.AreEqual(new[] { "tree/alpha", "tree/alpha/alpha-one", "tree/target/alpha-two" }, found);
            Assert.AreEqual("tree/alpha/alpha-one/target", Path(tree.FindChild("target")));
            Assert.AreEqual("tree/alpha/alpha-one/target", Path(tree.FindChildObject("target").transform));
            Assert.IsNull(tree.FindChild("tree"));
            Assert.IsNull(tree.FindChildObject("missing"));
            CollectionAssert.IsEmpty(tree.FindChild("beta").gameObject.FindChildrenContaining(""));

            tree.SetLayerRecursively(5);
            foreach (Transform t in tree.GetComponentsRecursive<Transform>(true))
                Assert.AreEqual(5, t.gameObject.layer, Path(t));
            Object.DestroyImmediateDefault(tree);
        }

        [Test]
        public void ChildrenComeInOrderAndAllAreDestroyedAtOnce()
        {
            GameObject tree = Tree();
            GameObject[] children = tree.Children();
            Assert.AreEqual(new[] { "alpha", "target" }, new[] { children[0].name, children[1].name });
            Assert.AreEqual(2, tree.transform.Children().Length);
            tree.transform.CreateChild("third");
            tree.DestroyChildrenImmediate();
            Assert.AreEqual(0, tree.transform.childCount);
            Object.DestroyImmediateDefault(tree);
        }

        [Test]
        public void GetOrAddAddsOnlyOnce()
        {
            GameObject holder = new GameObject("holder");
            QueueOwner added = holder.GetOrAddComponent<QueueOwner>();
            Assert.AreSame(added, holder.GetOrAddComponent<QueueOwner>());
            Assert.AreSame(added, holder.transform.GetOrAddComponent<QueueOwner>());
            Assert.AreEqual(1, holder.GetComponents<QueueOwner>().Length);
            Object.DestroyImmediateDefault(holder);
        }

        [Test]
        public void ANewChildSitsAtItsParentsOriginWithItsComponents()
        {
            GameObject parent = new GameObject("parent");
            parent.transform.position = new Vector3(1f, 2f, 3f);
            parent.transform.rotation = Quaternion.FromEulerDegrees(0f, 90f, 0f);
            GameObject child = parent.transform.CreateChild("child", typeof(QueueOwner));
            Assert.AreEqual("child", child.name);
            Assert.IsTrue(child.activeSelf);
            Assert.IsTrue(child.GetComponent<QueueOwner>() != null);
            Assert.AreSame(parent.transform, child.transform.parent);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), child.transform.position);
            Assert.IsTrue(parent.transform.rotation == child.transform.rotation);
            Object.DestroyImmediateDefault(parent);
        }
    }
}
