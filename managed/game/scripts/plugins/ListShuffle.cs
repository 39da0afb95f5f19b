// Shuffles a list in place (Fisher-Yates), seeded by the clock.
using System;
using System.Collections.Generic;

public static class ListShuffle
{
    public static void Shuffle<T>(IList<T> list) { Shuffle(list, new Random()); }

    public static void Shuffle<T>(IList<T> list, Random random)
    {
        int n = list.Count;
        while (n > 1)
        {
            int k = random.Next(n);
            --n;
            T swapped = list[k];
            list[k] = list[n];
            list[n] = swapped;
        }
    }
}
