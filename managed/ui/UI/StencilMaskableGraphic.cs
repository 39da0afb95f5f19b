// A graphic that masks above it can clip: under a mask in effect it renders
// with a stencil-testing copy of its material whose reference value has one
// bit for each enclosing level that masks.
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public abstract class StencilMaskableGraphic : Graphic, IMaskClient
    {
        Material m_StencilVariant;
        [SerializeField] bool m_JoinsMasking = true;
        bool m_InMask;
        int m_StencilDepth;
        bool m_MaskStateDirty = true;

        const int kMaxStencilDepth = 8;

        protected StencilMaskableGraphic() {}

        // Takes effect on the mask state at its next recalculation (enable,
        // parent change or a mask's notice), not at once.
        public bool joinsMasking
        {
            get { return m_JoinsMasking; }
            set
            {
                if (m_JoinsMasking == value)
                    return;
                m_JoinsMasking = value;
                MarkMaterialDirty();
            }
        }

        public override Material GetMaterial()
        {
            RecalculateMasking();
            if (m_InMask)
            {
                if (m_StencilVariant == null)
                    m_StencilVariant = StencilMaterialCache.Acquire(base.GetMaterial(), (1 << m_StencilDepth) - 1);
                if ((object)m_StencilVariant != null)
                    return m_StencilVariant;
            }
            return base.GetMaterial();
        }

        public override void SetMaterial(Material material) { base.SetMaterial(material); }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_MaskStateDirty = true;
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            ReturnStencilVariant();
        }

        protected override void OnTransformParentChanged()
        {
            base.OnTransformParentChanged();
            m_MaskStateDirty = true;
        }

        // The variant goes back on every mark, even while inactive: the next
        // material read takes one for the depth of that moment.
        public override void MarkMaterialDirty()
        {
            base.MarkMaterialDirty();
            ReturnStencilVariant();
        }

        public virtual void OnParentMaskChanged()
        {
            m_MaskStateDirty = true;
            MarkMaterialDirty();
        }

        void ReturnStencilVariant()
        {
            StencilMaterialCache.Release(m_StencilVariant);
            m_StencilVariant = null;
        }

        // The walk starts at the parent: a mask on the graphic's own object
        // does not count, and any mask above, in effect or not, puts it in one.
        void RecalculateMasking()
        {
            if (!m_MaskStateDirty)
                return;
            m_StencilDepth = StencilDepthOf(this);
            m_InMask = false;
            List<Component> providers = SharedListPool<Component>.Take();
            for (Transform t = transform.parent; m_JoinsMasking && t != null; t = t.parent)
            {
                t.GetComponentsIntoList(typeof(IMaskProvider), providers);
                if (providers.Count > 0)
                {
                    m_InMask = true;
                    break;
                }
            }
            m_MaskStateDirty = false;
            SharedListPool<Component>.Give(providers);
        }

        // The ancestor levels holding at least one mask in effect, at most eight.
        public static int StencilDepthOf(Component component)
        {
            List<Component> providers = SharedListPool<Component>.Take();
            int depth = 0;
            for (Transform t = component.transform.parent; t != null; t = t.parent)
            {
                t.GetComponentsIntoList(typeof(IMaskProvider), providers);
                for (int i = 0; i < providers.Count; ++i)
                {
                    IMaskProvider provider = providers[i] as IMaskProvider;
                    if (provider != null && provider.IsMaskInEffect())
                    {
                        depth = Mathf.ClampInt(depth + 1, 0, kMaxStencilDepth);
                        break;
                    }
                }
            }
            SharedListPool<Component>.Give(providers);
            return depth;
        }
    }
}
