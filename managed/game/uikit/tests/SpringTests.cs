// The spring mover: the stop threshold from the starting distance, frames
// longer than a second, a restart that keeps the threshold, and the order of
// the arrival reports.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace UiKit.Tests
{
    public class ArrivalListener : MonoBehaviour
    {
        public List<string> heard;
        void Arrived(UISpringToTarget mover)
        {
            heard.Add(ReferenceEquals(UISpringToTarget.reportingMover, mover) ? "message" : "message, no mover");
        }
    }

    [TestFixture]
    public class SpringTests : KitObjects
    {
        // Squared: a tenth of a percent in world space, a thousandth of that
        // in local space.
        [TestCase(true, 10f)]
        [TestCase(false, 0.1f)]
        public void TheThresholdComesFromTheStartingDistance(bool world, float threshold)
        {
            GameObject go = Make("Mover");
            UISpringToTarget mover = UISpringToTarget.StartSpring(go, new Vector3(100f, 0f, 0f), 10f);
            mover.moveInWorld = world;
            mover.Step(0.001f);
            Assert.AreEqual(threshold, mover.stopThreshold, threshold * 1e-5f);
        }

        [Test]
        public void TheMoveSnapsOntoTheDestinationOnceClose()
        {
            GameObject go = Make("Mover");
            UISpringToTarget mover = UISpringToTarget.StartSpring(go, new Vector3(100f, 0f, 0f), 10f);
            mover.moveInWorld = true;
            float last = 0f;
            for (int i = 0; i < 1000 && mover.enabled; ++i)
            {
                last = 100f - go.transform.position.x;
                mover.Step(0.02f);
            }
            Assert.IsFalse(mover.enabled);
            Assert.AreEqual(new Vector3(100f, 0f, 0f), go.transform.position);
            Assert.Greater(last, Mathf.Sqrt(10f));
        }

        [TestCase(2f)]
        [TestCase(1f)]
        public void AFrameAboveOneSecondCountsAsOne(float seconds)
        {
            GameObject go = Make("Mover");
            UISpringToTarget mover = UISpringToTarget.StartSpring(go, new Vector3(0f, 1000f, 0f), 1f);
            mover.Step(seconds);
            Assert.AreEqual(1000f * UiMath.SpringFactor(1f, 1f), go.transform.localPosition.y, 1e-2f);
        }

        [Test]
        public void ARestartKeepsTheThresholdOfTheFirstStart()
        {
            GameObject go = Make("Mover");
            UISpringToTarget mover = UISpringToTarget.StartSpring(go, new Vector3(100f, 0f, 0f), 10f);
            mover.Step(0.001f);
            float threshold = mover.stopThreshold;
            UISpringToTarget.StartSpring(go, new Vector3(500f, 0f, 0f), 10f);
            Assert.AreEqual(threshold, mover.stopThreshold);
            Assert.AreEqual(new Vector3(500f, 0f, 0f), mover.destination);
        }

        [Test]
        public void TheCallbackHearsOfTheArrivalBeforeTheReceiver()
        {
            var heard = new List<string>();
            GameObject go = Make("Mover");
            ArrivalListener listener = Add<ArrivalListener>("Listener");
            listener.heard = heard;
            UISpringToTarget mover = UISpringToTarget.StartSpring(go, new Vector3(1f, 0f, 0f), 1000f);
            mover.onArrived = () => heard.Add(ReferenceEquals(UISpringToTarget.reportingMover, mover) ? "callback" : "callback, no mover");
            mover.arrivalReceiver = listener.gameObject;
            mover.arrivalMessage = "Arrived";
            mover.Step(1f);
            CollectionAssert.AreEqual(new[] { "callback", "message" }, heard);
            Assert.IsNull(UISpringToTarget.reportingMover);
        }

        // A move started again from the arrival report runs on to its new
        // destination rather than being switched off with the old one.
        [Test]
        public void AMoveStartedFromTheArrivalReportRunsOn()
        {
            GameObject go = Make("Mover");
            UISpringToTarget mover = UISpringToTarget.StartSpring(go, new Vector3(1f, 0f, 0f), 1000f);
            mover.onArrived = () => UISpringToTarget.StartSpring(go, new Vector3(0f, 50f, 0f), 1000f);
            mover.Step(1f);
            Assert.AreEqual(new Vector3(1f, 0f, 0f), go.transform.localPosition);
            Assert.IsTrue(mover.enabled);
            Assert.AreEqual(new Vector3(0f, 50f, 0f), mover.destination);
            Assert.AreEqual(0f, mover.stopThreshold);
            mover.Step(1f);
            Assert.AreEqual(new Vector3(0f, 50f, 0f), go.transform.localPosition);
            Assert.IsFalse(mover.enabled);
        }
    }
}
