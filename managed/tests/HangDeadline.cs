// A bound on engine calls that might never return: a deadlocked or starved
// main thread cannot fail its own test, so past the deadline a watching
// thread ends the host at once, naming the case, instead of leaving the
// suite to a time-out. The deadline is generous (a loaded machine under the
// sanitizers): it bounds a failure, it never times the engine.
using System;
using System.Threading;

namespace QortaEngine.Tests
{
    sealed class HangDeadline : IDisposable
    {
        readonly ManualResetEvent m_Done = new ManualResetEvent(false);

        public HangDeadline(string what, int seconds = 10)
        {
            var watcher = new Thread(() =>
            {
                if (!m_Done.WaitOne(seconds * 1000))
                    TestEngine.EndHostForHang(what + " did not return within " + seconds + " s");
            });
            watcher.IsBackground = true;
            watcher.Start();
        }

        public void Dispose() { m_Done.Set(); }
    }
}
