// Routines moved between the main thread and pool threads by the markers
// they yield.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Linq;
using System.Threading;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using QorExtensions;

namespace HTTP.Tests
{
    public class ThreadedRunnerTests
    {
        // Each step records the thread it ran on and the frame.
        readonly List<string> steps = new List<string>();
        volatile bool finished;

        string Where()
        {
            return (Thread.CurrentThread.ManagedThreadId == mainThread ? "main" : "pool");
        }

        int mainThread;

        [SetUp]
        public void Reset()
        {
            mainThread = Thread.CurrentThread.ManagedThreadId;
            steps.Clear();
            finished = false;
            ThreadedCoroutineRunner.Instance.ToString();
            TestEngine.Frames(2, 0.0);
        }

        void Step(string name) { lock (steps) steps.Add(name + "@" + Where()); }

        IEnumerator Travel()
        {
            Step("a");
            yield return new ContinueInBackground();
            Step("b");
            int poolThread = Thread.CurrentThread.ManagedThreadId;
            yield return new ContinueInBackground();   // already there: stepped again at once
            Step(Thread.CurrentThread.ManagedThreadId == poolThread ? "c-same" : "c-moved");
            yield return "ignored off the main thread";
            yield return new ContinueOnMainThread();
            Step("d");
            yield return new ContinueOnMainThread();   // a plain value on the main thread
            Step("e");
            finished = true;
        }

        [TestCase(false, "a@main b@pool c-same@pool d@main e@main")]
        [TestCase(true, "a@pool b@pool c-same@pool d@main e@main")]
        public void MarkersMoveTheRoutine(bool startInBackground, string path)
        {
            ThreadedCoroutineRunner.Run(Travel(), startInBackground);
            WsPeer.FramesUntil(() => finished, 0.0);
            lock (steps)
                Assert.AreEqual(path, string.Join(" ", steps.ToArray()));
        }

        IEnumerator Waits()
        {
            Step("before");
            yield return new WaitForSeconds(1f);
            Step("after");
            finished = true;
        }

        [Test]
        public void AWaitOnTheMainThreadIsHonoured()
        {
            ThreadedCoroutineRunner.Run(Waits(), false);
            WsPeer.FramesUntil(() => steps.Count == 1, 0.0);
            TestEngine.Frames(3, 0.25);
            Assert.IsFalse(finished, "resumed early");
            TestEngine.Frames(2, 0.25);
            Assert.IsTrue(finished);
        }

        IEnumerator Fails(bool inBackground)
        {
            if (inBackground)
                yield return new ContinueInBackground();
            Step("first");
            throw new InvalidOperationException("routine broke");
        }

        [TestCase(true, "Error: A background routine failed: System.InvalidOperationException: routine broke")]
        [TestCase(false, "routine broke")]
        public void AFailingRoutineEnds(bool inBackground, string logged)
        {
            using (LogRecorder log = new LogRecorder())
            {
                ThreadedCoroutineRunner.Run(Fails(inBackground), false);
                WsPeer.FramesUntil(() => log.Lines.Any(l => l.Contains("routine broke")), 0.0);
                TestEngine.Frames(3, 0.0);
                StringAssert.Contains(logged, log.Text);
                Assert.AreEqual(1, steps.Count);
                Assert.AreEqual(1, log.Lines.Count(l => l.Contains("routine broke")), log.Text);
            }
        }

        [Test]
        public void TheRunnerIsOneHiddenObject()
        {
            ThreadedCoroutineRunner runner = ThreadedCoroutineRunner.Instance;
            Assert.AreSame(runner, ThreadedCoroutineRunner.Instance);
            Assert.AreEqual(HideFlags.HiddenNeverSaved, runner.gameObject.hideFlags);
        }

        volatile bool release;

        IEnumerator Holds()
        {
            yield return new ContinueInBackground();
            while (!release)
                Thread.Sleep(1);
            yield return new ContinueOnMainThread();
            finished = true;
        }

        // One routine runs in one place at a time: handing it over again
        // while it runs is refused, and once it ended (or failed) it may be
        // handed over again.
        [Test]
        public void ARoutineAlreadyRunningIsRefused()
        {
            release = false;
            IEnumerator routine = Holds();
            ThreadedCoroutineRunner.Run(routine, false);
            TestEngine.Frames(3, 0.0);
            try
            {
                Assert.Throws<InvalidOperationException>(() => ThreadedCoroutineRunner.Run(routine, true));
                Assert.Throws<InvalidOperationException>(() => ThreadedCoroutineRunner.Run(routine, false));
            }
            finally
            {
                release = true;
            }
            WsPeer.FramesUntil(() => finished, 0.0);
            TestEngine.Frames(2, 0.0);
            Assert.DoesNotThrow(() => ThreadedCoroutineRunner.Run(routine, false));

            using (LogRecorder log = new LogRecorder())
            {
                foreach (bool inBackground in new[] { true, false })
                {
                    IEnumerator failing = Fails(inBackground);
                    ThreadedCoroutineRunner.Run(failing, false);
                    WsPeer.FramesUntil(() => log.Lines.Count(l => l.Contains("routine broke")) == (inBackground ? 1 : 2), 0.0);
                    TestEngine.Frames(2, 0.0);
                    Assert.DoesNotThrow(() => ThreadedCoroutineRunner.Run(failing, true), "a failed routine is let go");
                }
            }
        }
    }
}
