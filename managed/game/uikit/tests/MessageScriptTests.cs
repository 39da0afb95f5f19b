// The message scripts: callbacks that drop messages arriving while another
// list runs, the relay's delegates, the forwarder with a destroyed target,
// a key binding that needs its modifier, and the sounds each trigger plays.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    [TestFixture]
    public class MessageScriptTests
    {
        List<GameObject> made = new List<GameObject>();

        GameObject Make(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        [TearDown]
        public void Clear()
        {
            foreach (GameObject go in made)
                if (go)
                    Object.DestroyImmediateDefault(go);
            made.Clear();
        }

        [Test]
        public void AMessageArrivingWhileAnotherListRunsIsDropped()
        {
            MessageCallbacks first = Make("First").AddComponent<MessageCallbacks>();
            MessageCallbacks second = Make("Second").AddComponent<MessageCallbacks>();
            List<string> ran = new List<string>();
            EventHandlerRef.AddCallback(first.clickHandlers, () =>
            {
                ran.Add("first");
                second.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            });
            EventHandlerRef.AddCallback(second.clickHandlers, () => ran.Add("second"));
            first.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            CollectionAssert.AreEqual(new[] { "first" }, ran);
            second.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            CollectionAssert.AreEqual(new[] { "first", "second" }, ran);
            Assert.IsNull(MessageCallbacks.current);
        }

        [Test]
        public void TheRelayCallsItsDelegatesWithItsObjectFirst()
        {
            GameObject go = Make("Relayed");
            UiEventRelay relay = UiEventRelay.UiEventRelayFor(go);
            Assert.AreSame(relay, UiEventRelay.UiEventRelayFor(go));
            Assert.AreEqual(1, go.GetComponents<UiEventRelay>().Length);
            List<string> seen = new List<string>();
            relay.pressRelay = (g, down) => seen.Add(g.name + " " + down);
            relay.keyRelay = (g, key) => seen.Add(g.name + " key " + key);
            go.SendMessageWithValue(UICamera.PressMessage, true);
            go.SendMessageWithValue(UICamera.KeyMessage, 27);
            go.SendMessageNameOnly(UICamera.ClickMessage);
            CollectionAssert.AreEqual(new[] { "Relayed True", "Relayed key 27" }, seen);
        }

        [Test]
        public void AForwarderWithADestroyedTargetForwardsNothing()
        {
            GameObject go = Make("Forwarding");
            MessageForwarder forwarder = go.AddComponent<MessageForwarder>();
            GameObject target = Make("Target");
            target.AddComponent<UiEventLog>();
            UiEventLog.lines.Clear();
            forwarder.forwardTarget = target;
            forwarder.forwardClick = true;
            go.SendMessageNameOnly(UICamera.ClickMessage);
            Object.DestroyImmediateDefault(target);
            go.SendMessageNameOnly(UICamera.ClickMessage);
            CollectionAssert.AreEqual(new[] { "Target OnUiClick" }, UiEventLog.lines);
        }

        // A forwarder aimed at its own object, or two aimed at each other,
        // pass a message round once: the copy that comes back to a forwarder
        // still passing it on goes no further.
        [TestCase(false, new[] { "Ping OnUiClick", "Ping OnUiClick" })]
        [TestCase(true, new[] { "Ping OnUiClick", "Pong OnUiClick", "Ping OnUiClick" })]
        public void AForwardingLoopPassesAMessageRoundOnce(bool pair, string[] expected)
        {
            GameObject ping = Make("Ping");
            ping.AddComponent<UiEventLog>();
            MessageForwarder there = ping.AddComponent<MessageForwarder>();
            there.forwardClick = true;
            there.forwardTarget = ping;
            if (pair)
            {
                GameObject pong = Make("Pong");
                pong.AddComponent<UiEventLog>();
                MessageForwarder back = pong.AddComponent<MessageForwarder>();
                back.forwardClick = true;
                back.forwardTarget = ping;
                there.forwardTarget = pong;
            }
            UiEventLog.lines.Clear();
            ping.SendMessageNameOnly(UICamera.ClickMessage);
            CollectionAssert.AreEqual(expected, UiEventLog.lines);
        }

        // Events: "hover+"/"hover-", "press+"/"press-", "click"; a hover or
        // press trigger sounds once per change, so hovering in twice sounds
        // once. A switched-off push button on the object silences it.
        [TestCase(SoundTrigger.OnHoverIn, "hover+ hover+ hover- hover+", false, 2)]
        [TestCase(SoundTrigger.OnHoverOut, "hover+ hover- hover-", false, 2)]
        [TestCase(SoundTrigger.OnPressDown, "press+ press+ press-", false, 1)]
        [TestCase(SoundTrigger.OnPressUp, "press+ press-", false, 1)]
        [TestCase(SoundTrigger.OnClick, "click click", false, 2)]
        [TestCase(SoundTrigger.OnClick, "click", true, 0)]
        public void EachTriggerPlaysItsSound(SoundTrigger trigger, string events, bool buttonOff, int plays)
        {
            Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
            AudioClip clip = TestEngine.NewToneClip();
            try
            {
                GameObject ear = Make("Main Camera");
                ear.AddComponent<Camera>();
                ear.tag = "MainCamera";
                AudioSource source = ear.AddComponent<AudioSource>();
                ear.AddComponent<AudioListener>();
                GameObject go = Make("Sounding");
                if (buttonOff)
                    go.AddComponent<UIWidget>().gameObject.AddComponent<UiPushButton>().enabled = false;
                MessageSound sound = go.AddComponent<MessageSound>();
                sound.clip = clip;
                sound.trigger = trigger;
                foreach (string e in events.Split(' '))
                {
                    if (e == "click")
                        go.SendMessageNameOnly(UICamera.ClickMessage);
                    else
                        go.SendMessageWithValue(e.StartsWith("hover") ? UICamera.HoverMessage : UICamera.PressMessage, e.EndsWith("+"));
                }
                Assert.AreEqual(plays, TestEngine.OneShotVolumes(source).Length);
            }
            finally
            {
                Clear();
                Object.DestroyImmediateDefault(clip);
                DeviceTestCalls.UseOfflineAudio(false);
            }
        }

        // "Bound" with an event log and a Space binding that wants Shift, past
        // its first input frame with the log cleared.
        KeyBinding BindSpaceWithShift()
        {
            GameObject go = Make("Bound");
            go.AddComponent<UiEventLog>();
            KeyBinding binding = go.AddComponent<KeyBinding>();
            binding.keyCode = 32;
            binding.modifier = KeyModifier.Shift;
            TestEngine.InputFrame();
            UiEventLog.lines.Clear();
            return binding;
        }

        // With Shift as modifier the key alone does nothing; with either
        // shift key it presses and clicks.
        [TestCase(0, new string[0])]
        [TestCase(304, new[] { "Bound OnUiPress(True)", "Bound OnUiPress(False)", "Bound OnUiClick" })]
        [TestCase(303, new[] { "Bound OnUiPress(True)", "Bound OnUiPress(False)", "Bound OnUiClick" })]
        public void AKeyBindingWaitsForItsModifier(int shiftKey, string[] expected)
        {
            BindSpaceWithShift();
            if (shiftKey != 0)
                TestEngine.SetKeyState(shiftKey, true);
            TestEngine.SetKeyState(32, true);
            TestEngine.InputFrame();
            TestEngine.SetKeyState(32, false);
            TestEngine.InputFrame();
            if (shiftKey != 0)
                TestEngine.SetKeyState(shiftKey, false);
            TestEngine.InputFrame();
            CollectionAssert.AreEqual(expected, UiEventLog.lines);
        }

        // A key pressed with its modifier is let go as a press of the key:
        // releasing the modifier first still ends the press and clicks, so
        // the object is not left pushed.
        [Test]
        public void AKeyPressOutlivesItsModifier()
        {
            KeyBinding binding = BindSpaceWithShift();
            TestEngine.SetKeyState(304, true);
            TestEngine.SetKeyState(32, true);
            TestEngine.InputFrame();
            TestEngine.SetKeyState(304, false);
            TestEngine.InputFrame();
            TestEngine.SetKeyState(32, false);
            TestEngine.InputFrame();
            TestEngine.InputFrame();
            CollectionAssert.AreEqual(new[] { "Bound OnUiPress(True)", "Bound OnUiPress(False)", "Bound OnUiClick" }, UiEventLog.lines);
            Assert.IsFalse(binding.pressedByKey);
        }
    }
}
