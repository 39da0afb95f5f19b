// What a scroll view keeps between GUI events under its control ID: where it
// is, what part of its content shows, the content's extent and the scroll
// position; a pending request carries a scroll to the view's next begin.
using System;

namespace QortaEngine
{
    internal class GUIScrollViewRecord
    {
        public Rect viewScreenRect;
        public Rect shownRect;
        public Rect contentRect;
        public Vector2 scrollOffset;
        public bool pendingApply;

        public void RevealRect(Rect target) { RevealRectStep(target, float.PositiveInfinity); }

        // Whether the rectangle is not fully in view yet; moves at most maxDelta towards it.
        public bool RevealRectStep(Rect target, float maxDelta)
        {
            Vector2 delta = RevealOffset(target);
            if (delta.x * delta.x + delta.y * delta.y < 0.0001f)
                return false;
            if (maxDelta == 0f)
                return true;
            float length = (float)Math.Sqrt(delta.x * delta.x + delta.y * delta.y);
            if (length > maxDelta)
                delta = new Vector2(delta.x / length * maxDelta, delta.y / length * maxDelta);
            scrollOffset += delta;
            pendingApply = true;
            return true;
        }

        // The smallest change of the scroll position that shows the rectangle,
        // never scrolling past the content; a rectangle larger than the view
        // is taken by its middle.
        public Vector2 RevealOffset(Rect target)
        {
            Rect visible = shownRect;
            visible.x += scrollOffset.x;
            visible.y += scrollOffset.y;
            float excess = target.width - shownRect.width;
            if (excess > 0f)
            {
                target.width -= excess;
                target.x += excess * 0.5f;
            }
            excess = target.height - shownRect.height;
            if (excess > 0f)
            {
                target.height -= excess;
                target.y += excess * 0.5f;
            }
            Vector2 delta = Vector2.zero;
            if (target.x + target.width > visible.x + visible.width)
                delta.x = target.x + target.width - (visible.x + visible.width);
            else if (target.x < visible.x)
                delta.x = target.x - visible.x;
            if (target.y + target.height > visible.y + visible.height)
                delta.y = target.y + target.height - (visible.y + visible.height);
            else if (target.y < visible.y)
                delta.y = target.y - visible.y;
            Rect content = contentRect;
            content.width = Math.Max(content.width, shownRect.width);
            content.height = Math.Max(content.height, shownRect.height);
            delta.x = Mathf.Clamp(delta.x, content.x - scrollOffset.x, content.x + content.width - shownRect.width - scrollOffset.x);
            delta.y = Mathf.Clamp(delta.y, content.y - scrollOffset.y, content.y + content.height - shownRect.height - scrollOffset.y);
            return delta;
        }
    }
}
