// The kit's growable list: storage and count are public so that geometry code
// writes vertices straight into it and a draw batch hands the storage to its
// mesh without a copy. Clearing keeps the storage; growth doubles from 32.
using System;
using System.Collections.Generic;

public class BetterList<T>
{
    public T[] items;
    public int count;

    const int MinimumCapacity = 32;

    // Greater than 0: left belongs after right.
    public delegate int ElementComparison(T left, T right);

    public IEnumerator<T> GetEnumerator() { return new Enumerator(this); }

    public T this[int index]
    {
        get { return items[index]; }
        set { items[index] = value; }
    }

    public void GrowStorage()
    {
        int capacity = items != null ? Math.Max(items.Length * 2, MinimumCapacity) : MinimumCapacity;
        T[] grown = new T[capacity];
        if (items != null && count > 0)
            Array.Copy(items, grown, items.Length);
        items = grown;
    }

    public void Add(T item)
    {
        if (items == null || count == items.Length)
            GrowStorage();
        items[count++] = item;
    }

    public void Insert(int index, T item)
    {
        if (items == null || count == items.Length)
            GrowStorage();
        if (index < 0 || index >= count)
        {
            Add(item);
            return;
        }
        for (int i = count; i > index; --i)
            items[i] = items[i - 1];
        items[index] = item;
        ++count;
    }

    public bool Contains(T item) { return IndexOf(item) >= 0; }

    public int IndexOf(T item)
    {
        if (items == null)
            return -1;
        EqualityComparer<T> comparer = EqualityComparer<T>.Default;
        for (int i = 0; i < count; ++i)
            if (comparer.Equals(items[i], item))
                return i;
        return -1;
    }

    public bool Remove(T item)
    {
        if (items == null)
            return false;
        EqualityComparer<T> comparer = EqualityComparer<T>.Default;
        for (int i = 0; i < count; ++i)
        {
            if (comparer.Equals(items[i], item))
            {
                CloseGap(i);
                return true;
            }
        }
        return false;
    }

    public void RemoveAt(int index)
    {
        if (items == null || index < 0 || index >= count)
            return;
        CloseGap(index);
    }

    public T Pop()
    {
        if (items == null || count == 0)
            return default(T);
        T last = items[--count];
        items[count] = default(T);
        return last;
    }

    public void Clear() { count = 0; }

    public void ClearAndFree()
    {
        count = 0;
        items = null;
    }

    public void ShrinkToFit()
    {
        if (count <= 0)
        {
            items = null;
            return;
        }
        if (count < items.Length)
        {
            T[] trimmed = new T[count];
            Array.Copy(items, trimmed, count);
            items = trimmed;
        }
    }

    // The storage itself, trimmed to the count: caller and list share it until the list grows.
    public T[] ToArray()
    {
        ShrinkToFit();
        return items;
    }

    // An exchange sort that swaps only on a result above 0, so equal elements keep their order.
    public void Sort(ElementComparison comparison)
    {
        int last = count - 1;
        int start = 0;
        bool changed = true;
        while (changed)
        {
            changed = false;
            for (int i = start; i < last; ++i)
            {
                if (comparison(items[i], items[i + 1]) > 0)
                {
                    T swapped = items[i];
                    items[i] = items[i + 1];
                    items[i + 1] = swapped;
                    changed = true;
                }
                else if (!changed)
                {
                    start = i == 0 ? 0 : i - 1;
                }
            }
        }
    }

    void CloseGap(int index)
    {
        --count;
        items[index] = default(T);
        for (int i = index; i < count; ++i)
            items[i] = items[i + 1];
        items[count] = default(T);
    }

    sealed class Enumerator : IEnumerator<T>
    {
        readonly BetterList<T> list;
        T current;
        int index;
        int state;

        public Enumerator(BetterList<T> list) { this.list = list; }

        public T Current { get { return current; } }
        object System.Collections.IEnumerator.Current { get { return current; } }

        public bool MoveNext()
        {
            if (state == -1)
                return false;
            if (state == 0)
            {
                if (list.items == null)
                {
                    state = -1;
                    return false;
                }
                index = 0;
            }
            else
            {
                ++index;
            }
            if (index < list.count)
            {
                current = list.items[index];
                state = 1;
                return true;
            }
            state = -1;
            return false;
        }

        public void Reset() { throw new NotSupportedException(); }
        public void Dispose() { state = -1; }
    }
}
