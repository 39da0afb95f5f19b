// Coroutine chains thousands deep, as a recursive walk makes them: each
// coroutine starts the next and waits for it. A shallow chain runs as
// before, within its frames; a deep one runs over more frames instead of
// ending the process on a stack overflow.
using System;
using System.Collections;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class NestingCoroutines : MonoBehaviour
    {
        public int started;
        public int finished;

        // The innermost never yields, so its starter waits a frame; then the
        // chain ends link by link, each finished coroutine resuming its waiter.
        public IEnumerator Nest(int depth)
        {
            ++started;
            if (depth > 0)
                yield return RunCoroutine(Nest(depth - 1));
            ++finished;
        }
    }

    // Coroutines that wait for one another in a line, each started on its
    // own (not nested), so a line of any length is made in one frame.
    public class LineOfWaiters : MonoBehaviour
    {
        public int resumed;
        public IEnumerator Forever() { yield return new WaitForSeconds(1e9f); }
        public IEnumerator WaitFor(Coroutine other)
        {
            yield return other;
            ++resumed;
        }
    }

    public class CoroutineDepthTests
    {
        NestingCoroutines m_Script;

        [SetUp]
        public void NewScript() { m_Script = TestEngine.AddScript<NestingCoroutines>("nesting"); }

        // The chains' managed handles go now, not while a later test counts
        // the live records: their releases are queued by the finalizer and
        // done at the start of the next pass.
        [TearDown]
        public void DestroyScript()
        {
            if (m_Script)
                Object.DestroyImmediateDefault(m_Script);
            GC.Collect();
            GC.WaitForPendingFinalizers();
            TestEngine.Frames(1);
        }

        [Test]
        public void AShallowChainStartsAtOnceAndEndsInTheNextFrame()
        {
            m_Script.RunCoroutine(m_Script.Nest(100));
            Assert.AreEqual(101, m_Script.started, "every link started in place");
            TestEngine.Frames(1);
            Assert.AreEqual(101, m_Script.finished, "the whole chain ended in one frame");
        }

        [Test]
        public void AChainEightThousandDeepRunsToItsEndOverFrames()
        {
            const int depth = 8000;
            m_Script.RunCoroutine(m_Script.Nest(depth));
            // A bound, not a timing: a few hundred links a frame each way.
            for (int frame = 0; frame < 1000 && m_Script.finished <= depth; ++frame)
                TestEngine.Frames(1);
            Assert.AreEqual(depth + 1, m_Script.started);
            Assert.AreEqual(depth + 1, m_Script.finished);
        }

        // Stopping the first of half a million coroutines that each wait for
        // the one before ends all of them (a waiter whose coroutine is stopped
        // is not resumed) in a loop, not a recursion that overflows the stack.
        [Test]
        public void StoppingTheFirstOfAVeryLongLineOfWaitersEndsThemAll()
        {
            LineOfWaiters line = TestEngine.AddScript<LineOfWaiters>("line");
            try
            {
                Coroutine first = line.RunCoroutine(line.Forever());
                Coroutine last = first;
                for (int i = 0; i < 500000; ++i)
                    last = line.RunCoroutine(line.WaitFor(last));
                line.StopCoroutineByHandle(first);
                TestEngine.Frames(2);
                Assert.AreEqual(0, line.resumed);
            }
            finally
            {
                Object.DestroyImmediateDefault(line);
            }
        }

        // Stopped while links wait for the next frame, a deep chain ends
        // there: no link runs again, nothing is logged, and the behaviour
        // runs a new chain to its end.
        [TestCase("stop all")]
        [TestCase("deactivate")]
        public void ADeepChainStoppedWhileLinksWaitForTheNextFrameEndsThere(string how)
        {
            var logged = new System.Collections.Generic.List<string>();
            Application.RegisterLogCallback((message, stack, type) => logged.Add(type + ": " + message));
            try
            {
                m_Script.RunCoroutine(m_Script.Nest(3000));
                TestEngine.Frames(3);
                int started = m_Script.started;
                Assert.Greater(started, 200, "links started in place, then on later frames");
                Assert.Less(started, 3001, "some links still wait for a frame");
                if (how == "stop all")
                    m_Script.StopAllCoroutines();
                else
                    m_Script.gameObject.SetActive(false);
                TestEngine.Frames(3);
                Assert.AreEqual(started, m_Script.started, how);
                Assert.AreEqual(0, m_Script.finished, how);
                CollectionAssert.IsEmpty(logged, how);

                m_Script.gameObject.SetActive(true);
                m_Script.started = m_Script.finished = 0;
                m_Script.RunCoroutine(m_Script.Nest(500));
                for (int frame = 0; frame < 100 && m_Script.finished <= 500; ++frame)
                    TestEngine.Frames(1);
                Assert.AreEqual(501, m_Script.finished, how);
                CollectionAssert.IsEmpty(logged, how);
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
        }
    }
}
