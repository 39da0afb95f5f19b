// Rows place their children left to right, columns top to bottom. Along the
// main axis children get their minimum, move towards their preferred size as
// room allows, then share the surplus by flexibility; across it each child
// fills the inner size within its own bounds.
namespace QortaEngine.UI
{
    public abstract class LinearLayoutBase : LayoutContainerBase
    {
        [SerializeField] protected float m_Spacing;
        [SerializeField] protected bool m_ExpandChildWidth = true;
        [SerializeField] protected bool m_ExpandChildHeight = true;

        public float spacing { get { return m_Spacing; } set { SetLayoutValue(ref m_Spacing, value); } }

        // A spacing that is not a number or endless would place every child at NaN: it counts as none.
        float usedSpacing { get { return FiniteOrZero(m_Spacing); } }
        public bool expandChildWidth { get { return m_ExpandChildWidth; } set { SetLayoutValue(ref m_ExpandChildWidth, value); } }
        public bool expandChildHeight { get { return m_ExpandChildHeight; } set { SetLayoutValue(ref m_ExpandChildHeight, value); } }

        // Each child's sizes along an axis as its measure found them: the
        // arrange of that axis runs right after and reads them again.
        readonly System.Collections.Generic.List<Vector3>[] m_ChildSizes =
            { new System.Collections.Generic.List<Vector3>(), new System.Collections.Generic.List<Vector3>() };

        void ChildSizes(RectTransform child, int axis, out float min, out float pref, out float flex)
        {
            LayoutQuery.QueryAxis(child, axis, out min, out pref, out flex);
            if (axis == 0 ? m_ExpandChildWidth : m_ExpandChildHeight)
                flex = System.Math.Max(flex, 1f);
        }

        void MeasuredSizes(int index, int axis, out float min, out float pref, out float flex)
        {
            var sizes = m_ChildSizes[axis];
            if (sizes.Count != layoutChildren.Count)
            {
                ChildSizes(layoutChildren[index], axis, out min, out pref, out flex);
                return;
            }
            Vector3 v = sizes[index];
            min = v.x;
            pref = v.y;
            flex = v.z;
        }

        protected void MeasureAxis(int axis, bool vertical)
        {
            float pad = MarginAlong(axis);
            float totalMin = pad, totalPref = pad, totalFlex = 0f;
            bool main = (axis == 1) == vertical;
            var children = layoutChildren;
            var sizes = m_ChildSizes[axis];
            sizes.Clear();
            for (int i = 0; i < children.Count; ++i)
            {
                float min, pref, flex;
                ChildSizes(children[i], axis, out min, out pref, out flex);
                sizes.Add(new Vector3(min, pref, flex));
                if (main)
                {
                    totalMin += min + usedSpacing;
                    totalPref += pref + usedSpacing;
                    totalFlex += flex;
                }
                else
                {
                    totalMin = System.Math.Max(min + pad, totalMin);
                    totalPref = System.Math.Max(pref + pad, totalPref);
                    totalFlex = System.Math.Max(flex, totalFlex);
                }
            }
            if (main && children.Count > 0)
            {
                totalMin -= usedSpacing;
                totalPref -= usedSpacing;
            }
            totalPref = System.Math.Max(totalMin, totalPref);
            StoreTotals(totalMin, totalPref, totalFlex, axis);
        }

        static float Clamp(float v, float lo, float hi)
        {
            if (v < lo)
                return lo;
            if (v > hi)
                return hi;
            return v;
        }

        protected void ArrangeAxis(int axis, bool vertical)
        {
            float size = RectSize(axis);
            var children = layoutChildren;
            if ((axis == 1) != vertical)
            {
                float inner = size - MarginAlong(axis);
                for (int i = 0; i < children.Count; ++i)
                {
                    float min, pref, flex;
                    MeasuredSizes(i, axis, out min, out pref, out flex);
                    float childSize = Clamp(inner, min, flex > 0f ? size : pref);
                    PlaceChild(children[i], axis, AlignedStart(axis, childSize), childSize);
                }
                return;
            }

            float pos = axis == 0 ? marginLeft : marginTop;
            float totalMin = TotalMinimum(axis), totalPref = TotalPreferred(axis), totalFlex = TotalFlexible(axis);
            // With any flexible child the block starts at the margin and fills the space.
            if (totalFlex == 0f && totalPref < size)
                pos = AlignedStart(axis, totalPref - MarginAlong(axis));
            float lerp = 0f;
            if (totalMin != totalPref)
                lerp = Clamp((size - totalMin) / (totalPref - totalMin), 0f, 1f);
            float flexShare = 0f;
            if (size > totalPref && totalFlex > 0f)
                flexShare = (size - totalPref) / totalFlex;
            for (int i = 0; i < children.Count; ++i)
            {
                float min, pref, flex;
                MeasuredSizes(i, axis, out min, out pref, out flex);
                float childSize = min + (pref - min) * lerp;
                childSize += flex * flexShare;
                PlaceChild(children[i], axis, pos, childSize);
                pos += childSize + usedSpacing;
            }
        }
    }

    public class RowLayout : LinearLayoutBase
    {
        public override void MeasureWidth()
        {
            base.MeasureWidth();
            MeasureAxis(0, false);
        }

        public override void MeasureHeight() { MeasureAxis(1, false); }
        public override void ApplyWidth() { ArrangeAxis(0, false); }
        public override void ApplyHeight() { ArrangeAxis(1, false); }
    }

    public class ColumnLayout : LinearLayoutBase
    {
        public override void MeasureWidth()
        {
            base.MeasureWidth();
            MeasureAxis(0, true);
        }

        public override void MeasureHeight() { MeasureAxis(1, true); }
        public override void ApplyWidth() { ArrangeAxis(0, true); }
        public override void ApplyHeight() { ArrangeAxis(1, true); }
    }
}
