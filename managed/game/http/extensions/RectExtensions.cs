// Rectangle overlap where touching edges count, and the corners of a
// rectangle grown by a margin. The engine's own Rect.Overlaps is strict and,
// being an instance method, wins over the extension syntax: call these as
// RectExtensions.Overlaps(a, b).
using System.Collections.Generic;
using QortaEngine;

namespace QorExtensions
{
    public static class RectExtensions
    {
        public static bool Overlaps(this Rect a, Rect b)
        {
            return a.x + a.width >= b.x && a.x <= b.x + b.width && a.y + a.height >= b.y && a.y <= b.y + b.height;
        }

        public static bool OverlapsAny(this Rect a, IEnumerable<Rect> others)
        {
            foreach (Rect other in others)
            {
                if (Overlaps(a, other))
                    return true;
            }
            return false;
        }

        // Bottom-left, top-left, top-right, bottom-right (y up).
        public static Vector2[] Corners(this Rect r, float margin)
        {
            float left = r.x - margin, right = r.x + r.width + margin;
            float bottom = r.y - margin, top = r.y + r.height + margin;
            return new[] { new Vector2(left, bottom), new Vector2(left, top), new Vector2(right, top), new Vector2(right, bottom) };
        }
    }
}
