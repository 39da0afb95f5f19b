// Toggles alone and in sets, and the slider's value, steps, drags and keys.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine.EventSystems;
using QortaEngine.Tests;

namespace QortaEngine.UI.Tests
{
    [TestFixture]
    public class ToggleAndSliderTests
    {
        ControlScene scene;
        readonly List<string> heard = new List<string>();

        [SetUp]
        public void Make() { scene = new ControlScene(); heard.Clear(); }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        Toggle MakeToggle(string name, ToggleSet set, bool on)
        {
            Toggle toggle = scene.Control<Toggle>(name, null, 50f, 50f, 20f, 20f);
            toggle.switchedOn = on;
            toggle.toggleSet = set;
            toggle.onChanged.AddListener(v => heard.Add(name + " " + v));
            return toggle;
        }

        [Test]
        public void ASetKeepsOneMemberOnUnlessAllOffIsAllowed()
        {
            ToggleSet set = scene.Root("Set").AddComponent<ToggleSet>();
            Toggle a = MakeToggle("a", set, true);
            Toggle b = MakeToggle("b", set, false);
            a.switchedOn = false;
            Assert.IsTrue(a.switchedOn, "the last one on stays on");
            CollectionAssert.AreEqual(new[] { "a True" }, heard);
            heard.Clear();
            b.switchedOn = true;
            CollectionAssert.AreEqual(new[] { "a False", "b True" }, heard, "the old member hears false first");
            heard.Clear();
            b.switchedOn = true;
            Assert.IsEmpty(heard, "the same value raises nothing");
            set.SwitchAllOff();
            Assert.IsFalse(a.switchedOn || b.switchedOn);
            Assert.IsFalse(set.allowAllOff, "the setting stays");
            set.allowAllOff = true;
            b.switchedOn = true;
            b.switchedOn = false;
            Assert.IsFalse(set.AnyOn());
            Toggle outsider = MakeToggle("c", null, false);
            Assert.Throws<ArgumentException>(() => set.MemberSwitchedOn(outsider));
            Assert.Throws<ArgumentException>(() => set.MemberSwitchedOn(null));
        }

        [Test]
        public void MovingAToggleToAnotherSetSwitchesThatSetsMemberOff()
        {
            ToggleSet first = scene.Root("A").AddComponent<ToggleSet>();
            ToggleSet second = scene.Root("B").AddComponent<ToggleSet>();
            Toggle moved = MakeToggle("moved", first, true);
            Toggle other = MakeToggle("other", second, true);
            moved.toggleSet = second;
            Assert.IsFalse(other.switchedOn);
            Assert.IsTrue(moved.switchedOn);
            Assert.Throws<ArgumentException>(() => first.MemberSwitchedOn(moved), "no longer in the first set");
            CollectionAssert.AreEqual(new[] { "moved" }, new List<Toggle>(second.MembersOn()).ConvertAll(t => t.name));
        }

        [Test]
        public void TheMarkShowsTheStateByItsAlphaAndAClickFlips()
        {
            Toggle toggle = scene.Control<Toggle>("T", null, 50f, 50f, 20f, 20f);
            TestGraphic mark = scene.Graphic("Mark", toggle.gameObject, 10f, 10f, 10f, 10f);
            toggle.mark = mark;
            toggle.fade = ToggleFade.NoFade;
            toggle.HandlePointerClick(scene.Pointer(50f, 50f, PointerButton.SecondaryButton));
            Assert.IsFalse(toggle.switchedOn);
            toggle.HandlePointerClick(scene.Pointer(50f, 50f));
            Assert.IsTrue(toggle.switchedOn);
            Assert.AreEqual(1f, ControlScene.RendererColor(mark).a);
            toggle.fade = ToggleFade.FadeMark;
            toggle.HandleSubmit(new BaseEventData(scene.system));
            TestEngine.Frames(8);
            Assert.AreEqual(0f, ControlScene.RendererColor(mark).a, 1e-6f);
        }

        // A 200 x 20 slider centred at (160, 100) (x 60 to 260): a fill and a 20 wide knob, each in a track filling it.
        Slider MakeSlider(SliderOrientation orientation = SliderOrientation.IncreasesRight)
        {
            GameObject root = scene.Rect("Slider", null, 160f, 100f, 200f, 20f);
            Slider slider = root.AddComponent<Slider>();
            slider.orientation = orientation;
            RectTransform fill = Stretched("Fill", Stretched("Fill Track", root.GetComponent<RectTransform>()));
            RectTransform knob = Stretched("Knob", Stretched("Knob Track", root.GetComponent<RectTransform>()));
            knob.sizeDelta = new Vector2(20f, 0f);
            slider.fillArea = fill;
            slider.knob = knob;
            slider.onMoved.AddListener(v => heard.Add("moved " + v));
            return slider;
        }

