// The ring buffer and the priority queue: the cases of their contracts, bulk
// copies across the wrap, and a producer and a consumer thread sharing one.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Threading;
using NUnit.Framework;
using QorExtensions;

namespace HTTP.Tests
{
    public class RingBufferTests
    {
        static string Segments(RingBuffer<int> buffer)
        {
            return string.Join(" ", buffer.GetSegments().Select(s => "(" + s.Offset + "," + s.Count + ")").ToArray());
        }

        [Test]
        public void WrappingWritesShowAsTwoSegmentsAndReadBackInOrder()
        {
            RingBuffer<int> buffer = new RingBuffer<int>(4);
            buffer.Write(1);
            buffer.Write(2);
            buffer.Write(3);
            Assert.AreEqual(1, buffer.Read());
            buffer.Write(4);
            buffer.Write(5);
            Assert.IsTrue(buffer.IsFull);
            Assert.AreEqual("(1,3) (0,1)", Segments(buffer));
            int[] all = new int[4];
            buffer.Read(all);
            CollectionAssert.AreEqual(new[] { 2, 3, 4, 5 }, all);
            Assert.IsTrue(buffer.IsEmpty);
            Assert.AreEqual("(1,0)", Segments(buffer));
        }

        // Bulk writes and reads at every start slot, so that each splits at the
        // end of the storage in its own place.
        [TestCase(0)] [TestCase(1)] [TestCase(2)] [TestCase(3)]
        public void BulkCopiesCrossTheWrap(int start)
        {
            RingBuffer<int> buffer = new RingBuffer<int>(4);
            for (int i = 0; i < start; ++i)
                buffer.Write(-1);
            for (int i = 0; i < start; ++i)
                buffer.Read();
            buffer.Write(new[] { 7, 8, 9 });
            Assert.AreEqual(3, buffer.Count);
            Assert.AreEqual(1, buffer.FreeSpace);
            int[] read = new int[3];
            buffer.Read(read);
            CollectionAssert.AreEqual(new[] { 7, 8, 9 }, read);
        }

        [TestCase("bulk write 2 into 1 free", "not enough free space")]
        [TestCase("bulk write into full", "is full")]
        [TestCase("write into full", "is full")]
        [TestCase("read empty", "is empty")]
        [TestCase("bulk read empty", "is empty")]
        [TestCase("bulk read 4 of 3", "fewer elements")]
        public void ErrorsLeaveTheBufferAsItWas(string operation, string message)
        {
            RingBuffer<int> buffer = new RingBuffer<int>(4);
            int keep = operation.Contains("empty") ? 0 : operation.Contains("full") ? 4 : 3;
            for (int i = 0; i < keep; ++i)
                buffer.Write(i);
            string before = Segments(buffer);
            TestDelegate call;
            switch (operation)
            {
            case "bulk write 2 into 1 free": call = () => buffer.Write(new[] { 1, 2 }); break;
            case "bulk write into full": call = () => buffer.Write(new[] { 1 }); break;
            case "write into full": call = () => buffer.Write(1); break;
            case "read empty": call = () => buffer.Read(); break;
            case "bulk read empty": call = () => buffer.Read(new int[1]); break;
            default: call = () => buffer.Read(new int[4]); break;
            }
            IndexOutOfRangeException error = Assert.Throws<IndexOutOfRangeException>(call);
            StringAssert.Contains(message, error.Message);
            Assert.AreEqual(before, Segments(buffer));
            Assert.AreEqual(keep, buffer.Count);
        }

        [Test]
        public void SkipClearAndCopyTo()
        {
            RingBuffer<int> buffer = new RingBuffer<int>(4);
            buffer.WriteAll(new[] { 1, 2, 3 });
            buffer.Skip(2);
            buffer.Write(4);
            buffer.Write(5);
            RingBuffer<int> copy = new RingBuffer<int>(4);
            buffer.CopyTo(copy);
            int[] read = new int[3];
            copy.Read(read);
            CollectionAssert.AreEqual(new[] { 3, 4, 5 }, read);
            Assert.AreEqual(3, buffer.Count, "the source is untouched");
            buffer.Clear();
            Assert.IsTrue(buffer.IsEmpty);
            Assert.AreEqual("(0,0)", Segments(buffer));
        }

