// A layout item that stacks its children vertically or horizontally: the
// four layout steps (measure widths, place across, measure heights, place
// down) carry all of the layout arithmetic, and the read index hands the
// children's rectangles back to the later events of a frame.
using System;
using System.Collections.Generic;
using System.Text;

namespace QortaEngine
{
    internal class GUILayoutItemGroup : GUILayoutItem
    {
        public List<GUILayoutItem> items = new List<GUILayoutItem>();
        // The group's own outer margin lives in the item's margin sides; the
        // offset object is made only when asked for.
        RectOffset m_OwnMargin;
        public bool stacksVertically = true;
        public bool resetOrigin;
        public float gap;
        public bool isWindowTop;
        public int ownerWindowId = -1;
        public int readIndex;
        public int stretchWeightX = 100;
        public int stretchWeightY = 100;
        public bool absorbMarginsX;
        public bool absorbMarginsY;
        public float contentLeastWidth = 100f;
        public float contentMostWidth = 100f;
        public float contentLeastHeight = 100f;
        public float contentMostHeight = 100f;

        public GUILayoutItemGroup() : base(0f, 0f, 0f, 0f, GUIStyle.none) {}

        public GUILayoutItemGroup(GUIStyle style, GUILayoutHint[] hints) : base(0f, 0f, 0f, 0f, style)
        {
            if (hints != null)
                ApplyHints(hints);
            CopyMargin(style);
        }

        void CopyMargin(GUIStyle style)
        {
            Internal_StyleLayoutValues values = style.LayoutValues;
            SetOwnMargin(values.marginLeft, values.marginRight, values.marginTop, values.marginBottom);
        }

        void SetOwnMargin(int left, int right, int top, int bottom)
        {
            marginLeft = left;
            marginRight = right;
            marginTop = top;
            marginBottom = bottom;
            if (m_OwnMargin != null)
                SyncOwnMargin();
        }

        void SyncOwnMargin()
        {
            m_OwnMargin.left = marginLeft;
            m_OwnMargin.right = marginRight;
            m_OwnMargin.top = marginTop;
            m_OwnMargin.bottom = marginBottom;
        }

        public RectOffset ownMargin
        {
            get
            {
                if (m_OwnMargin == null)
                {
                    m_OwnMargin = new RectOffset();
                    SyncOwnMargin();
                }
                return m_OwnMargin;
            }
        }

        public override RectOffset OuterMargin { get { return ownMargin; } }

        public override void ApplyStyle(GUIStyle style)
        {
            base.ApplyStyle(style);
            CopyMargin(style);
        }

        public override void ApplyHints(GUILayoutHint[] hints)
        {
            if (hints == null)
                return;
            base.ApplyHints(hints);
            foreach (GUILayoutHint hint in hints)
            {
                switch (hint.kind)
                {
                    case GUILayoutHintKind.ExactWidth:
                    case GUILayoutHintKind.LeastWidth:
                    case GUILayoutHintKind.MostWidth:
                        absorbMarginsY = true;
                        break;
                    case GUILayoutHintKind.ExactHeight:
                    case GUILayoutHintKind.LeastHeight:
                    case GUILayoutHintKind.MostHeight:
                        absorbMarginsX = true;
                        break;
                    case GUILayoutHintKind.ItemSpacing:
                        gap = (int)hint.value;
                        break;
                }
            }
        }

        // Back to the state of a new plain group, for a layout event that
        // would otherwise make one: the cache's top and free-group holders are
        // reused from frame to frame.
        internal void ResetAsNew()
        {
            items.Clear();
            stacksVertically = true;
            resetOrigin = false;
            gap = 0f;
            isWindowTop = false;
            ownerWindowId = -1;
            readIndex = 0;
            stretchWeightX = stretchWeightY = 100;
            absorbMarginsX = absorbMarginsY = false;
            contentLeastWidth = contentMostWidth = contentLeastHeight = contentMostHeight = 100f;
            leastWidth = mostWidth = leastHeight = mostHeight = 0f;
            placedRect = new Rect(0f, 0f, 0f, 0f);
            itemStyle = GUIStyle.none;
        }

