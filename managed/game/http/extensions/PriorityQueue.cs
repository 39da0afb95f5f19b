// A binary min-heap over a growable list; push and pop lock the queue so that
// a producer and a consumer thread can share it, the reads do not.
using System;
using System.Collections.Generic;

namespace QorExtensions
{
    public class PriorityQueue<T> where T : IComparable<T>
    {
        readonly List<T> heap = new List<T>();

        public void Push(T item)
        {
            lock (this)
            {
                heap.Add(item);
                SiftUp(heap.Count - 1, item);
            }
        }

        public T Pop()
        {
            lock (this)
            {
                int lastIndex = heap.Count - 1;
                T last = heap[lastIndex];
                heap.RemoveAt(lastIndex);
                if (heap.Count == 0)
                    return last;
                T result = heap[0];
                // Down to a leaf along the smaller children (the right one on
                // a tie), then the last element back up from there.
                int p = 0;
                int size = heap.Count;
                for (int c = 1; c < size; c = 2 * p + 1)
                {
                    if (c + 1 < size && heap[c + 1].CompareTo(heap[c]) <= 0)
                        ++c;
                    heap[p] = heap[c];
                    p = c;
                }
                SiftUp(p, last);
                return result;
            }
        }

        public T Peek() { return heap[0]; }
        public bool IsEmpty() { return heap.Count == 0; }
        public bool Contains(T item) { return heap.Contains(item); }

        // An element equal to its parent stays below it.
        void SiftUp(int p, T item)
        {
            while (p > 0)
            {
                int q = (p - 1) / 2;
                if (heap[q].CompareTo(item) <= 0)
                    break;
                heap[p] = heap[q];
                p = q;
            }
            heap[p] = item;
        }
    }
}
