// Components that size their own rectangle. The content-size driver sets a
// side to the minimum or preferred size the rectangle's elements report,
// inside the layout's apply passes; the aspect keeper holds a width-to-height
// ratio at once whenever it or its rectangle changes.
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public enum FitRule { LeaveUnchanged = 0, MinimumSize = 1, PreferredSize = 2 }

    public enum AspectFitMode { None = 0, WidthDrivesHeight = 1, HeightDrivesWidth = 2, FitInsideParent = 3, CoverParent = 4 }

    public class ContentSizeDriver : UIComponentBase, ILayoutSelfApplier
    {
        RectTransform m_Rect;
        [SerializeField] protected FitRule m_WidthRule = FitRule.LeaveUnchanged;
        [SerializeField] protected FitRule m_HeightRule = FitRule.LeaveUnchanged;

        RectTransform rectTransform
        {
            get
            {
                if (ReferenceEquals(m_Rect, null))
                    m_Rect = FindComponentTyped<RectTransform>();
                return m_Rect;
            }
        }

        public FitRule widthRule { get { return m_WidthRule; } set { if (PropertyChange.ChangeValue(ref m_WidthRule, value)) MarkLayoutDirty(); } }
        public FitRule heightRule { get { return m_HeightRule; } set { if (PropertyChange.ChangeValue(ref m_HeightRule, value)) MarkLayoutDirty(); } }

        public virtual void ApplyHeight() { FitAxis(1); }
        public virtual void ApplyWidth() { FitAxis(0); }

        void FitAxis(int axis)
        {
            FitRule rule = axis == 0 ? m_WidthRule : m_HeightRule;
            RectTransform rect = rectTransform;
            if (rule == FitRule.LeaveUnchanged || rect == null)
                return;
            float size = rule == FitRule.MinimumSize ? LayoutQuery.QueryMinimum(rect, axis) : LayoutQuery.QueryPreferred(rect, axis);
            rect.SetSizeAlongAxis((RectTransform.LayoutAxis)axis, size);
        }

        protected void MarkLayoutDirty()
        {
            if (IsActive())
                LayoutRebuildJob.MarkForRebuild(rectTransform);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            MarkLayoutDirty();
        }

        protected override void OnDisable()
        {
            LayoutRebuildJob.MarkForRebuild(rectTransform);
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange() { MarkLayoutDirty(); }
    }

    public class AspectKeeper : UIComponentBase, ILayoutSelfApplier
    {
        RectTransform m_Rect;
        [SerializeField] protected AspectFitMode m_FitMode = AspectFitMode.None;
        [SerializeField] protected float m_Ratio = 1f;

        RectTransform rectTransform
        {
            get
            {
                if (ReferenceEquals(m_Rect, null))
                    m_Rect = FindComponentTyped<RectTransform>();
                return m_Rect;
            }
        }

        public AspectFitMode fitMode { get { return m_FitMode; } set { if (PropertyChange.ChangeValue(ref m_FitMode, value)) RefreshAspect(); } }
        public float ratio { get { return m_Ratio; } set { if (PropertyChange.ChangeValue(ref m_Ratio, value)) RefreshAspect(); } }

        public virtual void ApplyHeight() {}
        public virtual void ApplyWidth() {}

        protected void RefreshAspect()
        {
            if (IsActive())
                ApplyAspect();
        }

        Vector2 ParentSize
        {
            get
            {
                RectTransform parent = rectTransform.parent as RectTransform;
                if (parent == null)
                    return Vector2.zero;
                Rect r = parent.rect;
                return new Vector2(r.width, r.height);
            }
        }

        float SizeDeltaFor(float size, int axis)
        {
            RectTransform rect = rectTransform;
            return size - ParentSize[axis] * (rect.anchorMax[axis] - rect.anchorMin[axis]);
        }

        // A ratio that is zero, negative or not a number has no rectangle: the
        // keeper leaves the size alone rather than write infinities or NaN.
        bool RatioUsable { get { return m_Ratio > 0f && !float.IsInfinity(m_Ratio); } }

        void ApplyAspect()
        {
            RectTransform rect = rectTransform;
            if (!IsActive() || rect == null || !RatioUsable)
                return;
            switch (m_FitMode)
            {
                case AspectFitMode.WidthDrivesHeight:
                    rect.SetSizeAlongAxis(RectTransform.LayoutAxis.Vertical, rect.rect.width / m_Ratio);
                    break;
                case AspectFitMode.HeightDrivesWidth:
                    rect.SetSizeAlongAxis(RectTransform.LayoutAxis.Horizontal, rect.rect.height * m_Ratio);
                    break;
                case AspectFitMode.FitInsideParent:
                case AspectFitMode.CoverParent:
                {
                    rect.anchorMin = Vector2.zero;
                    rect.anchorMax = Vector2.one;
                    rect.anchoredPosition = Vector2.zero;
                    Vector2 delta = Vector2.zero;
                    Vector2 p = ParentSize;
                    bool wide = p.y * m_Ratio < p.x;
                    if (wide != (m_FitMode == AspectFitMode.FitInsideParent))
                        delta.y = SizeDeltaFor(p.x / m_Ratio, 1);
                    else
                        delta.x = SizeDeltaFor(p.y * m_Ratio, 0);
                    rect.sizeDelta = delta;
                    break;
                }
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RefreshAspect();
        }

        protected override void OnDisable()
        {
            LayoutRebuildJob.MarkForRebuild(rectTransform);
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange() { ApplyAspect(); }
    }
}
