// The message scripts: callbacks that drop messages arriving while another
// list runs, the relay's delegates, the forwarder with a destroyed target,
// and a key binding that needs its modifier.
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
                    Object.DestroyImmediate(go);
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
                second.gameObject.SendMessage(UICamera.ClickMessage);
            });
            EventHandlerRef.AddCallback(second.clickHandlers, () => ran.Add("second"));
            first.gameObject.SendMessage(UICamera.ClickMessage);
            CollectionAssert.AreEqual(new[] { "first" }, ran);
            second.gameObject.SendMessage(UICamera.ClickMessage);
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
            go.SendMessage(UICamera.PressMessage, true);
            go.SendMessage(UICamera.KeyMessage, 27);
            go.SendMessage(UICamera.ClickMessage);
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
            go.SendMessage(UICamera.ClickMessage);
            Object.DestroyImmediate(target);
            go.SendMessage(UICamera.ClickMessage);
            CollectionAssert.AreEqual(new[] { "Target OnUiClick" }, UiEventLog.lines);
        }

        // With Shift as modifier the key alone does nothing; with either
        // shift key it presses and clicks.
        [TestCase(0, new string[0])]
        [TestCase(304, new[] { "Bound OnUiPress(True)", "Bound OnUiPress(False)", "Bound OnUiClick" })]
        [TestCase(303, new[] { "Bound OnUiPress(True)", "Bound OnUiPress(False)", "Bound OnUiClick" })]
        public void AKeyBindingWaitsForItsModifier(int shiftKey, string[] expected)
        {
            GameObject go = Make("Bound");
            go.AddComponent<UiEventLog>();
            KeyBinding binding = go.AddComponent<KeyBinding>();
            binding.keyCode = 32;
            binding.modifier = KeyModifier.Shift;
            TestEngine.InputFrame();
            UiEventLog.lines.Clear();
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
    }
}
