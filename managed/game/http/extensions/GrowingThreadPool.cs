// Worker threads started on demand: an item goes to the first idle worker or
// to a new one, finished workers are reused in the order they became idle, and
// the pool never shrinks.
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
        bool disposed;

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

        // The threads started so far, for tests and diagnostics.
        public int ThreadCount
        {
            get { lock (this) return idle.Count + busy.Count; }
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

        // A worker whose item threw ends and stays among the busy ones for good.
        protected override void Loop()
        {
            while (!stopped)
            {
                WorkItem item = workItem;
                if (item == null)
                {
                    wakeUp.WaitOne();
                    continue;
                }
                item();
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
