// Overrides the layout sizes of its rectangle (rank 1 beats the containers'
// rank 0 whatever the size) or takes the rectangle out of its parent's layout.
// A negative size is no opinion.
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public class LayoutHints : UIComponentBase, ILayoutElement, ILayoutOptOut
    {
        [SerializeField] bool m_ExcludeFromLayout;
        [SerializeField] float m_MinimumWidth = -1f;
        [SerializeField] float m_MinimumHeight = -1f;
        [SerializeField] float m_PreferredWidth = -1f;
        [SerializeField] float m_PreferredHeight = -1f;
        [SerializeField] float m_FlexibleWidth = -1f;
        [SerializeField] float m_FlexibleHeight = -1f;

        public virtual int layoutRank { get { return 1; } }
        public virtual float flexibleHeight { get { return m_FlexibleHeight; } set { Store(ref m_FlexibleHeight, value); } }
        public virtual float flexibleWidth { get { return m_FlexibleWidth; } set { Store(ref m_FlexibleWidth, value); } }
        public virtual float preferredHeight { get { return m_PreferredHeight; } set { Store(ref m_PreferredHeight, value); } }
        public virtual float preferredWidth { get { return m_PreferredWidth; } set { Store(ref m_PreferredWidth, value); } }
        public virtual float minimumHeight { get { return m_MinimumHeight; } set { Store(ref m_MinimumHeight, value); } }
        public virtual float minimumWidth { get { return m_MinimumWidth; } set { Store(ref m_MinimumWidth, value); } }
        public virtual void MeasureHeight() {}
        public virtual void MeasureWidth() {}
        public virtual bool excludeFromLayout { get { return m_ExcludeFromLayout; } set { Store(ref m_ExcludeFromLayout, value); } }

        void Store<T>(ref T field, T value) where T : struct
        {
            if (PropertyChange.ChangeValue(ref field, value))
                MarkLayoutDirty();
        }

        protected void MarkLayoutDirty()
        {
            if (IsActive())
                LayoutRebuildJob.MarkForRebuild(transform as RectTransform);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            MarkLayoutDirty();
        }

        // Marks too: the parent recomputes without the hints.
        protected override void OnDisable()
        {
            LayoutRebuildJob.MarkForRebuild(transform as RectTransform);
            base.OnDisable();
        }

        protected override void OnBeforeTransformParentChanged() { MarkLayoutDirty(); }
        protected override void OnTransformParentChanged() { MarkLayoutDirty(); }
        protected override void OnDidApplyAnimationProperties() { MarkLayoutDirty(); }
    }
}
