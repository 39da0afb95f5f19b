// Value bars, sliders and scroll bars built in code: stepped values and their
// callbacks, the current bar while callbacks run, fill regions and the thumb,
// reveals, validation, fading colliders, arrow keys, the thumb's grab offset,
// older data and the controller scheme.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    // A 640 x 480 screen, a camera that looks at the kit objects from the
    // front, and the UI camera's input as it was before each test.
    public class ScreenFixture : KitObjects
    {
        int oldWidth, oldHeight;

        [SetUp]
        public void FixScreen() { TestEngine.SetScreenSize(640, 480, out oldWidth, out oldHeight); }

        [TearDown]
        public void RestoreInput()
        {
            int w, h;
            TestEngine.SetScreenSize(oldWidth, oldHeight, out w, out h);
            UICamera.inputMode = UIInputMode.MouseInput;
            UICamera.lastPointerScreenPos = Vector2.zero;
            UICamera.activePointer = null;
            UICamera.activePointerId = -1;
            UICamera.activeEngineCamera = null;
            UICamera.lastHitWorldPos = Vector3.zero;
            Time.timeScale = 1f;
        }

        protected Camera Eye()
        {
            Camera c = Add<Camera>("Eye");
            c.orthographic = true;
            c.orthographicSize = 240f;
            c.transform.position = new Vector3(0f, 0f, -10f);
            UICamera.activeEngineCamera = c;
            return c;
        }
    }

    [TestFixture]
    public class BarTests : ScreenFixture
    {

        // A bar whose foreground is a bordered widget of the size about its centre.
        T Bar<T>(BarFillDirection direction, int width, int height, bool withThumb = false) where T : ValueBar
        {
            T bar = Add<T>("Bar");
            BorderedWidget fill = Add<BorderedWidget>("Fill", bar.transform);
            fill.width = width;
            fill.height = height;
            bar.SetForeground(fill);
            bar.SetFillDirection(direction);
            if (withThumb)
                bar.thumb = Make("Thumb", bar.transform).transform;
            return bar;
        }

        static int Counter(ValueBar bar, int[] count)
        {
            EventHandlerRef.AddCallback(bar.onChange, () => ++count[0]);
            return 0;
        }

        [Test]
        public void MovesWithinAStepRunNoCallback()
        {
            ValueBar bar = Bar<ValueBar>(BarFillDirection.LeftToRight, 100, 10);
            bar.steps = 5;
            var count = new int[1];
            Counter(bar, count);
            bar.ValueSetter(0.30f);
            Assert.AreEqual(0.25f, bar.SteppedValueGetter());
            Assert.AreEqual(1, count[0]);
            Vector4 region = bar.GetForeground().drawnPart;
            bar.ValueSetter(0.35f);
            Assert.AreEqual(0.25f, bar.SteppedValueGetter());
            Assert.AreEqual(1, count[0]);
            Assert.AreEqual(region, bar.GetForeground().drawnPart);
        }

        [Test]
        public void ValuesAreClampedAndTheStoredOneChangesNothing()
        {
            ValueBar bar = Bar<ValueBar>(BarFillDirection.LeftToRight, 100, 10);
            bar.ValueSetter(0.5f);
            var count = new int[1];
            Counter(bar, count);
            bar.ValueSetter(1.7f);
            Assert.AreEqual(1f, bar.value);
            bar.ValueSetter(1f);
            Assert.AreEqual(1, count[0]);
        }

        [Test]
        public void ABarSetByAnothersCallbackRunsNoCallbacksOfItsOwn()
        {
            ValueBar first = Bar<ValueBar>(BarFillDirection.LeftToRight, 100, 10);
            ValueBar second = Add<ValueBar>("Second");
            ValueBar seen = null;
            var secondCount = new int[1];
            Counter(second, secondCount);
            EventHandlerRef.AddCallback(first.onChange, () => { seen = ValueBar.current; second.ValueSetter(0.2f); });
            first.ValueSetter(0.4f);
            Assert.AreSame(first, seen);
            Assert.IsNull(ValueBar.current);
            Assert.AreEqual(0.2f, second.value);
            Assert.AreEqual(0, secondCount[0]);
        }

        [TestCase(BarFillDirection.LeftToRight, 0f, 0f, 0.25f, 1f)]
        [TestCase(BarFillDirection.RightToLeft, 0.75f, 0f, 1f, 1f)]
        [TestCase(BarFillDirection.BottomToTop, 0f, 0f, 1f, 0.25f)]
        [TestCase(BarFillDirection.TopToBottom, 0f, 0.75f, 1f, 1f)]
        public void TheFillCoversTheValuesPart(BarFillDirection direction, float x0, float y0, float x1, float y1)
        {
            ValueBar bar = Bar<ValueBar>(direction, 20, 100);
            bar.ValueSetter(0.25f);
            Assert.AreEqual(new Vector4(x0, y0, x1, y1), bar.GetForeground().drawnPart);
        }

        // A track from y -45 to 42 inside the border: a quarter down from its top.
        [Test]
        public void TheThumbSitsAtTheValuesPlaceOnTheInsetTrack()
        {
            ValueBar bar = Bar<ValueBar>(BarFillDirection.TopToBottom, 20, 100, true);
            ((BorderedWidget)bar.GetForeground()).border = new Vector4(10f, 5f, 20f, 8f);
            bar.ValueSetter(0.25f);
            Assert.AreEqual(new Vector3(-5f, 20f, 0f), bar.thumb.localPosition);
        }

        [TestCase(RevealMode.Sweep90, BarFillDirection.TopToBottom, RevealMode.Sweep90, false)]
        [TestCase(RevealMode.AlongX, BarFillDirection.TopToBottom, RevealMode.AlongY, true)]
        [TestCase(RevealMode.AlongY, BarFillDirection.RightToLeft, RevealMode.AlongX, true)]
        [TestCase(RevealMode.AlongY, BarFillDirection.LeftToRight, RevealMode.AlongX, false)]
        public void ARevealForegroundTakesTheAmount(RevealMode mode, BarFillDirection direction, RevealMode shown, bool reversed)
        {
            ValueBar bar = Bar<ValueBar>(BarFillDirection.LeftToRight, 20, 100);
            var fill = (BorderedWidget)bar.GetForeground();
            fill.layout = ImageLayout.Reveal;
            fill.revealMode = mode;
            Vector4 region = fill.drawnPart;
            bar.SetFillDirection(direction);
            bar.ValueSetter(0.4f);
            Assert.AreEqual(shown, fill.revealMode);
            Assert.AreEqual(reversed, fill.revealReversed);
            Assert.AreEqual(0.4f, fill.revealAmount, 1e-6f);
            Assert.AreEqual(region, fill.drawnPart);
        }

        [TestCase(25, 20)]
        [TestCase(-1, 0)]
        [TestCase(7, 7)]
        public void ValidationClampsTheSteps(int steps, int kept)
        {
            ValueBar bar = Bar<ValueBar>(BarFillDirection.LeftToRight, 100, 10);
            bar.steps = steps;
            bar.ValidateBar();
            Assert.AreEqual(kept, bar.steps);
        }

        [Test]
        public void AFadedOutBarTakesNoTouches()
        {
            ValueBar bar = Bar<ValueBar>(BarFillDirection.LeftToRight, 100, 10, true);
            BoxCollider2D fillCollider = bar.GetForeground().gameObject.AddComponent<BoxCollider2D>();
            BorderedWidget knob = bar.thumb.gameObject.AddComponent<BorderedWidget>();
            BoxCollider2D knobCollider = knob.gameObject.AddComponent<BoxCollider2D>();
            bar.SetAlpha(0f);
            Assert.IsFalse(fillCollider.enabled);
            Assert.IsFalse(knobCollider.enabled);
            Assert.AreEqual(0f, bar.GetAlpha());
            bar.SetAlpha(1f);
            Assert.IsTrue(fillCollider.enabled);
            Assert.IsTrue(knobCollider.enabled);
        }

        // ---- slider

        [TestCase(5, BarFillDirection.LeftToRight, SliderControl.KeyRight, 0.75f)]
        [TestCase(5, BarFillDirection.LeftToRight, SliderControl.KeyLeft, 0.25f)]
        [TestCase(0, BarFillDirection.LeftToRight, SliderControl.KeyRight, 0.625f)]
        [TestCase(1, BarFillDirection.BottomToTop, SliderControl.KeyDown, 0.375f)]
        [TestCase(5, BarFillDirection.BottomToTop, SliderControl.KeyUp, 0.75f)]
        [TestCase(5, BarFillDirection.BottomToTop, SliderControl.KeyLeft, 0.5f)]
        [TestCase(5, BarFillDirection.TopToBottom, SliderControl.KeyRight, 0.5f)]
        [TestCase(5, BarFillDirection.RightToLeft, SliderControl.KeyUp, 0.5f)]
        public void ArrowKeysStepAlongTheBarsAxis(int steps, BarFillDirection direction, int key, float after)
        {
            SliderControl slider = Bar<SliderControl>(direction, 100, 100);
            slider.steps = steps;
            slider.ValueSetter(0.5f);
            slider.OnUiKey(key);
            Assert.AreEqual(after, slider.value, 1e-6f);
        }

        static void PointAt(float x)
        {
            Vector3 s = UICamera.activeEngineCamera.WorldToScreenPoint(new Vector3(x, 0f, 0f));
            UICamera.lastPointerScreenPos = new Vector2(s.x, s.y);
        }

        // Grabbed 20 units (0.1 of the track) right of its centre, the thumb keeps that difference.
        [Test]
        public void TheThumbKeepsWhereItWasGrabbed()
        {
            Eye();
            SliderControl slider = Bar<SliderControl>(BarFillDirection.LeftToRight, 200, 20);
            slider.ValueSetter(0.5f);
            PointAt(20f);
            slider.OnThumbPress(null, true);
            Assert.AreEqual(-0.1f, slider.thumbGrabOffset, 1e-4f);
            PointAt(60f);
            slider.OnThumbDrag(null, Vector2.zero);
            Assert.AreEqual(0.7f, slider.value, 1e-4f);
            PointAt(-100f);
            slider.OnTrackPress(null, true);
            Assert.AreEqual(0f, slider.value, 1e-4f);
        }

        [Test]
        public void UnderTheControllerSchemeTouchesChangeNothing()
        {
            Eye();
            SliderControl slider = Bar<SliderControl>(BarFillDirection.LeftToRight, 200, 20);
            slider.ValueSetter(0.5f);
            UICamera.inputMode = UIInputMode.PadInput;
            PointAt(60f);
            slider.OnTrackPress(null, true);
            slider.OnTrackDrag(null, Vector2.zero);
            slider.OnThumbDrag(null, Vector2.zero);
            Assert.AreEqual(0.5f, slider.value);
        }

        [TestCase(0, false, BarFillDirection.LeftToRight)]
        [TestCase(0, true, BarFillDirection.RightToLeft)]
        [TestCase(1, false, BarFillDirection.BottomToTop)]
        [TestCase(1, true, BarFillDirection.TopToBottom)]
        public void OlderSliderDataIsUpgraded(int orientation, bool reversed, BarFillDirection direction)
        {
            SliderControl slider = Add<SliderControl>("Old");
            BorderedWidget thumbWidget = Add<BorderedWidget>("OldThumb", slider.transform);
            slider.legacyOrientation = orientation;
            slider.legacyReversed = reversed;
            slider.legacyRawValue = 1.5f;
            slider.legacyThumbSource = thumbWidget.transform;
            slider.UpgradeLegacyData();
            Assert.AreEqual(direction, slider.GetFillDirection());
            Assert.AreEqual(1.5f, slider.value);
            Assert.AreSame(thumbWidget, slider.GetForeground());
            Assert.AreEqual(2, slider.legacyOrientation);
        }

        // ---- scroll bar

        [TestCase(0.25f, 0.5f, BarFillDirection.LeftToRight, 0.375f, 0f, 0.625f, 1f)]
        [TestCase(0.25f, 0f, BarFillDirection.TopToBottom, 0f, 0.75f, 1f, 1f)]
        [TestCase(0.25f, 1f, BarFillDirection.BottomToTop, 0f, 0.75f, 1f, 1f)]
        [TestCase(0.25f, 0f, BarFillDirection.RightToLeft, 0.75f, 0f, 1f, 1f)]
        [TestCase(1f, 0.3f, BarFillDirection.LeftToRight, 0f, 0f, 1f, 1f)]
        public void TheHandleCoversTheBarSizeAtTheValue(float size, float v, BarFillDirection direction,
                                                         float x0, float y0, float x1, float y1)
        {
            ScrollBarControl bar = Bar<ScrollBarControl>(direction, 100, 100);
            bar.SetBarSize(size);
            bar.ValueSetter(v);
            bar.RefreshVisuals();
            Vector4 r = bar.GetForeground().drawnPart;
            Assert.AreEqual(x0, r.x, 1e-6f);
            Assert.AreEqual(y0, r.y, 1e-6f);
            Assert.AreEqual(x1, r.z, 1e-6f);
            Assert.AreEqual(y1, r.w, 1e-6f);
        }

        // The handle's centre travels from 12.5 in to 12.5 from the end of a 100 track.
        [TestCase(0.25f, -37.5f, 0f)]
        [TestCase(0.25f, 37.5f, 1f)]
        [TestCase(0.25f, 0f, 0.5f)]
        [TestCase(1f, 40f, 0.3f)]
        public void TouchesAreMeasuredAgainstTheHandlesTravel(float size, float x, float v)
        {
            ScrollBarControl bar = Bar<ScrollBarControl>(BarFillDirection.LeftToRight, 100, 10);
            bar.ValueSetter(0.3f);
            bar.SetBarSize(size);
            Assert.AreEqual(v, bar.LocalPointToValue(new Vector2(x, 0f)), 1e-5f);
        }

        [Test]
        public void TheBarSizeIsClampedAndTheSameSizeChangesNothing()
        {
            ScrollBarControl bar = Bar<ScrollBarControl>(BarFillDirection.LeftToRight, 100, 10);
            var count = new int[1];
            bar.SetBarSize(0.5f);
            Counter(bar, count);
            bar.SetBarSize(0.5f);
            Assert.AreEqual(0, count[0]);
            bar.SetBarSize(1.5f);
            Assert.AreEqual(1f, bar.GetBarSize());
            Assert.AreEqual(1, count[0]);
        }

        [TestCase(1, false, BarFillDirection.TopToBottom)]
        [TestCase(1, true, BarFillDirection.BottomToTop)]
        [TestCase(0, false, BarFillDirection.LeftToRight)]
        [TestCase(0, true, BarFillDirection.RightToLeft)]
        public void OlderScrollBarDataCountsFromTheTop(int direction, bool reversed, BarFillDirection upgraded)
        {
            ScrollBarControl bar = Add<ScrollBarControl>("OldScroll");
            bar.legacyDirection = direction;
            bar.legacyReversed = reversed;
            bar.legacyScrollValue = 0.4f;
            bar.UpgradeLegacyData();
            Assert.AreEqual(upgraded, bar.GetFillDirection());
            Assert.AreEqual(0.4f, bar.value);
            Assert.AreEqual(2, bar.legacyDirection);
        }
    }
}
