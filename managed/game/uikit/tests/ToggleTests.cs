// Toggles built in code: a radio group of three (switching, the no-op second
// click, a group that allows none), the value before start, the group walk
// restarting when a listener disables a member, the check mark's snap and
// fade, and the component and object switches with older data.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class ToggleTests : KitObjects
    {
        ToggleControl Toggle(string name, int group, bool on)
        {
            ToggleControl t = Add<ToggleControl>(name);
            t.groupId = group;
            t.initiallyOn = on;
            t.checkmark = Add<BorderedWidget>(name + " mark", t.transform);
            return t;
        }

        static void Click(ToggleControl t) { t.SendMessageNameOnly("OnUiClick"); }

        static bool[] States(params ToggleControl[] toggles)
        {
            return System.Array.ConvertAll(toggles, t => t.GetValue());
        }

        [TestCase(false, new[] { false, true, false }, new[] { false, true, false })]
        [TestCase(true, new[] { false, true, false }, new[] { false, false, false })]
        public void ARadioGroupSwitchesToTheClickedOne(bool allowNone, bool[] afterFirst, bool[] afterSecond)
        {
            ToggleControl a = Toggle("a", 1, true), b = Toggle("b", 1, false), c = Toggle("c", 1, false);
            b.allowNoneInGroup = allowNone;
            TestEngine.Frames(1);
            Click(b);
            Assert.AreEqual(afterFirst, States(a, b, c));
            Click(b);
            Assert.AreEqual(afterSecond, States(a, b, c));
            Assert.AreSame(allowNone ? null : b, ToggleControl.FindActiveInGroup(1));
        }

        [Test]
        public void AValueSetBeforeStartIsReportedOnceAtStart()
        {
            ToggleControl t = Toggle("t", 0, false);
            var heard = new List<bool>();
            EventHandlerRef.AddCallback(t.changeCallbacks, () => heard.Add(ToggleControl.current.GetValue()));
            t.SetValue(true);
            Assert.IsTrue(t.GetValue());
            Assert.AreEqual(0, heard.Count);
            TestEngine.Frames(1);
            Assert.AreEqual(new[] { true }, heard.ToArray());
            Assert.AreEqual(1f, t.checkmark.alpha, "the starting state is shown without a fade");
            Assert.IsNull(t.checkmark.FindComponentTyped<UIAlphaTween>());
        }

        // b and c are both on (set directly); switching d on walks the group.
        // b's listener disables a, which shifts the list under the walk: only a
        // walk that restarts still reaches c.
        [Test]
        public void TheGroupWalkRestartsWhenAListenerChangesTheToggles()
        {
            ToggleControl a = Toggle("a", 1, false), b = Toggle("b", 1, true), c = Toggle("c", 1, false);
            ToggleControl d = Toggle("d", 1, false);
            TestEngine.Frames(1);
            c.isOn = true;
            EventHandlerRef.AddCallback(b.changeCallbacks, () => a.enabled = false);
            Click(d);
            Assert.AreEqual(new[] { false, false, false, true }, States(a, b, c, d));
            Assert.IsFalse(a.enabled);
        }

        [TestCase(true)]
        [TestCase(false)]
        public void TheCheckMarkSnapsOrFades(bool snap)
        {
            ToggleControl t = Toggle("t", 0, false);
            t.snapTransition = snap;
            TestEngine.Frames(1);
            Click(t);
            UIAlphaTween fade = t.checkmark.FindComponentTyped<UIAlphaTween>();
            if (snap)
            {
                Assert.IsNull(fade);
                Assert.AreEqual(1f, t.checkmark.alpha);
                return;
            }
            Assert.IsNotNull(fade);
            Assert.AreEqual(0.15f, fade.durationSeconds, 1e-6f);
            Assert.AreEqual(1f, fade.to);
        }

        [Test]
        public void TheSwitchesFollowTheToggleAndOlderDataKeepsItsInverseTarget()
        {
            GameObject holder = Make("t");
            holder.SetActive(false);
            ToggleControl t = holder.AddComponent<ToggleControl>();
            t.initiallyOn = true;
            GameObject shownWhenOff = Make("shown when off");
            BorderedWidget enabledWhenOn = Add<BorderedWidget>("enabled when on");
            // The switches hook on their Awake, when the object comes on; the
            // older target joins the off list.
            ToggleObjectSwitch objects = holder.AddComponent<ToggleObjectSwitch>();
            objects.legacyTarget = shownWhenOff;
            objects.legacyInverse = true;
            ToggleComponentSwitch components = holder.AddComponent<ToggleComponentSwitch>();
            components.enableWhenOn.Add(enabledWhenOn);
            holder.SetActive(true);
            TestEngine.Frames(1);
            Assert.AreEqual(new[] { shownWhenOff }, objects.showWhenOff.ToArray());
            Assert.IsFalse(shownWhenOff.activeSelf);
            Assert.IsTrue(enabledWhenOn.enabled);
            Click(t);
            Assert.IsTrue(shownWhenOff.activeSelf);
            Assert.IsFalse(enabledWhenOn.enabled);
        }

        // The check animation plays forward when switched on and backward when
        // off, on real time, or finishes at once with a snapping toggle.
        [TestCase(false, 0.5f, 0.5f)]
        [TestCase(true, 1f, 0f)]
        public void TheCheckAnimationPlaysInTheToggleDirection(bool snap, float onTime, float offTime)
        {
            ToggleControl t = Toggle("t", 0, false);
            t.snapTransition = snap;
            t.checkAnimation = Add<Animation>("check", t.transform);
            var clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0, 0, 1, 1));
            t.checkAnimation.AddClip(clip, "check");
            t.checkAnimation.clip = t.checkAnimation["check"].clip;
            TestEngine.Frames(1);
            Click(t);
            Assert.AreEqual(1f, t.checkAnimation["check"].speed);
            TestEngine.Frames(2, 0.25);
            Assert.AreEqual(onTime, t.checkAnimation["check"].time, 1e-5f, "on");
            Click(t);
            Assert.AreEqual(-1f, t.checkAnimation["check"].speed);
            TestEngine.Frames(1, 0.0);
            Assert.AreEqual(offTime, t.checkAnimation["check"].time, 1e-5f, "off");
        }
    }
}