        // One writer and one reader, single and bulk operations mixed, over a
        // small buffer that wraps thousands of times: every value arrives once,
        // in order.
        [Test]
        public void AProducerAndAConsumerThreadAgreeOnEveryValue()
        {
            const int total = 200000;
            RingBuffer<int> buffer = new RingBuffer<int>(16);
            long sentSum = 0, receivedSum = 0;
            int outOfOrder = 0;
            Thread producer = new Thread(() => {
                int next = 0;
                while (next < total)
                {
                    int n = Math.Min(1 + next % 3, total - next);
                    if (buffer.FreeSpace < n)
                    {
                        Thread.Yield();
                        continue;
                    }
                    int[] items = Enumerable.Range(next, n).ToArray();
                    if (n == 1)
                        buffer.Write(items[0]);
                    else
                        buffer.Write(items);
                    foreach (int item in items)
                        sentSum += item;
                    next += n;
                }
            });
            Thread consumer = new Thread(() => {
                int expected = 0;
                int[] pair = new int[2];
                while (expected < total)
                {
                    if (buffer.Count >= 2 && expected % 2 == 0 && total - expected >= 2)
                    {
                        buffer.Read(pair);
                        foreach (int item in pair)
                        {
                            if (item != expected++) ++outOfOrder;
                            receivedSum += item;
                        }
                    }
                    else if (!buffer.IsEmpty)
                    {
                        int item = buffer.Read();
                        if (item != expected++) ++outOfOrder;
                        receivedSum += item;
                    }
                    else
                    {
                        Thread.Yield();
                    }
                }
            });
            producer.Start();
            consumer.Start();
            // On two loaded cores the yields can take long: wait for the
            // threads themselves, not for a time.
            producer.Join();
            consumer.Join();
            Assert.AreEqual(0, outOfOrder);
            Assert.AreEqual(sentSum, receivedSum);
            Assert.AreEqual((long)total * (total - 1) / 2, receivedSum);
        }
    }

    public class PriorityQueueTests
    {
        [TestCase(new[] { 5, 1, 4, 1, 3 }, new[] { 1, 1, 3, 4, 5 })]
        [TestCase(new[] { 9 }, new[] { 9 })]
        [TestCase(new[] { 3, 3, 2, 2, 1, 1, 0 }, new[] { 0, 1, 1, 2, 2, 3, 3 })]
        [TestCase(new[] { 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 }, new[] { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 })]
        public void PopsInAscendingOrderAndEndsEmpty(int[] pushes, int[] pops)
        {
            PriorityQueue<int> queue = new PriorityQueue<int>();
            foreach (int value in pushes)
                queue.Push(value);
            Assert.AreEqual(pops[0], queue.Peek());
            Assert.IsTrue(queue.Contains(pushes[0]));
            List<int> popped = new List<int>();
            while (!queue.IsEmpty())
                popped.Add(queue.Pop());
            CollectionAssert.AreEqual(pops, popped);
            Assert.Throws<ArgumentOutOfRangeException>(() => queue.Pop());
            Assert.Throws<ArgumentOutOfRangeException>(() => queue.Peek());
        }

        [Test]
        public void RandomPushesAndPopsMatchASortedList()
        {
            System.Random random = new System.Random(7);
            PriorityQueue<int> queue = new PriorityQueue<int>();
            List<int> model = new List<int>();
            for (int step = 0; step < 5000; ++step)
            {
                if (model.Count == 0 || random.Next(3) > 0)
                {
                    int value = random.Next(100);
                    queue.Push(value);
                    model.Add(value);
                }
                else
                {
                    model.Sort();
                    Assert.AreEqual(model[0], queue.Pop(), "step " + step);
                    model.RemoveAt(0);
                }
            }
        }
    }
}
