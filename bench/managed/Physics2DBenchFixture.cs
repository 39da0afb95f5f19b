// The managed side of the 2D query benchmark: RaycastNonAlloc along the row
// of colliders, n times, into one array kept for the whole run, and the
// managed bytes that many calls allocate.
using System;
using QortaEngine;

namespace Physics2DBench
{
    public static class Fixture
    {
        static RaycastHit2D[] s_Hits = new RaycastHit2D[8];

        public static int Cast(int count)
        {
            int total = 0;
            Vector2 origin = new Vector2(-5f, 0f);
            Vector2 direction = new Vector2(1f, 0f);
            for (int i = 0; i < count; ++i)
                total += Physics2D.RaycastNonAlloc(origin, direction, s_Hits, 2000f);
            return total;
        }

        // Bytes of the managed heap that 1,000 casts add (after one to warm up).
        public static int BytesPerThousand(int unused)
        {
            Cast(1);
            long before = GC.GetTotalMemory(false);
            Cast(1000);
            long after = GC.GetTotalMemory(false);
            return (int)(after - before);
        }
    }
}
