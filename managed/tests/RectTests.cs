// Rect: containment with its half-open edges, negative sizes, overlaps that
// share an edge, the edge setters, normalised coordinates and exact equality.
using System;
using NUnit.Framework;

namespace QortaEngine.Tests
{
    public class RectTests
    {
        static float[] FieldsOf(Rect r) { return new[] { r.x, r.y, r.width, r.height }; }

        [TestCase(0f, 0f, true)]
        [TestCase(9.999f, 9.999f, true)]
        [TestCase(10f, 5f, false)]
        [TestCase(5f, 10f, false)]
        [TestCase(-0.001f, 5f, false)]
        [TestCase(float.NaN, 5f, false)]
        public void ContainsLowEdgesButNotHighOnes(float x, float y, bool inside)
        {
            Rect r = new Rect(0f, 0f, 10f, 10f);
            Assert.AreEqual(inside, r.ContainsPoint(new Vector2(x, y)));
            Assert.AreEqual(inside, r.ContainsVector3(new Vector3(x, y, 99f)), "z is ignored");
        }

        // A negative width mirrors the rule: the stored edge is inside.
        [TestCase(5f, false, true)]
        [TestCase(10f, false, true)]
        [TestCase(0f, false, false)]
        public void NegativeSizesCountOnlyWhenAccepted(float x, bool plain, bool accepted)
        {
            Rect r = new Rect(10f, 0f, -10f, 10f);
            Assert.AreEqual(plain, r.ContainsPoint(new Vector2(x, 5f)), "as stored");
            Assert.AreEqual(accepted, r.ContainsVector3AcceptNegative(new Vector3(x, 5f, 0f), true), "accepted");
            Assert.AreEqual(plain, r.ContainsVector3AcceptNegative(new Vector3(x, 5f, 0f), false), "not accepted");
        }

        [TestCase(10f, 0f, 5f, 5f, false)] // shares an edge
        [TestCase(9.9f, 0f, 5f, 5f, true)]
        [TestCase(0f, 10f, 5f, 5f, false)]
        [TestCase(-5f, -5f, 5f, 5f, false)] // touches at a corner
        public void OverlapsIsStrict(float x, float y, float width, float height, bool overlaps)
        {
            Rect r = new Rect(0f, 0f, 10f, 10f);
            Rect other = new Rect(x, y, width, height);
            Assert.AreEqual(overlaps, r.Overlaps(other));
            Assert.AreEqual(overlaps, other.Overlaps(r), "symmetric");
        }

        [Test]
        public void NegativeSizesOverlapOnlyWhenReordered()
        {
            Rect flipped = new Rect(10f, 10f, -10f, -10f);
            Rect small = new Rect(5f, 5f, 1f, 1f);
            Assert.IsFalse(flipped.Overlaps(small));
            Assert.IsFalse(flipped.OverlapsAcceptNegative(small, false));
            Assert.IsTrue(flipped.OverlapsAcceptNegative(small, true));
            Assert.AreEqual(new[] { 10f, 10f, -10f, -10f }, FieldsOf(flipped), "the receiver is not reordered");
            Assert.AreEqual(new[] { 6f, 0f, 4f, 3f }, FieldsOf(Rect.WithOrderedEdges(new Rect(10f, 0f, -4f, 3f))));
            Assert.AreEqual(new[] { 1f, 2f, 3f, 4f }, FieldsOf(Rect.WithOrderedEdges(new Rect(1f, 2f, 3f, 4f))));
        }

        [Test]
        public void FromMinMaxKeepsReversedBounds()
        {
            Assert.AreEqual(new[] { 1f, 2f, 3f, 4f }, FieldsOf(Rect.FromMinMax(1f, 2f, 4f, 6f)));
            Assert.AreEqual(new[] { 4f, 0f, -3f, 1f }, FieldsOf(Rect.FromMinMax(4f, 0f, 1f, 1f)));
        }

        [Test]
        public void EdgeSettersKeepTheOppositeEdge()
        {
            Rect r = new Rect(0f, 0f, 10f, 10f);
            r.minX = 4f;
            Assert.AreEqual(new[] { 4f, 0f, 6f, 10f }, FieldsOf(r), "minX");
            r = new Rect(0f, 0f, 10f, 10f);
            r.minX = 12f;
            Assert.AreEqual(new[] { 12f, 0f, -2f, 10f }, FieldsOf(r), "minX past the high edge");
            r = new Rect(0f, 0f, 10f, 10f);
            r.maxX = 4f;
            Assert.AreEqual(new[] { 0f, 0f, 4f, 10f }, FieldsOf(r), "maxX");
            r = new Rect(0f, 0f, 10f, 10f);
            r.x = 4f;
            Assert.AreEqual(new[] { 4f, 0f, 10f, 10f }, FieldsOf(r), "x moves the rectangle");
            r = new Rect(7f, 7f, 10f, 4f);
            r.center = Vector2.zero;
            Assert.AreEqual(new[] { -5f, -2f, 10f, 4f }, FieldsOf(r), "center");
            r = new Rect(0f, 0f, 10f, 10f);
            r.min = new Vector2(2f, 3f);
            r.max = new Vector2(5f, 5f);
            Assert.AreEqual(new[] { 2f, 3f, 3f, 2f }, FieldsOf(r), "min then max");
        }

        [Test]
        public void NormalisedCoordinatesClamp()
        {
            Vector2 p = Rect.PointFromNormalized(new Rect(0f, 0f, 10f, 20f), new Vector2(0.5f, 2f));
            Assert.AreEqual(new[] { 5f, 20f }, new[] { p.x, p.y });
            Vector2 n = Rect.NormalizedFromPoint(new Rect(0f, 0f, 10f, 20f), new Vector2(5f, -3f));
            Assert.AreEqual(new[] { 0.5f, 0f }, new[] { n.x, n.y });
            n = Rect.NormalizedFromPoint(new Rect(3f, 0f, 0f, 20f), new Vector2(3f, 10f));
            Assert.AreEqual(new[] { 0f, 0.5f }, new[] { n.x, n.y }, "a zero width gives 0");
        }

        [Test]
        public void EqualityIsExact()
        {
            Assert.IsFalse(new Rect(0f, 0f, 1f, 1f) == new Rect(0f, 0f, 1f, 1.0000001f));
            Assert.IsTrue(new Rect(0f, 0f, 1f, 1f) != new Rect(0f, 0f, 1f, 1.0000001f));
            Rect nan = new Rect(0f, float.NaN, 1f, 1f);
#pragma warning disable 1718
            Assert.IsFalse(nan == nan);
            Assert.IsTrue(nan != nan);
#pragma warning restore 1718
            Assert.IsTrue(nan.Equals((object)nan));
            Assert.IsTrue(new Rect(1f, 2f, 3f, 4f).Equals((object)new Rect(new Rect(1f, 2f, 3f, 4f))));
        }

        [TestCase(1f, 0f, 0f, 0f, 0x3F800000)]
        [TestCase(0f, 0f, 1f, 0f, unchecked((int)0xFE000000))]
        [TestCase(0f, 1f, 0f, 0f, 0x0FE00000)]
        [TestCase(0f, 0f, 0f, 1f, 0x1FC00000)]
        public void Hash(float x, float y, float width, float height, int expected)
        {
            Assert.AreEqual(expected, new Rect(x, y, width, height).GetHashCode());
        }
    }
}
