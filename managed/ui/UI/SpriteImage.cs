// The UI graphic that draws an engine sprite: whole, nine-sliced, tiled or
// partly filled. The geometry generators share static scratch arrays, so one
// image's geometry is finished before another's starts (main thread only).
using System.Collections.Generic;
using QortaEngine.Sprites;

namespace QortaEngine.UI
{
    public enum SpriteDrawMode { Whole = 0, NineSlice = 1, Tile = 2, Fill = 3 }

    public enum SpriteFillMethod { LinearX = 0, LinearY = 1, QuarterSweep = 2, HalfSweep = 3, FullSweep = 4 }

    public partial class SpriteImage : StencilMaskableGraphic, IScreenPointRaycastFilter, ISerializationCallbackReceiver, ILayoutElement
    {
        [SerializeField] Sprite m_BaseSprite;
        [SerializeField] Sprite m_SwapSprite;
        [SerializeField] SpriteDrawMode m_DrawMode;
        [SerializeField] bool m_KeepAspect;
        [SerializeField] bool m_DrawCentre;
        [SerializeField] SpriteFillMethod m_FillKind;
        [SerializeField] float m_FillFraction;
        [SerializeField] bool m_FillClockwise;
        [SerializeField] int m_FillStart;
        [SerializeField] float m_HitAlphaMinimum;

        static readonly Vector2[] s_SliceEdges = new Vector2[4];
        static readonly Vector2[] s_SliceUVs = new Vector2[4];
        static readonly Vector2[] s_FillCorners = new Vector2[4];
        static readonly Vector2[] s_FillUVs = new Vector2[4];

        public SpriteImage()
        {
            m_DrawCentre = true;
            m_FillKind = SpriteFillMethod.FullSweep;
            m_FillFraction = 1f;
            m_FillClockwise = true;
            m_HitAlphaMinimum = 1f;
        }

        public Sprite baseSprite
        {
            get { return m_BaseSprite; }
            set { if (PropertyChange.ChangeReference(ref m_BaseSprite, value)) MarkAllDirty(); }
        }

        // Reads back the sprite drawn, which is the base one while no swap sprite is live.
        public Sprite swapSprite
        {
            get { return shownSprite; }
            set { if (PropertyChange.ChangeReference(ref m_SwapSprite, value)) MarkAllDirty(); }
        }

        public Sprite shownSprite { get { return m_SwapSprite != null ? m_SwapSprite : m_BaseSprite; } }

        public SpriteDrawMode drawMode
        {
            get { return m_DrawMode; }
            set { if (PropertyChange.ChangeValue(ref m_DrawMode, value)) MarkGeometryDirty(); }
        }

        public bool keepAspect
        {
            get { return m_KeepAspect; }
            set { if (PropertyChange.ChangeValue(ref m_KeepAspect, value)) MarkGeometryDirty(); }
        }

        public bool drawCentre
        {
            get { return m_DrawCentre; }
            set { if (PropertyChange.ChangeValue(ref m_DrawCentre, value)) MarkGeometryDirty(); }
        }

        public SpriteFillMethod fillKind
        {
            get { return m_FillKind; }
            set
            {
                if (!PropertyChange.ChangeValue(ref m_FillKind, value))
                    return;
                MarkGeometryDirty();
                m_FillStart = 0;
            }
        }

        public float fillFraction
        {
            get { return m_FillFraction; }
            set { if (PropertyChange.ChangeValue(ref m_FillFraction, Mathf.Clamp(value, 0f, 1f))) MarkGeometryDirty(); }
        }

        public bool fillClockwise
        {
            get { return m_FillClockwise; }
            set { if (PropertyChange.ChangeValue(ref m_FillClockwise, value)) MarkGeometryDirty(); }
        }

        // A start the fill kind has no meaning for becomes 0, as stored data
        // does on load: the sweeps index their four corners with it.
        public int fillStart
        {
            get { return m_FillStart; }
            set { if (PropertyChange.ChangeValue(ref m_FillStart, ValidFillStart(m_FillKind, value))) MarkGeometryDirty(); }
        }

        public float hitAlphaMinimum
        {
            get { return m_HitAlphaMinimum; }
            set { m_HitAlphaMinimum = value; }
        }

        static int ValidFillStart(SpriteFillMethod kind, int start)
        {
            if (start < 0)
                return 0;
            if ((kind == SpriteFillMethod.LinearX || kind == SpriteFillMethod.LinearY) && start > 1)
                return 0;
            return start > 3 ? 0 : start;
        }

        public bool HasSliceBorder()
        {
            Sprite sprite = shownSprite;
            return sprite != null && SliceBorderOf(sprite).lengthSquared > 0f;
        }

        // A border below 0 (or NaN, or endless) from stored data would draw
        // outside the image's rect, where no hit lands: it counts as 0.
        static float UsableBorderEdge(float v) { return v > 0f && !float.IsInfinity(v) ? v : 0f; }

