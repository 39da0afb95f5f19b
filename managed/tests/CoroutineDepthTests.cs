// Coroutine chains thousands deep, as a recursive walk makes them: each
// coroutine starts the next and waits for it. A shallow chain runs as
// before, within its frames; a deep one runs over more frames instead of
// ending the process on a stack overflow.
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

    public class CoroutineDepthTests
    {
        NestingCoroutines m_Script;

        [SetUp]
        public void NewScript() { m_Script = TestEngine.AddScript<NestingCoroutines>("nesting"); }

        [TearDown]
        public void DestroyScript()
        {
            if (m_Script)
                Object.DestroyImmediateDefault(m_Script);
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
    }
}
