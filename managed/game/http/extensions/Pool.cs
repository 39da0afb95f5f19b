// Plain objects kept for reuse, the longest-waiting first; a new one is made
// when none waits.
using System.Collections.Generic;

namespace QorExtensions
{
    public class Pool<T> where T : new()
    {
        public readonly List<T> available = new List<T>();

        public Pool(int count)
        {
            for (int i = 0; i < count; ++i)
                available.Add(new T());
        }

        public T Get()
        {
            if (available.Count == 0)
                return new T();
            T taken = available[0];
            available.RemoveAt(0);
            return taken;
        }

        public void Release(T item) { available.Add(item); }
    }
}
