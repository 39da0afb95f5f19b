// One pool of lists per element type; a list comes back cleared.
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public static class SharedListPool<T>
    {
        static readonly System.Action<List<T>> s_ClearOnReturn = ClearList;
        static readonly RecyclePool<List<T>> s_Pool = new RecyclePool<List<T>>(null, s_ClearOnReturn);

        static void ClearList(List<T> list) { list.Clear(); }

        public static List<T> Take() { return s_Pool.Take(); }
        public static void Give(List<T> list) { s_Pool.Give(list); }
    }
}