        public void Append(GUILayoutItem item) { items.Add(item); }

        public void RewindCursor() { readIndex = 0; }

        public GUILayoutItem TakeNext()
        {
            if (readIndex >= items.Count)
                throw PastTheEnd();
            return items[readIndex++];
        }

        public Rect PeekNextRect()
        {
            if (readIndex >= items.Count)
                throw PastTheEnd();
            return items[readIndex].placedRect;
        }

        ArgumentException PastTheEnd()
        {
            Event current = Event.current;
            return new ArgumentException("Getting control " + readIndex + "'s position in a group with only " + items.Count +
                                         " controls when doing " + (current != null ? current.rawType.ToString() : "no event") +
                                         ": the GUI code must make the same controls in every event of a frame.");
        }

        public Rect LastTakenRect()
        {
            if (readIndex == 0)
            {
                Debug.LogLevel2("You cannot call GetLast immediately after beginning a group: no control has been taken yet.");
                return placeholderRect;
            }
            if (readIndex > items.Count)
            {
                Event current = Event.current;
                Debug.LogLevel2("Getting control " + readIndex + "'s position in a group with only " + items.Count +
                               " controls when doing " + (current != null ? current.type.ToString() : "no event"));
                return placeholderRect;
            }
            return items[readIndex - 1].placedRect;
        }

        static bool IsSpacer(GUILayoutItem item) { return ReferenceEquals(item.itemStyle, GUILayoutUtility.SpacerStyleObject); }

        // Across the stacking axis: the widest child with its margins, less the
        // smallest side margins, which the group passes on or pads with.
        void MeasureAcross(bool widths, out int lead, out int trail, out int weight)
        {
            lead = trail = weight = 0;
            bool first = true;
            float least = 0f, most = 0f;
            foreach (GUILayoutItem c in items)
            {
                if (widths)
                    c.MeasureWidth();
                else
                    c.MeasureHeight();
                if (!IsSpacer(c))
                {
                    int l = widths ? c.marginLeft : c.marginTop, r = widths ? c.marginRight : c.marginBottom;
                    if (first)
                    {
                        lead = l;
                        trail = r;
                        first = false;
                    }
                    else
                    {
                        lead = Math.Min(lead, l);
                        trail = Math.Min(trail, r);
                    }
                    if (widths)
                    {
                        least = Math.Max(c.leastWidth + (c.marginLeft + c.marginRight), least);
                        most = Math.Max(c.mostWidth + (c.marginLeft + c.marginRight), most);
                    }
                    else
                    {
                        // Heights across a row take no margins.
                        least = Math.Max(c.leastHeight, least);
                        most = Math.Max(c.mostHeight, most);
                    }
                }
                weight += widths ? c.growWidth : c.growHeight;
            }
            if (widths)
            {
                contentLeastWidth = least - (lead + trail);
                contentMostWidth = most - (lead + trail);
            }
            else
            {
                contentLeastHeight = least;
                contentMostHeight = most;
            }
        }

        // Along the stacking axis: the sizes add up, neighbouring margins overlap
        // and spacers add neither gap nor margin.
        void MeasureAlong(bool widths, out int lead, out int trail, out int weight)
        {
            lead = trail = weight = 0;
            int last = 0;
            bool first = true;
            float least = 0f, most = 0f;
            foreach (GUILayoutItem c in items)
            {
                if (widths)
                    c.MeasureWidth();
                else
                    c.MeasureHeight();
                float cl = widths ? c.leastWidth : c.leastHeight, cm = widths ? c.mostWidth : c.mostHeight;
                if (IsSpacer(c))
                {
                    least += cl;
                    most += cm;
                }
                else
                {
                    int between = first ? 0 : Math.Max(last, widths ? c.marginLeft : c.marginTop);
                    first = false;
                    least += cl + gap + between;
                    most += cm + gap + between;
                    last = widths ? c.marginRight : c.marginBottom;
                }
                weight += widths ? c.growWidth : c.growHeight;
            }
            least -= gap;
            most -= gap;
            if (items.Count > 0)
            {
                lead = widths ? items[0].marginLeft : items[0].marginTop;
                trail = last;
            }
            if (widths)
            {
                contentLeastWidth = least;
                contentMostWidth = most;
            }
            else
            {
                contentLeastHeight = least;
                contentMostHeight = most;
            }
        }

