// Worker threads started on demand: an item goes to the first idle worker or
// to a new one, finished workers are reused in the order they became idle, and
// a worker idle for the pool's idle time ends, so the pool shrinks back after
// a burst. An item that throws is logged and its worker goes back to work.
using System;
using System.Collections.Generic;
using System.Threading;
using QortaEngine;

namespace QorExtensions
{
    public class GrowingThreadPool : IDisposable
    {
        // Both lists are touched only under the pool's own lock.
        internal readonly List<GrowingPoolWorker> idle = new List<GrowingPoolWorker>();
        internal readonly List<GrowingPoolWorker> busy = new List<GrowingPoolWorker>();
        // Milliseconds an idle worker waits for an item before it ends.
        internal readonly int idleTime;
        bool disposed;

        public const int kDefaultIdleTime = 60000;

        public GrowingThreadPool() : this(kDefaultIdleTime) {}

        public GrowingThreadPool(int idleMilliseconds)
        {
            if (idleMilliseconds <= 0 && idleMilliseconds != Timeout.Infinite)
                throw new ArgumentOutOfRangeException("idleMilliseconds");
            idleTime = idleMilliseconds;
        }

        public void Enqueue(WorkItem work)
        {
            lock (this)
            {
                if (disposed)
                    throw new ObjectDisposedException("GrowingThreadPool");
                GrowingPoolWorker worker;
                if (idle.Count > 0)
                {
                    worker = idle[0];
                    idle.RemoveAt(0);
                }
                else
                {
                    worker = new GrowingPoolWorker(this);
                }
                worker.workItem = work;
                worker.wakeUp.Set();
                busy.Add(worker);
            }
        }

        public virtual void Dispose()
        {
            lock (this)
            {
                disposed = true;
                foreach (GrowingPoolWorker worker in idle)
                    worker.Stop();
                foreach (GrowingPoolWorker worker in busy)
                    worker.Stop();
            }
        }

        public int IdleCount
        {
            get { lock (this) return idle.Count; }
        }

        // The thread of the idle worker that would be taken index-th.
        public Thread IdleThread(int index)
        {
            lock (this) return idle[index].thread;
        }

        // The threads that have not ended, for tests and diagnostics.
        public int ThreadCount
        {
            get { lock (this) return idle.Count + busy.Count; }
        }

        // True when the worker was still idle and is now out of the pool:
        // Enqueue takes workers from the idle list under the same lock, so a
        // worker found there has no item coming.
        internal bool Retire(GrowingPoolWorker worker)
        {
            lock (this) return idle.Remove(worker);
        }
    }

    class GrowingPoolWorker : PoolWorker
    {
        internal volatile WorkItem workItem;
        readonly GrowingThreadPool pool;

        public GrowingPoolWorker(GrowingThreadPool pool)
        {
            this.pool = pool;
            StartThread();
        }

        protected override void Loop()
        {
            while (!stopped)
            {
                WorkItem item = workItem;
                if (item == null)
                {
                    if (!wakeUp.WaitOne(pool.idleTime) && pool.Retire(this))
                        return;
                    continue;
                }
                try
                {
                    item();
                }
                catch (ThreadAbortException)
                {
                    throw;
                }
                catch (Exception error)
                {
                    Debug.LogLevel1(error);
                }
                workItem = null;
                lock (pool)
                {
                    pool.busy.Remove(this);
                    pool.idle.Add(this);
                }
            }
        }
    }
}
