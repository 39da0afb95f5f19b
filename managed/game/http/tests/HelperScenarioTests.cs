// One scene run at a fixed 0.25 s frame: a keyed queue sends an object along a
// path and back with MoveTo, a pooled copy marks each leg and is returned,
// and the console lists the run's messages in order. Every position is
// checked against the curve and the smooth step computed here.
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using QorExtensions;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace HTTP.Tests
{
    public class HelperScenarioTests
    {
        const double kFrame = 0.25;

        // A fresh time manager's first frame adds no time and its second a
        // nominal step: after these every frame is exactly kFrame long,
        // whichever test ran before.
        static void Settle() { TestEngine.Frames(3, kFrame); }
        static readonly Vector3[] kPath = { new Vector3(0f, 0f, 0f), new Vector3(2f, 1f, 0f), new Vector3(4f, 0f, 2f) };

        int m_Frame;
        Transform m_Mover;
        PrefabPool m_Markers;
        QueueOwner m_Director;

        // Messages name the frame they come from, counted by the test.
        void Say(string what) { QorExtensions.Console.Log(what + " +" + m_Frame); }

        IEnumerator Leg(string name, System.Action<System.Action> run)
        {
            Say(name + " start");
            GameObject marker = m_Markers.Get(m_Mover.position, Quaternion.identity);
            m_Director.InvokeAfter(0.5f, () => {
                marker.GetComponent<PoolMember>().ReturnToPool();
                Say(name + " marker back");
            });
            bool done = false;
            run(() => done = true);
            while (!done)
                yield return null;
            Say(name + " end");
        }

        [Test]
        public void AQueueMovesAlongAPathAndBackWhilePooledCopiesComeAndGo()
        {
            Object.DestroyImmediateDefault(QorExtensions.Console.Instance.gameObject);
            Settle();
            m_Frame = 0;
            m_Mover = new GameObject("mover").transform;
            GameObject prefab = new GameObject("marker");
            m_Markers = new PrefabPool(prefab, 1);
            GameObject firstMarker = m_Markers.available[0];
            m_Director = TestEngine.AddScript<QueueOwner>("director");

            m_Director.Enqueue("route", Leg("path", done => m_Mover.FollowPath(kPath, 1f, done)));
            m_Director.Enqueue("route", Leg("back", done => m_Mover.MoveTo(Vector3.zero, 0.5f, done)));

            List<Vector3> seen = new List<Vector3>();
            List<bool> markerOut = new List<bool>();
            for (int frame = 1; frame <= 14; ++frame)
            {
                m_Frame = frame;
                TestEngine.Frames(1, kFrame);
                seen.Add(m_Mover.position);
                markerOut.Add(firstMarker.activeSelf);
            }

            // The console holds the run in order, with the frame of each message.
            List<string> texts = new List<string>();
            foreach (ConsoleMessage message in QorExtensions.Console.Messages)
                texts.Add(message.text);
            int pathEnd = int.Parse(texts[2].Substring(texts[2].IndexOf('+') + 1));
            CollectionAssert.AreEqual(new[] {
                "path start +1", "path marker back +3", "path end +" + pathEnd,
                "back start +" + (pathEnd + 1), "back marker back +" + (pathEnd + 3), "back end +" + (pathEnd + 4) }, texts);
            // The tween completes in the frame after its overshooting step
            // (frame 6); the queue sees it then or a frame later.
            Assert.That(pathEnd, Is.InRange(6, 7));

            // The path: steps of a quarter from frame 1, the last one past the end.
            Vector3 pathLast = TimingTests.PathPoint(kPath, 1.25);
            for (int frame = 1; frame <= 14; ++frame)
            {
                Vector3 expected;
                int backStep = frame - pathEnd;          // 1 at the back leg's start
                if (frame <= 5)
                    expected = TimingTests.PathPoint(kPath, 0.25 * frame);
                else if (backStep < 1)
                    expected = pathLast;
                else
                {
                    float t = Mathf.ClampZeroOne(0.5f * backStep);
                    float s = t * t * (3f - 2f * t);
                    expected = pathLast * (1f - s);
                }
                Assert.Less((seen[frame - 1] - expected).length, 1e-4f, "frame " + frame);
            }
            Assert.AreEqual(Vector3.zero, m_Mover.position);

            // The one pooled copy went out with each leg and came back twice.
            Assert.IsTrue(markerOut[0]);
            Assert.IsFalse(markerOut[3]);
            Assert.IsTrue(markerOut[pathEnd]);
            Assert.IsFalse(markerOut[13]);
            CollectionAssert.AreEqual(new[] { firstMarker }, m_Markers.available);

            Object.DestroyImmediateDefault(m_Director.gameObject);
            Object.DestroyImmediateDefault(m_Mover.gameObject);
            Object.DestroyImmediateDefault(prefab);
            Object.DestroyImmediateDefault(firstMarker);
        }
    }
}
