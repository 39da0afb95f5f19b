// Coroutines as scripts run them: what each yielded value waits for (the pass
// and frame the coroutine resumes in), their life with the behaviour, and the
// managed handle's release.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    // Notes each pass of its own with the frame it ran in.
    public class PassRecorder : MonoBehaviour
    {
        public static List<string> log = new List<string>();
        public static void Note(string what) { log.Add(TestEngine.FrameCount() + " " + what); }

        void FixedUpdate() { Note("fixed"); }
        void Update() { Note("update"); OnUpdate(); }
        void LateUpdate() { Note("late"); }
        protected virtual void OnUpdate() {}
    }

    // Starts Run(yielded) from its first Update, as scripts usually do.
    public class Yielder : PassRecorder
    {
        public Func<object> yielded;
        public Coroutine started;
        bool done;

        protected override void OnUpdate()
        {
            if (done || yielded == null)
                return;
            done = true;
            started = StartCoroutine(Run(yielded()));
        }

        public IEnumerator Run(object value)
        {
            Note("start");
            yield return value;
            Note("resumed");
        }
    }

    public class CoroutineYieldTests
    {
        [SetUp]
        public void ClearLog() { PassRecorder.log.Clear(); }

        // The frame, relative to the start, and the entry before the resumption.
        static string Resumption(int startFrame)
        {
            List<string> log = PassRecorder.log;
            int at = log.FindIndex(line => line.EndsWith(" resumed"));
            if (at < 0)
                return "never: " + string.Join(", ", log.ToArray());
            int frame = int.Parse(log[at].Split(' ')[0]) - startFrame;
            return "+" + frame + " after " + log[at - 1].Substring(log[at - 1].IndexOf(' ') + 1);
        }

        static Yielder NewYielder()
        {
            return TestEngine.AddScript<Yielder>("yielder");
        }

        // Starts the coroutine from the yielder's Update in the next frame and
        // runs three more: the resumption relative to that frame.
        static string RunFromUpdate(Yielder yielder, Func<object> yielded)
        {
            PassRecorder.log.Clear();
            yielder.yielded = yielded;
            int startFrame = TestEngine.FrameCount();
            TestEngine.Frames(4, kFrameSeconds);
            return Resumption(startFrame);
        }

        // A little over one fixed step: every frame runs one.
        const double kFrameSeconds = 0.0201;

        static IEnumerator Inner(int frames)
        {
            for (int i = 0; i < frames; ++i)
                yield return null;
            PassRecorder.Note("inner done");
        }

        [TestCase("null", "+1 after update")]
        [TestCase("WaitForSeconds(0)", "+1 after update")]
        [TestCase("WaitForEndOfFrame", "+0 after late")]
        [TestCase("WaitForFixedUpdate", "+1 after fixed")]
        [TestCase("finished Coroutine", "+0 after start")]
        [TestCase("running Coroutine", "+2 after inner done")]
        [TestCase("other object", "+1 after update")]
        public void ResumesInThePassAndFrameOfWhatItYields(string kind, string expected)
        {
            Yielder yielder = NewYielder();
            Func<object> yielded;
            switch (kind)
            {
            case "null": yielded = () => null; break;
            case "WaitForSeconds(0)": yielded = () => new WaitForSeconds(0); break;
            case "WaitForEndOfFrame": yielded = () => new WaitForEndOfFrame(); break;
            case "WaitForFixedUpdate": yielded = () => new WaitForFixedUpdate(); break;
            case "finished Coroutine":
                Coroutine finished = yielder.StartCoroutine(Inner(1));
                TestEngine.Frames(2, kFrameSeconds);
                yielded = () => finished;
                break;
            case "running Coroutine": yielded = () => yielder.StartCoroutine(Inner(2)); break;
            default: yielded = () => "text"; break;
            }
            Assert.AreEqual(expected, RunFromUpdate(yielder, yielded));
            Object.Destroy(yielder);
        }

        [Test]
        public void WaitForSecondsResumesOnceTheClockPassedIt()
        {
            Yielder yielder = NewYielder();
            PassRecorder.log.Clear();
            yielder.yielded = () => new WaitForSeconds(0.5f);
            int startFrame = TestEngine.FrameCount();
            TestEngine.Frames(1, kFrameSeconds);
            TestEngine.Frames(1, 0.3);
            Assert.AreEqual(-1, PassRecorder.log.FindIndex(line => line.EndsWith(" resumed")));
            TestEngine.Frames(1, 0.3);
            Assert.AreEqual("+2 after update", Resumption(startFrame));
            Object.Destroy(yielder);
        }
    }
}
