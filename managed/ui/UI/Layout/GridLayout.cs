// Places the children in a grid of equal cells; the children's own sizes are
// ignored. The column and row counts follow from the count rule, the rect's
// size and the child count. A fixed count below 1 counts as 1.
using System;

namespace QortaEngine.UI
{
    public enum GridCorner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 }
    public enum GridFillAxis { Horizontal = 0, Vertical = 1 }
    public enum GridCountRule { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 }

    public class GridLayout : LayoutContainerBase
    {
        [SerializeField] protected GridCorner m_OriginCorner = GridCorner.UpperLeft;
        [SerializeField] protected GridFillAxis m_FillAxis = GridFillAxis.Horizontal;
        [SerializeField] protected Vector2 m_CellSize = new Vector2(100f, 100f);
        [SerializeField] protected Vector2 m_CellSpacing = Vector2.zero;
        [SerializeField] protected GridCountRule m_CountRule = GridCountRule.Flexible;
        [SerializeField] protected int m_FixedCount = 2;

        public GridCorner originCorner { get { return m_OriginCorner; } set { SetLayoutValue(ref m_OriginCorner, value); } }
        public GridFillAxis fillAxis { get { return m_FillAxis; } set { SetLayoutValue(ref m_FillAxis, value); } }
        public Vector2 cellSize { get { return m_CellSize; } set { SetLayoutValue(ref m_CellSize, value); } }
        public Vector2 cellSpacing { get { return m_CellSpacing; } set { SetLayoutValue(ref m_CellSpacing, value); } }
        public GridCountRule countRule { get { return m_CountRule; } set { SetLayoutValue(ref m_CountRule, value); } }
        public int fixedCount { get { return m_FixedCount; } set { SetLayoutValue(ref m_FixedCount, value); } }

        Vector2 usedCellSize { get { return FiniteOrZero(m_CellSize); } }
        Vector2 usedCellSpacing { get { return FiniteOrZero(m_CellSpacing); } }

        // The stored count may be anything; the arithmetic divides by it.
        int UsableFixedCount { get { return Math.Max(1, m_FixedCount); } }

        static int CeilCount(int n, int count) { return (int)Math.Ceiling((float)n / count - 0.001f); }

        // At least 1; a cell step of 0 (or a size not a number) fits one.
        static int FitCount(float room, float step)
        {
            double count = Math.Floor(room / step);
            if (!(count >= 1.0) || double.IsInfinity(count))
                return 1;
            return count >= int.MaxValue ? int.MaxValue : (int)count;
        }

        int ColumnsThatFit(float width)
        {
            Vector2 cell = usedCellSize, gap = usedCellSpacing;
            return FitCount(width - MarginAlong(0) + gap.x + 0.001f, cell.x + gap.x);
        }

        int RowsThatFit(float height)
        {
            Vector2 cell = usedCellSize, gap = usedCellSpacing;
            return FitCount(height - MarginAlong(1) + gap.y + 0.001f, cell.y + gap.y);
        }

        public override void MeasureWidth()
        {
            base.MeasureWidth();
            int n = layoutChildren.Count;
            int minColumns, preferredColumns;
            if (m_CountRule == GridCountRule.FixedColumnCount)
                minColumns = preferredColumns = UsableFixedCount;
            else if (m_CountRule == GridCountRule.FixedRowCount)
                minColumns = preferredColumns = CeilCount(n, UsableFixedCount);
            else
            {
                minColumns = 1;
                preferredColumns = (int)Math.Ceiling(Math.Sqrt(n));
            }
            float ph = MarginAlong(0), cx = usedCellSize.x, sx = usedCellSpacing.x;
            StoreTotals(ph + (cx + sx) * minColumns - sx, ph + (cx + sx) * preferredColumns - sx, -1f, 0);
        }

        public override void MeasureHeight()
        {
            int n = layoutChildren.Count;
            int rows;
            if (m_CountRule == GridCountRule.FixedColumnCount)
                rows = CeilCount(n, UsableFixedCount);
            else if (m_CountRule == GridCountRule.FixedRowCount)
                rows = UsableFixedCount;
            else
                rows = (int)Math.Ceiling((float)n / ColumnsThatFit(RectSize(0)));
            float cy = usedCellSize.y, sy = usedCellSpacing.y;
            float height = MarginAlong(1) + (cy + sy) * rows - sy;
            StoreTotals(height, height, -1f, 1);
        }

        // Sizes only: every position is set by ApplyHeight, which runs after.
        public override void ApplyWidth()
        {
            var children = layoutChildren;
            for (int i = 0; i < children.Count; ++i)
            {
                RectTransform child = children[i];
                if (child == null)
                    continue;
                child.anchorMin = new Vector2(0f, 1f);
                child.anchorMax = new Vector2(0f, 1f);
                child.sizeDelta = usedCellSize;
            }
        }

        static int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

        public override void ApplyHeight()
        {
            var children = layoutChildren;
            int n = children.Count;
            if (n == 0)
                return;
            int cellsX, cellsY;
            if (m_CountRule == GridCountRule.FixedColumnCount)
            {
                cellsX = UsableFixedCount;
                cellsY = CeilCount(n, cellsX);
            }
            else if (m_CountRule == GridCountRule.FixedRowCount)
            {
                cellsY = UsableFixedCount;
                cellsX = CeilCount(n, cellsY);
            }
            else
            {
                cellsX = ColumnsThatFit(RectSize(0));
                cellsY = RowsThatFit(RectSize(1));
            }
            int cornerX = (int)m_OriginCorner % 2, cornerY = (int)m_OriginCorner / 2;
            int perLine, usedX, usedY;
            if (m_FillAxis == GridFillAxis.Horizontal)
            {
                perLine = cellsX;
                usedX = ClampInt(cellsX, 1, n);
                usedY = ClampInt(cellsY, 1, (int)Math.Ceiling((float)n / perLine));
            }
            else
            {
                perLine = cellsY;
                usedY = ClampInt(cellsY, 1, n);
                usedX = ClampInt(cellsX, 1, (int)Math.Ceiling((float)n / perLine));
            }
            Vector2 cell = usedCellSize, gap = usedCellSpacing;
            float cx = cell.x, cy = cell.y, sx = gap.x, sy = gap.y;
            float startX = AlignedStart(0, usedX * cx + (usedX - 1) * sx);
            float startY = AlignedStart(1, usedY * cy + (usedY - 1) * sy);
            for (int i = 0; i < n; ++i)
            {
                int col, row;
                if (m_FillAxis == GridFillAxis.Horizontal)
                {
                    col = i % perLine;
                    row = i / perLine;
                }
                else
                {
                    col = i / perLine;
                    row = i % perLine;
                }
                if (cornerX == 1)
                    col = usedX - 1 - col;
                if (cornerY == 1)
                    row = usedY - 1 - row;
                PlaceChild(children[i], 0, startX + (cx + sx) * col, cx);
                PlaceChild(children[i], 1, startY + (cy + sy) * row, cy);
            }
        }
    }
}
