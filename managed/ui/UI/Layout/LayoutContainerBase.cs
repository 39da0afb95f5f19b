// The base of every component that arranges the child rectangles of its own
// rectangle: margins, where the block of children sits in surplus space, the
// children taking part, the totals it reports as an element, and the helpers
// that align and place children. Any setting change marks the layout dirty;
// the layout itself runs later, at the layout stage.
using System.Collections.Generic;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public abstract class LayoutContainerBase : UIComponentBase, ILayoutElement, ILayoutContainer
    {
        [SerializeField] protected RectOffset m_Margins = new RectOffset();
        RectTransform m_Rect;
        readonly List<RectTransform> m_LayoutChildren = new List<RectTransform>();
        [SerializeField] protected int m_ChildPlacement;
        Vector2 m_TotalMinimum = Vector2.zero;
        Vector2 m_TotalPreferred = Vector2.zero;
        Vector2 m_TotalFlexible = Vector2.zero;

        // Spacings and cell sizes that are not numbers or endless would give
        // every child a NaN rect: such a value counts as 0.
        internal static float FiniteOrZero(float v) { return float.IsNaN(v) || float.IsInfinity(v) ? 0f : v; }
        internal static Vector2 FiniteOrZero(Vector2 v) { return new Vector2(FiniteOrZero(v.x), FiniteOrZero(v.y)); }

        protected LayoutContainerBase()
        {
            if (m_Margins == null)
                m_Margins = new RectOffset();
        }

        public RectOffset margins { get { return m_Margins; } set { SetLayoutValue(ref m_Margins, value); } }
        // Column = value mod 3 (left, centre, right), row = value div 3 (top, middle, bottom).
        public int childPlacement { get { return m_ChildPlacement; } set { SetLayoutValue(ref m_ChildPlacement, value); } }

        protected RectTransform rectTransform
        {
            get
            {
                if (ReferenceEquals(m_Rect, null))
                    m_Rect = FindComponentTyped<RectTransform>();
                return m_Rect;
            }
        }

        public List<RectTransform> layoutChildren { get { return m_LayoutChildren; } }

        // A missing margins object counts as no margins.
        protected int marginLeft { get { return m_Margins != null ? m_Margins.left : 0; } }
        protected int marginTop { get { return m_Margins != null ? m_Margins.top : 0; } }
        protected int MarginAlong(int axis)
        {
            if (m_Margins == null)
                return 0;
            return axis == 0 ? m_Margins.horizontal : m_Margins.vertical;
        }

        protected virtual void OnTransformChildrenChanged() { MarkLayoutDirty(); }

        public abstract void ApplyHeight();
        public abstract void ApplyWidth();

        public virtual int layoutRank { get { return 0; } }
        public virtual float flexibleHeight { get { return m_TotalFlexible.y; } }
        public virtual float preferredHeight { get { return m_TotalPreferred.y; } }
        public virtual float minimumHeight { get { return m_TotalMinimum.y; } }
        public virtual float flexibleWidth { get { return m_TotalFlexible.x; } }
        public virtual float preferredWidth { get { return m_TotalPreferred.x; } }
        public virtual float minimumWidth { get { return m_TotalMinimum.x; } }
        public abstract void MeasureHeight();

        // Rebuilds the children taking part, in sibling order: active ones that do not opt out.
        public virtual void MeasureWidth()
        {
            m_LayoutChildren.Clear();
            RectTransform rect = rectTransform;
            if (rect == null)
                return;
            int count = rect.childCount;
            for (int i = 0; i < count; ++i)
            {
                RectTransform child = rect.GetChild(i) as RectTransform;
                if (child == null)
                    continue;
                ILayoutOptOut optOut = child.GetComponent(typeof(ILayoutOptOut)) as ILayoutOptOut;
                if (child.gameObject.activeInHierarchy && (optOut == null || !optOut.excludeFromLayout))
                    m_LayoutChildren.Add(child);
            }
        }

        protected void StoreTotals(float minimum, float preferred, float flexible, int axis)
        {
            m_TotalMinimum[axis] = minimum;
            m_TotalPreferred[axis] = preferred;
            m_TotalFlexible[axis] = flexible;
        }

        protected float TotalMinimum(int axis) { return m_TotalMinimum[axis]; }
        protected float TotalPreferred(int axis) { return m_TotalPreferred[axis]; }
        protected float TotalFlexible(int axis) { return m_TotalFlexible[axis]; }

        protected float RectSize(int axis)
        {
            Rect r = rectTransform.rect;
            return axis == 0 ? r.width : r.height;
        }

        public float AlignedStart(int axis, float requiredWithoutMargins)
        {
            float required = requiredWithoutMargins + MarginAlong(axis);
            float surplus = RectSize(axis) - required;
            float alignment = axis == 0 ? (m_ChildPlacement % 3) * 0.5f : (m_ChildPlacement / 3) * 0.5f;
            return (axis == 0 ? marginLeft : marginTop) + surplus * alignment;
        }

        // Axis 0: inset from the parent's left edge and width; otherwise from its top edge and height.
        protected void PlaceChild(RectTransform child, int axis, float position, float size)
        {
            if (child == null)
                return;
            child.PlaceAtParentEdge(axis == 0 ? RectTransform.ParentEdge.Left : RectTransform.ParentEdge.Top, position, size);
        }

        // Any container component on the parent counts here, enabled or not.
        protected bool isLayoutRoot
        {
            get
            {
                Transform parent = transform.parent;
                return parent == null || parent.GetComponent(typeof(ILayoutContainer)) == null;
            }
        }

        protected void MarkLayoutDirty()
        {
            if (IsActive())
                LayoutRebuildJob.MarkForRebuild(rectTransform);
        }

        protected void SetLayoutValue<T>(ref T field, T value)
        {
            if ((field == null && value == null) || (field != null && field.Equals(value)))
                return;
            field = value;
            MarkLayoutDirty();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            MarkLayoutDirty();
        }

        // The former parent layout recomputes without it.
        protected override void OnDisable()
        {
            LayoutRebuildJob.MarkForRebuild(rectTransform);
            base.OnDisable();
        }

        // A nested container is resized by its parent's layout, which already runs.
        protected override void OnRectTransformDimensionsChange()
        {
            base.OnRectTransformDimensionsChange();
            if (isLayoutRoot)
                MarkLayoutDirty();
        }

        protected override void OnDidApplyAnimationProperties() { MarkLayoutDirty(); }
    }
}
