// A stack of reusable objects with optional actions on take and on return,
// so that per-frame UI work hands back the same objects instead of new ones.
using System;
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public class RecyclePool<T> where T : new()
    {
        readonly Stack<T> m_Idle = new Stack<T>();
        readonly Action<T> m_OnTake;
        readonly Action<T> m_OnReturn;
        int m_CountAll;

        public RecyclePool(Action<T> onTake, Action<T> onReturn)
        {
            m_OnTake = onTake;
            m_OnReturn = onReturn;
        }

        public int countAll { get { return m_CountAll; } }
        public int countInactive { get { return m_Idle.Count; } }
        public int countActive { get { return m_CountAll - countInactive; } }

        public T Take()
        {
            T item;
            if (m_Idle.Count == 0)
            {
                item = new T();
                ++m_CountAll;
            }
            else
                item = m_Idle.Pop();
            if (m_OnTake != null)
                m_OnTake(item);
            return item;
        }

        // An object given back twice in a row stays on the stack once: pushed
        // again, two later takes would hand it to two owners.
        public void Give(T item)
        {
            // Nothing to clear or hand out again: a null on the stack would be
            // taken as a usable object later.
            if (item == null)
            {
                Debug.LogLevel2("A null object was given back to a pool; it is ignored.");
                return;
            }
            if (m_Idle.Count > 0 && ReferenceEquals(m_Idle.Peek(), item))
            {
                Debug.LogLevel2("An object was given back to its pool twice; the second return is ignored.");
                return;
            }
            if (m_OnReturn != null)
                m_OnReturn(item);
            m_Idle.Push(item);
        }
    }
}