        public override void MeasureWidth() { Measure(true); }

        public override void MeasureHeight() { Measure(false); }

        // Along one axis: the children's combined sizes, then the padding (or
        // the children's margins passed on as the group's own), the stretch
        // and the style's fixed size.
        void Measure(bool widths)
        {
            GUIStyle style = itemStyle;
            Internal_StyleLayoutValues values = style.LayoutValues;
            if (items.Count == 0)
            {
                if (widths)
                    leastWidth = mostWidth = values.paddingLeft + values.paddingRight;
                else
                    leastHeight = mostHeight = values.paddingTop + values.paddingBottom;
                return;
            }
            int lead, trail, weight;
            if (stacksVertically == widths)
                MeasureAcross(widths, out lead, out trail, out weight);
            else
                MeasureAlong(widths, out lead, out trail, out weight);
            float padLead = 0f, padTrail = 0f;
            if (style != GUIStyle.none || (widths ? absorbMarginsX : absorbMarginsY))
            {
                padLead = Math.Max(widths ? values.paddingLeft : values.paddingTop, lead);
                padTrail = Math.Max(widths ? values.paddingRight : values.paddingBottom, trail);
            }
            else if (widths)
            {
                SetOwnMargin(lead, trail, marginTop, marginBottom);
            }
            else
            {
                SetOwnMargin(marginLeft, marginRight, lead, trail);
            }
            if (widths)
            {
                stretchWeightX = weight;
                Settle(ref leastWidth, ref mostWidth, ref growWidth, contentLeastWidth, contentMostWidth, padLead + padTrail, weight,
                       values.stretchWidth != 0, values.fixedWidth);
            }
            else
            {
                stretchWeightY = weight;
                Settle(ref leastHeight, ref mostHeight, ref growHeight, contentLeastHeight, contentMostHeight, padLead + padTrail, weight,
                       values.stretchHeight != 0, values.fixedHeight);
            }
        }

        // A maximum a hint set stops the stretch; a fixed size overrides both.
        static void Settle(ref float least, ref float most, ref int grow, float contentLeast, float contentMost, float pad, int weight,
                           bool stretch, float fixedSize)
        {
            least = Math.Max(least, contentLeast + pad);
            if (most == 0f)
            {
                grow += weight + (stretch ? 1 : 0);
                most = contentMost + pad;
            }
            else
            {
                grow = 0;
            }
            most = Math.Max(most, least);
            if (fixedSize != 0f)
            {
                least = most = fixedSize;
                grow = 0;
            }
        }

        static void Place(GUILayoutItem c, bool widths, float at, float size)
        {
            if (widths)
                c.PlaceHorizontally(at, size);
            else
                c.PlaceVertically(at, size);
        }

        // Every child spans the group across the stacking axis: a stretching one
        // fills it, another is held to its own range.
        void PlaceAcross(bool widths, float at, float size)
        {
            GUIStyle style = itemStyle;
            if (style != GUIStyle.none)
            {
                Internal_StyleLayoutValues values = style.LayoutValues;
                int padLead = widths ? values.paddingLeft : values.paddingTop, padTrail = widths ? values.paddingRight : values.paddingBottom;
                foreach (GUILayoutItem c in items)
                {
                    float l = Math.Max(widths ? c.marginLeft : c.marginTop, padLead);
                    float cs = size - Math.Max(widths ? c.marginRight : c.marginBottom, padTrail) - l;
                    PlaceClamped(c, widths, at + l, cs);
                }
                return;
            }
            float at1 = at - (widths ? marginLeft : marginTop);
            float size1 = size + (widths ? marginLeft + marginRight : marginTop + marginBottom);
            foreach (GUILayoutItem c in items)
            {
                PlaceClamped(c, widths, at1 + (widths ? c.marginLeft : c.marginTop),
                             size1 - (widths ? c.marginLeft + c.marginRight : c.marginTop + c.marginBottom));
            }
        }

