// The UI graphic that draws a part of any texture (not a sprite) as one quad.
// A shown size of an odd pixel count draws one pixel's worth short, so the
// texels land on whole pixels.
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public class TextureImage : StencilMaskableGraphic
    {
        [SerializeField] Texture m_Texture;
        [SerializeField] Rect m_TexCoordRect;

        public TextureImage() { m_TexCoordRect = new Rect(0f, 0f, 1f, 1f); }

        public Texture texture
        {
            get { return m_Texture; }
            set
            {
                if (!PropertyChange.ChangeReference(ref m_Texture, value))
                    return;
                MarkGeometryDirty();
                MarkMaterialDirty();
            }
        }

        public Rect texCoordRect
        {
            get { return m_TexCoordRect; }
            set
            {
                Rect r = m_TexCoordRect;
                if (r.x == value.x && r.y == value.y && r.width == value.width && r.height == value.height)
                    return;
                m_TexCoordRect = value;
                MarkGeometryDirty();
            }
        }

        public override Texture GetMainTexture() { return m_Texture != null ? m_Texture : base.GetMainTexture(); }

        bool ShownSize(out int w, out int h)
        {
            Texture tex = GetMainTexture();
            w = h = 0;
            if (tex == null)
                return false;
            w = Mathf.RoundToInt(tex.width * m_TexCoordRect.width);
            h = Mathf.RoundToInt(tex.height * m_TexCoordRect.height);
            return true;
        }

        public override void ResizeToNative()
        {
            int w, h;
            if (!ShownSize(out w, out h))
                return;
            RectTransform rect = GetRectTransform();
            rect.anchorMax = rect.anchorMin;
            rect.sizeDelta = new Vector2(w, h);
        }

        protected override void FillVertices(List<UIVertex> vertices)
        {
            int w, h;
            if (!ShownSize(out w, out h))
                return;
            // A shown size of 0 is even: the quad then spans 0/0 of nothing, so it covers the rectangle.
            float pw = (w & 1) == 0 ? w : w + 1f, ph = (h & 1) == 0 ? h : h + 1f;
            float fx = pw != 0f ? w / pw : 1f, fy = ph != 0f ? h / ph : 1f;
            RectTransform rect = GetRectTransform();
            Vector2 pivot = rect.pivot;
            Rect r = rect.rect;
            float x0 = (0f - pivot.x) * r.width, x1 = (fx - pivot.x) * r.width;
            float y0 = (0f - pivot.y) * r.height, y1 = (fy - pivot.y) * r.height;
            Rect uv = m_TexCoordRect;
            vertices.Clear();
            UIVertex vertex = UIVertex.defaultVertex;
            vertex.color = tintColor;
            vertex.position = new Vector3(x0, y0, 0f);
            vertex.texCoord0 = new Vector2(uv.x, uv.y);
            vertices.Add(vertex);
            vertex.position = new Vector3(x0, y1, 0f);
            vertex.texCoord0 = new Vector2(uv.x, uv.y + uv.height);
            vertices.Add(vertex);
            vertex.position = new Vector3(x1, y1, 0f);
            vertex.texCoord0 = new Vector2(uv.x + uv.width, uv.y + uv.height);
            vertices.Add(vertex);
            vertex.position = new Vector3(x1, y0, 0f);
            vertex.texCoord0 = new Vector2(uv.x + uv.width, uv.y);
            vertices.Add(vertex);
        }
    }
}
