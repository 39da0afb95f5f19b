// The motion scripts: the lag's share per frame and its snap, real time under
// a paused game, the pointer pan's range, the spin rate, the drag tilt's
// return and the drag spin's refused click.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class MotionScriptTests : ScreenFixture
    {
        UiLagPosition Follower(out Transform parent)
        {
            parent = Make("Parent").transform;
            UiLagPosition lag = Add<UiLagPosition>("Follower", parent);
            TestEngine.Frames(1, 1.0 / 60.0);
            return lag;
        }

        [TestCase(1.0 / 60.0, 1f)]
        [TestCase(0.1, 6f)]
        [TestCase(0.25, 6f)]
        public void TheLagClosesItsShareOrSnaps(double frame, float reached)
        {
            Transform parent;
            UiLagPosition lag = Follower(out parent);
            parent.position = new Vector3(6f, -6f, 0f);
            TestEngine.Frames(1, frame);
            Assert.AreEqual(reached, lag.transform.position.x, 1e-3f);
            Assert.AreEqual(-reached, lag.transform.position.y, 1e-3f);
        }

        // Spins and leans add up frame by frame: a damaged rate drops its steps.
        [Test]
        public void TurnsOfADamagedRateAreDropped()
        {
            UiSpin spin = Add<UiSpin>("Spinner");
            UiDragSpin dragSpin = Add<UiDragSpin>("Drag Spinner");
            UiDragTilt tilt = Add<UiDragTilt>("Tilter");
            TestEngine.Frames(1, 0.02);
            Component[] turning = { spin, dragSpin, tilt };
            Quaternion[] before = new Quaternion[turning.Length];
            for (int i = 0; i < turning.Length; ++i)
                before[i] = turning[i].transform.rotation;
            spin.turnsPerSecond = new Vector3(0f, float.NaN, 0f);
            dragSpin.spinSpeed = float.PositiveInfinity;
            tilt.tiltDegrees = float.NaN;
            dragSpin.SendMessageWithValue("OnUiDrag", new Vector2(10f, 0f));
            tilt.transform.position = new Vector3(1f, 0f, 0f);
            TestEngine.Frames(2, 0.02);
            for (int i = 0; i < turning.Length; ++i)
                Assert.AreEqual(0f, Quaternion.AngleBetween(before[i], turning[i].transform.rotation), 1e-3f, turning[i].name);
        }

        [Test]
        public void ALagRateThatIsNoNumberSnaps()
        {
            Transform parent;
            UiLagPosition lag = Follower(out parent);
            lag.followRate = new Vector3(float.NaN, float.NaN, float.NaN);
            parent.position = new Vector3(6f, -6f, 0f);
            TestEngine.Frames(2, 1.0 / 60.0);
            Assert.AreEqual(new Vector3(6f, -6f, 0f), lag.transform.position);
        }

        [TestCase(false, 0f)]
        [TestCase(true, 1f)]
        public void OnlyRealTimeFollowsWhileTheGameIsPaused(bool realTime, float reached)
        {
            Transform parent;
            UiLagPosition lag = Follower(out parent);
            lag.useRealTime = realTime;
            Time.timeScale = 0f;
            parent.position = new Vector3(6f, 0f, 0f);
            TestEngine.Frames(1, 1.0 / 60.0);
            Assert.AreEqual(reached, lag.transform.position.x, 1e-3f);
        }

        [TestCase(480f, 5f)]
        [TestCase(640f, 5f)]
        [TestCase(400f, 2.5f)]
        [TestCase(160f, -5f)]
        public void ThePointerPanReachesFullTurnAtItsRange(float mouseX, float yaw)
        {
            UiPointerPan pan = Add<UiPointerPan>("Menu");
            pan.panRange = 0.5f;
            TestEngine.SetMousePosition(mouseX, 240f);
            TestEngine.Frames(200, 0.05);
            Assert.AreEqual(yaw, UiMath.NormalizeDegrees(pan.transform.localEulerAngles.y), 1e-2f);
            Assert.AreEqual(0f, UiMath.NormalizeDegrees(pan.transform.localEulerAngles.x), 1e-2f);
        }

        [Test]
        public void ThePointerPanWaitsOutAScreenOfNoPixels()
        {
            UiPointerPan pan = Add<UiPointerPan>("Menu");
            TestEngine.SetMousePosition(0f, 0f);
            int w, h;
            TestEngine.SetScreenSize(0, 0, out w, out h);
            try
            {
                TestEngine.Frames(3, 0.05);
            }
            finally
            {
                TestEngine.SetScreenSize(w, h, out w, out h);
            }
            TestEngine.SetMousePosition(640f, 240f);
            TestEngine.Frames(200, 0.05);
            Assert.AreEqual(5f, UiMath.NormalizeDegrees(pan.transform.localEulerAngles.y), 1e-2f);
        }

        [Test]
        public void TheSpinTurnsThirtySixDegreesASecondAndTheTiltReturnsUpright()
        {
            UiSpin spin = Add<UiSpin>("Spinner");
            UiDragTilt tilt = Add<UiDragTilt>("Tilter");
            TestEngine.Frames(1, 0.02);
            Quaternion before = spin.transform.rotation;
            TestEngine.Frames(50, 0.02);
            Assert.AreEqual(36f, Quaternion.AngleBetween(before, spin.transform.rotation), 0.05f);

            tilt.transform.position = new Vector3(1f, 0f, 0f);
            TestEngine.Frames(1, 0.02);
            Assert.Less(UiMath.NormalizeDegrees(tilt.transform.localEulerAngles.z), -1f, "moving right leans clockwise");
            TestEngine.Frames(25, 0.02);
            Assert.AreEqual(0f, UiMath.NormalizeDegrees(tilt.transform.localEulerAngles.z), 0.05f);
        }

        [Test]
        public void ADragSpinTurnsAboutTheVerticalAndRefusesTheClick()
        {
            UiDragSpin spin = Add<UiDragSpin>("Turntable");
            TestEngine.Frames(1);
            UICamera.activePointer = new UICamera.MouseOrTouch();
            spin.SendMessageWithValue("OnUiDrag", new Vector2(20f, 50f));
            Assert.AreEqual(UIClickPolicy.NoClick, UICamera.activePointer.clickPolicy);
            Assert.AreEqual(-10f, UiMath.NormalizeDegrees(spin.transform.localEulerAngles.y), 1e-3f);
            Assert.AreEqual(0f, UiMath.NormalizeDegrees(spin.transform.localEulerAngles.x), 1e-3f);
        }
    }
}
