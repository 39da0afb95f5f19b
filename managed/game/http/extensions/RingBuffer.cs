// A fixed-capacity first-in-first-out buffer with single-item and bulk reads
// and writes; the reads and writes lock the buffer, the rest are hints.
using System;
using System.Collections.Generic;

namespace QorExtensions
{
    public class RingBuffer<T>
    {
        const string kFull = "The ring buffer is full.";
        const string kNotEnoughSpace = "The ring buffer has not enough free space.";
        const string kEmpty = "The ring buffer is empty.";
        const string kNotEnoughData = "The ring buffer holds fewer elements than asked for.";

        readonly int capacity;
        readonly T[] storage;
        int head;
        int tail;
        int count;
        // Reused by GetSegments so that reading the contents allocates nothing.
        readonly List<ArraySegment<T>> segments = new List<ArraySegment<T>>(2);

        public RingBuffer(int capacity)
        {
            this.capacity = capacity;
            storage = new T[capacity];
        }

        public int Count { get { return count; } }
        public int FreeSpace { get { return capacity - count; } }
        public bool IsEmpty { get { return count == 0; } }
        public bool IsFull { get { return count == capacity; } }

        public void Clear()
        {
            head = tail = count = 0;
        }

        public void Write(T item)
        {
            lock (this)
            {
                if (count == capacity)
                    throw new IndexOutOfRangeException(kFull);
                storage[tail] = item;
                ++count;
                tail = (tail + 1) % capacity;
            }
        }

        public void Write(T[] items)
        {
            lock (this)
            {
                if (count == capacity)
                    throw new IndexOutOfRangeException(kFull);
                int n = items.Length;
                if (capacity - count < n)
                    throw new IndexOutOfRangeException(kNotEnoughSpace);
                int beforeEnd = capacity - tail;
                if (n <= beforeEnd)
                {
                    Array.Copy(items, 0, storage, tail, n);
                }
                else
                {
                    Array.Copy(items, 0, storage, tail, beforeEnd);
                    Array.Copy(items, beforeEnd, storage, 0, n - beforeEnd);
                }
                count += n;
                tail = (tail + n) % capacity;
            }
        }

        // Not atomic: another thread's write may fall between two items.
        public void WriteAll(IEnumerable<T> items)
        {
            foreach (T item in items)
                Write(item);
        }

        public T Read()
        {
            lock (this)
            {
                if (count == 0)
                    throw new IndexOutOfRangeException(kEmpty);
                T item = storage[head];
                --count;
                head = (head + 1) % capacity;
                return item;
            }
        }

        // Used by a pool's workers, which test emptiness without the lock: the
        // test is repeated under it, so losing the race is not an error.
        public bool TryRead(out T item)
        {
            lock (this)
            {
                if (count == 0)
                {
                    item = default(T);
                    return false;
                }
                item = Read();
                return true;
            }
        }

        public void Read(T[] destination)
        {
            lock (this)
            {
                if (count == 0)
                    throw new IndexOutOfRangeException(kEmpty);
                int n = destination.Length;
                if (count < n)
                    throw new IndexOutOfRangeException(kNotEnoughData);
                int beforeEnd = capacity - head;
                if (n <= beforeEnd)
                {
                    Array.Copy(storage, head, destination, 0, n);
                }
                else
                {
                    Array.Copy(storage, head, destination, 0, beforeEnd);
                    Array.Copy(storage, 0, destination, beforeEnd, n - beforeEnd);
                }
                count -= n;
                head = (head + n) % capacity;
            }
        }

        // The caller keeps n within Count.
        public void Skip(int n)
        {
            count -= n;
            head = (head + n) % capacity;
        }

        // Valid until the buffer next changes.
        public List<ArraySegment<T>> GetSegments()
        {
            segments.Clear();
            int beforeEnd = capacity - head;
            if (count > beforeEnd)
            {
                segments.Add(new ArraySegment<T>(storage, head, beforeEnd));
                segments.Add(new ArraySegment<T>(storage, 0, count - beforeEnd));
            }
            else
            {
                segments.Add(new ArraySegment<T>(storage, head, count));
            }
            return segments;
        }

        public void CopyTo(RingBuffer<T> other)
        {
            Array.Copy(storage, other.storage, capacity);
            other.head = head;
            other.count = count;
            other.tail = tail;
        }
    }
}
