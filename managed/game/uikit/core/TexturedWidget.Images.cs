// What the widgets that draw their own texture (an engine sprite or a whole
// texture) share: pixel rectangles made texture coordinates, the drawn
// rectangle shrunk by the drawn part around the border, and the lazily
// found default shader.
using QortaEngine;

public partial class TexturedWidget
{
    // outerPx is bottom-up in texels; the inner rectangle moves each edge in
    // by its border while the opposite edge stays.
    protected static void TexelRectsToUv(Rect outerPx, Vector4 border, float texWidth, float texHeight,
                                         out Rect outer, out Rect inner)
    {
        float x0 = outerPx.x, y0 = outerPx.y, x1 = outerPx.x + outerPx.width, y1 = outerPx.y + outerPx.height;
        outer = Rect.FromMinMax(x0 / texWidth, y0 / texHeight, x1 / texWidth, y1 / texHeight);
        inner = Rect.FromMinMax((x0 + border.x) / texWidth, (y0 + border.y) / texHeight,
                                (x1 - border.z) / texWidth, (y1 - border.w) / texHeight);
    }

    protected Vector4 DrawnPartWithin(float x0, float y0, float x1, float y1, Vector4 border)
    {
        float bw = border.x + border.z, bh = border.y + border.w;
        return new Vector4(Mathf.Lerp(x0, x1 - bw, mDrawnPart.x), Mathf.Lerp(y0, y1 - bh, mDrawnPart.y),
                           Mathf.Lerp(x0 + bw, x1, mDrawnPart.z), Mathf.Lerp(y0 + bh, y1, mDrawnPart.w));
    }

    protected static bool NamesPremultiplied(Shader s)
    {
        return s != null && s.name.Contains(UiLiterals.PremultipliedShaderMarker);
    }

    protected static Shader DefaultKitShader() { return Shader.Find(UiLiterals.DefaultShaderName); }

    // The snap to an image of w x h texels, in even units; sliced kinds with
    // a border keep their size.
    protected void SnapToImage(float w, float h)
    {
        int iw = Mathf.RoundToInt(w), ih = Mathf.RoundToInt(h);
        width = (iw & 1) != 0 ? iw + 1 : iw;
        height = (ih & 1) != 0 ? ih + 1 : ih;
    }

    protected bool KeepsSizeOnSnap()
    {
        ImageLayout kind = layout;
        if (kind == ImageLayout.Repeat)
            return true;
        return kind != ImageLayout.SingleQuad && kind != ImageLayout.Reveal && HasBorder();
    }
}