        static RectTransform Stretched(string name, RectTransform parent)
        {
            RectTransform rect = new GameObject(name, typeof(RectTransform)).GetComponent<RectTransform>();
            rect.SetParent(parent, false);
            rect.anchorMin = Vector2.zero;
            rect.anchorMax = Vector2.one;
            rect.sizeDelta = Vector2.zero;
            return rect;
        }

        [Test]
        public void IntegerStepsRoundHalvesToEvenAndLimitsMoveTheValue()
        {
            Slider slider = MakeSlider();
            slider.maximum = 10f;
            slider.integerSteps = true;
            var cases = new[] { new { set = 3.6f, stored = 4f }, new { set = 2.5f, stored = 2f }, new { set = 3.5f, stored = 4f } };
            foreach (var c in cases)
            {
                slider.level = c.set;
                Assert.AreEqual(c.stored, slider.level, c.set.ToString());
            }
            Assert.AreEqual(1f, slider.keyStep);
            heard.Clear();
            slider.minimum = 6f;
            Assert.AreEqual(6f, slider.level);
            CollectionAssert.AreEqual(new[] { "moved 6" }, heard, "raising the minimum moves the value and raises");
            slider.level = float.NaN;
            Assert.AreEqual(6f, slider.level, "NaN goes to the minimum");
            slider.maximum = 6f;
            Assert.AreEqual(0f, slider.fraction, "minimum equals maximum");
            Assert.AreEqual(0f, slider.fillArea.anchorMax.x, "the fill collapses");
            foreach (float[] limits in new[] { new[] { float.NaN, 6f }, new[] { float.NegativeInfinity, float.PositiveInfinity } })
            {
                slider.minimum = limits[0];
                slider.maximum = limits[1];
                Assert.AreEqual(0f, slider.fraction, limits[0] + " to " + limits[1]);
                Assert.IsFalse(float.IsNaN(slider.knob.anchorMin.x) || float.IsNaN(slider.fillArea.anchorMax.x), "anchors");
            }
        }

        // Limits that are not numbers or endless: a NaN level goes to the
        // limit that is finite (or 0), and so does an endless level they let
        // through the clamp (the nearer finite one), so listeners never hear
        // a NaN or an infinity, and a repeated call raises nothing.
        [Test]
        public void NaNOrEndlessLimitsNeverHandListenersANaNOrAnInfinity()
        {
            var cases = new[] {
                new { minimum = float.NaN, maximum = 1f, level = float.NaN, stored = 1f },
                new { minimum = float.NaN, maximum = 1f, level = 0.5f, stored = 0.5f },
                new { minimum = 0f, maximum = float.NaN, level = float.NaN, stored = 0f },
                new { minimum = float.NaN, maximum = float.NaN, level = float.NaN, stored = 0f },
                new { minimum = float.NaN, maximum = float.NaN, level = 3f, stored = 3f },
                new { minimum = float.NaN, maximum = float.PositiveInfinity, level = float.PositiveInfinity, stored = 0f },
                new { minimum = float.NaN, maximum = float.PositiveInfinity, level = 5f, stored = 5f },
                new { minimum = 2f, maximum = float.PositiveInfinity, level = float.PositiveInfinity, stored = 2f },
                new { minimum = float.NegativeInfinity, maximum = 6f, level = float.NegativeInfinity, stored = 6f },
                new { minimum = float.NegativeInfinity, maximum = float.PositiveInfinity, level = float.NaN, stored = 0f },
                new { minimum = float.NegativeInfinity, maximum = float.NaN, level = float.NegativeInfinity, stored = 0f },
            };
            foreach (var c in cases)
            {
                Slider slider = MakeSlider();
                slider.level = 0.25f;
                slider.minimum = c.minimum;
                slider.maximum = c.maximum;
                string what = c.minimum + " to " + c.maximum + ", level " + c.level;
                heard.Clear();
                for (int call = 0; call < 3; ++call)
                    slider.level = c.level;
                Assert.AreEqual(c.stored, slider.level, what);
                Assert.LessOrEqual(heard.Count, 1, what + ": heard once at most");
                foreach (string line in heard)
                    Assert.AreEqual("moved " + c.stored, line, what);
                Assert.IsFalse(float.IsNaN(slider.knob.anchorMin.x) || float.IsNaN(slider.fillArea.anchorMax.x), what);
                slider.fraction = 0.5f;
                Assert.IsFalse(float.IsInfinity(slider.level) || float.IsNaN(slider.level), what + ": a fraction gives a finite level");
                Object.DestroyImmediateDefault(slider.gameObject);
            }
        }

