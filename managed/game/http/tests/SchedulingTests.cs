// Routines run by the library's scheduling helpers: keyed queues, sequences,
// time limits, pausable tasks and component singletons, at a constant frame.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using QorExtensions;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace HTTP.Tests
{
    // A plain script component to hang queues and wrappers on.
    public class QueueOwner : MonoBehaviour {}

    public class SchedulingTests
    {
        const double kFrame = 0.25;
        List<string> m_Log;
        int m_Frame;
        QueueOwner m_Owner;

        [SetUp]
        public void NewOwner()
        {
            m_Log = new List<string>();
            m_Owner = TestEngine.AddScript<QueueOwner>("queue owner");
            TestEngine.Frames(1, kFrame);
            m_Frame = 0;
        }

        // Frames counted from the test's start: what runs between frames
        // notes the last one run, what runs inside a frame notes that frame.
        void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                ++m_Frame;
                TestEngine.Frames(1, kFrame);
            }
        }

        [TearDown]
        public void DropOwner() { Object.DestroyImmediateDefault(m_Owner.gameObject); }

        void Note(string what) { m_Log.Add(what + " +" + m_Frame); }

        // Notes its start, waits frames, notes its end.
        IEnumerator Noting(string name, int frames)
        {
            Note(name + " start");
            for (int i = 0; i < frames; ++i)
                yield return null;
            Note(name + " end");
        }

        IEnumerator Throwing(string name)
        {
            Note(name + " start");
            yield return null;
            throw new InvalidOperationException(name + " broke");
        }

        string Log() { return string.Join(", ", m_Log.ToArray()); }

        [Test]
        public void RoutinesOfOneKeyRunOneAfterAnotherAFrameApart()
        {
            m_Owner.Enqueue("k", Noting("A", 1));
            m_Owner.Enqueue("k", Noting("B", 0));
            m_Owner.Enqueue("other", Noting("C", 0));
            Frames(5);
            Assert.AreEqual("A start +1, C start +1, C end +1, A end +2, B start +3, B end +3", Log());
            CoroutineQueue queue = m_Owner.FindComponentTyped<CoroutineQueue>();
            Assert.AreEqual(1, m_Owner.CollectComponentsTyped<CoroutineQueue>().Length);
            CollectionAssert.IsEmpty(queue.queues);

            // The runner of the key has ended: a new one starts, again a frame later.
            m_Log.Clear();
            m_Frame = 0;
            m_Owner.Enqueue(Noting("D", 0));
            CollectionAssert.AreEqual(new[] { CoroutineExtensions.kDefaultQueueKey }, queue.queues.Keys);
            Frames(2);
            Assert.AreEqual("D start +1, D end +1", Log());
        }

        [Test]
        public void AThrowingRoutineIsLoggedAndDroppedAndTheQueueGoesOn()
        {
            List<string> logged = new List<string>();
            Application.RegisterLogCallback((message, stack, type) => logged.Add(message));
            try
            {
                m_Owner.Enqueue("k", Throwing("A"));
                m_Owner.Enqueue("k", Noting("B", 0));
                Frames(4);
                m_Owner.Enqueue("k", Noting("C", 0));
                Frames(2);
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            Assert.AreEqual("A start +1, B start +3, B end +3, C start +5, C end +5", Log());
            CollectionAssert.AreEqual(new[] { "InvalidOperationException: A broke" }, logged);
            CollectionAssert.IsEmpty(m_Owner.FindComponentTyped<CoroutineQueue>().queues);
        }

        [Test]
        public void AQueueWhoseObjectWasDeactivatedStartsAfresh()
        {
            m_Owner.Enqueue("k", Noting("A", 3));
            m_Owner.Enqueue("k", Noting("lost", 0));
            Frames(2);
            m_Owner.gameObject.SetActive(false);
            m_Owner.gameObject.SetActive(true);
            m_Owner.Enqueue("k", Noting("B", 0));
            Frames(2);
            Assert.AreEqual("A start +1, B start +3, B end +3", Log());

            // A disabled component's runners keep going.
            m_Owner.Enqueue("k", Noting("C", 1));
            m_Owner.Enqueue("k", Noting("D", 0));
            m_Owner.enabled = false;
            Frames(4);
            Assert.AreEqual("A start +1, B start +3, B end +3, C start +5, C end +6, D start +7, D end +7", Log());
        }

        [Test]
        public void ARoutineEnqueuedOnAnInactiveObjectLeavesNoKeyBehind()
        {
            List<string> logged = new List<string>();
            Application.RegisterLogCallback((message, stack, type) => logged.Add(message));
            try
            {
                m_Owner.gameObject.SetActive(false);
                m_Owner.Enqueue("k", Noting("refused", 0));
                m_Owner.gameObject.SetActive(true);
                m_Owner.Enqueue("k", Noting("B", 0));
                Frames(2);
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            Assert.AreEqual("B start +1, B end +1", Log());
            Assert.AreEqual(1, logged.Count);
            StringAssert.Contains("inactive", logged[0]);
        }

        // The routine turns its object off and on (which drops the keys and
        // stops the runner) and queues B anew under its own key: B's runner
        // owns the key from then on, and C still waits for B.
        [Test]
        public void ARunnerStoppedMidRoutineLeavesTheKeysNewRunnerAlone()
        {
            m_Owner.Enqueue("k", Restarting());
            Frames(2);
            m_Owner.Enqueue("k", Noting("C", 0));
            Frames(4);
            Assert.AreEqual("B start +2, B end +4, C start +5, C end +5", Log());
        }

        IEnumerator Restarting()
        {
            m_Owner.gameObject.SetActive(false);
            m_Owner.gameObject.SetActive(true);
            m_Owner.Enqueue("k", Noting("B", 2));
            yield break;
        }

        [Test]
        public void ASequenceStartsEachRoutineWhenTheOneBeforeHasFinished()
        {
            Assert.IsFalse(CoroutineExtensions.Sequence().MoveNext());
            m_Owner.StartSequence(Noting("A", 2), Noting("B", 0));
            m_Owner.RunThen(Noting("C", 1), () => Note("then"));
            m_Owner.InvokeAfter(0.5f, () => Note("invoked"));
            Frames(4);
            Assert.AreEqual("A start +0, C start +0, C end +1, then +1, A end +2, B start +2, B end +2, invoked +2", Log());
        }

        // Steps of a routine that never ends, then the frame of the time-out.
        // A limit between two frames' times: one equal to a frame's time would
        // be passed or not by the rounding of the single-precision clock,
        // which depends on how long the run has gone on.
        [TestCase(0f, "step 1 +0, timeout +1")]
        [TestCase(0.6f, "step 1 +0, step 2 +1, step 3 +2, timeout +3")]
        public void ATimeLimitAbandonsTheRoutineAtTheFirstResumptionPastIt(float limit, string expected)
        {
            m_Owner.RunWithTimeout(Endless(), limit, () => Note("timeout"));
            Frames(5);
            Assert.AreEqual(expected, Log());
        }

        IEnumerator Endless()
        {
            for (int step = 1; ; ++step)
            {
                Note("step " + step);
                yield return null;
            }
        }

        [Test]
        public void ARoutineWithinItsLimitNeverTimesOut()
        {
            m_Owner.RunWithTimeout(Noting("A", 2), 10f, () => Note("timeout"));
            Frames(4);
            Assert.AreEqual("A start +0, A end +2", Log());
        }

        [Test]
        public void APausedTaskHoldsItsRoutineUntilResumedAndAStoppedOneEnds()
        {
            int steps = 0;
            RoutineTask task = new RoutineTask(Counting(() => ++steps));
            m_Owner.RunCoroutine(task.GetEnumerator());
            Frames(2);
            Assert.AreEqual(3, steps);
            task.Pause();
            Frames(10);
            Assert.AreEqual(3, steps);
            task.Resume();
            Frames(1);
            Assert.AreEqual(4, steps);
            task.Stop();
            Frames(3);
            Assert.AreEqual(4, steps);
            Assert.IsTrue(task.stopped);
        }

        static IEnumerator Counting(Action step)
        {
            while (true)
            {
                step();
                yield return null;
            }
        }

        [Test]
        public void ASingletonIsMadeOnceAndAPrefixedSceneObjectIsPreferred()
        {
            QueueOwner first = ComponentSingleton<QueueOwner>.Instance;
            Assert.AreSame(first, ComponentSingleton<QueueOwner>.Instance);
            Assert.AreEqual(typeof(QueueOwner).ToString(), first.gameObject.name);
            Object.DestroyImmediateDefault(first.gameObject);

            GameObject named = new GameObject("_" + typeof(QueueOwner).ToString(), typeof(QueueOwner));
            Assert.AreSame(named.GetComponent<QueueOwner>(), ComponentSingleton<QueueOwner>.Instance);
            Object.DestroyImmediateDefault(named);
        }

        [Test]
        public void TheHostIsOneHiddenObject()
        {
            CoroutineHost host = CoroutineHost.Instance;
            Assert.AreSame(host, CoroutineHost.Instance);
            Assert.AreEqual(HideFlags.HiddenNeverSaved, host.gameObject.hideFlags);
        }
    }
}
