// Runs a routine partly on the main thread and partly on pool threads: it
// yields a ContinueInBackground to move to a pool thread and a
// ContinueOnMainThread to come back at the next frame. Anything else yielded
// on the main thread goes to the engine's scheduler as it is; on a pool
// thread it is ignored and the routine is stepped again at once.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Threading;
using QortaEngine;

namespace QorExtensions
{
    public class ContinueInBackground {}

    public class ContinueOnMainThread {}

    public class ThreadedCoroutineRunner : MonoBehaviour
    {
        const string kObjectName = "ThreadedCoroutineRunner";
        const string kFailurePrefix = "A background routine failed: ";
        const string kAlreadyRunning = "The routine already runs on the threaded coroutine runner; one routine runs in one place at a time.";

        // Appended to by pool threads; drained on the main thread.
        readonly List<IEnumerator> mainThreadQueue = new List<IEnumerator>();
        // Main thread only.
        readonly List<IEnumerator> backgroundQueue = new List<IEnumerator>();
        // Every routine the runner holds, wherever it is: the same one handed
        // over twice would be stepped by two threads at once.
        readonly HashSet<IEnumerator> held = new HashSet<IEnumerator>();
        static ThreadedCoroutineRunner instance;

        public static ThreadedCoroutineRunner Instance
        {
            get
            {
                if (instance == null)
                {
                    GameObject holder = new GameObject(kObjectName, typeof(ThreadedCoroutineRunner));
                    instance = holder.GetComponent<ThreadedCoroutineRunner>();
                    holder.hideFlags = HideFlags.HiddenNeverSaved;
                }
                return instance;
            }
        }

        // On the main thread (a routine started in the background is handed
        // over by the next frame's dispatch).
        public static void Run(IEnumerator routine, bool startInBackground)
        {
            if (routine == null)
                throw new ArgumentNullException("routine");
            ThreadedCoroutineRunner runner = Instance;
            lock (runner.held)
            {
                if (!runner.held.Add(routine))
                    throw new InvalidOperationException(kAlreadyRunning);
            }
            if (startInBackground)
            {
                runner.backgroundQueue.Add(routine);
            }
            else
            {
                lock (runner.mainThreadQueue)
                    runner.mainThreadQueue.Add(routine);
            }
        }

        IEnumerator Start()
        {
            yield return null;
            while (true)
            {
                if (mainThreadQueue.Count > 0)
                {
                    IEnumerator[] ready;
                    lock (mainThreadQueue)
                    {
                        ready = mainThreadQueue.ToArray();
                        mainThreadQueue.Clear();
                    }
                    foreach (IEnumerator routine in ready)
                        RunCoroutine(WrapForMainThread(routine));
                }
                if (backgroundQueue.Count > 0)
                {
                    IEnumerator[] leaving = backgroundQueue.ToArray();
                    backgroundQueue.Clear();
                    foreach (IEnumerator routine in leaving)
                    {
                        IEnumerator handed = routine;
                        ThreadPool.QueueUserWorkItem(state => StepInBackground(handed));
                    }
                }
                yield return null;
            }
        }

        // An error the routine throws here ends it through the scheduler.
        public IEnumerator WrapForMainThread(IEnumerator routine)
        {
            bool handedOver = false;
            try
            {
                while (routine.MoveNext())
                {
                    object value = routine.Current;
                    if (value is ContinueInBackground)
                    {
                        handedOver = true;
                        backgroundQueue.Add(routine);
                        yield break;
                    }
                    yield return value;
                }
            }
            finally
            {
                if (!handedOver)
                    Release(routine);
            }
        }

        void Release(IEnumerator routine)
        {
            lock (held)
                held.Remove(routine);
        }

        public void StepInBackground(IEnumerator routine)
        {
            try
            {
                while (routine.MoveNext())
                {
                    if (routine.Current is ContinueOnMainThread)
                    {
                        lock (mainThreadQueue)
                            mainThreadQueue.Add(routine);
                        return;
                    }
                }
            }
            catch (ThreadAbortException)
            {
                // The domain is going away.
            }
            catch (Exception error)
            {
                Debug.LogLevel2(kFailurePrefix + error);
            }
            Release(routine);
        }
    }
}
