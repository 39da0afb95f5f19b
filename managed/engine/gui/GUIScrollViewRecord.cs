// What a scroll view keeps between GUI events under its control ID: where it
// is, what part of its content shows, the content's extent and the scroll
// position; a pending request carries a scroll to the view's next begin.
using System;

namespace QortaEngine
{
    internal class GUIScrollViewRecord
    {
        public Rect position;
        public Rect visibleRect;
        public Rect viewRect;
        public Vector2 scrollPosition;
        public bool apply;

        public void ScrollTo(Rect position) { ScrollTowards(position, float.PositiveInfinity); }

        // Whether the rectangle is not fully in view yet; moves at most maxDelta towards it.
        public bool ScrollTowards(Rect position, float maxDelta)
        {
            Vector2 delta = ScrollNeeded(position);
            if (delta.x * delta.x + delta.y * delta.y < 0.0001f)
                return false;
            if (maxDelta == 0f)
                return true;
            float length = (float)Math.Sqrt(delta.x * delta.x + delta.y * delta.y);
            if (length > maxDelta)
                delta = new Vector2(delta.x / length * maxDelta, delta.y / length * maxDelta);
            scrollPosition += delta;
            apply = true;
            return true;
        }

        // The smallest change of the scroll position that shows the rectangle,
        // never scrolling past the content; a rectangle larger than the view
        // is taken by its middle.
        public Vector2 ScrollNeeded(Rect position)
        {
            Rect visible = visibleRect;
            visible.x += scrollPosition.x;
            visible.y += scrollPosition.y;
            float excess = position.width - visibleRect.width;
            if (excess > 0f)
            {
                position.width -= excess;
                position.x += excess * 0.5f;
            }
            excess = position.height - visibleRect.height;
            if (excess > 0f)
            {
                position.height -= excess;
                position.y += excess * 0.5f;
            }
            Vector2 delta = Vector2.zero;
            if (position.x + position.width > visible.x + visible.width)
                delta.x = position.x + position.width - (visible.x + visible.width);
            else if (position.x < visible.x)
                delta.x = position.x - visible.x;
            if (position.y + position.height > visible.y + visible.height)
                delta.y = position.y + position.height - (visible.y + visible.height);
            else if (position.y < visible.y)
                delta.y = position.y - visible.y;
            Rect content = viewRect;
            content.width = Math.Max(content.width, visibleRect.width);
            content.height = Math.Max(content.height, visibleRect.height);
            delta.x = Mathf.Clamp(delta.x, content.x - scrollPosition.x, content.x + content.width - visibleRect.width - scrollPosition.x);
            delta.y = Mathf.Clamp(delta.y, content.y - scrollPosition.y, content.y + content.height - visibleRect.height - scrollPosition.y);
            return delta;
        }
    }
}
