// A selection grid's item: cells of one size in rows of a given number of
// columns, sized from the cell style, the hints or the widest and tallest content.
using System;

namespace QortaEngine
{
    internal sealed class GUILayoutGridItem : GUILayoutItem
    {
        public int cellCount;
        public int columns;
        public float leastCellWidth = -1f;
        public float mostCellWidth = -1f;
        public float leastCellHeight = -1f;
        public float mostCellHeight = -1f;

        public GUILayoutGridItem(GUIContent[] contents, int columns, GUIStyle cellStyle, GUILayoutHint[] hints)
            : base(0f, 0f, 0f, 0f, GUIStyle.none)
        {
            cellCount = contents.Length;
            this.columns = columns;
            ApplyStyle(cellStyle);
            ApplyHints(hints);
            if (columns == 0 || cellCount == 0)
                return;
            RectOffset margin = cellStyle.margin;
            int hSpacing = Math.Max(margin.left, margin.right) * (columns - 1);
            int vSpacing = Math.Max(margin.top, margin.bottom) * (RowCount() - 1);
            if (cellStyle.fixedWidth != 0f)
                leastCellWidth = mostCellWidth = cellStyle.fixedWidth;
            if (cellStyle.fixedHeight != 0f)
                leastCellHeight = mostCellHeight = cellStyle.fixedHeight;
            if (leastCellWidth == -1f)
            {
                if (leastWidth != 0f)
                    leastCellWidth = (leastWidth - hSpacing) / columns;
                if (mostWidth != 0f)
                    mostCellWidth = (mostWidth - hSpacing) / columns;
            }
            if (leastCellHeight == -1f)
            {
                if (leastHeight != 0f)
                    leastCellHeight = (leastHeight - vSpacing) / RowCount();
                if (mostHeight != 0f)
                    mostCellHeight = (mostHeight - vSpacing) / RowCount();
            }
            if (leastCellWidth == -1f || mostCellWidth == -1f || leastCellHeight == -1f || mostCellHeight == -1f)
            {
                float w = 0f, h = 0f;
                foreach (GUIContent content in contents)
                {
                    Vector2 size = cellStyle.CalcSize(content);
                    w = Math.Max(w, size.x);
                    h = Math.Max(h, size.y);
                }
                if (leastCellWidth == -1f)
                    leastCellWidth = mostCellWidth != -1f ? Math.Min(w, mostCellWidth) : w;
                if (mostCellWidth == -1f)
                    mostCellWidth = leastCellWidth != -1f ? Math.Max(w, leastCellWidth) : w;
                if (leastCellHeight == -1f)
                    leastCellHeight = mostCellHeight != -1f ? Math.Min(h, mostCellHeight) : h;
                if (mostCellHeight == -1f)
                    mostCellHeight = Math.Max(mostHeight, leastCellHeight);
            }
            leastWidth = leastCellWidth * columns + hSpacing;
            mostWidth = mostCellWidth * columns + hSpacing;
            leastHeight = leastCellHeight * RowCount() + vSpacing;
            mostHeight = mostCellHeight * RowCount() + vSpacing;
        }

        public int RowCount() { return cellCount / columns + (cellCount % columns != 0 ? 1 : 0); }

        // A selection grid's rectangle: recorded on the layout event, read back on the others.
        internal static Rect ReserveGridRect(GUIContent[] contents, int columns, GUIStyle style, GUILayoutHint[] hints)
        {
            switch (Event.current.type)
            {
                case GUIEventKind.LayoutPass:
                    GUILayoutUtility.CurrentGroup.Append(new GUILayoutGridItem(contents, columns, style, hints));
                    return new Rect(0f, 0f, 0f, 0f);
                case GUIEventKind.Consumed:
                    return placeholderRect;
                default:
                    return GUILayoutUtility.CurrentGroup.TakeNext().placedRect;
            }
        }
    }
}
