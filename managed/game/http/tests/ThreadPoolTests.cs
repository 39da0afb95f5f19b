// The two worker pools: thread reuse in idle order, a throwing item, the
// bounded queue, first-in-first-out after a signal, and nothing after Dispose.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Threading;
using NUnit.Framework;
using QorExtensions;
using QortaEngine;

namespace HTTP.Tests
{
    public class ThreadPoolTests
    {
        // Until the condition holds, however loaded the machine: a pool that
        // never gets there hangs the test, which the suite's own limit ends.
        static void WaitFor(Func<bool> condition, string what)
        {
            while (!condition())
                Thread.Sleep(1);
        }

        [Test]
        public void AGrowingPoolReusesItsIdleWorkersInTheOrderTheyFinished()
        {
            GrowingThreadPool pool = new GrowingThreadPool();
            List<Thread> first = new List<Thread>();
            ManualResetEvent[] release = { new ManualResetEvent(false), new ManualResetEvent(false), new ManualResetEvent(false) };
            for (int i = 0; i < 3; ++i)
            {
                int index = i;
                pool.Enqueue(() => {
                    lock (first) first.Add(Thread.CurrentThread);
                    release[index].WaitOne();
                });
            }
            WaitFor(() => { lock (first) return first.Count == 3; }, "three items running");
            Assert.AreEqual(3, first.Distinct().Count(), "three threads");
            Assert.IsTrue(first.All(t => t.IsBackground));
            // Finish them in the order 2, 0, 1 (by start order) and let each
            // reach the idle list before the next.
            Thread[] started = first.ToArray();
            List<Thread> idleOrder = new List<Thread>();
            foreach (int index in new[] { 2, 0, 1 })
            {
                release[index].Set();
                WaitFor(() => pool.IdleCount == idleOrder.Count + 1, "a worker going idle");
                idleOrder.Add(pool.IdleThread(idleOrder.Count));
            }
            List<Thread> second = new List<Thread>();
            CountdownEvent done = new CountdownEvent(3);
            for (int i = 0; i < 3; ++i)
            {
                pool.Enqueue(() => {
                    lock (second) second.Add(Thread.CurrentThread);
                    done.Signal();
                    Thread.Sleep(50);
                });
                WaitFor(() => { lock (second) return second.Count == i + 1; }, "the item starting");
            }
            done.Wait();
            CollectionAssert.AreEqual(idleOrder, second, "idle workers taken first-idle-first");
            Assert.AreEqual(3, pool.ThreadCount, "no new thread");
            CollectionAssert.AreEquivalent(started, second);
            pool.Dispose();
        }

        // Runs body with every log line of any thread gathered in the list.
        static void Listening(Action<List<string>> body)
        {
            List<string> heard = new List<string>();
            Application.RegisterLogCallbackThreaded((message, stack, type) => {
                lock (heard) heard.Add(type + ": " + message);
            });
            try
            {
                body(heard);
            }
            finally
            {
                Application.RegisterLogCallbackThreaded(null);
            }
        }

        [Test]
        public void AThrowingItemLogsOneWarningAndTheNextItemStillRuns()
        {
            Listening(heard => {
                GrowingThreadPool pool = new GrowingThreadPool();
                Thread thrower = null;
                pool.Enqueue(() => {
                    thrower = Thread.CurrentThread;
                    throw new InvalidOperationException("item failed");
                });
                WaitFor(() => { lock (heard) return heard.Count == 1; }, "the warning");
                // The worker is free again: idle, and the one the next item gets.
                WaitFor(() => pool.IdleCount == 1, "the worker going idle");
                Thread next = null;
                ManualResetEvent ran = new ManualResetEvent(false);
                pool.Enqueue(() => { next = Thread.CurrentThread; ran.Set(); });
                ran.WaitOne();
                Assert.AreSame(thrower, next);
                Assert.AreEqual(1, pool.ThreadCount);
                Thread.Sleep(50);
                lock (heard)
                {
                    Assert.AreEqual(1, heard.Count);
                    StringAssert.StartsWith("Warning: System.InvalidOperationException: item failed", heard[0]);
                }
                pool.Dispose();
            });
        }

