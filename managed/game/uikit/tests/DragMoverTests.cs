// The drag mover and the resize handle under an orthographic camera of one
// unit per pixel: the first sample, the axis scale, the three release modes,
// whole-number ends inside a panel, one touch, and the handle's limits.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class DragMoverTests : ScrollFixture
    {
        [TearDown]
        public void ForgetTouch() { UICamera.activePointerId = -1; }

        DragMover Mover(Transform target, DragEffect effect)
        {
            DragMover m = Add<DragMover>("Handle");
            m.dragTarget = target;
            m.dragEffect = effect;
            return m;
        }

        static void Press(DragMover m, int touch, Vector3 at, bool down)
        {
            UICamera.activePointerId = touch;
            PointAt(at);
            m.SendMessageWithValue("OnUiPress", down);
        }

        static void DragTo(DragMover m, Vector3 at)
        {
            PointAt(at);
            m.SendMessageWithValue("OnUiDrag", Vector2.zero);
        }

        [Test]
        public void TheFirstSampleArmsAndLaterOnesFollowAlongTheScaledAxes()
        {
            Eye();
            Transform target = Make("Window").transform;
            DragMover m = Mover(target, DragEffect.NoMomentum);
            Press(m, 1, Vector3.zero, true);
            DragTo(m, new Vector3(30f, 0f, 0f));
            Assert.AreEqual(Vector3.zero, target.position, "the first sample never moves");
            DragTo(m, new Vector3(40f, 20f, 0f));
            Assert.AreEqual(10f, target.position.x, 1e-3f);
            Assert.AreEqual(20f, target.position.y, 1e-3f);

            target.rotation = Quaternion.FromEulerDegrees(0f, 0f, 90f);
            target.position = Vector3.zero;
            m.AxisScaleSetter(new Vector3(1f, 0f, 0f));
            DragTo(m, new Vector3(55f, 35f, 0f));
            // Its own x axis points up the screen: only the finger's y counts.
            Assert.AreEqual(0f, target.position.x, 1e-3f);
            Assert.AreEqual(15f, target.position.y, 1e-3f);

            UICamera.activePointerId = 2;
            DragTo(m, new Vector3(90f, 90f, 0f));
            m.SendMessageWithValue("OnUiPress", false);
            Assert.AreEqual(15f, target.position.y, 1e-3f, "another touch neither drags nor releases");
            Assert.IsTrue(m.isPressed);
        }

        [TestCase(DragEffect.NoMomentum, false)]
        [TestCase(DragEffect.Momentum, true)]
        public void AfterTheReleaseOnlyMomentumCoasts(DragEffect effect, bool coasts)
        {
            Eye();
            Transform target = Make("Window").transform;
            DragMover m = Mover(target, effect);
            Press(m, 1, Vector3.zero, true);
            for (int i = 0; i <= 3; ++i)
            {
                DragTo(m, new Vector3(10f * i, 0f, 0f));
                TestEngine.Frames(1);
            }
            Press(m, 1, new Vector3(30f, 0f, 0f), false);
            float released = target.position.x;
            TestEngine.Frames(10);
            Assert.AreEqual(coasts, target.position.x > released + 1f, "x " + target.position.x);
            TestEngine.Frames(200);
            float rest = target.position.x;
            TestEngine.Frames(2);
            Assert.AreEqual(rest, target.position.x, 1e-3f, "the momentum dies away");
        }

        // A damaged strength whose push overflows stops where the finger left
        // the target instead of flinging it to infinity; a damaged axis scale
        // moves nothing.
        [TestCase(float.MaxValue)]
        [TestCase(float.PositiveInfinity)]
        public void ADamagedStrengthOrAxisScaleNeverThrowsTheTargetAway(float strength)
        {
            Eye();
            Transform target = Make("Window").transform;
            DragMover m = Mover(target, DragEffect.Momentum);
            m.momentumStrength = strength;
            Press(m, 1, Vector3.zero, true);
            for (int i = 0; i <= 3; ++i)
            {
                DragTo(m, new Vector3(10f * i, 7f * i, 0f));
                TestEngine.Frames(1);
            }
            Press(m, 1, new Vector3(30f, 21f, 0f), false);
            Vector3 released = target.position;
            TestEngine.Frames(3);
            Assert.AreEqual(released, target.position);

            m.AxisScaleSetter(new Vector3(float.NaN, 1f, 0f));
            Press(m, 1, Vector3.zero, true);
            DragTo(m, Vector3.zero);
            DragTo(m, new Vector3(10f, 10f, 0f));
            Assert.AreEqual(released, target.position, "a step of a damaged axis scale is dropped");
        }

        [Test]
        public void ARestrictedTargetEndsOnWholeNumbersAndSpringsBackInside()
        {
            Eye();
            UIPanel panel = Add<UIPanel>("View");
            panel.clipMode = PanelClipMode.ConstrainOnly;
            panel.clipRect = new Vector4(0f, 0f, 400f, 200f);
            Transform target = Make("Content", panel.transform).transform;
            BorderedWidget w = Add<BorderedWidget>("Box", target);
            w.width = 100;
            w.height = 100;
            TestEngine.Frames(1);
            DragMover m = Mover(target, DragEffect.MomentumAndSpring);
            m.restrictToPanel = true;
            Press(m, 1, Vector3.zero, true);
            DragTo(m, Vector3.zero);
            DragTo(m, new Vector3(10.4f, 0.6f, 0f));
            Assert.AreEqual(new Vector3(10f, 1f, 0f), target.localPosition);
            DragTo(m, new Vector3(300.3f, 0f, 0f));
            Assert.AreEqual(300f, target.localPosition.x);
            Press(m, 1, new Vector3(300.3f, 0f, 0f), false);
            TestEngine.Frames(120);
            Vector3 p = target.localPosition;
            Assert.LessOrEqual(p.x, 150.01f, "back inside the clip region");
            Assert.AreEqual(Mathf.Round(p.y), p.y);
        }

        [Test]
        public void TheBottomRightHandleFarPastTheLargestSizeStopsThere()
        {
            Eye();
            BorderedWidget w = Add<BorderedWidget>("Window");
            w.width = 200;
            w.height = 150;
            TestEngine.Frames(1);
            ResizeHandle h = Add<ResizeHandle>("Corner");
            h.resizeTarget = w;
            h.maxWidth = 300;
            h.maxHeight = 250;
            PointAt(new Vector3(100f, -75f, 0f));
            h.SendMessageNameOnly("OnUiDragBegin");
            Assert.IsTrue(h.isResizing);
            PointAt(new Vector3(5000f, -5000f, 0f));
            h.SendMessageWithValue("OnUiDrag", Vector2.zero);
            Assert.AreEqual(300, w.width);
            Assert.AreEqual(250, w.height);
            PointAt(new Vector3(110f, -85f, 0f));
            h.SendMessageWithValue("OnUiDrag", Vector2.zero);
            Assert.AreEqual(210, w.width);
            Assert.AreEqual(160, w.height);
            h.SendMessageNameOnly("OnUiDragFinish");
            Assert.IsFalse(h.isResizing);
        }
    }
}
