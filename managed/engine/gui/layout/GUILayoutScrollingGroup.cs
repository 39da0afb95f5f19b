// The group of an auto-layout scroll view: its content may be larger than
// the view, so it measures what the content asks for, shrinks its own
// minimum, and places the content at full size inside the scrolled area.
using System;

namespace QortaEngine
{
    internal sealed class GUILayoutScrollingGroup : GUILayoutItemGroup
    {
        // Below this a scrolling view never asks for more room.
        const float kLeastScrollingSize = 32f;

        public GUIStyle horizontalBarStyle;
        public GUIStyle verticalBarStyle;
        public float measuredLeastWidth;
        public float measuredMostWidth;
        public float measuredLeastHeight;
        public float measuredMostHeight;
        public float innerWidth;
        public float innerHeight;
        public bool scrollsHorizontally = true;
        public bool scrollsVertically = true;
        public bool needsHorizontalBar;
        public bool needsVerticalBar;

        public override void MeasureWidth()
        {
            float hintLeast = leastWidth, hintMost = mostWidth;
            if (scrollsHorizontally)
                leastWidth = mostWidth = 0f;
            base.MeasureWidth();
            measuredLeastWidth = leastWidth;
            measuredMostWidth = mostWidth;
            if (!scrollsHorizontally)
                return;
            leastWidth = Math.Min(leastWidth, kLeastScrollingSize);
            if (hintLeast != 0f)
                leastWidth = hintLeast;
            if (hintMost != 0f)
            {
                mostWidth = hintMost;
                growWidth = 0;
            }
        }

        public override void PlaceHorizontally(float x, float width)
        {
            float cw = width;
            if (needsVerticalBar)
                cw -= verticalBarStyle.fixedWidth + verticalBarStyle.margin.left;
            if (scrollsHorizontally && cw < measuredLeastWidth)
            {
                needsHorizontalBar = true;
                leastWidth = measuredLeastWidth;
                mostWidth = measuredMostWidth;
                base.PlaceHorizontally(x, measuredLeastWidth);
                placedRect.width = width;
                innerWidth = measuredLeastWidth;
                return;
            }
            needsHorizontalBar = false;
            if (scrollsHorizontally)
            {
                leastWidth = measuredLeastWidth;
                mostWidth = measuredMostWidth;
            }
            base.PlaceHorizontally(x, cw);
            placedRect.width = width;
            innerWidth = cw;
        }

        public override void MeasureHeight()
        {
            float hintLeast = leastHeight, hintMost = mostHeight;
            if (scrollsVertically)
                leastHeight = mostHeight = 0f;
            base.MeasureHeight();
            measuredLeastHeight = leastHeight;
            measuredMostHeight = mostHeight;
            if (needsHorizontalBar)
            {
                float bar = horizontalBarStyle.fixedHeight + horizontalBarStyle.margin.top;
                leastHeight += bar;
                mostHeight += bar;
            }
            if (!scrollsVertically)
                return;
            leastHeight = Math.Min(leastHeight, kLeastScrollingSize);
            if (hintLeast != 0f)
                leastHeight = hintLeast;
            if (hintMost != 0f)
            {
                mostHeight = hintMost;
                growHeight = 0;
            }
        }

        public override void PlaceVertically(float y, float height)
        {
            float ch = height;
            if (needsHorizontalBar)
                ch -= horizontalBarStyle.fixedHeight + horizontalBarStyle.margin.top;
            if (scrollsVertically && ch < measuredLeastHeight)
            {
                if (!needsHorizontalBar && !needsVerticalBar)
                {
                    // The vertical bar appears now: the content narrows by it and is measured again.
                    float width = placedRect.width;
                    innerWidth = placedRect.width - verticalBarStyle.fixedWidth - verticalBarStyle.margin.left;
                    if (innerWidth < measuredLeastWidth)
                        innerWidth = measuredLeastWidth;
                    PlaceHorizontally(placedRect.x, innerWidth);
                    MeasureHeight();
                    placedRect.width = width;
                }
                float least = leastHeight, most = mostHeight;
                leastHeight = measuredLeastHeight;
                mostHeight = measuredMostHeight;
                base.PlaceVertically(y, measuredLeastHeight);
                leastHeight = least;
                mostHeight = most;
                placedRect.height = height;
                innerHeight = measuredLeastHeight;
                return;
            }
            if (scrollsVertically)
            {
                leastHeight = measuredLeastHeight;
                mostHeight = measuredMostHeight;
            }
            base.PlaceVertically(y, ch);
            placedRect.height = height;
            innerHeight = ch;
        }
    }
}
