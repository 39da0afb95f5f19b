// Clips the graphics below it to the graphic on its own object: that graphic
// writes the stencil (and its colour only with drawMaskGraphic), the
// maskable graphics below test against it.
using System.Collections.Generic;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public class StencilMask : UIComponentBase, IGraphicToggleListener, IMaskProvider, IScreenPointRaycastFilter,
                               IRenderMaterialFilter
    {
        public const string kColorMaskProperty = "_ColorMask";
        const int kWriteAllChannels = 15;

        Material m_MaskMaterial;
        Graphic m_Graphic;
        RectTransform m_RectTransform;
        [SerializeField] bool m_DrawMaskGraphic = true;

        protected StencilMask() {}

        public Graphic graphic
        {
            get
            {
                if (m_Graphic == null)
                    m_Graphic = FindComponentTyped<Graphic>();
                return m_Graphic;
            }
        }

        RectTransform rectTransform
        {
            get
            {
                if ((object)m_RectTransform == null)
                    m_RectTransform = FindComponentTyped<RectTransform>();
                return m_RectTransform;
            }
        }

        public bool drawMaskGraphic
        {
            get { return m_DrawMaskGraphic; }
            set
            {
                if (m_DrawMaskGraphic == value)
                    return;
                m_DrawMaskGraphic = value;
                if (graphic != null)
                    graphic.MarkMaterialDirty();
            }
        }

        public virtual Material FilterMaterial(Material baseMaterial)
        {
            ReleaseMaskMaterial();
            if (!IsActive())
                return baseMaterial;
            Material copy = new Material(baseMaterial);
            copy.name = "Mask (" + baseMaterial.name + StencilMaterialCache.kVariantSuffix;
            copy.hideFlags = HideFlags.HiddenNeverSaved;
            m_MaskMaterial = copy;
            if (copy.HasPropertyByName(kColorMaskProperty))
                copy.SetIntByName(kColorMaskProperty, m_DrawMaskGraphic ? kWriteAllChannels : 0);
            else
                Debug.LogLevel1WithContext(StencilMaterialCache.kMissingPropertyWarning + baseMaterial + StencilMaterialCache.kMissingPropertyEnd,
                                 baseMaterial);
            return copy;
        }

        // Raycasts outside the mask's rectangle do not reach what it masks.
        public virtual bool AcceptsRaycastAt(Vector2 screenPoint, Camera eventCamera)
        {
            return RectTransformUtility.RectangleContainsScreenPoint(rectTransform, screenPoint, eventCamera);
        }

        public virtual void OnGraphicToggled() { NotifyMaskStateChanged(); }

        public virtual bool IsMaskInEffect() { return IsActive() && graphic != null; }

        protected override void OnEnable()
        {
            base.OnEnable();
            NotifyMaskStateChanged();
        }

        protected override void OnDisable()
        {
            ReleaseMaskMaterial();
            NotifyMaskStateChanged();
            base.OnDisable();
        }

        void ReleaseMaskMaterial()
        {
            if (m_MaskMaterial != null)
                UIObjectUtil.DestroyNow(m_MaskMaterial);
            m_MaskMaterial = null;
        }

        // Every client below the mask hears of it; one on the mask's own object does not.
        void NotifyMaskStateChanged()
        {
            Graphic own = graphic;
            if (own != null)
            {
                CanvasRenderer renderer = own.GetCanvasRenderer();
                if (renderer != null)
                    renderer.isMask = IsActive();
                own.MarkMaterialDirty();
            }
            List<Component> components = SharedListPool<Component>.Take();
            CollectComponentsBelowTypedList<Component>(components);
            GameObject self = gameObject;
            for (int i = 0; i < components.Count; ++i)
            {
                Component component = components[i];
                if (component == null || component.gameObject == self)
                    continue;
                IMaskClient client = component as IMaskClient;
                if (client != null)
                    client.OnParentMaskChanged();
            }
            SharedListPool<Component>.Give(components);
        }
    }
}
