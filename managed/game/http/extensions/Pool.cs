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

        // The same object released twice waits once, so it is never handed
        // out twice. Values (structs) are not objects and are all kept.
        public void Release(T item)
        {
            if (!typeof(T).IsValueType)
            {
                foreach (T waiting in available)
                {
                    if (ReferenceEquals(waiting, item))
                        return;
                }
            }
            available.Add(item);
        }
    }
}
