// The UI graphic that draws a string with a font through the engine's text
// generator: it lays the text out in pixels at the canvas's density, scales
// the quads back to canvas units and snaps them to the pixel grid. A label
// follows rebuilds of its font's texture, except those its own layout caused.
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public class TextLabel : StencilMaskableGraphic, IFontTrackedLabel, ILayoutElement
    {
        [SerializeField] FontSettings m_FontSettings = FontSettings.defaultSettings;
        // Stored data may hold null; the generator is always given a string.
        [SerializeField] string m_Text = "";

        TextGenerator m_Generator;
        TextGenerator m_LayoutGenerator;
        bool m_SuppressFontNotice;

        // Generated sizes are capped here, whatever the density asks.
        public const int kLargestGeneratedSize = 1000;
        static readonly float s_ExtentsPadding = 0.0001f;
        static Material s_DefaultTextMaterial;

        public TextGenerator generator
        {
            get
            {
                if (m_Generator == null)
                    m_Generator = !string.IsNullOrEmpty(m_Text) ? new TextGenerator(m_Text.Length) : new TextGenerator();
                return m_Generator;
            }
        }

        public TextGenerator layoutGenerator
        {
            get
            {
                if (m_LayoutGenerator == null)
                    m_LayoutGenerator = new TextGenerator();
                return m_LayoutGenerator;
            }
        }

        public Font font
        {
            get { return m_FontSettings.font; }
            set
            {
                if (m_FontSettings.font == value)
                    return;
                FontUpdateTracker.Untrack(this);
                m_FontSettings.font = value;
                FontUpdateTracker.Track(this);
                MarkAllDirty();
            }
        }

        public virtual string text
        {
            get { return m_Text; }
            set
            {
                if (string.IsNullOrEmpty(value))
                {
                    if (string.IsNullOrEmpty(m_Text))
                        return;
                    m_Text = "";
                    MarkGeometryDirty();
                    return;
                }
                if (m_Text == value)
                    return;
                m_Text = value;
                MarkGeometryDirty();
                MarkLayoutDirty();
            }
        }

        void Changed()
        {
            MarkGeometryDirty();
            MarkLayoutDirty();
        }

        public bool richText { get { return m_FontSettings.richText; } set { if (m_FontSettings.richText != value) { m_FontSettings.richText = value; Changed(); } } }
        public bool bestFit { get { return m_FontSettings.bestFit; } set { if (m_FontSettings.bestFit != value) { m_FontSettings.bestFit = value; Changed(); } } }
        public int bestFitMinSize { get { return m_FontSettings.bestFitMinSize; } set { if (m_FontSettings.bestFitMinSize != value) { m_FontSettings.bestFitMinSize = value; Changed(); } } }
        public int bestFitMaxSize { get { return m_FontSettings.bestFitMaxSize; } set { if (m_FontSettings.bestFitMaxSize != value) { m_FontSettings.bestFitMaxSize = value; Changed(); } } }
        public int alignment { get { return m_FontSettings.alignment; } set { if (m_FontSettings.alignment != value) { m_FontSettings.alignment = value; Changed(); } } }
        public int fontSize { get { return m_FontSettings.fontSize; } set { if (m_FontSettings.fontSize != value) { m_FontSettings.fontSize = value; Changed(); } } }
        public int horizontalOverflow { get { return m_FontSettings.horizontalOverflow; } set { if (m_FontSettings.horizontalOverflow != value) { m_FontSettings.horizontalOverflow = value; Changed(); } } }
        public int verticalOverflow { get { return m_FontSettings.verticalOverflow; } set { if (m_FontSettings.verticalOverflow != value) { m_FontSettings.verticalOverflow = value; Changed(); } } }
        // Exact comparison: a NaN spacing always counts as a change.
        public float lineSpacing { get { return m_FontSettings.lineSpacing; } set { if (m_FontSettings.lineSpacing != value) { m_FontSettings.lineSpacing = value; Changed(); } } }
        public int fontStyle { get { return m_FontSettings.fontStyle; } set { if (m_FontSettings.fontStyle != value) { m_FontSettings.fontStyle = value; Changed(); } } }

        // Generated pixels per canvas unit: the canvas's scale for a dynamic
        // font; a bitmap font has one size, so its density makes the label's size.
        public float pixelDensity
        {
            get
            {
                Canvas canvas = GetCanvas();
                if (canvas == null)
                    return 1f;
                Font f = font;
                if (f == null || f.dynamic)
                    return canvas.scaleFactor;
                if (m_FontSettings.fontSize <= 0 || f.fontSize <= 0)
                    return 1f;
                return f.fontSize / (float)m_FontSettings.fontSize;
            }
        }

        static int GeneratedSize(int size, float density)
        {
            return Mathf.MinInt(Mathf.FloorToInt(size * density), kLargestGeneratedSize);
        }

        public TextGenerationSettings GenerationSettings(Vector2 extents)
        {
            TextGenerationSettings settings = new TextGenerationSettings();
            float density = pixelDensity;
            settings.extents = extents * density + Vector2.one * s_ExtentsPadding;
            Font f = font;
            if (f != null && f.dynamic)
            {
                settings.fontSize = GeneratedSize(m_FontSettings.fontSize, density);
                settings.bestFitMinSize = GeneratedSize(m_FontSettings.bestFitMinSize, density);
                settings.bestFitMaxSize = GeneratedSize(m_FontSettings.bestFitMaxSize, density);
            }
            settings.alignment = m_FontSettings.alignment;
            settings.color = tintColor;
            settings.font = f;
            settings.pivot = GetRectTransform().pivot;
            settings.richText = m_FontSettings.richText;
            settings.lineSpacing = m_FontSettings.lineSpacing;
            settings.fontStyle = (TypefaceStyle)m_FontSettings.fontStyle;
            settings.bestFit = m_FontSettings.bestFit;
            settings.verticalWrapMode = m_FontSettings.verticalOverflow;
            settings.horizontalWrapMode = m_FontSettings.horizontalOverflow;
            settings.updateBounds = false;
            settings.generateOutOfBounds = false;
            return settings;
        }

        public static Vector2 AnchorPivot(int alignment)
        {
            switch (alignment)
            {
                case 0: return new Vector2(0f, 1f);
                case 1: return new Vector2(0.5f, 1f);
                case 2: return new Vector2(1f, 1f);
                case 3: return new Vector2(0f, 0.5f);
                case 4: return new Vector2(0.5f, 0.5f);
                case 5: return new Vector2(1f, 0.5f);
                case 6: return new Vector2(0f, 0f);
                case 7: return new Vector2(0.5f, 0f);
                case 8: return new Vector2(1f, 0f);
                default: return new Vector2(0f, 0f);
            }
        }

        // The corner the text's pixel snapping is measured from: right for a
        // right-aligned label, bottom for a bottom-aligned one.
        internal Vector2 ReferencePoint()
        {
            Rect r = GetRectTransform().rect;
            Vector2 pivot = AnchorPivot(m_FontSettings.alignment);
            return new Vector2(pivot.x == 1f ? r.maxX : r.minX, pivot.y == 0f ? r.minY : r.maxY);
        }

        protected override void FillVertices(List<UIVertex> vertices)
        {
            if (font == null)
                return;
            m_SuppressFontNotice = true;
            try
            {
                Vector2 extents = GetRectTransform().rect.size;
                generator.PopulateIfChanged(m_Text ?? string.Empty, GenerationSettings(extents));
                Vector2 reference = ReferencePoint();
                Vector2 offset = SnapPointToPixels(reference) - reference;
                bool snap = offset != Vector2.zero;
                float scale = 1f / pixelDensity;
                IList<UIVertex> generated = generator.verts;
                for (int i = 0; i < generated.Count; ++i)
                {
                    UIVertex v = generated[i];
                    v.position *= scale;
                    if (snap)
                    {
                        v.position.x += offset.x;
                        v.position.y += offset.y;
                    }
                    vertices.Add(v);
                }
            }
            finally
            {
                m_SuppressFontNotice = false;
            }
        }

        protected override void UpdateGeometry()
        {
            if (font != null)
                base.UpdateGeometry();
        }

        public void FontTextureChanged()
        {
            if (this == null)
            {
                FontUpdateTracker.Untrack(this);
                return;
            }
            if (m_SuppressFontNotice)
                return;
            generator.Invalidate();
            if (!IsActive())
                return;
            if (CanvasRebuildRegistry.IsRebuildingGraphics() || CanvasRebuildRegistry.IsRebuildingLayout())
                UpdateGeometry();
            else
                MarkAllDirty();
        }

        public override Texture GetMainTexture()
        {
            Font f = font;
            if (f != null)
            {
                Material fontMaterial = f.material;
                if (fontMaterial != null && fontMaterial.fixedNameTexture != null)
                    return fontMaterial.fixedNameTexture;
            }
            Material own = assignedMaterial;
            if (own != null)
                return own.fixedNameTexture;
            return base.GetMainTexture();
        }

        public override Material GetDefaultMaterial()
        {
            if (s_DefaultTextMaterial == null)
                s_DefaultTextMaterial = Canvas.GetDefaultCanvasTextMaterial();
            return s_DefaultTextMaterial;
        }

        // Layout answers, in canvas units.
        public virtual void MeasureWidth() {}
        public virtual void MeasureHeight() {}
        public virtual float minimumWidth { get { return 0f; } }
        public virtual float preferredWidth
        {
            get { return layoutGenerator.PreferredWidth(m_Text ?? string.Empty, GenerationSettings(Vector2.zero)) / pixelDensity; }
        }
        public virtual float flexibleWidth { get { return -1f; } }
        public virtual float minimumHeight { get { return 0f; } }
        public virtual float preferredHeight
        {
            get
            {
                Vector2 extents = new Vector2(GetRectTransform().rect.width, 0f);
                return layoutGenerator.PreferredHeight(m_Text ?? string.Empty, GenerationSettings(extents)) / pixelDensity;
            }
        }
        public virtual float flexibleHeight { get { return -1f; } }
        public virtual int layoutRank { get { return 0; } }

        protected override void OnEnable()
        {
            base.OnEnable();
            generator.Invalidate();
            FontUpdateTracker.Track(this);
        }

        protected override void OnDisable()
        {
            FontUpdateTracker.Untrack(this);
            base.OnDisable();
        }
    }
}
