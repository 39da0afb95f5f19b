// The base of every drawable UI element. Changes only mark the graphic dirty
// and queue it with the rebuild registry; once a frame, before its canvas
// renders, the registry's first graphic stage rebuilds what was marked:
// geometry first, then material, each at most once however many changes came.
using System;
using System.Collections.Generic;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    [RequiresComponents(typeof(CanvasRenderer))]
    public abstract class Graphic : UIComponentBase, ICanvasElement
    {
        [SerializeField] Material m_AssignedMaterial;
        [SerializeField] Color m_TintColor = Color.white;

        RectTransform m_RectTransformCache;
        CanvasRenderer m_RendererCache;
        Canvas m_CanvasCache;
        Action m_LayoutDirtyCallbacks;
        Action m_GeometryDirtyCallbacks;
        Action m_MaterialDirtyCallbacks;
        bool m_GeometryDirty;
        bool m_MaterialDirty;
        TweenDriver<ColorTweenValue> m_ColorTweens;
        QortaEngine.Events.EventAction<Color> m_ApplyTweenColor;

        // The scene's component set count at which this object had no vertex
        // effects; -1 when unknown or it had some.
        long m_NoVertexEffectsAt = -1;

        static Material s_DefaultMaterialCache;
        static Texture2D s_SharedWhiteTexture;
        const int kVertexListCapacity = 300;
        static readonly RecyclePool<List<UIVertex>> s_VertexListPool =
            new RecyclePool<List<UIVertex>>(RaiseCapacity, ClearVertices);

        static void RaiseCapacity(List<UIVertex> list)
        {
            if (list.Capacity < kVertexListCapacity)
                list.Capacity = kVertexListCapacity;
        }

        static void ClearVertices(List<UIVertex> list) { list.Clear(); }

        protected Graphic() {}

        public Color tintColor
        {
            get { return m_TintColor; }
            // The colour lives in the vertices, not in the material.
            set
            {
                if (PropertyChange.ChangeColor(ref m_TintColor, value))
                    MarkGeometryDirty();
            }
        }

        internal bool isGeometryDirty { get { return m_GeometryDirty; } }
        internal bool isMaterialDirty { get { return m_MaterialDirty; } }

        public RectTransform GetRectTransform()
        {
            if ((object)m_RectTransformCache == null)
                m_RectTransformCache = FindComponentTyped<RectTransform>();
            return m_RectTransformCache;
        }

        public CanvasRenderer GetCanvasRenderer()
        {
            if (m_RendererCache == null)
                m_RendererCache = FindComponentTyped<CanvasRenderer>();
            return m_RendererCache;
        }

        public Canvas GetCanvas()
        {
            if (m_CanvasCache == null)
                FindCanvas();
            return m_CanvasCache;
        }

        // The nearest canvas among this object and its active ancestors; the
        // cache keeps what it had when there is none.
        public void FindCanvas()
        {
            List<Canvas> canvases = SharedListPool<Canvas>.Take();
            gameObject.GetComponentsRecursiveReverse<Canvas>(false, canvases);
            if (canvases.Count > 0)
                m_CanvasCache = canvases[0];
            SharedListPool<Canvas>.Give(canvases);
        }

        // -1 while the graphic was not drawn in the last batch.
        public int GetDepth()
        {
            CanvasRenderer renderer = GetCanvasRenderer();
            return renderer != null ? renderer.absoluteDepth : -1;
        }

        // The material set on this graphic, null while it draws with the default one.
        protected Material assignedMaterial { get { return m_AssignedMaterial; } }

        public virtual Material GetMaterial() { return m_AssignedMaterial != null ? m_AssignedMaterial : GetDefaultMaterial(); }

        public virtual void SetMaterial(Material material)
        {
            if (m_AssignedMaterial == material)
                return;
            m_AssignedMaterial = material;
            MarkMaterialDirty();
        }

        public virtual Material GetDefaultMaterial()
        {
            if (s_DefaultMaterialCache == null)
                s_DefaultMaterialCache = Canvas.GetDefaultCanvasMaterial();
            return s_DefaultMaterialCache;
        }

        public virtual Texture GetMainTexture() { return s_SharedWhiteTexture; }

        // The material passed through every filter on this object, in component order.
        public virtual Material GetRenderMaterial()
        {
            List<Component> filters = SharedListPool<Component>.Take();
            GetComponentsIntoList(typeof(IRenderMaterialFilter), filters);
            Material material = GetMaterial();
            for (int i = 0; i < filters.Count; ++i)
            {
                IRenderMaterialFilter filter = filters[i] as IRenderMaterialFilter;
                if (filter != null)
                    material = filter.FilterMaterial(material);
            }
            SharedListPool<Component>.Give(filters);
            return material;
        }

        public void AddLayoutDirtyCallback(Action callback) { m_LayoutDirtyCallbacks += callback; }
        public void RemoveLayoutDirtyCallback(Action callback) { m_LayoutDirtyCallbacks -= callback; }
        public void AddGeometryDirtyCallback(Action callback) { m_GeometryDirtyCallbacks += callback; }
        public void RemoveGeometryDirtyCallback(Action callback) { m_GeometryDirtyCallbacks -= callback; }
        public void AddMaterialDirtyCallback(Action callback) { m_MaterialDirtyCallbacks += callback; }
        public void RemoveMaterialDirtyCallback(Action callback) { m_MaterialDirtyCallbacks -= callback; }

        public virtual void MarkLayoutDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuildSlots.MarkForRebuild(GetRectTransform());
            if (m_LayoutDirtyCallbacks != null)
                m_LayoutDirtyCallbacks();
        }

        public virtual void MarkGeometryDirty()
        {
            if (!IsActive())
                return;
            m_GeometryDirty = true;
            CanvasRebuildRegistry.QueueGraphicRebuild(this);
            if (m_GeometryDirtyCallbacks != null)
                m_GeometryDirtyCallbacks();
        }

        public virtual void MarkMaterialDirty()
        {
            if (!IsActive())
                return;
            m_MaterialDirty = true;
            CanvasRebuildRegistry.QueueGraphicRebuild(this);
            if (m_MaterialDirtyCallbacks != null)
                m_MaterialDirtyCallbacks();
        }

        public virtual void MarkAllDirty()
        {
            MarkLayoutDirty();
            MarkGeometryDirty();
            MarkMaterialDirty();
        }

        // Only the first graphic stage does anything; a flag is cleared only
        // after its update ran.
        public virtual void RebuildForStage(RebuildStage stage)
        {
            if (stage != RebuildStage.PreRenderStage)
                return;
            if (m_GeometryDirty)
            {
                UpdateGeometry();
                m_GeometryDirty = false;
            }
            if (m_MaterialDirty)
            {
                UpdateMaterial();
                m_MaterialDirty = false;
            }
        }

        public bool IsElementDestroyed() { return this == null; }

        // A negative or NaN size sends an empty list, which clears what was drawn;
        // the vertex effects run on it all the same.
        protected virtual void UpdateGeometry()
        {
            List<UIVertex> vertices = s_VertexListPool.Take();
            RectTransform rectTransform = GetRectTransform();
            if (rectTransform != null)
            {
                Rect r = rectTransform.rect;
                if (r.width >= 0f && r.height >= 0f)
                    FillVertices(vertices);
            }
            // An object found without vertex effects is searched again only
            // once the scene's component set has changed.
            long componentChanges = GameObject.componentSetChanges;
            if (componentChanges != m_NoVertexEffectsAt)
            {
                List<Component> effects = SharedListPool<Component>.Take();
                GetComponentsIntoList(typeof(IVertexEffect), effects);
                bool none = effects.Count == 0 && GameObject.componentSetChanges == componentChanges;
                for (int i = 0; i < effects.Count; ++i)
                {
                    IVertexEffect effect = effects[i] as IVertexEffect;
                    if (effect != null)
                        effect.RewriteVertices(vertices);
                }
                SharedListPool<Component>.Give(effects);
                m_NoVertexEffectsAt = none ? componentChanges : -1;
            }
            CanvasRenderer renderer = GetCanvasRenderer();
            if (renderer != null)
                renderer.SetVertexListChecked(vertices);
            s_VertexListPool.Give(vertices);
        }

        protected virtual void UpdateMaterial()
        {
            if (!IsActive())
                return;
            CanvasRenderer renderer = GetCanvasRenderer();
            if (renderer == null)
                return;
            Material material = GetRenderMaterial();
            renderer.SetMaterial(material, GetMainTexture());
        }

        // The plain quad over the snapped rect, in the tint colour, appended.
        protected virtual void FillVertices(List<UIVertex> vertices)
        {
            Rect r = GetSnappedRect();
            float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
            UIVertex vertex = UIVertex.defaultVertex;
            vertex.color = m_TintColor;
            AppendCorner(vertices, vertex, x0, y0, 0f, 0f);
            AppendCorner(vertices, vertex, x0, y1, 0f, 1f);
            AppendCorner(vertices, vertex, x1, y1, 1f, 1f);
            AppendCorner(vertices, vertex, x1, y0, 1f, 0f);
        }

        static void AppendCorner(List<UIVertex> vertices, UIVertex vertex, float x, float y, float u, float v)
        {
            vertex.position = new Vector3(x, y, 0f);
            vertex.texCoord0 = new Vector2(u, v);
            vertices.Add(vertex);
        }

        public virtual void ResizeToNative() {}

        public Vector2 SnapPointToPixels(Vector2 point)
        {
            Canvas canvas = GetCanvas();
            if (canvas == null || !canvas.pixelPerfect)
                return point;
            return RectTransformUtility.PixelAdjustPoint(point, transform, canvas);
        }

        public Rect GetSnappedRect()
        {
            Canvas canvas = GetCanvas();
            if (canvas == null || !canvas.pixelPerfect)
                return GetRectTransform().rect;
            return RectTransformUtility.PixelAdjustRect(GetRectTransform(), canvas);
        }

        // Whether a point already inside the rectangle may hit this graphic: every
        // filter up to the root must accept it. A canvas group that ignores its
        // parents is still asked; the groups met after it are not.
        public virtual bool HitTest(Vector2 screenPoint, Camera eventCamera)
        {
            List<Component> components = SharedListPool<Component>.Take();
            bool stopGroupTests = false;
            bool accepted = true;
            for (Transform t = transform; t != null; t = t.parent)
            {
                t.GetComponentsIntoList(typeof(Component), components);
                for (int i = 0; i < components.Count && accepted; ++i)
                {
                    IScreenPointRaycastFilter filter = components[i] as IScreenPointRaycastFilter;
                    // An earlier filter may have destroyed this one.
                    if (filter == null || components[i] == null)
                        continue;
                    CanvasGroup group = components[i] as CanvasGroup;
                    if (group != null)
                    {
                        if (stopGroupTests)
                            continue;
                        if (group.ignoreParentGroups)
                            stopGroupTests = true;
                    }
                    accepted = filter.AcceptsRaycastAt(screenPoint, eventCamera);
                    // A filter that destroyed this graphic, or the object it
                    // sits on (the canvas), leaves nothing to hit or walk.
                    if (this == null || t == null)
                        accepted = false;
                }
                if (!accepted)
                    break;
            }
            SharedListPool<Component>.Give(components);
            return accepted;
        }

        public void FadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha)
        {
            FadeColor(target, duration, ignoreTimeScale, useAlpha, true);
        }

        // Fades the renderer's colour, which the canvas multiplies over the
        // vertex colours; the tint is left as it is.
        public void FadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRgb)
        {
            CanvasRenderer renderer = GetCanvasRenderer();
            if (renderer == null || (!useRgb && !useAlpha))
                return;
            Color current = renderer.GetColor();
            if (current.r == target.r && current.g == target.g && current.b == target.b && current.a == target.a)
                return;
            GraphicFade fade = new GraphicFade();
            fade.renderer = renderer;
            fade.durationSeconds = duration;
            fade.startColor = renderer.GetColor();
            fade.targetColor = target;
            fade.ignoresTimeScale = ignoreTimeScale;
            fade.channels = useRgb && useAlpha ? 0 : (useRgb ? 1 : 2);
            GraphicFadeSlots.Run(this, fade);
        }

        // One colour tween at a time, run on this graphic; a new fade replaces the running one.
        internal void RunColorTween(GraphicFade fade)
        {
            if (m_ColorTweens == null)
            {
                m_ColorTweens = new TweenDriver<ColorTweenValue>();
                m_ColorTweens.Attach(this);
                m_ApplyTweenColor = ApplyTweenColor;
            }
            ColorTweenValue value = new ColorTweenValue();
            value.startColor = fade.startColor;
            value.targetColor = fade.targetColor;
            value.channels = fade.channels;
            value.durationSeconds = fade.durationSeconds;
            value.ignoresTimeScale = fade.ignoresTimeScale;
            value.AddChangeListener(m_ApplyTweenColor);
            m_ColorTweens.Run(value);
        }

        void ApplyTweenColor(Color color)
        {
            CanvasRenderer renderer = GetCanvasRenderer();
            if (renderer != null)
                renderer.SetColor(color);
        }

        public void FadeAlpha(float alpha, float duration, bool ignoreTimeScale)
        {
            FadeColor(ColorWithAlpha(alpha), duration, ignoreTimeScale, true, false);
        }

        public static Color ColorWithAlpha(float alpha) { return new Color(0f, 0f, 0f, alpha); }

        public void NotifyToggleListeners()
        {
            List<Component> listeners = SharedListPool<Component>.Take();
            GetComponentsIntoList(typeof(IGraphicToggleListener), listeners);
            for (int i = 0; i < listeners.Count; ++i)
            {
                IGraphicToggleListener listener = listeners[i] as IGraphicToggleListener;
                if (listener != null)
                    listener.OnGraphicToggled();
            }
            SharedListPool<Component>.Give(listeners);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            FindCanvas();
            GraphicCanvasRegistry.RegisterGraphicForCanvas(GetCanvas(), this);
            if (s_SharedWhiteTexture == null)
                s_SharedWhiteTexture = Texture2D.whiteTexture;
            MarkAllDirty();
            NotifyToggleListeners();
        }

        protected override void OnDisable()
        {
            GraphicCanvasRegistry.UnregisterGraphicForCanvas(GetCanvas(), this);
            CanvasRebuildRegistry.CancelRebuild(this);
            CanvasRenderer renderer = GetCanvasRenderer();
            if (renderer != null)
                renderer.Clear();
            LayoutRebuildSlots.MarkForRebuild(GetRectTransform());
            NotifyToggleListeners();
            base.OnDisable();
        }

        protected override void OnBeforeTransformParentChanged()
        {
            GraphicCanvasRegistry.UnregisterGraphicForCanvas(GetCanvas(), this);
            LayoutRebuildSlots.MarkForRebuild(GetRectTransform());
        }

        protected override void OnTransformParentChanged()
        {
            if (!IsActive())
                return;
            FindCanvas();
            GraphicCanvasRegistry.RegisterGraphicForCanvas(GetCanvas(), this);
            MarkAllDirty();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            if (!gameObject.activeInHierarchy)
                return;
            MarkGeometryDirty();
            if (!CanvasRebuildRegistry.IsRebuildingLayout())
                MarkLayoutDirty();
        }

        protected override void OnDidApplyAnimationProperties() { MarkAllDirty(); }
    }
}
