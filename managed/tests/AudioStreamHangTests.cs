// Script-made streamed clips over the real-time kit, whose stream thread
// reads ahead of any play: an idle short stream is destroyed at once, and a
// reader that waits for the game's lock never holds up a clip the game makes
// meanwhile. A hang ends the host within its deadline (HangDeadline).
using System.Threading;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class AudioStreamHangTests
    {
        static readonly object Sync = new object();

        [SetUp]
        public void RealTime() { Assert.IsTrue(DeviceTestCalls.UseRealTimeAudio(true)); }

        [TearDown]
        public void NoKit()
        {
            using (new HangDeadline("stopping the kit"))
                DeviceTestCalls.UseRealTimeAudio(false);
        }

        // Far shorter than the stream's ring: never played, its passes (one
        // read each) fill the ring's list of eight pass ends long before its
        // frames fill the ring. The stream thread must then wait, not spin.
        [Test]
        public void AnIdleShortStreamIsDestroyedAtOnce()
        {
            int reads = 0;
            var eightPasses = new ManualResetEvent(false);
            AudioClip clip = AudioClip.Create("idle stream", 100, 1, 44100, false, true, data =>
            {
                if (Interlocked.Increment(ref reads) == 8)
                    eightPasses.Set();
            });
            Assert.IsTrue(eightPasses.WaitOne(10000), "the stream thread reads ahead: " + Volatile.Read(ref reads));
            using (new HangDeadline("destroying an idle short streamed clip"))
                Object.DestroyImmediateDefault(clip);
        }

        [Test]
        public void AReaderWaitingForTheGamesLockDoesNotHoldUpAClipTheGameMakes()
        {
            int mainThread = Thread.CurrentThread.ManagedThreadId;
            var readerWaits = new ManualResetEvent(false);
            AudioClip streamed = null, made = null;
            try
            {
                lock (Sync)
                {
                    streamed = AudioClip.Create("locking stream", 44100, 1, 44100, false, true, data =>
                    {
                        if (Thread.CurrentThread.ManagedThreadId != mainThread)
                            readerWaits.Set();
                        lock (Sync)
                        {
                        }
                    });
                    Assert.IsTrue(readerWaits.WaitOne(10000), "the stream thread calls the reader");
                    // The stream thread is inside its reader, waiting for Sync.
                    using (new HangDeadline("making a clip while a stream's reader waits for the game's lock"))
                        made = AudioClip.Create("made under the lock", 4, 1, 44100, false, false, data =>
                        {
                            for (int i = 0; i < data.Length; ++i)
                                data[i] = 0.25f;
                        });
                }
                float[] samples = new float[4];
                Assert.IsTrue(made.GetData(samples, 0));
                CollectionAssert.AreEqual(new[] { 0.25f, 0.25f, 0.25f, 0.25f }, samples);
            }
            finally
            {
                using (new HangDeadline("destroying the clips"))
                {
                    if (made != null)
                        Object.DestroyImmediateDefault(made);
                    if (streamed != null)
                        Object.DestroyImmediateDefault(streamed);
                }
            }
        }
    }
}
