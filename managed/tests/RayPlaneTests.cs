// Rays keep a normalized direction; planes built from points and normals, the
// signed distance and the ray test's sign rules.
using System;
using NUnit.Framework;

namespace QortaEngine.Tests
{
    public class RayTests
    {
        static float[] Of(Vector3 v) { return new[] { v.x, v.y, v.z }; }

        [Test]
        public void DirectionIsNormalizedWhenBuiltAndSet()
        {
            Ray ray = new Ray(new Vector3(1f, 2f, 3f), new Vector3(0f, 0f, 5f));
            Assert.AreEqual(new[] { 0f, 0f, 1f }, Of(ray.direction));
            Assert.AreEqual(new[] { 1f, 2f, 5f }, Of(ray.PointAtDistance(2f)));
            Assert.AreEqual(new[] { 1f, 2f, 1f }, Of(ray.PointAtDistance(-2f)), "behind the origin");
            ray.direction = new Vector3(3f, 0f, 0f);
            Assert.AreEqual(new[] { 1f, 0f, 0f }, Of(ray.direction), "setter");
            ray.origin = new Vector3(0f, 0f, 9f);
            Assert.AreEqual(new[] { 0f, 0f, 9f }, Of(ray.origin));

            Ray2D ray2 = new Ray2D(new Vector2(1f, 1f), new Vector2(0f, -4f));
            Assert.AreEqual(new[] { 1f, -2f }, new[] { ray2.PointAtDistance(3f).x, ray2.PointAtDistance(3f).y });
        }

        [TestCase(0f)]
        [TestCase(0.00001f)]
        public void ShortDirectionsBecomeZero(float length)
        {
            Ray ray = new Ray(new Vector3(1f, 2f, 3f), new Vector3(0f, length, 0f));
            Assert.AreEqual(new[] { 0f, 0f, 0f }, Of(ray.direction));
            Assert.AreEqual(new[] { 1f, 2f, 3f }, Of(ray.PointAtDistance(100f)), "every point is the origin");
            Ray2D ray2 = new Ray2D(Vector2.zero, new Vector2(length, 0f));
            Assert.AreEqual(0f, ray2.direction.x, "Ray2D");
        }
    }

    public class PlaneTests
    {
        static float[] Of(Vector3 v) { return new[] { v.x, v.y, v.z }; }

        [Test]
        public void Construction()
        {
            Plane p = new Plane(new Vector3(0f, 2f, 0f), new Vector3(0f, 3f, 0f));
            Assert.AreEqual(new[] { 0f, 1f, 0f }, Of(p.normal));
            Assert.AreEqual(-3f, p.distance);
            Assert.AreEqual(0f, p.DistanceToPoint(new Vector3(5f, 3f, -2f)), "the point lies on the plane");

            p = new Plane(Vector3.zero, new Vector3(0f, 0f, 1f), new Vector3(1f, 0f, 0f));
            Assert.AreEqual(new[] { 0f, 1f, 0f }, Of(p.normal), "three points");
            Assert.AreEqual(0f, p.distance);
            p.SetThreePoints(Vector3.zero, new Vector3(1f, 0f, 0f), new Vector3(0f, 0f, 1f));
            Assert.AreEqual(new[] { 0f, -1f, 0f }, Of(p.normal), "points swapped");

            p = new Plane(new Vector3(0f, 0f, 4f), 7f);
            Assert.AreEqual(new[] { 0f, 0f, 1f, 7f }, new[] { p.normal.x, p.normal.y, p.normal.z, p.distance });
        }

        // The dot product is rounded before the distance is added.
        [Test]
        public void DistanceToPointRoundsTheDotFirst()
        {
            Plane p = new Plane(Vector3.axisY, 3.905907392501831f);
            p.normal = new Vector3(-9.21585464477539f, 3.3643171787261963f, 5.291417121887207f);
            float d = p.DistanceToPoint(new Vector3(1.4605188369750977f, 7.509556293487549f, -3.7250497341156006f));
            Bits.AreSame(BitConverter.ToSingle(BitConverter.GetBytes(0xc0800254u), 0), d, "DistanceToPoint");
        }

        [Test]
        public void TheNormalSetterDoesNotNormalize()
        {
            Plane p = new Plane(Vector3.axisY, 0f);
            p.normal = new Vector3(0f, 2f, 0f);
            Assert.AreEqual(2f, p.DistanceToPoint(new Vector3(0f, 1f, 0f)));
            Assert.AreEqual(-2f, p.DistanceToPoint(new Vector3(0f, -1f, 0f)), "signed");
        }

        [TestCase(0f, 1f, false)]    // on the plane, on the positive side
        [TestCase(0f, -1f, true)]    // on the plane, on the negative side
        [TestCase(1f, 2f, true)]
        [TestCase(-1f, 2f, false)]
        public void PointsOnOneSideCountsThePlaneAsNegative(float y0, float y1, bool oneSide)
        {
            Plane p = new Plane(Vector3.axisY, 0f);
            Assert.AreEqual(oneSide, p.PointsOnOneSide(new Vector3(0f, y0, 0f), new Vector3(0f, y1, 0f)));
            Assert.AreEqual(y0 > 0f, p.SideOfPoint(new Vector3(0f, y0, 0f)));
        }

        [TestCase(0f, 5f, 0f, -1f, true, 5f)]   // hit in front
        [TestCase(0f, 5f, 0f, 1f, false, -5f)]  // plane behind: the negative distance is still written
        [TestCase(0f, 5f, 1f, 0f, false, 0f)]   // parallel
        [TestCase(0f, 0f, 0f, 1f, false, 0f)]   // origin on the plane
        public void RaycastSigns(float ox, float oy, float dx, float dy, bool hits, float enter)
        {
            Plane p = new Plane(Vector3.axisY, 0f);
            float distance;
            Assert.AreEqual(hits, p.Raycast(new Ray(new Vector3(ox, oy, 0f), new Vector3(dx, dy, 0f)), out distance));
            Assert.AreEqual(enter, distance);
        }
    }
}
