// The draggable camera over content of 1000 x 600 about the origin, seen by
// an orthographic camera of one unit per pixel on a 640 x 480 screen: the
// swallowed first step, the wheel, the undone steps of Halt and Coast, the
// spring a press stops, and the relay that forwards to it.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class DraggableCameraTests : ScreenFixture
    {
        DraggableCamera Panner(ReleaseBehaviour release)
        {
            Camera c = Eye();
            Transform content = Make("Content").transform;
            BorderedWidget w = Add<BorderedWidget>("Box", content);
            w.width = 1000;
            w.height = 600;
            NativeCalls.StartLogCapture();
            DraggableCamera d = c.gameObject.AddComponent<DraggableCamera>();
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains(UiLiterals.CameraNeedsBoundsRoot, log);
            Assert.IsFalse(d.enabled);
            d.boundsRoot = content;
            d.enabled = true;
            d.releaseBehaviour = release;
            TestEngine.Frames(1);
            return d;
        }

        [Test]
        public void TheFirstStepIsSwallowedAndLaterOnesMoveAgainstTheFinger()
        {
            DraggableCamera d = Panner(ReleaseBehaviour.CoastAndSpring);
            d.ApplyPress(true);
            d.ApplyDrag(new Vector2(10f, 5f));
            Assert.AreEqual(new Vector3(0f, 0f, -10f), d.transform.localPosition);
            d.ApplyDrag(new Vector2(10f, 5f));
            Assert.AreEqual(new Vector3(-10f, -5f, -10f), d.transform.localPosition);
        }

        [Test]
        public void TheWheelNeedsAFactorAndAReversalStartsAgain()
        {
            DraggableCamera d = Panner(ReleaseBehaviour.CoastAndSpring);
            d.ApplyScroll(1f);
            Assert.AreEqual(0f, d.wheelImpulse);
            d.wheelFactor = 2f;
            d.ApplyScroll(1f);
            d.ApplyScroll(1f);
            Assert.AreEqual(4f, d.wheelImpulse);
            d.ApplyScroll(-0.5f);
            Assert.AreEqual(-1f, d.wheelImpulse);
        }

        [TestCase(ReleaseBehaviour.Halt)]
        [TestCase(ReleaseBehaviour.Coast)]
        public void AStepPastTheBoundsIsUndoneAndKillsTheMomentum(ReleaseBehaviour release)
        {
            DraggableCamera d = Panner(release);
            d.gradualDragStart = false;
            d.ApplyPress(true);
            d.ApplyDrag(new Vector2(-400f, 0f));
            // The view's right side (camera x + 320) stops at the content's 500.
            Assert.AreEqual(180f, d.transform.position.x, 1e-3f);
            Assert.AreEqual(Vector2.zero, d.velocity);
        }

        // Two steps of both axes so the endless fling has no 0 x inf = NaN part.
        [Test]
        public void ADamagedFlingOrScaleNeverThrowsTheViewAway()
        {
            DraggableCamera d = Panner(ReleaseBehaviour.Coast);
            d.gradualDragStart = false;
            d.flingStrength = float.PositiveInfinity;
            d.ApplyPress(true);
            d.ApplyDrag(new Vector2(10f, 5f));
            d.ApplyPress(false);
            Vector3 released = d.transform.position;
            TestEngine.Frames(3);
            Assert.AreEqual(released, d.transform.position);
            Assert.AreEqual(Vector2.zero, d.velocity);

            d.dragScale = new Vector2(float.NaN, 1f);
            d.ApplyPress(true);
            d.ApplyDrag(new Vector2(10f, 5f));
            Assert.AreEqual(released, d.transform.position, "a step of a damaged scale is dropped");
        }

        [Test]
        public void APressStopsTheSpringBack()
        {
            DraggableCamera d = Panner(ReleaseBehaviour.CoastAndSpring);
            d.gradualDragStart = false;
            d.ApplyPress(true);
            d.ApplyDrag(new Vector2(-400f, 0f));
            Assert.AreEqual(400f, d.transform.position.x, 1e-3f, "outside while held");
            d.ApplyPress(false);
            UISpringToTarget spring = d.FindComponentTyped<UISpringToTarget>();
            Assert.IsTrue(spring.enabled);
            Assert.AreEqual(180f, spring.destination.x, 1e-3f);
            d.ApplyPress(true);
            Assert.IsFalse(spring.enabled);
        }

        [Test]
        public void TheRelayFindsTheCameraAboveAndADisabledOneForwardsNothing()
        {
            DraggableCamera d = Panner(ReleaseBehaviour.CoastAndSpring);
            d.wheelFactor = 1f;
            CameraDragRelay relay = Add<CameraDragRelay>("Item", d.transform);
            TestEngine.Frames(1);
            Assert.AreSame(d, relay.relayCamera);
            relay.enabled = false;
            relay.SendMessageWithValue("OnUiScroll", 1f);
            Assert.AreEqual(0f, d.wheelImpulse);
            relay.enabled = true;
            relay.SendMessageWithValue("OnUiScroll", 1f);
            Assert.AreEqual(1f, d.wheelImpulse);
        }
    }
}
