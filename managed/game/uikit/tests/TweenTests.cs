// Tweens: delay and duration over real frames, loop and ping-pong steps,
// easing values, creation on an object with groups, finished handlers (the
// nested finish among them) and the family's property writes.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    // Records every sample; Step advances it as one engine update would.
    public class TweenProbe : UITweenBase
    {
        public List<float> values = new List<float>();
        public List<bool> finishes = new List<bool>();
        public List<float> times = new List<float>();
        public List<string> log;
        public string logName;

        protected override void ApplyValue(float value, bool finished)
        {
            values.Add(value);
            finishes.Add(finished);
            times.Add(UiRealTime.Now());
        }

        public void Step() { Update(); }
        public float step { get { return stepPerSecond; } }
    }

    [TestFixture]
    public class TweenTests
    {
        GameObject go;

        [SetUp]
        public void MakeObject() { go = new GameObject("Tweened"); }

        [TearDown]
        public void DestroyObject() { Object.DestroyImmediateDefault(go); }

        // A probe the engine does not update: steps come from the test, with
        // the delta of one frame of the given length.
        TweenProbe SteppedProbe(float duration, float frame)
        {
            TweenProbe probe = go.AddComponent<TweenProbe>();
            probe.enabled = false;
            probe.durationSeconds = duration;
            probe.easeCurve = null;
            // Until the kit's step is that frame's: a fresh time manager's
            // first frames leave the real clock unread, whichever test ran first.
            for (int i = 0; i < 10 && Mathf.Abs(UiRealTime.Delta() - frame) > 1e-6f; ++i)
                TestEngine.Frames(1, frame);
            return probe;
        }

        [Test]
        public void ADelayedTweenStartsLateAndEndsOnceAtExactlyOne()
        {
            // Frames of an even length before, so the clock's deltas are
            // settled, then the clock onto a whole quarter second: every
            // reading below is exact in float, whatever earlier tests left the
            // clock at (a delay ending across a power of two rounds a frame late).
            TestEngine.Frames(3, 0.25);
            double now = TestEngine.ClockSeconds();
            TestEngine.Frames(1, System.Math.Floor(now * 4.0) / 4.0 + 0.25 - now);
            TweenProbe probe = go.AddComponent<TweenProbe>();
            probe.durationSeconds = 2f;
            probe.startDelay = 0.5f;
            probe.easeCurve = null;
            TestEngine.Frames(1, 0.25);
            float startAt = UiRealTime.Now() + 0.5f;
            TestEngine.Frames(1, 0.25);
            CollectionAssert.IsEmpty(probe.values);
            TestEngine.Frames(8, 0.25);
            Assert.IsTrue(probe.enabled);
            CollectionAssert.DoesNotContain(probe.finishes, true);
            TestEngine.Frames(1, 0.25);
            Assert.IsFalse(probe.enabled);
            Assert.GreaterOrEqual(probe.times[0], startAt - 1e-4f);
            for (int i = 1; i < probe.values.Count - 1; ++i)
                Assert.AreEqual(0.125f, probe.values[i] - probe.values[i - 1], 1e-5f, "frame " + i);
            Assert.AreEqual(1f, probe.values[probe.values.Count - 1]);
            Assert.AreEqual(1, probe.finishes.FindAll(f => f).Count);
            Assert.IsTrue(probe.finishes[probe.finishes.Count - 1]);
        }

        [TestCase(5, 0.75f, -1f)]
        [TestCase(9, 0.25f, 1f)]
        public void PingPongTurnsAtTheEnds(int steps, float progress, float sign)
        {
            TweenProbe probe = SteppedProbe(1f, 0.25f);
            probe.repeatMode = UITweenRepeat.PingPongLoop;
            for (int i = 0; i < steps; ++i)
                probe.Step();
            Assert.AreEqual(progress, probe.Progress, 1e-5f);
            Assert.AreEqual(sign, Mathf.Sign(probe.step));
        }

        // Through the engine's own updates on quarter-second frames. Start
        // runs one update, so the first frame advances twice: after n frames
        // the tween has run n + 1 quarter seconds.
        [TestCase(4, 0.75f, -1f)]
        [TestCase(8, 0.25f, 1f)]
        public void PingPongTurnsAtTheEndsOverRealFrames(int frames, float progress, float sign)
        {
            TestEngine.Frames(3, 0.25);
            TweenProbe probe = go.AddComponent<TweenProbe>();
            probe.durationSeconds = 1f;
            probe.repeatMode = UITweenRepeat.PingPongLoop;
            probe.easeCurve = null;
            TestEngine.Frames(frames, 0.25);
            Assert.AreEqual(progress, probe.Progress, 1e-5f);
            Assert.AreEqual(sign, Mathf.Sign(probe.step));
            Assert.IsTrue(probe.enabled);
        }

        // Past the start the direction turns; at the start it goes forward.
        // The tween is enabled and samples nothing before its next update.
        [TestCase(0f, false, UITweenDirection.Forward)]
        [TestCase(0f, true, UITweenDirection.Forward)]
        [TestCase(0.5f, true, UITweenDirection.Backward)]
        [TestCase(0.5f, false, UITweenDirection.Forward)]
        [TestCase(1f, true, UITweenDirection.Backward)]
        public void ToggleDirectionTurnsOnlyPastTheStart(float progress, bool forward, UITweenDirection after)
        {
            TweenProbe probe = SteppedProbe(1f, 0.25f);
            probe.TweenPlayDirection(forward);
            probe.enabled = false;
            probe.values.Clear();
            probe.Progress = progress;
            probe.ToggleDirection();
            Assert.AreEqual(after, probe.Direction());
            Assert.IsTrue(probe.enabled);
            CollectionAssert.IsEmpty(probe.values);
        }

        [TestCase(-0.5f, 0f)]
        [TestCase(1.5f, 1f)]
        [TestCase(float.NaN, 0f)]
        public void ProgressIsClampedAndANaNStartsThePass(float set, float expected)
        {
            TweenProbe probe = SteppedProbe(1f, 0.25f);
            probe.Progress = set;
            Assert.AreEqual(expected, probe.Progress);
            // Quarter-second steps of a one-second pass: it ends once and stops.
            probe.enabled = true;
            for (int i = 0; i < 8 && probe.enabled; ++i)
                probe.Step();
            Assert.IsFalse(probe.enabled);
            Assert.AreEqual(1, probe.finishes.FindAll(f => f).Count);
        }

        [Test]
        public void LoopForwardWrapsPastTheEnd()
        {
            TweenProbe probe = SteppedProbe(1f, 0.3f);
            probe.repeatMode = UITweenRepeat.LoopForward;
            probe.Progress = 0.9f;
            probe.Step();
            Assert.AreEqual(0.2f, probe.Progress, 1e-5f);
        }

        [Test]
        public void PlayingBackAFinishedTweenEndsAtZero()
        {
            TweenProbe probe = SteppedProbe(1f, 0.5f);
            probe.Progress = 1f;
            probe.PlayBackward();
            Assert.AreEqual(UITweenDirection.Backward, probe.Direction());
            probe.enabled = false;
            probe.Step();
            probe.Step();
            Assert.AreEqual(0f, probe.Progress);
            Assert.IsFalse(probe.enabled);
            probe.TweenResetToStart();
            Assert.AreEqual(1f, probe.values[probe.values.Count - 1]);
        }

        [TestCase(UITweenEasing.SineInOutEase, 0.25f, 0.0908451f)]
        [TestCase(UITweenEasing.BounceInEase, 0.5f, 0.765625f)]
        [TestCase(UITweenEasing.BounceOutEase, 0.5f, 0.234375f)]
        [TestCase(UITweenEasing.BounceInEase, 0.2f, 0.3025f)]
        [TestCase(UITweenEasing.SineInEase, 0.5f, 0.29289323f)]
        [TestCase(UITweenEasing.SineOutEase, 0.5f, 0.70710677f)]
        [TestCase(UITweenEasing.LinearEase, 1.5f, 1f)]
        public void EasingShapesTheFactor(UITweenEasing easing, float factor, float expected)
        {
            TweenProbe probe = SteppedProbe(1f, 0.1f);
            probe.easing = easing;
            probe.Sample(factor, false);
            Assert.AreEqual(expected, probe.values[0], 1e-5f);
        }

        [Test]
        public void BeginOnPassesOverGroupedTweensAndEndsAtOnceWithoutDuration()
        {
            TweenProbe grouped = go.AddComponent<TweenProbe>();
            grouped.groupId = 1;
            TweenProbe plain = go.AddComponent<TweenProbe>();
            Assert.AreSame(plain, UITweenBase.BeginOn<TweenProbe>(go, 1f));
            plain.groupId = 2;
            TweenProbe third = UITweenBase.BeginOn<TweenProbe>(go, 1f);
            Assert.AreNotSame(grouped, third);
            Assert.AreNotSame(plain, third);

            bool notified = false;
            third.AddFinishedCallback(() => notified = true);
            third.values.Clear();
            UITweenBase.BeginOn<TweenProbe>(go, 0f);
            Assert.IsFalse(third.enabled);
            Assert.AreEqual(1f, third.values[third.values.Count - 1]);
            Assert.IsFalse(notified);
        }

        [Test]
        public void FinishedHandlersRunPerEndAndAddedOnesWaitForTheNext()
        {
            TweenProbe probe = SteppedProbe(0.1f, 0.5f);
            List<string> order = new List<string>();
            probe.finishedHandlers.Add(new EventHandlerRef(() => order.Add("once")) { oneShot = true });
            probe.AddFinishedCallback(() =>
            {
                order.Add("always");
                if (order.Count == 2)
                    probe.AddFinishedCallback(() => order.Add("added"));
            });
            for (int pass = 0; pass < 2; ++pass)
            {
                probe.TweenResetToStart();
                probe.enabled = false;
                probe.Step();
            }
            // Handlers added during a notification come before the kept ones.
            CollectionAssert.AreEqual(new[] { "once", "always", "added", "always" }, order);
        }

        // A tween that ends inside another's finished notification is told
        // after that notification, not skipped.
        [Test]
        public void ATweenEndingInsideAnothersNotificationIsToldAfterIt()
        {
            TweenProbe outer = SteppedProbe(0.1f, 0.5f);
            TweenProbe inner = go.AddComponent<TweenProbe>();
            inner.enabled = false;
            inner.durationSeconds = 0.1f;
            List<string> order = new List<string>();
            outer.AddFinishedCallback(() =>
            {
                order.Add("outer begins");
                inner.PlayForward();
                order.Add("outer ends");
            });
            inner.AddFinishedCallback(() =>
            {
                order.Add("inner");
                Assert.AreSame(inner, UITweenBase.finishingTween);
            });
            outer.Step();
            CollectionAssert.AreEqual(new[] { "outer begins", "outer ends", "inner" }, order);
            Assert.IsNull(UITweenBase.finishingTween);
        }

        // A tween replayed from a finished handler while it sits at its end
        // ends again at once; a chain of such tweens would tell each other
        // for ever inside one frame. Each tween is told once per round of
        // notifications; its further ends in that round go untold.
        [TestCase(false)]
        [TestCase(true)]
        public void ATweenReplayedAtItsEndFromANotificationIsToldOncePerRound(bool chain)
        {
            TweenProbe first = SteppedProbe(0.1f, 0.5f);
            TweenProbe second = go.AddComponent<TweenProbe>();
            second.enabled = false;
            second.durationSeconds = 0.1f;
            second.Progress = 1f;
            int told = 0;
            // Bound by name, as stored data binds it; the count only keeps a
            // broken build from spinning for ever.
            EventHandlerRef replayFromFirst = new EventHandlerRef(chain ? second : first, "PlayForward");
            EventHandlerRef replayFromSecond = new EventHandlerRef(first, "PlayForward");
            first.finishedHandlers.Add(replayFromFirst);
            second.finishedHandlers.Add(replayFromSecond);
            first.AddFinishedCallback(() => { if (++told > 50) first.RemoveFinishedHandler(replayFromFirst); });
            second.AddFinishedCallback(() => { if (++told > 50) second.RemoveFinishedHandler(replayFromSecond); });
            first.Step();
            Assert.AreEqual(chain ? 2 : 1, told);
            Assert.IsNull(UITweenBase.finishingTween);
            // The next round tells it again.
            first.Step();
            Assert.AreEqual(chain ? 4 : 2, told);
        }

        static AnimationCurve Overshooting() { return new AnimationCurve(new Keyframe(0f, 0f), new Keyframe(1f, 1.2f)); }

        [Test]
        public void AlphaStopsAtItsEndWhileScaleOvershoots()
        {
            UIWidget widget = go.AddComponent<UIWidget>();
            UIAlphaTween alpha = UIAlphaTween.Begin(go, 1f, 0.5f);
            alpha.easeCurve = Overshooting();
            alpha.Sample(1f, false);
            Assert.AreEqual(0.5f, widget.alpha, 1e-6f);

            UIScaleTween scale = UIScaleTween.Begin(go, 1f, new Vector3(2f, 2f, 2f));
            scale.easeCurve = Overshooting();
            scale.Sample(1f, false);
            Assert.AreEqual(2.2f, go.transform.localScale.x, 1e-5f);
        }

        // The position tween mixes its ends component by component; the
        // result must be the bits of the vector formula.
        [TestCase(0f, false)]
        [TestCase(0.1f, false)]
        [TestCase(0.3333333f, false)]
        [TestCase(0.7f, false)]
        [TestCase(0.9999999f, false)]
        [TestCase(1f, false)]
        [TestCase(0.3333333f, true)]
        public void APositionSampleIsTheBitsOfTheMixedEnds(float f, bool worldSpace)
        {
            UIPositionTween tween = go.AddComponent<UIPositionTween>();
            tween.easeCurve = null;
            tween.worldSpace = worldSpace;
            tween.from = new Vector3(-3.7f, 12.345f, 1e-3f);
            tween.to = new Vector3(1234.567f, -0.1f, 7f);
            tween.Sample(f, false);
            Vector3 expected = tween.from * (1f - f) + tween.to * f;
            Vector3 got = worldSpace ? go.transform.position : go.transform.localPosition;
            Assert.AreEqual(System.BitConverter.GetBytes(expected.x), System.BitConverter.GetBytes(got.x));
            Assert.AreEqual(System.BitConverter.GetBytes(expected.y), System.BitConverter.GetBytes(got.y));
            Assert.AreEqual(System.BitConverter.GetBytes(expected.z), System.BitConverter.GetBytes(got.z));
        }

        [Test]
        public void SizesRoundHalvesToEven()
        {
            UIWidget widget = go.AddComponent<UIWidget>();
            UIHeightTween height = UIHeightTween.Begin(widget, 1f, 101);
            height.easeCurve = null;
            height.Sample(0.5f, false);
            Assert.AreEqual(100, widget.height);
            UIWidthTween width = UIWidthTween.Begin(widget, 0f, 57);
            Assert.AreEqual(57, widget.width);
            Assert.IsFalse(width.enabled);
        }

        [Test]
        public void AnAnchoredRectMovesItsAnchorsInLocalSpace()
        {
            // The anchors map their target through the camera that draws it;
            // without one a plain target stands at the rect's own position.
            GameObject target = new GameObject("Target");
            Camera view = new GameObject("View").AddComponent<Camera>();
            try
            {
                view.orthographic = true;
                view.orthographicSize = 100f;
                view.transform.position = new Vector3(0f, 0f, -10f);
                UIWidget widget = go.AddComponent<UIWidget>();
                widget.leftEdge.followed = target.transform;
                widget.rightEdge.followed = target.transform;
                UIPositionTween.Begin(go, 0f, new Vector3(10f, 0f, 0f));
                Assert.AreEqual(10f, go.transform.localPosition.x);
                Assert.AreEqual(10, widget.leftEdge.pixels);
                Assert.AreEqual(10, widget.rightEdge.pixels);

                UIPositionTween world = go.GetComponent<UIPositionTween>();
                world.worldSpace = true;
                world.Value = new Vector3(3f, 4f, 0f);
                Assert.AreEqual(new Vector3(3f, 4f, 0f), go.transform.position);
                Assert.AreEqual(10, widget.leftEdge.pixels);
            }
            finally
            {
                Object.DestroyImmediateDefault(target);
                Object.DestroyImmediateDefault(view.gameObject);
            }
        }

        [Test]
        public void TheTransformTweenReparentsOnlyOnTheLastSample()
        {
            GameObject target = new GameObject("Goal");
            target.transform.position = new Vector3(4f, 0f, 0f);
            UITransformTween tween = UITransformTween.Begin(go, 1f, target.transform);
            tween.parentWhenFinished = true;
            tween.easeCurve = null;
            tween.Sample(0.5f, false);
            Assert.AreEqual(2f, go.transform.position.x, 1e-5f);
            Assert.IsNull(go.transform.parent);
            tween.Sample(1f, true);
            Assert.AreSame(target.transform, go.transform.parent);
            go.transform.parent = null;
            Object.DestroyImmediateDefault(target);
        }

        [Test]
        public void AVolumeTweenWithoutASourceLogsOnceAndStops()
        {
            NativeCalls.StartLogCapture();
            UIVolumeTween tween = UIVolumeTween.Begin(go, 1f, 0.5f);
            Assert.AreEqual(0f, tween.Value);
            tween.Sample(0.5f, false);
            string log = NativeCalls.StopLogCapture();
            Assert.AreEqual(1, log.Trim('\n').Split('\n').Length, log);
            Assert.IsFalse(tween.enabled);
        }

        [Test]
        public void AColorTweenTintsAWidgetAndReadsItBack()
        {
            UIWidget widget = go.AddComponent<UIWidget>();
            UIColorTween tween = UIColorTween.Begin(go, 0f, Color.red);
            Assert.AreEqual(Color.red, widget.color);
            Assert.AreEqual(Color.red, tween.Value);
            Assert.IsFalse(tween.enabled);
        }

        // On an object with a light and no widget the light stays on only
        // while the colour's channels sum above 0.01.
        [TestCase(0.005f, false)]
        [TestCase(0.02f, true)]
        public void AColorTweenSwitchesALightByBrightness(float blue, bool lit)
        {
            Light light = go.AddComponent<Light>();
            UIColorTween tween = UIColorTween.Begin(go, 0f, new Color(0f, 0f, blue, 1f));
            Assert.AreEqual(lit, light.enabled);
            Assert.AreEqual(blue, light.color.b, 1e-6f);
            Assert.AreEqual(blue, tween.Value.b, 1e-6f);
        }
    }
}
