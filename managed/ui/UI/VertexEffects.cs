// Components that rewrite a graphic's vertex list after it is filled: a drop
// shadow, a ring of four shadows and a copy of positions into the second uv.
// Each shadow copy takes its vertex's place, so it draws underneath.
using System.Collections.Generic;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public abstract class VertexEffectBase : UIComponentBase, IVertexEffect
    {
        Graphic m_GraphicCache;

        protected VertexEffectBase() {}

        protected Graphic graphic
        {
            get
            {
                if (m_GraphicCache == null)
                    m_GraphicCache = FindComponentTyped<Graphic>();
                return m_GraphicCache;
            }
        }

        protected void RebuildGraphic()
        {
            Graphic g = graphic;
            if (g != null)
                g.MarkGeometryDirty();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RebuildGraphic();
        }

        protected override void OnDisable()
        {
            RebuildGraphic();
            base.OnDisable();
        }

        public abstract void RewriteVertices(List<UIVertex> vertices);
    }

    public class DropShadowEffect : VertexEffectBase
    {
        public const float kMaxOffset = 600f;

        [SerializeField] Color m_ShadowColor = new Color(0f, 0f, 0f, 0.5f);
        [SerializeField] Vector2 m_ShadowOffset = new Vector2(1f, -1f);
        [SerializeField] bool m_MultiplyGraphicAlpha = true;

        // Always rebuilds, even for the colour already set.
        public Color shadowColor
        {
            get { return m_ShadowColor; }
            set { m_ShadowColor = value; RebuildGraphic(); }
        }

        public Vector2 shadowOffset
        {
            get { return m_ShadowOffset; }
            set
            {
                Vector2 v = HeldOffset(value);
                if (m_ShadowOffset == v)
                    return;
                m_ShadowOffset = v;
                RebuildGraphic();
            }
        }

        // Each axis held to [-kMaxOffset, kMaxOffset]; NaN (which passes a
        // clamp) is no offset. Stored offsets are held the same way when drawn.
        protected static Vector2 HeldOffset(Vector2 o)
        {
            return new Vector2(float.IsNaN(o.x) ? 0f : Mathf.Clamp(o.x, -kMaxOffset, kMaxOffset),
                               float.IsNaN(o.y) ? 0f : Mathf.Clamp(o.y, -kMaxOffset, kMaxOffset));
        }

        public bool multiplyGraphicAlpha
        {
            get { return m_MultiplyGraphicAlpha; }
            set { m_MultiplyGraphicAlpha = value; RebuildGraphic(); }
        }

        // Each channel held to [0, 1], times 255, truncated.
        protected static Color32 ToColor32(Color c)
        {
            return new Color32((byte)(Mathf.ClampZeroOne(c.r) * 255f), (byte)(Mathf.ClampZeroOne(c.g) * 255f),
                               (byte)(Mathf.ClampZeroOne(c.b) * 255f), (byte)(Mathf.ClampZeroOne(c.a) * 255f));
        }

        // Appends a copy of vertices [start, end) and turns the originals into shadows moved by (dx, dy).
        protected void AppendShadow(List<UIVertex> vertices, Color32 color, int start, int end, float dx, float dy)
        {
            int needed = vertices.Count * 2;
            if (vertices.Capacity < needed)
                vertices.Capacity = needed;
            for (int i = start; i < end; ++i)
            {
                UIVertex v = vertices[i];
                vertices.Add(v);
                v.position.x += dx;
                v.position.y += dy;
                Color32 c = color;
                if (m_MultiplyGraphicAlpha)
                    c.a = (byte)(c.a * v.color.a / 255);
                v.color = c;
                vertices[i] = v;
            }
        }

        public override void RewriteVertices(List<UIVertex> vertices)
        {
            if (!IsActive())
                return;
            Vector2 o = HeldOffset(m_ShadowOffset);
            AppendShadow(vertices, ToColor32(m_ShadowColor), 0, vertices.Count, o.x, o.y);
        }
    }

    public class RingShadowEffect : DropShadowEffect
    {
        // Four shadows at (x, y), (x, -y), (-x, y), (-x, -y), each pass over the copies the last one appended.
        public override void RewriteVertices(List<UIVertex> vertices)
        {
            if (!IsActive())
                return;
            Color32 c = ToColor32(shadowColor);
            Vector2 o = HeldOffset(shadowOffset);
            int start = 0, end = vertices.Count;
            AppendShadow(vertices, c, start, end, o.x, o.y);
            start = end; end = vertices.Count;
            AppendShadow(vertices, c, start, end, o.x, -o.y);
            start = end; end = vertices.Count;
            AppendShadow(vertices, c, start, end, -o.x, o.y);
            start = end; end = vertices.Count;
            AppendShadow(vertices, c, start, end, -o.x, -o.y);
        }
    }

    public class PositionToUv1Effect : VertexEffectBase
    {
        public override void RewriteVertices(List<UIVertex> vertices)
        {
            if (!IsActive())
                return;
            for (int i = 0; i < vertices.Count; ++i)
            {
                UIVertex v = vertices[i];
                v.texCoord1 = new Vector2(v.position.x, v.position.y);
                vertices[i] = v;
            }
        }
    }
}