        static Vector4 SliceBorderOf(Sprite sprite)
        {
            Vector4 b = sprite.border;
            return new Vector4(UsableBorderEdge(b.x), UsableBorderEdge(b.y), UsableBorderEdge(b.z), UsableBorderEdge(b.w));
        }

        // The base sprite's density against the canvas's, even while a swap sprite is drawn.
        public float GetSpritePixelScale()
        {
            float spritePixels = m_BaseSprite != null ? m_BaseSprite.pixelsPerUnit : 100f;
            Canvas canvas = GetCanvas();
            float canvasPixels = canvas != null ? canvas.referencePixelsPerUnit : 100f;
            return spritePixels / canvasPixels;
        }

        public override Texture GetMainTexture()
        {
            Sprite sprite = shownSprite;
            return sprite != null ? sprite.texture : base.GetMainTexture();
        }

        public override void ResizeToNative()
        {
            Sprite sprite = shownSprite;
            if (sprite == null)
                return;
            float scale = GetSpritePixelScale();
            Rect r = sprite.rect;
            RectTransform rect = GetRectTransform();
            rect.anchorMax = rect.anchorMin;
            rect.sizeDelta = new Vector2(r.width / scale, r.height / scale);
            MarkAllDirty();
        }

        protected override void FillVertices(List<UIVertex> vertices)
        {
            if (shownSprite == null)
            {
                base.FillVertices(vertices);
                return;
            }
            switch (m_DrawMode)
            {
                case SpriteDrawMode.Whole: GenerateWhole(vertices, m_KeepAspect); break;
                case SpriteDrawMode.NineSlice: GenerateNineSlice(vertices); break;
                case SpriteDrawMode.Tile: GenerateTiles(vertices); break;
                case SpriteDrawMode.Fill: GenerateFill(vertices, m_KeepAspect); break;
            }
        }

        public void OnBeforeSerialize() {}

        public void OnAfterDeserialize()
        {
            m_FillStart = ValidFillStart(m_FillKind, m_FillStart);
            m_FillFraction = Mathf.Clamp(m_FillFraction, 0f, 1f);
        }

        // Layout answers: a sliced or tiled image prefers the size of its frame.
        public virtual void MeasureWidth() {}
        public virtual void MeasureHeight() {}
        public virtual float minimumWidth { get { return 0f; } }
        public virtual float preferredWidth { get { return PreferredSize(0); } }
        public virtual float flexibleWidth { get { return -1f; } }
        public virtual float minimumHeight { get { return 0f; } }
        public virtual float preferredHeight { get { return PreferredSize(1); } }
        public virtual float flexibleHeight { get { return -1f; } }
        public virtual int layoutRank { get { return 0; } }

        float PreferredSize(int axis)
        {
            Sprite sprite = shownSprite;
            if (sprite == null)
                return 0f;
            if (m_DrawMode == SpriteDrawMode.NineSlice || m_DrawMode == SpriteDrawMode.Tile)
            {
                Vector2 min = DataUtility.MinimumSize(sprite);
                return (axis == 0 ? min.x : min.y) / GetSpritePixelScale();
            }
            Rect r = sprite.rect;
            return (axis == 0 ? r.width : r.height) / GetSpritePixelScale();
        }

        UIVertex TintedVertex()
        {
            UIVertex vertex = UIVertex.defaultVertex;
            vertex.color = tintColor;
            return vertex;
        }

        static void AddQuad(List<UIVertex> vertices, UIVertex vertex, Vector2 posMin, Vector2 posMax, Vector2 uvMin, Vector2 uvMax)
        {
            vertex.position = new Vector3(posMin.x, posMin.y, 0f);
            vertex.texCoord0 = new Vector2(uvMin.x, uvMin.y);
            vertices.Add(vertex);
            vertex.position = new Vector3(posMin.x, posMax.y, 0f);
            vertex.texCoord0 = new Vector2(uvMin.x, uvMax.y);
            vertices.Add(vertex);
            vertex.position = new Vector3(posMax.x, posMax.y, 0f);
            vertex.texCoord0 = new Vector2(uvMax.x, uvMax.y);
            vertices.Add(vertex);
            vertex.position = new Vector3(posMax.x, posMin.y, 0f);
            vertex.texCoord0 = new Vector2(uvMax.x, uvMin.y);
            vertices.Add(vertex);
        }

        static void AddQuad(List<UIVertex> vertices, UIVertex vertex, Vector2[] corners, Vector2[] uvs)
        {
            for (int i = 0; i < 4; ++i)
            {
                vertex.position = new Vector3(corners[i].x, corners[i].y, 0f);
                vertex.texCoord0 = uvs[i];
                vertices.Add(vertex);
            }
        }

