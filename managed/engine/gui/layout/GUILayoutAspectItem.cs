// An item of a fixed width-to-height ratio: its height follows the width it was placed at.
using System;

namespace QortaEngine
{
    internal sealed class GUILayoutAspectItem : GUILayoutItem
    {
        public float widthPerHeight;

        public GUILayoutAspectItem(float aspect, GUILayoutHint[] hints) : base(0f, 0f, 0f, 0f, GUIStyle.none)
        {
            widthPerHeight = aspect;
            ApplyHints(hints);
        }

        // A ratio of 0 or one that is not finite would give an endless or
        // undefined height that spoils the whole group; the item then keeps
        // the heights its hints gave it.
        public override void MeasureHeight()
        {
            if (widthPerHeight == 0f || float.IsNaN(widthPerHeight) || float.IsInfinity(widthPerHeight))
                return;
            leastHeight = mostHeight = placedRect.width / widthPerHeight;
        }
    }
}
