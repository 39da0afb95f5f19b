// One control's entry in the automatic layout: how small and how large it may
// be, how much extra room it takes, and the rectangle the layout pass gave it.
using System;
using System.Text;

namespace QortaEngine
{
    internal class GUILayoutItem
    {
        GUIStyle m_ItemStyle = GUIStyle.none;
        public float leastWidth;
        public float mostWidth;
        public float leastHeight;
        public float mostHeight;
        public Rect placedRect = new Rect(0f, 0f, 0f, 0f);
        public int growWidth;
        public int growHeight;
        // The outer margin's sides as the layout arithmetic reads them, kept
        // with the style (or, for a group, set by its measuring).
        internal int marginLeft, marginRight, marginTop, marginBottom;
        // On the layout's free list (or walked there): no tree holds it.
        internal bool isFree;

        // Handed out where an item has no rectangle yet.
        internal static Rect placeholderRect = new Rect(0f, 0f, 1f, 1f);
        protected static int debugIndent;

        public GUILayoutItem(float leastWidth, float mostWidth, float leastHeight, float mostHeight, GUIStyle style)
        {
            this.leastWidth = leastWidth;
            this.mostWidth = mostWidth;
            this.leastHeight = leastHeight;
            this.mostHeight = mostHeight;
            itemStyle = style ?? GUIStyle.none;
        }

        public GUILayoutItem(float leastWidth, float mostWidth, float leastHeight, float mostHeight, GUIStyle style, GUILayoutHint[] hints)
        {
            this.leastWidth = leastWidth;
            this.mostWidth = mostWidth;
            this.leastHeight = leastHeight;
            this.mostHeight = mostHeight;
            itemStyle = style;
            ApplyHints(hints);
        }

        // Setting the style recomputes the stretch weights from it.
        public GUIStyle itemStyle
        {
            get { return m_ItemStyle; }
            set { m_ItemStyle = value; ApplyStyle(value); }
        }

        public virtual RectOffset OuterMargin { get { return itemStyle.margin; } }

        public virtual void MeasureWidth() {}

        public virtual void MeasureHeight() {}

        public virtual void PlaceHorizontally(float x, float width)
        {
            placedRect.x = x;
            placedRect.width = width;
        }

        public virtual void PlaceVertically(float y, float height)
        {
            placedRect.y = y;
            placedRect.height = height;
        }

        // A plain item taken back from the layout's free items: as new, made
        // with these arguments.
        internal void Reinit(float leastWidth, float mostWidth, float leastHeight, float mostHeight, GUIStyle style, GUILayoutHint[] hints)
        {
            this.leastWidth = leastWidth;
            this.mostWidth = mostWidth;
            this.leastHeight = leastHeight;
            this.mostHeight = mostHeight;
            placedRect = new Rect(0f, 0f, 0f, 0f);
            itemStyle = style;
            ApplyHints(hints);
        }

        public virtual void ApplyStyle(GUIStyle style)
        {
            style.KeepLayoutValues();
            growWidth = style.m_LayoutValues.fixedWidth == 0f && style.m_LayoutValues.stretchWidth != 0 ? 1 : 0;
            growHeight = style.m_LayoutValues.fixedHeight == 0f && style.m_LayoutValues.stretchHeight != 0 ? 1 : 0;
            m_ItemStyle = style;
            marginLeft = style.m_LayoutValues.marginLeft;
            marginRight = style.m_LayoutValues.marginRight;
            marginTop = style.m_LayoutValues.marginTop;
            marginBottom = style.m_LayoutValues.marginBottom;
        }

        // Later hints override earlier ones; a maximum below the minimum is raised to it.
        public virtual void ApplyHints(GUILayoutHint[] hints)
        {
            if (hints == null)
                return;
            for (int i = 0; i < hints.Length; ++i)
            {
                GUILayoutHint hint = hints[i];
                // A size that is no number asks for nothing: taken, it would
                // make every rectangle of the group no number too.
                if (hint.value is float && float.IsNaN((float)hint.value))
                    continue;
                switch (hint.kind)
                {
                    case GUILayoutHintKind.ExactWidth:
                        leastWidth = mostWidth = (float)hint.value;
                        growWidth = 0;
                        break;
                    case GUILayoutHintKind.ExactHeight:
                        leastHeight = mostHeight = (float)hint.value;
                        growHeight = 0;
                        break;
                    case GUILayoutHintKind.LeastWidth:
                        leastWidth = (float)hint.value;
                        if (mostWidth < leastWidth)
                            mostWidth = leastWidth;
                        break;
                    case GUILayoutHintKind.MostWidth:
                        mostWidth = (float)hint.value;
                        if (mostWidth < leastWidth)
                            leastWidth = mostWidth;
                        growWidth = 0;
                        break;
                    case GUILayoutHintKind.LeastHeight:
                        leastHeight = (float)hint.value;
                        if (mostHeight < leastHeight)
                            mostHeight = leastHeight;
                        break;
                    case GUILayoutHintKind.MostHeight:
                        mostHeight = (float)hint.value;
                        if (mostHeight < leastHeight)
                            leastHeight = mostHeight;
                        growHeight = 0;
                        break;
                    case GUILayoutHintKind.GrowWidth:
                        growWidth = (int)hint.value;
                        break;
                    case GUILayoutHintKind.GrowHeight:
                        growHeight = (int)hint.value;
                        break;
                }
            }
            if (mostWidth != 0f && mostWidth < leastWidth)
                mostWidth = leastWidth;
            if (mostHeight != 0f && mostHeight < leastHeight)
                mostHeight = leastHeight;
        }

        protected string Indent() { return new string(' ', debugIndent); }

        public override string ToString()
        {
            string styleName = itemStyle != null ? itemStyle.name : "(no style)";
            var text = new StringBuilder();
            text.Append(Indent());
            text.AppendFormat("{0} {1} x {2}-{3} y {4}-{5}", styleName, GetType().Name, placedRect.x, placedRect.x + placedRect.width,
                              placedRect.y, placedRect.y + placedRect.height);
            text.AppendFormat("   width {0}-{1}{2}, height {3}-{4}{5}", leastWidth, mostWidth, growWidth != 0 ? " (grows)" : "",
                              leastHeight, mostHeight, growHeight != 0 ? " (grows)" : "");
            return text.ToString();
        }
    }
}