        [Test]
        public void EnablingClampsAStoredValueSilently()
        {
            Slider slider = MakeSlider();
            slider.enabled = false;
            typeof(Slider).GetField("m_RawValue", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(slider, 5f);
            heard.Clear();
            slider.enabled = true;
            Assert.AreEqual(1f, slider.level);
            Assert.IsEmpty(heard);
        }

        [Test]
        public void APressOnTheKnobKeepsItsGrabOffsetAndElsewhereJumps()
        {
            Slider slider = MakeSlider();
            slider.level = 0.5f;
            TestEngine.Frames(1);
            PointerEventData pointer = scene.Pointer(165f, 100f);
            slider.HandlePointerDown(pointer);
            Assert.AreEqual(0.5f, slider.level, "a press on the knob does not move it");
            pointer.screenPoint = new Vector2(185f, 100f);
            slider.HandleDrag(pointer);
            Assert.AreEqual(0.6f, slider.level, 1e-5f, "the knob stays 5 left of the pointer");
            Assert.AreEqual(0.6f, slider.knob.anchorMin.x, 1e-5f);
            Assert.AreEqual(0.6f, slider.fillArea.anchorMax.x, 1e-5f);

            slider.orientation = SliderOrientation.IncreasesLeft;
            TestEngine.Frames(1);
            slider.HandlePointerDown(scene.Pointer(60f, 100f));
            Assert.AreEqual(1f, slider.level, "the left end of a reversed slider is its maximum");
        }

        [Test]
        public void AFilledSpriteShowsTheValueByItsFillFraction()
        {
            Slider slider = MakeSlider();
            SpriteImage image = slider.fillArea.gameObject.AddComponent<SpriteImage>();
            image.drawMode = SpriteDrawMode.Fill;
            slider.fillArea = null;
            slider.fillArea = image.FindComponentTyped<RectTransform>();
            slider.level = 0.25f;
            Assert.AreEqual(0.25f, image.fillFraction);
            Assert.AreEqual(Vector2.one, slider.fillArea.anchorMax);
        }

        [Test]
        public void ArrowKeysAlongTheAxisStepAndAcrossItNavigate()
        {
            var cases = new[] {
                new { orientation = SliderOrientation.IncreasesRight, move = NavigationMoveDirection.MoveLeft, delta = -0.1f },
                new { orientation = SliderOrientation.IncreasesRight, move = NavigationMoveDirection.MoveRight, delta = 0.1f },
                new { orientation = SliderOrientation.IncreasesLeft, move = NavigationMoveDirection.MoveLeft, delta = 0.1f },
                new { orientation = SliderOrientation.IncreasesUp, move = NavigationMoveDirection.MoveUp, delta = 0.1f },
                new { orientation = SliderOrientation.IncreasesDown, move = NavigationMoveDirection.MoveUp, delta = -0.1f },
                new { orientation = SliderOrientation.IncreasesRight, move = NavigationMoveDirection.MoveUp, delta = 0f },
            };
            foreach (var c in cases)
            {
                Slider slider = MakeSlider(c.orientation);
                PlainControl above = scene.Control<PlainControl>("Above", null, 160f, 300f, 20f, 20f);
                slider.level = 0.5f;
                slider.HandleMove(scene.Move(c.move));
                string name = c.orientation + " " + c.move;
                Assert.AreEqual(0.5f + c.delta, slider.level, 1e-5f, name);
                if (c.delta == 0f)
                    Assert.AreSame(above.gameObject, scene.system.selection, name + " navigates");
                DestroyNow(slider.gameObject, above.gameObject);
            }
        }

        static void DestroyNow(params GameObject[] objects)
        {
            foreach (GameObject go in objects)
                QortaEngine.Object.DestroyImmediateDefault(go);
        }
    }
}
