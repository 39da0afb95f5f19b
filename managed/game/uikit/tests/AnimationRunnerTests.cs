// Animation runners: direction and toggling, playback on real time while the
// game is paused, the enable and disable rules, ends announced once and in
// order when one runner ends inside another's announcement, and animator
// targets through their seam.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    // An animator stand-in whose state time the seam moves.
    public class FakeAnimator : MonoBehaviour
    {
        public string state;
        public float time;
        public int plays;
    }

    [TestFixture]
    public class AnimationRunnerTests : KitObjects
    {
        [TearDown]
        public void RestoreTime()
        {
            Time.timeScale = 1f;
            AnimationRunnerSlots.FillWithAnimator();
        }

        // A one-second clip "slide" that moves x from 0 to 1.
        Animation Sliding(string name, bool active = true)
        {
            GameObject go = Make(name);
            go.SetActive(active);
            Animation animation = go.AddComponent<Animation>();
            var clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0, 0, 1, 1));
            animation.AddClip(clip, "slide");
            return animation;
        }

        [Test]
        public void ToggleTurnsAroundAndAReverseStartAtZeroBeginsFromTheEnd()
        {
            Animation animation = Sliding("panel");
            AnimationRunner runner = AnimationRunner.PlayOn(animation, "slide", PlayDirection.Forward);
            Assert.AreEqual(1f, animation["slide"].speed);
            Assert.AreEqual(0f, animation["slide"].time);
            Assert.IsTrue(runner.IsRunning);

            AnimationRunner.PlayOn(animation, "slide", PlayDirection.Toggle);
            Assert.AreEqual(-1f, animation["slide"].speed);
            Assert.AreEqual(1f, animation["slide"].time, "a reverse start from 0 jumps to the end");

            TestEngine.Frames(4, 0.25);
            Assert.AreEqual(0f, animation["slide"].time);
            Assert.IsFalse(runner.enabled);
            AnimationRunner.PlayOn(animation, "slide", PlayDirection.Toggle);
            Assert.AreEqual(1f, animation["slide"].speed);
            Assert.AreEqual(0f, animation["slide"].time);
        }

        [Test]
        public void PlaybackRunsOnRealTimeAndAnEmptyFrameChangesNothing()
        {
            Animation animation = Sliding("panel");
            AnimationRunner runner = AnimationRunner.PlayOn(animation, "slide", PlayDirection.Forward);
            int ends = 0;
            EventHandlerRef.AddCallback(runner.finishedHandlers, () => ++ends);
            Time.timeScale = 0f;
            TestEngine.Frames(2, 0.25);
            Assert.AreEqual(0.5f, animation["slide"].time, 1e-5f);
            Assert.AreEqual(0.5f, animation.transform.localPosition.x, 1e-4f);
            TestEngine.Frames(1, 0.0);
            Assert.AreEqual(0.5f, animation["slide"].time, 1e-5f);
            TestEngine.Frames(3, 0.25);
            Assert.AreEqual(1f, animation["slide"].time);
            Assert.AreEqual(1, ends, "the end is announced once");
            Assert.IsFalse(runner.enabled);
        }

        [Test]
        public void AnInactiveObjectPlaysOnlyWhenTheRuleSwitchesItOn()
        {
            Animation animation = Sliding("hidden", false);
            Assert.IsNull(AnimationRunner.PlayOn(animation, "slide", PlayDirection.Forward,
                                                 EnableRule.DoNotActivate, DisableRule.DoNotDisable));
            Assert.IsFalse(animation.gameObject.activeSelf);
            Assert.IsNull(animation.FindComponentTyped<AnimationRunner>());
            Assert.IsNotNull(AnimationRunner.PlayOn(animation, "slide", PlayDirection.Forward,
                                                    EnableRule.ActivateThenPlay, DisableRule.DoNotDisable));
            Assert.IsTrue(animation.gameObject.activeSelf);
        }

        [TestCase(PlayDirection.Forward, DisableRule.DisableAfterForward, false)]
        [TestCase(PlayDirection.Reverse, DisableRule.DisableAfterForward, true)]
        [TestCase(PlayDirection.Reverse, DisableRule.DisableAfterReverse, false)]
        [TestCase(PlayDirection.Forward, DisableRule.DoNotDisable, true)]
        public void TheDisableRuleAppliesAfterTheHandlersInItsDirectionOnly(PlayDirection direction, DisableRule rule,
                                                                             bool activeAfter)
        {
            Animation animation = Sliding("panel");
            AnimationRunner runner = AnimationRunner.PlayOn(animation, "slide", direction, EnableRule.DoNotActivate, rule);
            bool activeInHandler = false;
            EventHandlerRef.AddCallback(runner.finishedHandlers, () => activeInHandler = animation.gameObject.activeSelf);
            TestEngine.Frames(5, 0.25);
            Assert.IsTrue(activeInHandler);
            Assert.AreEqual(activeAfter, animation.gameObject.activeSelf);
        }

        // The second runner ends from inside the first one's announcement.
        [Test]
        public void AnEndInsideAnotherAnnouncementIsDeliveredAfterIt()
        {
            Animation first = Sliding("first");
            Animation second = Sliding("second");
            AnimationRunner a = AnimationRunner.PlayOn(first, "slide", PlayDirection.Forward);
            AnimationRunner b = AnimationRunner.PlayOn(second, "slide", PlayDirection.Forward);
            b.enabled = false;
            var told = new List<string>();
            EventHandlerRef.AddCallback(a.finishedHandlers, () =>
            {
                told.Add("first begins");
                b.enabled = true;
                b.JumpToEnd();
                b.Update();
                told.Add("first ends");
            });
            EventHandlerRef.AddCallback(b.finishedHandlers, () => told.Add("second"));
            TestEngine.Frames(4, 0.25);
            CollectionAssert.AreEqual(new[] { "first begins", "first ends", "second" }, told);
            TestEngine.Frames(2, 0.25);
            Assert.AreEqual(3, told.Count, "each end once");
        }

        // The first runner's own end destroys its object (a screen closing for
        // good); the end queued behind it still arrives.
        [TestCase(DisableRule.DoNotDisable)]
        [TestCase(DisableRule.DisableAfterForward)]
        public void ARunnerDestroyedByItsOwnEndLetsTheQueuedEndThrough(DisableRule rule)
        {
            Animation first = Sliding("first");
            Animation second = Sliding("second");
            AnimationRunner a = AnimationRunner.PlayOn(first, "slide", PlayDirection.Forward, EnableRule.DoNotActivate, rule);
            AnimationRunner b = AnimationRunner.PlayOn(second, "slide", PlayDirection.Forward);
            b.enabled = false;
            int secondEnds = 0;
            EventHandlerRef.AddCallback(a.finishedHandlers, () =>
            {
                b.enabled = true;
                b.JumpToEnd();
                b.Update();
                Object.DestroyImmediateDefault(first.gameObject);
            });
            EventHandlerRef.AddCallback(b.finishedHandlers, () => ++secondEnds);
            TestEngine.Frames(4, 0.25);
            Assert.IsTrue(a == null);
            Assert.AreEqual(1, secondEnds);
            TestEngine.Frames(1, 0.25);
            Assert.AreEqual(1, secondEnds);
        }

        // A handler that fails still lets the end queued behind it through.
        [Test]
        public void AFailingHandlerLetsTheQueuedEndThrough()
        {
            Animation first = Sliding("first");
            Animation second = Sliding("second");
            AnimationRunner a = AnimationRunner.PlayOn(first, "slide", PlayDirection.Forward);
            AnimationRunner b = AnimationRunner.PlayOn(second, "slide", PlayDirection.Forward);
            b.enabled = false;
            int secondEnds = 0;
            EventHandlerRef.AddCallback(a.finishedHandlers, () =>
            {
                b.enabled = true;
                b.JumpToEnd();
                b.Update();
                throw new System.InvalidOperationException("a failing handler");
            });
            EventHandlerRef.AddCallback(b.finishedHandlers, () => ++secondEnds);
            NativeCalls.StartLogCapture();
            TestEngine.Frames(4, 0.25);
            StringAssert.Contains("a failing handler", NativeCalls.StopLogCapture());
            Assert.AreEqual(1, secondEnds);
        }

        // A handler that plays the runner again arms a new end: the rule waits
        // for that one instead of switching the new playback off.
        [Test]
        public void APlaybackStartedByItsOwnEndIsNotSwitchedOff()
        {
            Animation animation = Sliding("panel");
            AnimationRunner runner = AnimationRunner.PlayOn(animation, "slide", PlayDirection.Forward,
                                                            EnableRule.DoNotActivate, DisableRule.DisableAfterForward);
            int ends = 0;
            EventHandlerRef.AddCallback(runner.finishedHandlers, () =>
            {
                if (++ends == 1)
                    runner.PlayClip("slide", PlayDirection.Forward);
            });
            TestEngine.Frames(5, 0.25);
            Assert.AreEqual(1, ends);
            Assert.IsTrue(animation.gameObject.activeSelf);
            Assert.AreEqual(0.25f, animation["slide"].time, 1e-5f);
            TestEngine.Frames(4, 0.25);
            Assert.AreEqual(2, ends);
            Assert.IsFalse(animation.gameObject.activeSelf);
        }

        static void FillSeam()
        {
            AnimationRunnerSlots.play = (a, s, layer, t) => { var f = (FakeAnimator)a; f.state = s; f.time = t; ++f.plays; };
            AnimationRunnerSlots.update = (a, seconds) => ((FakeAnimator)a).time += seconds;
            AnimationRunnerSlots.currentNormalizedTime = (a, layer) => ((FakeAnimator)a).time;
        }

        [Test]
        public void TheSameAnimatorStateAgainOnlyTurnsThePlaybackAround()
        {
            FillSeam();
            FakeAnimator animator = Add<FakeAnimator>("animated");
            AnimationRunner runner = AnimationRunner.PlayOnAnimator(animator, "open", PlayDirection.Forward,
                                                                    EnableRule.DoNotActivate, DisableRule.DoNotDisable);
            int ends = 0;
            EventHandlerRef.AddCallback(runner.finishedHandlers, () => ++ends);
            TestEngine.Frames(2, 0.25);
            Assert.AreEqual(0.5f, animator.time, 1e-5f);
            runner.PlayClip("open", PlayDirection.Reverse);
            Assert.AreEqual(1, animator.plays, "no restart");
            TestEngine.Frames(1, 0.25);
            Assert.AreEqual(0.25f, animator.time, 1e-5f);
            TestEngine.Frames(2, 0.25);
            Assert.AreEqual(1, ends);
            Assert.IsFalse(runner.enabled);
            Assert.IsFalse(animator.enabled);
        }

        // The seam's own filling on the demo's bent strip: "Bend" is a state of
        // one second, stepped by hand on real time while the game is paused
        // (the animator's own update then moves nothing).
        [Test]
        public void TheSameStateOfARealAnimatorAgainOnlyTurnsThePlaybackAround()
        {
            GameObject strip = AnimatorTestCalls.MakeBentStrip();
            Assert.IsNotNull(strip);
            Keep(strip);
            Animator animator = strip.GetComponent<Animator>();
            Time.timeScale = 0f;
            AnimationRunner runner = AnimationRunner.PlayOnAnimator(animator, "Bend", PlayDirection.Forward,
                                                                    EnableRule.DoNotActivate, DisableRule.DoNotDisable);
            int ends = 0;
            EventHandlerRef.AddCallback(runner.finishedHandlers, () => ++ends);
            TestEngine.Frames(2, 0.25);
            Assert.IsTrue(animator.GetCurrentAnimatorStateInfo(0).MatchesName("Bend"));
            Assert.AreEqual(0.5f, runner.AnimatorProgress, 1e-4f);
            runner.PlayClip("Bend", PlayDirection.Reverse);
            Assert.AreEqual(0.5f, runner.AnimatorProgress, 1e-4f, "no restart");
            TestEngine.Frames(1, 0.25);
            Assert.AreEqual(0.25f, runner.AnimatorProgress, 1e-4f);
            TestEngine.Frames(2, 0.25);
            Assert.AreEqual(1, ends);
            Assert.IsFalse(runner.enabled);
            Assert.IsFalse(animator.enabled);
        }

        // Without targets the trigger takes its object's Animator and stops
        // the animator's own update: the runner drives it by hand.
        [Test]
        public void ATriggerWithoutTargetsTakesItsObjectsAnimator()
        {
            GameObject strip = Keep(AnimatorTestCalls.MakeBentStrip());
            Animator animator = strip.GetComponent<Animator>();
            AnimationTrigger trigger = strip.AddComponent<AnimationTrigger>();
            trigger.clipName = "Bend";
            TestEngine.Frames(1, 0.25);
            Assert.AreSame(animator, trigger.targetAnimator);
            Assert.IsFalse(animator.enabled);
            Assert.IsNull(trigger.targetAnimation);
        }

        [Test]
        public void WithoutTheAnimatorSeamAnAnimatorPlaybackEndsAtOnce()
        {
            AnimationRunnerSlots.play = null;
            FakeAnimator animator = Add<FakeAnimator>("animated");
            AnimationRunner runner = AnimationRunner.PlayOnAnimator(animator, "open", PlayDirection.Forward,
                                                                    EnableRule.DoNotActivate, DisableRule.DoNotDisable);
            int ends = 0;
            EventHandlerRef.AddCallback(runner.finishedHandlers, () => ++ends);
            Assert.IsFalse(runner.IsRunning);
            TestEngine.Frames(2, 0.25);
            Assert.AreEqual(1, ends);
            Assert.IsFalse(runner.enabled);
        }
    }
}
