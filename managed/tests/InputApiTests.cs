// Keys, buttons, axes and touches as scripts read them from the engine's
// input manager and touch table.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class InputApiTests
    {
        const int kSpace = 32;
        const int kMouse0 = 323;

        [TearDown]
        public void ClearInput()
        {
            TestEngine.ClearAxes();
            TestEngine.SetKeyState(kSpace, false);
            TestEngine.SetKeyState(kMouse0, false);
            TestEngine.NewInputFrame();
            TestEngine.ResetTouches();
        }

        static string Raised(Action call)
        {
            try { call(); return "none"; }
            catch (QortaException e) { return e.Message; }
        }

        [Test]
        public void KeyCodesOutsideTheTableAreFalseOrAnError()
        {
            Assert.IsFalse(Input.KeyHeldByCode(0));
            Assert.AreEqual("Invalid KeyCode enum.", Raised(() => Input.KeyHeldByCode(570)));
            Assert.AreEqual("Invalid KeyCode enum.", Raised(() => Input.KeyDownByCode(-1)));
            Assert.AreEqual("Input Key named: nokey is unknown", Raised(() => Input.KeyUpByName("nokey")));
            Assert.IsFalse(Input.GetMouseButton(300), "past the key table");
            Assert.IsFalse(Input.GetMouseButtonDown(int.MaxValue) || Input.GetMouseButtonUp(int.MinValue), "extreme buttons");
        }

        [Test]
        public void KeysAndMouseButtonsFollowTheirEdges()
        {
            TestEngine.SetKeyState(kSpace, true);
            TestEngine.SetKeyState(kMouse0, true);
            Assert.IsTrue(Input.KeyHeldByCode(kSpace) && Input.KeyDownByName("space") && !Input.KeyUpByCode(kSpace));
            Assert.IsTrue(Input.GetMouseButton(0) && Input.GetMouseButtonDown(0), "mouse 0 is code 323");
            Assert.IsTrue(Input.anyKey && Input.anyKeyDown);
            TestEngine.NewInputFrame();
            TestEngine.SetKeyState(kSpace, false);
            Assert.IsTrue(!Input.KeyHeldByName("space") && Input.KeyUpByCode(kSpace) && !Input.anyKeyDown);
        }

        [Test]
        public void AxesGiveTheStrongestValueAndButtonsReadKeyAxesOnly()
        {
            TestEngine.AddAxis("Horizontal", 0.5f, 0, 0);
            TestEngine.AddAxis("Horizontal", -0.8f, 0, 0);
            TestEngine.AddAxis("Tie", 0.25f, 0, 0);
            TestEngine.AddAxis("Tie", -0.25f, 0, 0);
            TestEngine.AddAxis("Fire", 0f, 2, kSpace);
            Assert.AreEqual(-0.8f, Input.GetAxis("Horizontal"));
            Assert.AreEqual(0.25f, Input.GetAxisRaw("Tie"), "a tie goes to the first");
            Assert.AreEqual(0f, Input.GetAxis("Nothing"));
            TestEngine.SetKeyState(kSpace, true);
            Assert.IsTrue(Input.GetButton("Fire"), "held keys count for any axis");
            Assert.IsFalse(Input.GetButtonDown("Fire"), "a joystick axis is no button");
            Assert.IsFalse(Input.GetButton("Nothing"));
        }

        [Test]
        public void TouchesAreReadAsTheTableHoldsThem()
        {
            Assert.AreEqual(0, Input.touches.Length, "no touch: an empty array");
            Assert.AreEqual("Index out of bounds.", Raised(() => Input.GetTouch(0)));

            TestEngine.FeedTouch(0, 32f, 48f, 1.0, 2);
            TestEngine.AdvanceTouches();
            Assert.AreEqual(1, Input.touchCount);
            Assert.AreEqual("Index out of bounds.", Raised(() => Input.GetTouch(1)));
            Touch began = Input.GetTouch(0);
            Assert.AreEqual(TouchStage.Began, began.phase);
            Assert.AreEqual(2, began.taps);
            Assert.AreEqual(new Vector2(32f, 48f), began.viewPosition);

            TestEngine.FeedTouch(1, 42f, 48f, 1.5, 2);
            TestEngine.AdvanceTouches();
            Touch moved = Input.touches[0];
            Assert.AreEqual(TouchStage.Moved, moved.phase);
            Assert.AreEqual(0.5f, moved.timeDelta, 1e-6f);
            Assert.AreEqual(began.id, moved.id);

            TestEngine.AdvanceTouches();
            Touch still = Input.GetTouch(0);
            Assert.AreEqual(TouchStage.Stationary, still.phase);
            Assert.AreEqual(Vector2.zero, still.moveDelta);
        }
    }
}
