// Bounds: size, corners and growth computed from the center and extents, the
// engine's containment, distance and ray tests, equality, hash and text.
using System;
using System.Globalization;
using System.Threading;
using NUnit.Framework;

namespace QortaEngine.Tests
{
    public class BoundsTests
    {
        static readonly Bounds kCube = new Bounds(new Vector3(0f, 0f, 0f), new Vector3(2f, 2f, 2f));

        static void AreExact(Vector3 expected, Vector3 actual, string message)
        {
            Assert.AreEqual(new float[] { expected.x, expected.y, expected.z }, new float[] { actual.x, actual.y, actual.z }, message);
        }

        [Test]
        public void SizesAndCorners()
        {
            AreExact(new Vector3(-1f, -1f, -1f), kCube.min, "min");
            AreExact(new Vector3(1f, 1f, 1f), kCube.max, "max");
            AreExact(new Vector3(2f, 2f, 2f), kCube.size, "size");

            Bounds b = kCube;
            b.min = new Vector3(0f, -1f, -1f);
            AreExact(new Vector3(0.5f, 0f, 0f), b.center, "min setter: center");
            AreExact(new Vector3(0.5f, 1f, 1f), b.extents, "min setter: extents");
            AreExact(new Vector3(1f, 1f, 1f), b.max, "the max corner stays");

            b = kCube;
            b.size = new Vector3(4f, 6f, -2f);
            AreExact(new Vector3(2f, 3f, -1f), b.extents, "size setter keeps a negative extent");

            b = kCube;
            b.SetMinMax(new Vector3(0f, 2f, 0f), new Vector3(1f, 0f, 1f));
            AreExact(new Vector3(0.5f, -1f, 0.5f), b.extents, "min above max");
            foreach (Vector3 p in new Vector3[] { b.center, new Vector3(0.5f, 1f, 0.5f), new Vector3(0.5f, 2f, 0.5f) })
                Assert.IsFalse(b.ContainsPoint(p), "an inverted box holds " + p);
        }

        [Test]
        public void Growing()
        {
            Bounds b = kCube;
            b.GrowToPoint(new Vector3(0.5f, 0f, -0.5f));
            Assert.IsTrue(b.Equals(kCube), "a point inside changes nothing");
            b.GrowToPoint(new Vector3(5f, 0f, 0f));
            AreExact(new Vector3(5f, 1f, 1f), b.max, "max");
            AreExact(new Vector3(-1f, -1f, -1f), b.min, "min");

            b = kCube;
            b.GrowToBounds(new Bounds(new Vector3(0f, 3f, 0f), new Vector3(1f, 1f, 1f)));
            AreExact(new Vector3(1f, 3.5f, 1f), b.max, "grown to a box: max");
            AreExact(new Vector3(-1f, -1f, -1f), b.min, "grown to a box: min");

            b = kCube;
            b.ExpandScalar(2f);
            AreExact(new Vector3(2f, 2f, 2f), b.extents, "ExpandScalar");
            b.Expand(new Vector3(2f, 0f, -4f));
            AreExact(new Vector3(3f, 2f, 0f), b.extents, "Expand");
            AreExact(new Vector3(0f, 0f, 0f), b.center, "the center stays");
        }

        [Test]
        public void IntersectsCountsTouching()
        {
            var cases = new[] {
                new { name = "sharing a face", other = new Bounds(new Vector3(2f, 0f, 0f), new Vector3(2f, 2f, 2f)), expected = true },
                new { name = "0.001 apart", other = new Bounds(new Vector3(2.001f, 0f, 0f), new Vector3(2f, 2f, 2f)), expected = false },
                new { name = "touching a corner", other = new Bounds(new Vector3(2f, 2f, -2f), new Vector3(2f, 2f, 2f)), expected = true },
                new { name = "apart on z only", other = new Bounds(new Vector3(0f, 0f, 3f), new Vector3(1f, 1f, 1f)), expected = false },
                new { name = "inside", other = new Bounds(new Vector3(0.1f, 0f, 0f), new Vector3(0.5f, 0.5f, 0.5f)), expected = true },
                new { name = "NaN", other = new Bounds(new Vector3(float.NaN, 0f, 0f), new Vector3(2f, 2f, 2f)), expected = false },
            };
            foreach (var c in cases)
            {
                Assert.AreEqual(c.expected, kCube.Intersects(c.other), c.name);
                Assert.AreEqual(c.expected, c.other.Intersects(kCube), c.name + ", the other way");
            }
        }