        // After a burst the pool shrinks back: an idle worker ends after the
        // pool's idle time, and a later item starts a thread again.
        [Test]
        public void IdleWorkersEndAfterTheIdleTime()
        {
            GrowingThreadPool pool = new GrowingThreadPool(200);
            List<Thread> threads = new List<Thread>();
            CountdownEvent done = new CountdownEvent(3);
            ManualResetEvent release = new ManualResetEvent(false);
            for (int i = 0; i < 3; ++i)
                pool.Enqueue(() => {
                    lock (threads) threads.Add(Thread.CurrentThread);
                    release.WaitOne();
                    done.Signal();
                });
            WaitFor(() => { lock (threads) return threads.Count == 3; }, "three items running");
            Thread.Sleep(400);
            Assert.AreEqual(3, pool.ThreadCount, "busy workers stay past the idle time");
            release.Set();
            done.Wait();
            WaitFor(() => pool.ThreadCount == 0, "the idle workers ending");
            foreach (Thread thread in threads)
                thread.Join();
            ManualResetEvent ran = new ManualResetEvent(false);
            pool.Enqueue(() => ran.Set());
            ran.WaitOne();
            Assert.AreEqual(1, pool.ThreadCount);
            pool.Dispose();
        }

        // The runtime aborts background threads when the domain goes away:
        // an idle worker ends quietly, not with a warning per thread at quit.
        [Test]
        public void AnAbortedIdleWorkerLogsNothing()
        {
            Listening(heard => {
                GrowingThreadPool pool = new GrowingThreadPool();
                pool.Enqueue(() => {});
                WaitFor(() => pool.IdleCount == 1, "an idle worker");
                Thread worker = pool.IdleThread(0);
                worker.Abort();
                worker.Join();
                lock (heard)
                    Assert.AreEqual(0, heard.Count, string.Join("\n", heard.ToArray()));
                pool.Dispose();
            });
        }

        [Test]
        public void AFixedPoolRefusesAFifthItemAndRunsTheQueuedOnesInOrderAfterASignal()
        {
            FixedThreadPool pool = new FixedThreadPool(1, 4);
            Thread.Sleep(50);    // the worker passes its first wait and sleeps
            List<int> order = new List<int>();
            for (int i = 0; i < 4; ++i)
            {
                int value = i;
                pool.Enqueue(() => { lock (order) order.Add(value); });
            }
            Assert.Throws<IndexOutOfRangeException>(() => pool.Enqueue(() => {}));
            Thread.Sleep(50);
            lock (order) Assert.AreEqual(0, order.Count, "asleep until signalled");
            pool.Signal(false);
            WaitFor(() => { lock (order) return order.Count == 4; }, "the queue drained");
            CollectionAssert.AreEqual(new[] { 0, 1, 2, 3 }, order);
            pool.Signal(true);    // on an empty queue it returns at once
            pool.Dispose();
        }

        // Many workers racing for few items: none dies on an empty read.
        [Test]
        public void FixedWorkersRacingForTheLastItemAllSurvive()
        {
            FixedThreadPool pool = new FixedThreadPool(8, 64);
            int ran = 0;
            for (int round = 0; round < 200; ++round)
            {
                pool.Enqueue(() => Interlocked.Increment(ref ran));
                pool.Signal(true);
            }
            WaitFor(() => Volatile.Read(ref ran) == 200, "every item");
            Assert.AreEqual(8, pool.LiveWorkers);
            pool.Dispose();
        }

        [Test]
        public void SignalWaitingForAQueueThatNoWorkerDrainsReturns()
        {
            FixedThreadPool pool = new FixedThreadPool(1, 4);
            pool.Enqueue(() => { throw new InvalidOperationException("ends the only worker"); });
            Application.RegisterLogCallbackThreaded((m, s, t) => {});
            try
            {
                pool.Signal(false);
                WaitFor(() => pool.LiveWorkers == 0, "the worker ending");
                pool.Enqueue(() => {});
                // A regression hangs the waiter: the bound fails the test
                // instead, and the waiter, a background thread, lets the host end.
                Thread waiter = new Thread(() => pool.Signal(true)) { IsBackground = true };
                waiter.Start();
                Assert.IsTrue(waiter.Join(TimeSpan.FromSeconds(30)), "Signal(true) returned");
            }
            finally
            {
                Application.RegisterLogCallbackThreaded(null);
            }
        }

        [Test]
        public void NothingStartsAfterDispose()
        {
            FixedThreadPool fixedPool = new FixedThreadPool(2, 8);
            GrowingThreadPool growing = new GrowingThreadPool();
            ManualResetEvent warm = new ManualResetEvent(false);
            growing.Enqueue(() => warm.Set());
            warm.WaitOne();
            Thread.Sleep(50);
            fixedPool.Dispose();
            growing.Dispose();
            int ran = 0;
            fixedPool.Enqueue(() => Interlocked.Increment(ref ran));
            fixedPool.Signal(false);
            Assert.Throws<ObjectDisposedException>(() => growing.Enqueue(() => Interlocked.Increment(ref ran)));
            Thread.Sleep(100);
            Assert.AreEqual(0, ran);
        }
    }
}
