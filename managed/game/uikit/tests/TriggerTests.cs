// The tween trigger: both-way conditions, one-way ones that ignore the other
// event, a toggle's value, one announcement after the last of three tweens,
// the disable rule's direction, and a target left inactive.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class TriggerTests : KitObjects
    {
        TweenTrigger trig;
        GameObject target;

        TweenProbe Probe(float duration, int group = 0)
        {
            TweenProbe p = target.AddComponent<TweenProbe>();
            p.enabled = false;
            p.durationSeconds = duration;
            p.easeCurve = null;
            p.groupId = group;
            return p;
        }

        void Build(TriggerCondition c)
        {
            trig = Add<TweenTrigger>("Button");
            target = Make("Target");
            trig.tweenTarget = target;
            trig.trigger = c;
        }

        [Test]
        public void HoverPlaysForwardInAndBackwardOutAndADragOutUndoesItOnce()
        {
            Build(TriggerCondition.Hover);
            TweenProbe p = Probe(1f);
            TestEngine.Frames(1);
            trig.SendMessageWithValue("OnUiHover", true);
            Assert.IsTrue(p.enabled);
            Assert.AreEqual(UITweenDirection.Forward, p.Direction());
            Assert.IsTrue(trig.activated);
            trig.SendMessageWithValue("OnUiDragLeave", target);
            Assert.AreEqual(UITweenDirection.Backward, p.Direction());
            Assert.IsFalse(trig.activated);
            p.PlayForward();
            trig.SendMessageWithValue("OnUiDragLeave", target);
            Assert.AreEqual(UITweenDirection.Forward, p.Direction(), "only once");
        }

        [Test]
        public void HoverBeginIgnoresAPointerLeaving()
        {
            Build(TriggerCondition.HoverBegin);
            TweenProbe p = Probe(1f);
            TestEngine.Frames(1);
            trig.SendMessageWithValue("OnUiHover", false);
            Assert.IsFalse(p.enabled);
            trig.SendMessageWithValue("OnUiHover", true);
            Assert.IsTrue(p.enabled);
            Assert.IsFalse(trig.activated, "a one-way condition has nothing to undo");
        }

        [Test]
        public void AToggledConditionFollowsTheToggle()
        {
            Build(TriggerCondition.Toggled);
            TweenProbe p = Probe(1f);
            ToggleControl toggle = trig.gameObject.AddComponent<ToggleControl>();
            toggle.initiallyOn = false;
            // The trigger hooks the toggle of its object when it is enabled.
            trig.enabled = false;
            trig.enabled = true;
            TestEngine.Frames(1);
            toggle.SetValue(true);
            Assert.IsTrue(p.enabled);
            Assert.AreEqual(UITweenDirection.Forward, p.Direction());
            toggle.SetValue(false);
            Assert.AreEqual(UITweenDirection.Backward, p.Direction());
        }

        [Test]
        public void ThreeTweensOfTheGroupAnnounceOnceAfterTheLast()
        {
            Build(TriggerCondition.Click);
            Probe(0.1f);
            Probe(0.2f);
            TweenProbe last = Probe(0.3f);
            TweenProbe other = Probe(0.1f, 1);
            int told = 0;
            EventHandlerRef.AddCallback(trig.finishedHandlers, () => { ++told; Assert.AreSame(trig, TweenTrigger.current); });
            TestEngine.Frames(1);
            trig.SendMessageNameOnly("OnUiClick");
            Assert.AreEqual(3, trig.activeTweenCount);
            Assert.IsFalse(other.enabled);
            TestEngine.Frames(12, 0.02);
            Assert.AreEqual(0, told);
            Assert.IsTrue(last.enabled);
            TestEngine.Frames(10, 0.02);
            Assert.AreEqual(1, told);
            Assert.IsNull(TweenTrigger.current);
        }

        [TestCase(true, false)]
        [TestCase(false, true)]
        public void TheDisableRuleSwitchesOffOnlyAfterItsDirection(bool forward, bool stillActive)
        {
            Build(TriggerCondition.Press);
            trig.disableRule = DisableRule.DisableAfterForward;
            TweenProbe p = Probe(0.1f);
            if (!forward)
                p.Progress = 1f;
            TestEngine.Frames(1);
            trig.SendMessageWithValue("OnUiPress", forward);
            TestEngine.Frames(10, 0.02);
            Assert.AreEqual(stillActive, target.activeSelf);
        }

        [Test]
        public void AnInactiveTargetWithoutTheEnableRulePlaysNothing()
        {
            Build(TriggerCondition.Click);
            TweenProbe p = Probe(0.1f);
            TestEngine.Frames(1);
            target.SetActive(false);
            trig.SendMessageNameOnly("OnUiClick");
            Assert.IsFalse(target.activeSelf);
            Assert.IsFalse(p.enabled);
            trig.enableRule = EnableRule.ActivateThenPlay;
            trig.SendMessageNameOnly("OnUiClick");
            Assert.IsTrue(target.activeSelf);
            Assert.IsTrue(p.enabled);
        }

        [Test]
        public void AnAnimationTriggerWithoutATargetDoesNothing()
        {
            AnimationTrigger a = Add<AnimationTrigger>("Animated");
            a.trigger = TriggerCondition.Press;
            TestEngine.Frames(1);
            a.SendMessageWithValue("OnUiPress", true);
            Assert.IsFalse(a.activated);
        }
    }
}