        [Test]
        public void ContainmentAndDistance()
        {
            Bounds point = new Bounds(new Vector3(0f, 0f, 0f), new Vector3(0f, 0f, 0f));
            float past = 1.0001f - 1f;
            var cases = new[] {
                new { name = "on a face", box = kCube, p = new Vector3(1f, 0f, 0f), contains = true, squared = 0f },
                new { name = "just past a face", box = kCube, p = new Vector3(1.0001f, 0f, 0f), contains = false, squared = past * past },
                new { name = "past an edge", box = kCube, p = new Vector3(-4f, 5f, 0f), contains = false, squared = 9f + 16f },
                new { name = "zero box at its point", box = point, p = new Vector3(0f, 0f, 0f), contains = true, squared = 0f },
                new { name = "zero box elsewhere", box = point, p = new Vector3(3f, 4f, 0f), contains = false, squared = 25f },
            };
            foreach (var c in cases)
            {
                Assert.AreEqual(c.contains, c.box.ContainsPoint(c.p), c.name + ": contains");
                Assert.AreEqual(c.squared, c.box.SqrDistance(c.p), 1e-12f, c.name + ": squared distance");
            }
        }

        [Test]
        public void RayTest()
        {
            const float kUnwritten = -7f;
            var cases = new[] {
                new { name = "from the center", ray = new Ray(new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f)), hit = true, distance = -1f },
                new { name = "from outside", ray = new Ray(new Vector3(-5f, 0f, 0f), new Vector3(1f, 0f, 0f)), hit = true, distance = 4f },
                new { name = "pointing away", ray = new Ray(new Vector3(-5f, 0f, 0f), new Vector3(-1f, 0f, 0f)), hit = false, distance = kUnwritten },
                new { name = "along a face", ray = new Ray(new Vector3(-5f, 1f, 0f), new Vector3(1f, 0f, 0f)), hit = true, distance = 4f },
                new { name = "along an edge", ray = new Ray(new Vector3(-1f, -1f, 6f), new Vector3(0f, 0f, -2f)), hit = true, distance = 5f },
                new { name = "parallel, outside", ray = new Ray(new Vector3(-5f, 1.001f, 0f), new Vector3(1f, 0f, 0f)), hit = false, distance = kUnwritten },
                new { name = "direction normalised by the ray", ray = new Ray(new Vector3(0f, -3f, 0f), new Vector3(0f, 10f, 0f)), hit = true, distance = 2f },
            };
            foreach (var c in cases)
            {
                float distance = kUnwritten;
                Assert.AreEqual(c.hit, kCube.IntersectRayDistance(c.ray, out distance), c.name);
                Assert.AreEqual(c.distance, distance, 1e-6f, c.name + ": distance");
                Assert.AreEqual(c.hit, kCube.IntersectRay(c.ray), c.name + ": without the distance");
            }
        }

        [Test]
        public void EqualityHashAndText()
        {
            Bounds a = new Bounds(new Vector3(1f, 2f, 3f), new Vector3(1f, 1f, 1f));
            Bounds b = a;
            b.center = new Vector3(1f, 2f + 1e-6f, 3f);
            Assert.IsTrue(a == b, "1e-6 apart ==");
            Assert.IsFalse(a != b, "1e-6 apart !=");
            Assert.IsFalse(a.Equals(b), "1e-6 apart boxed");
            Assert.IsFalse(a.Equals(null), "null");

            Bounds nan = new Bounds(new Vector3(float.NaN, 0f, 0f), new Vector3(1f, 1f, 1f));
            Bounds nanCopy = nan;
            Assert.IsFalse(nan == nanCopy, "NaN ==");
            Assert.IsTrue(nan != nanCopy, "NaN !=");
            Assert.IsTrue(nan.Equals((object)nan), "NaN boxed");

            Bounds centerOnly = new Bounds(new Vector3(1f, 0f, 0f), new Vector3(0f, 0f, 0f));
            Bounds extentsOnly = new Bounds(new Vector3(0f, 0f, 0f), new Vector3(2f, 0f, 0f));
            Assert.AreEqual(0x3F800000, centerOnly.GetHashCode(), "center");
            Assert.AreEqual(unchecked((int)0xFE000000), extentsOnly.GetHashCode(), "extents shifted left by 2");

            Bounds text = new Bounds(new Vector3(1f, -2f, 0.5f), new Vector3(3f, 1f, 0.3f));
            CultureInfo saved = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
                Assert.AreEqual("Center: (1.0, -2.0, 0.5), Extents: (1.5, 0.5, 0.2)", text.ToString());
                Assert.AreEqual("Center: (1.00, -2.00, 0.50), Extents: (1.50, 0.50, 0.15)", text.ToString("F2"));
                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                Assert.AreEqual("Center: (1,0, -2,0, 0,5), Extents: (1,5, 0,5, 0,2)", text.ToString());
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = saved;
            }
        }
    }
}
