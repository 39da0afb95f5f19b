// Shuffling, random picks, indices that wrap around, and element-wise visits
// and maps of lists and arrays. Random indices come from RandomUtil, whose
// values stay below 1, so they are always inside the list.
using System;
using System.Collections.Generic;

namespace QorExtensions
{
    public static class ListExtensions
    {
        // Fisher-Yates from the end: one draw per position above the first.
        public static void Shuffle<T>(this IList<T> list)
        {
            int n = list.Count;
            while (n > 1)
            {
                --n;
                int k = (int)Math.Floor(RandomUtil.Value * (double)(n + 1));
                T swapped = list[k];
                list[k] = list[n];
                list[n] = swapped;
            }
        }

        public static T RandomElement<T>(this IList<T> list)
        {
            return list[RandomUtil.Range(0, list.Count)];
        }

        public static T PopRandom<T>(this IList<T> list)
        {
            int index = RandomUtil.Range(0, list.Count);
            T popped = list[index];
            list.RemoveAt(index);
            return popped;
        }

        public static T GetWrapped<T>(this IList<T> list, int index)
        {
            return list[Wrap(index, list.Count)];
        }

        public static T RemoveAtWrapped<T>(this IList<T> list, int index)
        {
            int at = Wrap(index, list.Count);
            T removed = list[at];
            list.RemoveAt(at);
            return removed;
        }

        // The index brought into [0, count) by whole turns of count.
        static int Wrap(int index, int count)
        {
            if (count <= 0)
                throw new IndexOutOfRangeException("An empty list has no index to wrap to");
            int wrapped = index % count;
            return wrapped < 0 ? wrapped + count : wrapped;
        }

        // The count is read before every element: what the callback appends
        // is visited too, and what it removes shortens the walk.
        public static void ForEach<T>(this IList<T> list, Action<T> action)
        {
            for (int i = 0; i < list.Count; ++i)
                action(list[i]);
        }

        public static void ForEach<T>(this T[] array, Action<T> action)
        {
            for (int i = 0; i < array.Length; ++i)
                action(array[i]);
        }

        public static void MapInPlace<T>(this IList<T> list, Func<T, T> map)
        {
            for (int i = 0; i < list.Count; ++i)
                list[i] = map(list[i]);
        }

        public static void MapInPlace<T>(this T[] array, Func<T, T> map)
        {
            for (int i = 0; i < array.Length; ++i)
                array[i] = map(array[i]);
        }
    }
}
