// A list without duplicates whose membership, index lookup and removal are
// O(1) through a map from item to index. Removal swaps the last item into
// the gap, so it does not keep the order.
using System;
using System.Collections;
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public class IndexedList<T> : IList<T>
    {
        readonly List<T> m_Items = new List<T>();
        readonly Dictionary<T, int> m_Index = new Dictionary<T, int>();
        // After SortByKeys the map still answers membership, but its indices
        // are brought up to date only when one is asked for: the rebuild
        // registry sorts its queue every frame and empties it right after.
        bool m_IndicesStale;

        // The items in order, for walks that read each place once and must see
        // what is appended while they run.
        internal List<T> items { get { return m_Items; } }

        void RefreshIndices()
        {
            if (!m_IndicesStale)
                return;
            for (int i = 0; i < m_Items.Count; ++i)
                m_Index[m_Items[i]] = i;
            m_IndicesStale = false;
        }

        public bool AddIfAbsent(T item)
        {
            if (m_Index.ContainsKey(item))
                return false;
            m_Items.Add(item);
            m_Index.Add(item, m_Items.Count - 1);
            return true;
        }

        void ICollection<T>.Add(T item) { AddIfAbsent(item); }

        public bool Remove(T item)
        {
            RefreshIndices();
            int index;
            if (!m_Index.TryGetValue(item, out index))
                return false;
            RemoveAt(index);
            return true;
        }

        public bool Contains(T item) { return m_Index.ContainsKey(item); }

        public int IndexOf(T item)
        {
            RefreshIndices();
            int index;
            return m_Index.TryGetValue(item, out index) ? index : -1;
        }

        public int Count { get { return m_Items.Count; } }
        public bool IsReadOnly { get { return false; } }

        public void Clear()
        {
            m_Items.Clear();
            m_Index.Clear();
            m_IndicesStale = false;
        }

        public void CopyTo(T[] array, int arrayIndex) { m_Items.CopyTo(array, arrayIndex); }

        public void RemoveAt(int index)
        {
            T item = m_Items[index];
            m_Index.Remove(item);
            int last = m_Items.Count - 1;
            if (index != last)
            {
                T moved = m_Items[last];
                m_Items[index] = moved;
                m_Index[moved] = index;
            }
            m_Items.RemoveAt(last);
        }

        public T this[int index]
        {
            get { return m_Items[index]; }
            set
            {
                m_Index.Remove(m_Items[index]);
                m_Items[index] = value;
                m_Index[value] = index;
            }
        }

        // A removal moves the last item into place i, so i is looked at again.
        public void RemoveAll(Predicate<T> match)
        {
            int i = 0;
            while (i < m_Items.Count)
            {
                if (match(m_Items[i]))
                    Remove(m_Items[i]);
                else
                    ++i;
            }
        }

        public void Sort(Comparison<T> comparison)
        {
            m_Items.Sort(comparison);
            for (int i = 0; i < m_Items.Count; ++i)
                m_Index[m_Items[i]] = i;
            m_IndicesStale = false;
        }

        // Orders the items by the keys given for their current places (an
        // unstable sort) and remaps them; keys holds at least Count entries.
        public void SortByKeys(int[] keys, T[] scratch)
        {
            int count = m_Items.Count;
            m_Items.CopyTo(scratch, 0);
            Array.Sort(keys, scratch, 0, count);
            for (int i = 0; i < count; ++i)
            {
                m_Items[i] = scratch[i];
                scratch[i] = default(T);
            }
            m_IndicesStale = count > 1;
        }

        public void Insert(int index, T item)
        {
            throw new NotSupportedException("An indexed list only appends: use AddIfAbsent.");
        }

        public IEnumerator<T> GetEnumerator() { throw new NotImplementedException(); }
        IEnumerator IEnumerable.GetEnumerator() { throw new NotImplementedException(); }
    }
}
