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

    // The drawn rectangle of an image of w x h texels whose trimmed margins
    // (padL, padB, padR, padT texels) are left out, an odd size drawn one
    // texel short on the right and top (left and bottom when mirrored) so
    // that its texels land on whole units; a repeated image keeps the rect.
    protected void InsetByImage(ref float x0, ref float y0, ref float x1, ref float y1, int w, int h,
                                int padL, int padB, int padR, int padT)
    {
        ImageLayout kind = layout;
        if (kind == ImageLayout.Repeat)
            return;
        float sx = 1f, sy = 1f;
        if (w > 0 && h > 0 && (kind == ImageLayout.SingleQuad || kind == ImageLayout.Reveal))
        {
            if ((h & 1) != 0)
                ++padT;
            sx = (float)mWidth / w;
            sy = (float)mHeight / h;
            if ((w & 1) != 0)
                ++padR;
        }
        if (mMirror == MirrorMode.MirrorX || mMirror == MirrorMode.MirrorBoth)
        {
            x0 += padR * sx;
            x1 -= padL * sx;
        }
        else
        {
            x0 += padL * sx;
            x1 -= padR * sx;
        }
        if (mMirror == MirrorMode.MirrorY || mMirror == MirrorMode.MirrorBoth)
        {
            y0 += padT * sy;
            y1 -= padB * sy;
        }
        else
        {
            y0 += padB * sy;
            y1 -= padT * sy;
        }
    }

    // The geometry of the image at outerPx (bottom-up texels) of tex with the
    // border, then the fill listener. A texture without texels gives no
    // texture coordinates (they would divide by zero), so it draws nothing.
    protected void FillFromTexels(BetterList<Vector3> vertices, BetterList<Vector2> texCoords, BetterList<Color32> colors,
                                  Texture tex, Rect outerPx, Vector4 border)
    {
        if (tex.width <= 0 || tex.height <= 0)
            return;
        Rect outer, inner;
        TexelRectsToUv(outerPx, border, tex.width, tex.height, out outer, out inner);
        int first = vertices.count;
        BuildGeometry(vertices, texCoords, colors, outer, inner);
        if (fillListener != null)
            fillListener(this, first, vertices, texCoords, colors);
    }

    // An assigned material's shader, else the assigned one, found by the
    // kit's default name the first time none is set.
    protected static Shader ShaderOrDefault(Material material, ref Shader assigned)
    {
        if (material != null)
            return material.shader;
        if (assigned == null)
            assigned = Shader.Find(UiLiterals.DefaultShaderName);
        return assigned;
    }

    protected Vector4 DrawnPartWithin(float x0, float y0, float x1, float y1, Vector4 border)
    {
        float bw = border.x + border.z, bh = border.y + border.w;
        return new Vector4(Mathf.Lerp(x0, x1 - bw, mDrawnPart.x), Mathf.Lerp(y0, y1 - bh, mDrawnPart.y),
                           Mathf.Lerp(x0 + bw, x1, mDrawnPart.z), Mathf.Lerp(y0 + bh, y1, mDrawnPart.w));
    }

    // Stores a new texture, material, shader or sprite; the widget leaves its
    // panel first, as its batch changes. False when the value is the same.
    protected bool SwapDrawSource<T>(ref T field, T value) where T : Object
    {
        if (field == value)
            return false;
        DetachFromPanel();
        field = value;
        return true;
    }

    // Stores a new border in texels and asks for a rebuild.
    protected void StoreBorder(ref Vector4 field, Vector4 value)
    {
        if (field == value)
            return;
        field = value;
        MarkContentChanged();
    }

    protected static bool NamesPremultiplied(Shader s)
    {
        return s != null && s.name.Contains(UiLiterals.PremultipliedShaderMarker);
    }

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