        // Shrinks the borders of an axis they overflow to fill it in their proportion.
        static Vector4 AdjustBorders(Vector4 border, Rect rect)
        {
            float combined = border.x + border.z;
            if (rect.width < combined && combined != 0f)
            {
                float ratio = rect.width / combined;
                border.x *= ratio;
                border.z *= ratio;
            }
            combined = border.y + border.w;
            if (rect.height < combined && combined != 0f)
            {
                float ratio = rect.height / combined;
                border.y *= ratio;
                border.w *= ratio;
            }
            return border;
        }

        // The area drawn, with the packing margins taken off and the sprite's
        // aspect kept when asked. False for a sprite under half a pixel on an
        // axis: its margin fractions have no finite value, so nothing is drawn.
        bool GetDrawRect(bool keepAspect, out Vector4 drawn)
        {
            Sprite sprite = shownSprite;
            Vector4 margins = sprite != null ? DataUtility.GetPadding(sprite) : Vector4.zero;
            Vector2 size = sprite != null ? new Vector2(sprite.rect.width, sprite.rect.height) : Vector2.zero;
            Rect r = GetSnappedRect();
            float w = Mathf.RoundToInt(size.x), h = Mathf.RoundToInt(size.y);
            drawn = Vector4.zero;
            if (w == 0f || h == 0f)
                return false;
            Vector4 f = new Vector4(margins.x / w, margins.y / h, (w - margins.z) / w, (h - margins.w) / h);
            if (keepAspect && size.lengthSquared > 0f)
            {
                float spriteRatio = size.x / size.y;
                float rectRatio = r.width / r.height;
                Vector2 pivot = GetRectTransform().pivot;
                if (spriteRatio > rectRatio)
                {
                    float newHeight = r.width * (1f / spriteRatio);
                    r.y += (r.height - newHeight) * pivot.y;
                    r.height = newHeight;
                }
                else
                {
                    float newWidth = r.height * spriteRatio;
                    r.x += (r.width - newWidth) * pivot.x;
                    r.width = newWidth;
                }
            }
            drawn = new Vector4(r.x + r.width * f.x, r.y + r.height * f.y, r.x + r.width * f.z, r.y + r.height * f.w);
            return true;
        }

        void GenerateWhole(List<UIVertex> vertices, bool keepAspect)
        {
            Vector4 d;
            if (!GetDrawRect(keepAspect, out d))
                return;
            Sprite sprite = shownSprite;
            Vector4 uv = sprite != null ? DataUtility.GetOuterUV(sprite) : Vector4.zero;
            AddQuad(vertices, TintedVertex(), new Vector2(d.x, d.y), new Vector2(d.z, d.w), new Vector2(uv.x, uv.y), new Vector2(uv.z, uv.w));
        }

        void GenerateNineSlice(List<UIVertex> vertices)
        {
            // The border is read once: each read crosses into the engine.
            Sprite sprite = shownSprite;
            Vector4 border = sprite != null ? SliceBorderOf(sprite) : Vector4.zero;
            if (!(border.lengthSquared > 0f))
            {
                GenerateWhole(vertices, false);
                return;
            }
            Vector4 outer = DataUtility.GetOuterUV(sprite);
            Vector4 inner = DataUtility.GetInnerUV(sprite);
            Vector4 margins = DataUtility.GetPadding(sprite);
            Rect r = GetSnappedRect();
            float scale = GetSpritePixelScale();
            border = AdjustBorders(border / scale, r);
            margins = margins / scale;

            s_SliceEdges[0] = new Vector2(margins.x, margins.y);
            s_SliceEdges[1] = new Vector2(border.x, border.y);
            s_SliceEdges[2] = new Vector2(r.width - border.z, r.height - border.w);
            s_SliceEdges[3] = new Vector2(r.width - margins.z, r.height - margins.w);
            for (int i = 0; i < 4; ++i)
                s_SliceEdges[i] += new Vector2(r.x, r.y);
            s_SliceUVs[0] = new Vector2(outer.x, outer.y);
            s_SliceUVs[1] = new Vector2(inner.x, inner.y);
            s_SliceUVs[2] = new Vector2(inner.z, inner.w);
            s_SliceUVs[3] = new Vector2(outer.z, outer.w);

            UIVertex vertex = TintedVertex();
            for (int x = 0; x < 3; ++x)
            {
                for (int y = 0; y < 3; ++y)
                {
                    if (!m_DrawCentre && x == 1 && y == 1)
                        continue;
                    AddQuad(vertices, vertex,
                        new Vector2(s_SliceEdges[x].x, s_SliceEdges[y].y), new Vector2(s_SliceEdges[x + 1].x, s_SliceEdges[y + 1].y),
                        new Vector2(s_SliceUVs[x].x, s_SliceUVs[y].y), new Vector2(s_SliceUVs[x + 1].x, s_SliceUVs[y + 1].y));
                }
            }
        }
    }
}
