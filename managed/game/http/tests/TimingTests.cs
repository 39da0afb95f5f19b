// Tweens and the timed-progress routine at a constant 0.25 s frame: what each
// sets in the step inside the call and in the frames after, and when it
// completes.
using System;
using System.Collections.Generic;
using System.Globalization;
using NUnit.Framework;
using QorExtensions;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace HTTP.Tests
{
    public class TimingTests
    {
        const double kFrame = 0.25;

        // A fresh time manager's first frame adds no time and its second a
        // nominal step: after these every frame is exactly kFrame long,
        // whichever test ran before.
        static void Settle() { TestEngine.Frames(3, kFrame); }

        static string Text(float value)
        {
            return ((double)value).ToString("0.###", CultureInfo.InvariantCulture);
        }

        // The value after the call and after each of six frames; "!" marks
        // each completion in that step, "x" a destroyed transform.
        [TestCase("Progress", "0.156 0.5 0.844 1 - - -")]
        [TestCase("MoveTo", "0.156 0.5 0.844 1 1 1! 1")]
        [TestCase("MoveTo local", "0.156 0.5 0.844 1 1 1! 1")]
        [TestCase("MoveTo 0 s", "1 1! 1 1 1 1 1")]
        [TestCase("MoveTo -1 s", "0 0 0 0 0 0 0")]
        [TestCase("MoveTo space 2", "0 0 0 0 0 0 0")]
        [TestCase("TurnBy 45", "7.031 22.5 37.969 45 45 45! 45")]
        [TestCase("destroyed after 1", "0.156 0.5 x! x x x x")]
        [TestCase("ZoomTo", "0.156 0.5 0.844 1 1 1 1")]
        public void EachStepSetsItsShareAndCompletesOnce(string kind, string expected)
        {
            Settle();
            GameObject parent = new GameObject("tween parent");
            parent.transform.position = new Vector3(10f, 0f, 0f);
            GameObject moved = new GameObject("tweened");
            moved.transform.parent = parent.transform;
            moved.transform.localPosition = Vector3.zero;
            Transform t = moved.transform;
            Vector3 target = new Vector3(11f, 0f, 0f);

            string step = "";
            Func<string> read = () => t == null ? "x" : Text(t.position.x - 10f);
            Action done = () => step += "!";
            switch (kind)
            {
            case "Progress":
                read = () => "-";
                CoroutineHost.Instance.RunCoroutine(CoroutineHost.Progress(1f, p => step = Text(p)));
                break;
            case "MoveTo": t.MoveTo(target, 1f, done); break;
            case "MoveTo local": t.MoveTo(new Vector3(1f, 0f, 0f), 1f, 1, done); break;
            case "MoveTo 0 s": t.MoveTo(target, 0f, done); break;
            case "MoveTo -1 s": t.MoveTo(target, -1f, done); break;
            case "MoveTo space 2": t.MoveTo(target, 1f, 2, done); break;
            case "ZoomTo":
                Camera camera = (Camera)moved.AddComponentByType(typeof(Camera));
                camera.fieldOfView = 60f;
                read = () => Text((camera.fieldOfView - 60f) / 20f);
                camera.ZoomTo(80f, 1f);
                break;
            case "TurnBy 45":
                read = () => Text(t.eulerAngles.y);
                t.TurnBy(45f, 1f, done);
                break;
            default: t.MoveTo(target, 1f, done); break;
            }

            List<string> trace = new List<string>();
            for (int frame = 0; frame <= 6; ++frame)
            {
                if (frame > 0)
                    TestEngine.Frames(1, kFrame);
                string value = kind == "Progress" ? (step == "" ? "-" : step) : read() + step;
                trace.Add(value);
                step = "";
                if (kind == "destroyed after 1" && frame == 1)
                    Object.DestroyImmediateDefault(moved);
            }
            Assert.AreEqual(expected, string.Join(" ", trace.ToArray()));
            Object.DestroyImmediateDefault(parent);
        }

        // A random direction each frame, at a distance that fades with the
        // smooth-stepped progress; the last frame puts the start back.
        [Test]
        public void AShakeFadesToItsStartExactly()
        {
            Settle();
            GameObject shaken = new GameObject("shaken");
            Vector3 start = new Vector3(1f, 2f, 3f);
            shaken.transform.position = start;
            shaken.transform.ShakePosition(2f, 1f);
            float[] fades = { 1f - 0.15625f, 0.5f, 1f - 0.84375f, 0f, 0f };
            for (int frame = 0; frame < fades.Length; ++frame)
            {
                if (frame > 0)
                    TestEngine.Frames(1, kFrame);
                Assert.AreEqual(2f * fades[frame], (shaken.transform.position - start).length, 1e-4f, "frame " + frame);
            }
            Assert.IsTrue(start.x == shaken.transform.position.x && start.y == shaken.transform.position.y
                          && start.z == shaken.transform.position.z);
            Object.DestroyImmediateDefault(shaken);
        }

        static readonly Vector3 P0 = new Vector3(0f, 0f, 0f), P1 = new Vector3(2f, 1f, 0f), P2 = new Vector3(4f, 0f, 3f);

        [TestCase(0f, 0)]
        [TestCase(0.5f, 1)]
        [TestCase(1f, 2)]
        [TestCase(1.5f, 2)]
        [TestCase(-1f, 0)]
        public void PlacingOnAPathOfThreePointsHitsThemAtItsEndsAndMiddle(float percent, int point)
        {
            GameObject placed = new GameObject("placed");
            Vector3[] points = { P0, P1, P2 };
            placed.transform.PlaceOnPath(points, percent);
            Assert.Less((placed.transform.position - points[point]).length, 1e-5f);
            Object.DestroyImmediateDefault(placed);
        }

        // The section's Catmull-Rom polynomial, written out in doubles.
        static double Curve(double a, double b, double c, double d, double u)
        {
            return 0.5 * ((-a + 3 * b - 3 * c + d) * u * u * u + (2 * a - 5 * b + 4 * c - d) * u * u + (-a + c) * u + 2 * b);
        }

        internal static Vector3 PathPoint(Vector3[] p, double t)
        {
            Vector3[] c = new Vector3[p.Length + 2];
            Array.Copy(p, 0, c, 1, p.Length);
            c[0] = p[1];
            c[p.Length + 1] = p[p.Length - 1];
            int k = c.Length - 3;
            int i = Math.Min((int)Math.Floor(t * k), k - 1);
            double u = t * k - i;
            return new Vector3((float)Curve(c[i].x, c[i + 1].x, c[i + 2].x, c[i + 3].x, u),
                               (float)Curve(c[i].y, c[i + 1].y, c[i + 2].y, c[i + 3].y, u),
                               (float)Curve(c[i].z, c[i + 1].z, c[i + 2].z, c[i + 3].z, u));
        }

        [Test]
        public void APathTweenFollowsTheCurveAndOvershootsOnItsLastStep()
        {
            Settle();
            Vector3[] points = { P0, P1, P2 };
            GameObject moved = new GameObject("path");
            int completed = 0;
            moved.transform.FollowPath(points, 1f, () => ++completed);
            for (int frame = 0; frame <= 5; ++frame)
            {
                if (frame > 0)
                    TestEngine.Frames(1, kFrame);
                Vector3 expected = frame < 5 ? PathPoint(points, 0.25 * (frame + 1)) : PathPoint(points, 1.25);
                Assert.Less((moved.transform.position - expected).length, 1e-4f, "frame " + frame);
                Assert.AreEqual(frame == 5 ? 1 : 0, completed, "frame " + frame);
            }
            Object.DestroyImmediateDefault(moved);
        }

        [Test]
        public void OnePointIsNoPathAndNothingMoves()
        {
            GameObject moved = new GameObject("one point");
            moved.transform.position = new Vector3(1f, 2f, 3f);
            Vector3[] one = { Vector3.zero };
            Assert.Throws<IndexOutOfRangeException>(() => moved.transform.FollowPath(one, 1f));
            Assert.Throws<IndexOutOfRangeException>(() => moved.transform.PlaceOnPath(one, 0.5f));
            Assert.AreEqual(new Vector3(1f, 2f, 3f), moved.transform.position);
            Object.DestroyImmediateDefault(moved);
        }

        // A step that covers the whole path at once, also one far too large
        // for the section index.
        [TestCase(0f)]
        [TestCase(0.1f)]
        [TestCase(1e-30f)]
        [TestCase(float.NaN)]
        public void APathOfOneFrameOrLessLandsOnTheLastPointAndCompletes(float duration)
        {
            Settle();
            GameObject moved = new GameObject("short path");
            int completed = 0;
            moved.transform.FollowPath(new[] { P0, P1, P2 }, duration, () => ++completed);
            Assert.AreEqual(P2, moved.transform.position);
            TestEngine.Frames(3, kFrame);
            Assert.AreEqual(1, completed);
            Assert.AreEqual(P2, moved.transform.position);
            Object.DestroyImmediateDefault(moved);
        }

        [TestCase(true)]
        [TestCase(false)]
        public void OrientedAndLookingPathsTurnOnlyWhenAskedAndCompleteOnce(bool orient)
        {
            Settle();
            Vector3[] points = { P0, P1, P2 };
            GameObject oriented = new GameObject("oriented");
            GameObject looking = new GameObject("looking");
            GameObject target = new GameObject("look target");
            target.transform.position = new Vector3(0f, 0f, 10f);
            Quaternion start = Quaternion.FromEulerDegrees(0f, 30f, 0f);
            oriented.transform.rotation = start;
            int orientedDone = 0, lookingDone = 0;
            oriented.transform.FollowPathOriented(points, 1f, orient, () => ++orientedDone);
            looking.transform.FollowPathLookingAt(points, 1f, target.transform, () => ++lookingDone);
            Vector3 before = Vector3.zero;
            for (int frame = 0; frame <= 4; ++frame)
            {
                Vector3 now = oriented.transform.position;
                Quaternion expected = orient ? Quaternion.LookRotationUpY(now - before) : start;
                Assert.Less(Quaternion.AngleBetween(expected, oriented.transform.rotation), 0.1f, "frame " + frame);
                Vector3 toTarget = target.transform.position - looking.transform.position;
                Assert.Less(Vector3.AngleBetween(looking.transform.zAxisDirection, toTarget), 0.1f, "frame " + frame);
                before = now;
                TestEngine.Frames(1, kFrame);
            }
            TestEngine.Frames(3, kFrame);
            Assert.AreEqual(1, orientedDone);
            Assert.AreEqual(1, lookingDone);
            Object.DestroyImmediateDefault(oriented);
            Object.DestroyImmediateDefault(looking);
            Object.DestroyImmediateDefault(target);
        }
    }
}
