// A fixed number of worker threads, started at construction, consuming one
// bounded first-in-first-out queue. Sleeping workers wake only on Signal.
using System;
using System.Threading;
using QortaEngine;

namespace QorExtensions
{
    public delegate void WorkItem();

    public class FixedThreadPool : IDisposable
    {
        readonly RingBuffer<WorkItem> queue;
        readonly FixedPoolWorker[] workers;
        internal int liveWorkers;

        public FixedThreadPool(int threadCount, int queueCapacity)
        {
            queue = new RingBuffer<WorkItem>(queueCapacity);
            workers = new FixedPoolWorker[threadCount];
            liveWorkers = threadCount;
            for (int i = 0; i < threadCount; ++i)
                workers[i] = new FixedPoolWorker(this, queue);
        }

        // Fails with the ring buffer's buffer-full error; wakes no one.
        public void Enqueue(WorkItem work)
        {
            queue.Write(work);
        }

        // With waitUntilEmpty it spins until the queue drains, or until no
        // worker is left alive to drain it.
        public void Signal(bool waitUntilEmpty)
        {
            foreach (FixedPoolWorker worker in workers)
                worker.wakeUp.Set();
            if (waitUntilEmpty)
            {
                while (!queue.IsEmpty && Volatile.Read(ref liveWorkers) > 0)
                    Thread.SpinWait(1);
            }
        }

        public bool IsEmpty() { return queue.IsEmpty; }

        // Workers whose thread has not ended (an escaping error ends one).
        public int LiveWorkers { get { return Volatile.Read(ref liveWorkers); } }

        public virtual void Dispose()
        {
            foreach (FixedPoolWorker worker in workers)
                worker.Stop();
        }
    }

    // A pool's background thread with its wake-up event. Stopping is
    // cooperative: the item running now finishes, none starts after it.
    abstract class PoolWorker
    {
        internal readonly Thread thread;
        internal readonly AutoResetEvent wakeUp = new AutoResetEvent(true);
        protected volatile bool stopped;

        // The thread starts once the derived worker has its fields.
        protected PoolWorker() { thread = new Thread(Run); thread.IsBackground = true; }
        protected void StartThread() { thread.Start(); }

        public void Stop()
        {
            stopped = true;
            wakeUp.Set();
        }

        // An item's escaping error ends the worker with one warning. The
        // runtime ends background threads with an abort when the domain goes
        // away: that is no error, and the log may be gone by then.
        void Run()
        {
            try
            {
                Loop();
            }
            catch (ThreadAbortException)
            {
            }
            catch (Exception error)
            {
                Debug.LogLevel1(error);
            }
            finally
            {
                Ended();
            }
        }

        protected abstract void Loop();
        protected virtual void Ended() {}
    }

    class FixedPoolWorker : PoolWorker
    {
        readonly RingBuffer<WorkItem> queue;
        readonly FixedThreadPool pool;

        public FixedPoolWorker(FixedThreadPool pool, RingBuffer<WorkItem> queue)
        {
            this.pool = pool;
            this.queue = queue;
            StartThread();
        }

        protected override void Loop()
        {
            while (!stopped)
            {
                WorkItem item;
                if (queue.IsEmpty || !queue.TryRead(out item))
                {
                    wakeUp.WaitOne();
                    continue;
                }
                if (stopped)
                    break;
                item();
            }
        }

        protected override void Ended() { Interlocked.Decrement(ref pool.liveWorkers); }
    }
}