        static void PlaceClamped(GUILayoutItem c, bool widths, float at, float size)
        {
            bool grows = (widths ? c.growWidth : c.growHeight) != 0;
            if (!grows)
                size = widths ? Mathf.Clamp(size, c.leastWidth, c.mostWidth) : Mathf.Clamp(size, c.leastHeight, c.mostHeight);
            Place(c, widths, at, size);
        }

        // Along the stacking axis: every child at the same fraction between its
        // minimum and maximum, room beyond the maxima to the stretching children
        // by weight, on whole points.
        void PlaceAlong(bool widths, float at, float size)
        {
            GUIStyle style = itemStyle;
            if (style != GUIStyle.none)
            {
                Internal_StyleLayoutValues values = style.LayoutValues;
                float padLead = widths ? values.paddingLeft : values.paddingTop, padTrail = widths ? values.paddingRight : values.paddingBottom;
                if (items.Count > 0)
                {
                    GUILayoutItem firstItem = items[0], lastItem = items[items.Count - 1];
                    padLead = Math.Max(padLead, widths ? firstItem.marginLeft : firstItem.marginTop);
                    padTrail = Math.Max(padTrail, widths ? lastItem.marginRight : lastItem.marginBottom);
                }
                at += padLead;
                size -= padLead + padTrail;
            }
            float contentLeast = widths ? contentLeastWidth : contentLeastHeight;
            float contentMost = widths ? contentMostWidth : contentMostHeight;
            int weight = widths ? stretchWeightX : stretchWeightY;
            float avail = size - gap * (items.Count - 1);
            float t = 0f;
            if (contentLeast != contentMost)
                t = Mathf.Clamp((avail - contentLeast) / (contentMost - contentLeast), 0f, 1f);
            float extraPerWeight = 0f;
            if (avail > contentMost && weight > 0)
                extraPerWeight = (avail - contentMost) / weight;
            int last = 0;
            bool first = true;
            foreach (GUILayoutItem c in items)
            {
                float cs = widths ? Mathf.Lerp(c.leastWidth, c.mostWidth, t) + extraPerWeight * c.growWidth
                                  : Mathf.Lerp(c.leastHeight, c.mostHeight, t) + extraPerWeight * c.growHeight;
                if (!IsSpacer(c))
                {
                    int lead = first ? 0 : (widths ? c.marginLeft : c.marginTop);
                    first = false;
                    at += Math.Max(last, lead);
                    last = widths ? c.marginRight : c.marginBottom;
                }
                Place(c, widths, Mathf.Round(at), Mathf.Round(cs));
                at += cs + gap;
            }
        }

        public override void PlaceHorizontally(float x, float width)
        {
            base.PlaceHorizontally(x, width);
            if (resetOrigin)
                x = 0f;
            if (stacksVertically)
                PlaceAcross(true, x, width);
            else
                PlaceAlong(true, x, width);
        }

        public override void PlaceVertically(float y, float height)
        {
            base.PlaceVertically(y, height);
            if (items.Count == 0)
                return;
            if (resetOrigin)
                y = 0f;
            if (stacksVertically)
                PlaceAlong(false, y, height);
            else
                PlaceAcross(false, y, height);
        }

        public override string ToString()
        {
            var text = new StringBuilder();
            text.Append(base.ToString()).Append(" content height ").Append(contentLeastHeight).Append(" {\n");
            debugIndent += 4;
            foreach (GUILayoutItem c in items)
                text.Append(c.ToString()).Append("\n");
            debugIndent -= 4;
            text.Append(Indent()).Append("}");
            return text.ToString();
        }
    }
}
