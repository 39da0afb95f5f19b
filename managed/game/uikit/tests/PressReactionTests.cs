// The press reactions' goals and snap-back, the event message's triggers,
// its subtree and the names stored data may not reach, and the click switch.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    public class MessageCounter : MonoBehaviour
    {
        public static List<string> heard = new List<string>();
        public void Ping(GameObject from) { heard.Add(name + "<" + from.name); }
        void Secret() { heard.Add("secret"); }
        public int Answer() { heard.Add("answer"); return 1; }
    }

    [TestFixture]
    public class PressReactionTests : KitObjects
    {
        [TearDown]
        public void ResetInput()
        {
            UICamera.inputMode = UIInputMode.MouseInput;
            MessageCounter.heard.Clear();
        }

        [Test]
        public void AnOffsetMovesByThePushedDeltaAndBackToRest()
        {
            UiPressOffset r = Add<UiPressOffset>("Button");
            Transform target = Make("Face").transform;
            target.localPosition = new Vector3(10f, 20f, 0f);
            r.reactTarget = target;
            TestEngine.Frames(1);
            r.SendMessageWithValue("OnUiPress", true);
            TestEngine.Frames(12);
            Assert.AreEqual(new Vector3(12f, 18f, 0f), target.localPosition);
            r.SendMessageWithValue("OnUiPress", false);
            TestEngine.Frames(12);
            Assert.AreEqual(new Vector3(10f, 20f, 0f), target.localPosition);
        }

        [Test]
        public void AScaleGrowsOnHoverLessWhenPressedAndSnapsBackWhenDisabled()
        {
            UiPressScale r = Add<UiPressScale>("Button");
            r.transform.localScale = new Vector3(2f, 2f, 1f);
            TestEngine.Frames(1);
            r.SendMessageWithValue("OnUiHover", true);
            TestEngine.Frames(12);
            Assert.AreEqual(2.2f, r.transform.localScale.x, 1e-4f);
            Assert.AreEqual(1.1f, r.transform.localScale.z, 1e-4f);
            r.SendMessageWithValue("OnUiPress", true);
            TestEngine.Frames(12);
            Assert.AreEqual(2.1f, r.transform.localScale.x, 1e-4f);
            r.SendMessageWithValue("OnUiPress", true);
            TestEngine.Frames(2);
            r.enabled = false;
            Assert.AreEqual(new Vector3(2f, 2f, 1f), r.transform.localScale);
            Assert.IsFalse(r.FindComponentTyped<UIScaleTween>().enabled);
        }

        [Test]
        public void ARotationTurnsInTheTargetsOwnFrameAndSelectionHighlightsOnlyForPads()
        {
            UiPressRotation r = Add<UiPressRotation>("Button");
            r.hoverDelta = new Vector3(0f, 0f, 30f);
            TestEngine.Frames(1);
            UICamera.inputMode = UIInputMode.TouchInput;
            r.SendMessageWithValue("OnUiSelect", true);
            TestEngine.Frames(12);
            Assert.AreEqual(0f, r.transform.localEulerAngles.z, 1e-3f);
            UICamera.inputMode = UIInputMode.PadInput;
            r.SendMessageWithValue("OnUiSelect", true);
            TestEngine.Frames(12);
            Assert.AreEqual(30f, r.transform.localEulerAngles.z, 1e-2f);
            UICamera.inputMode = UIInputMode.TouchInput;
            r.SendMessageWithValue("OnUiSelect", false);
            TestEngine.Frames(12);
            Assert.AreEqual(0f, UiMath.NormalizeDegrees(r.transform.localEulerAngles.z), 1e-2f);
        }

        [TestCase(UiMessageTrigger.PressUp, "press-", 1)]
        [TestCase(UiMessageTrigger.PressDown, "press+", 1)]
        [TestCase(UiMessageTrigger.HoverOut, "hover-", 1)]
        [TestCase(UiMessageTrigger.Click, "click", 1)]
        [TestCase(UiMessageTrigger.DoubleClick, "", 0)]
        public void AMessageGoesOnlyOnItsTrigger(UiMessageTrigger trigger, string sent, int count)
        {
            UiMessageOnEvent e = Add<UiMessageOnEvent>("Sender");
            e.receiver = Add<MessageCounter>("Receiver").gameObject;
            e.methodName = "Ping";
            e.trigger = trigger;
            TestEngine.Frames(1);
            e.SendMessageWithValue("OnUiPress", true);
            e.SendMessageWithValue("OnUiPress", false);
            e.SendMessageWithValue("OnUiHover", false);
            e.SendMessageNameOnly("OnUiClick");
            Assert.AreEqual(count, MessageCounter.heard.Count, sent);
        }

        [Test]
        public void TheSubtreeHearsOnceEachAndRefusedNamesWarnOnce()
        {
            UiMessageOnEvent e = Add<UiMessageOnEvent>("Sender");
            MessageCounter top = Add<MessageCounter>("Top");
            Add<MessageCounter>("A", top.transform);
            Transform b = Add<MessageCounter>("B", top.transform).transform;
            Add<MessageCounter>("C", b);
            e.receiver = top.gameObject;
            e.includeDescendants = true;
            e.methodName = "Ping";
            e.SendMessageNameOnly("OnUiClick");
            CollectionAssert.AreEquivalent(new[] { "Top<Sender", "A<Sender", "B<Sender", "C<Sender" }, MessageCounter.heard);

            MessageCounter.heard.Clear();
            foreach (string name in new[] { "Secret", "Answer", "SendMessage", "Destroy" })
            {
                e.methodName = name;
                NativeCalls.StartLogCapture();
                e.SendMessageNameOnly("OnUiClick");
                NativeCalls.StopLogCapture();
            }
            CollectionAssert.IsEmpty(MessageCounter.heard);
            e.includeDescendants = false;
            e.methodName = "Secret";
            UiMessageOnEvent fresh = Add<UiMessageOnEvent>("Fresh");
            fresh.receiver = top.gameObject;
            fresh.methodName = "Secret";
            NativeCalls.StartLogCapture();
            fresh.SendMessageNameOnly("OnUiClick");
            fresh.SendMessageNameOnly("OnUiClick");
            string log = NativeCalls.StopLogCapture();
            Assert.AreEqual(2, log.Split(new[] { UiLiterals.MessageNotBindable }, System.StringSplitOptions.None).Length, log);
        }

        [Test]
        public void AClickSwitchesItsTarget()
        {
            UiClickActivate c = Add<UiClickActivate>("Switch");
            GameObject target = Make("Target");
            c.switchTarget = target;
            c.switchOn = false;
            c.SendMessageNameOnly("OnUiClick");
            Assert.IsFalse(target.activeSelf);
            c.switchOn = true;
            c.enabled = false;
            c.SendMessageNameOnly("OnUiClick");
            Assert.IsFalse(target.activeSelf);
        }
    }
}
