// Colour tweens on a host behaviour, and the event trigger's entries.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.EventSystems;
using QortaEngine.Tests;

namespace QortaEngine.UI.Tests
{
    public class TweenHost : MonoBehaviour {}

    [TestFixture]
    public class TweenAndTriggerTests
    {
        readonly List<GameObject> made = new List<GameObject>();
        readonly List<string> heard = new List<string>();

        [SetUp]
        public void Make() { heard.Clear(); }

        [TearDown]
        public void Clear()
        {
            foreach (GameObject go in made)
                if (go)
                    QortaEngine.Object.DestroyImmediateDefault(go);
            made.Clear();
        }

        TweenHost Host()
        {
            GameObject go = new GameObject("Host");
            made.Add(go);
            return go.AddComponent<TweenHost>();
        }

        ColorTweenValue Tween(float seconds, List<float> applied)
        {
            ColorTweenValue value = new ColorTweenValue();
            value.startColor = new Color(0f, 0f, 0f, 0f);
            value.targetColor = new Color(1f, 1f, 1f, 1f);
            value.durationSeconds = seconds;
            value.ignoresTimeScale = true;
            value.AddChangeListener(c => applied.Add(c.r));
            return value;
        }

        [Test]
        public void ATweenAppliesOneStepAFrameThenItsEndOnceMore()
        {
            TweenDriver<ColorTweenValue> driver = new TweenDriver<ColorTweenValue>();
            driver.Attach(Host());
            List<float> applied = new List<float>();
            // A fresh time manager's first two frames leave the real clock
            // unread, so the third's unscaled step spans all three: frames
            // run until a step is the frame's own, whichever test ran first.
            for (int settle = 0; settle < 10 && Mathf.Abs(Time.unscaledDeltaTime - 0.05f) > 1e-6f; ++settle)
                TestEngine.Frames(1, 0.05);
            driver.Run(Tween(0.2f, applied));
            TestEngine.Frames(6, 0.05);
            float[] expected = { 0.25f, 0.5f, 0.75f, 1f, 1f };
            Assert.AreEqual(expected.Length, applied.Count, string.Join(" ", applied.ConvertAll(f => f.ToString("R")).ToArray()));
            for (int i = 0; i < expected.Length; ++i)
                Assert.AreEqual(expected[i], applied[i], 1e-5f);

            // A new tween stops the running one without its end state.
            List<float> first = new List<float>(), second = new List<float>();
            driver.Run(Tween(1f, first));
            driver.Run(Tween(0f, second));
            TestEngine.Frames(3, 0.05);
            Assert.AreEqual(1, first.Count);
            CollectionAssert.AreEqual(new[] { 1f }, second, "a zero duration applies the end at the first step");
        }

        [Test]
        public void ChannelsKeepTheStartsOtherPartAndHostsDecideHowItRuns()
        {
            ColorTweenValue value = new ColorTweenValue();
            value.startColor = new Color(1f, 0f, 0f, 1f);
            value.targetColor = new Color(0f, 1f, 0f, 0f);
            value.channels = ColorTweenValue.kAlphaOnly;
            Color got = Color.black;
            value.ApplyProgress(0.5f);
            value.AddChangeListener(c => got = c);
            value.ApplyProgress(0.5f);
            Assert.AreEqual(new Color(1f, 0f, 0f, 0.5f), got);

            TweenHost host = Host();
            host.gameObject.SetActive(false);
            TweenDriver<ColorTweenValue> driver = new TweenDriver<ColorTweenValue>();
            driver.Attach(host);
            List<float> applied = new List<float>();
            driver.Run(Tween(1f, applied));
            CollectionAssert.AreEqual(new[] { 1f }, applied, "an inactive host applies the end at once");

            TweenDriver<ColorTweenValue> lost = new TweenDriver<ColorTweenValue>();
            applied.Clear();
            NativeCalls.StartLogCapture();
            lost.Run(Tween(1f, applied));
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains("no live host", log);
            Assert.IsEmpty(applied);
        }

        EventTriggerEntry Entry(EventTriggerKind kind, string text)
        {
            EventTriggerEntry entry = new EventTriggerEntry();
            entry.kind = kind;
            entry.callback.AddListener(d => heard.Add(text));
            return entry;
        }

        [Test]
        public void TriggerEntriesRunByKindInListOrder()
        {
            GameObject go = new GameObject("Trigger");
            made.Add(go);
            EventTriggerComponent trigger = go.AddComponent<EventTriggerComponent>();
            BaseEventData data = new BaseEventData(null);
            PointerEventData pointer = new PointerEventData(null);
            trigger.HandlePointerClick(pointer);
            trigger.entries = new List<EventTriggerEntry> {
                Entry(EventTriggerKind.PointerClickKind, "click 1"),
                Entry(EventTriggerKind.SubmitKind, "submit"),
                new EventTriggerEntry { kind = EventTriggerKind.PointerClickKind, callback = null },
                null,
                Entry(EventTriggerKind.PointerClickKind, "click 2"),
            };
            trigger.HandlePointerClick(pointer);
            trigger.HandleSubmit(data);
            trigger.HandleCancel(data);
            CollectionAssert.AreEqual(new[] { "click 1", "click 2", "submit" }, heard);
        }

        [Test]
        public void ListenersThatChangeTheEntriesNeitherExtendNorBreakTheWalk()
        {
            GameObject go = new GameObject("Trigger");
            made.Add(go);
            EventTriggerComponent trigger = go.AddComponent<EventTriggerComponent>();
            List<EventTriggerEntry> entries = new List<EventTriggerEntry>();
            trigger.entries = entries;
            EventTriggerEntry adder = Entry(EventTriggerKind.PointerDownKind, "adds");
            adder.callback.AddListener(d => entries.Add(Entry(EventTriggerKind.PointerDownKind, "added")));
            entries.Add(adder);
            PointerEventData pointer = new PointerEventData(null);
            trigger.HandlePointerDown(pointer);
            CollectionAssert.AreEqual(new[] { "adds" }, heard, "an appended entry waits for the next event");

            entries.Clear();
            heard.Clear();
            EventTriggerEntry remover = Entry(EventTriggerKind.PointerUpKind, "removes");
            remover.callback.AddListener(d => entries.Clear());
            entries.Add(remover);
            entries.Add(Entry(EventTriggerKind.PointerUpKind, "removed"));
            entries.Add(Entry(EventTriggerKind.PointerUpKind, "removed too"));
            Assert.DoesNotThrow(() => trigger.HandlePointerUp(pointer));
            CollectionAssert.AreEqual(new[] { "removes" }, heard);
        }
    }
}
