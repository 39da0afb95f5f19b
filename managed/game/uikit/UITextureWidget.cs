// A widget that draws a whole engine texture, or a rectangle of it: any
// texture not packed into an atlas (downloaded icons, generated pictures).
// A material and a shader exclude each other: setting one drops the other.
using QortaEngine;

public class UITextureWidget : TexturedWidget
{
    [SerializeField] Texture assignedTexture;
    [SerializeField] Material assignedMaterial;
    [SerializeField] Shader assignedShader;
    [SerializeField] Rect mSourceRect = new Rect(0f, 0f, 1f, 1f);
    [SerializeField] Vector4 borderWidths = Vector4.zero;
    [System.NonSerialized] int premultipliedState = -1;

    public override Texture texture
    {
        get
        {
            if (assignedTexture != null)
                return assignedTexture;
            return assignedMaterial != null ? assignedMaterial.fixedNameTexture : null;
        }
        set
        {
            if (!SwapDrawSource(ref assignedTexture, value))
                return;
            premultipliedState = -1;
            MarkContentChanged();
        }
    }

    public override Material material
    {
        get { return assignedMaterial; }
        set
        {
            if (!SwapDrawSource(ref assignedMaterial, value))
                return;
            assignedShader = null;
            premultipliedState = -1;
            MarkContentChanged();
        }
    }

    public override Shader shader
    {
        get { return ShaderOrDefault(assignedMaterial, ref assignedShader); }
        set
        {
            if (!SwapDrawSource(ref assignedShader, value))
                return;
            premultipliedState = -1;
            assignedMaterial = null;
            MarkContentChanged();
        }
    }

    // Fractions of the texture's width and height, bottom-up.
    public Rect sourceRect
    {
        get { return mSourceRect; }
        set
        {
            if (mSourceRect == value)
                return;
            mSourceRect = value;
            MarkContentChanged();
        }
    }

    public override Vector4 borderInsets
    {
        get { return borderWidths; }
        set { StoreBorder(ref borderWidths, value); }
    }

    // Only an assigned material's shader counts: a widget drawn with a
    // shader alone is never premultiplied.
    public override bool UsesPremultipliedAlpha()
    {
        if (premultipliedState == -1)
        {
            Material m = material;
            premultipliedState = m != null && NamesPremultiplied(m.shader) ? 1 : 0;
        }
        return premultipliedState == 1;
    }

    public override void FillGeometry(BetterList<Vector3> vertices, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        Texture tex = texture;
        if (tex == null)
            return;
        float w = tex.width, h = tex.height;
        FillFromTexels(vertices, texCoords, colors, tex,
                       new Rect(mSourceRect.x * w, mSourceRect.y * h, w * mSourceRect.width, h * mSourceRect.height),
                       borderWidths);
    }

    // An odd-sized texture is drawn one texel short on the right and top
    // (left and bottom when mirrored) so that its texels land on whole units.
    public override Vector4 DrawnRectangle()
    {
        float x0, y0, x1, y1;
        LocalRectangle(out x0, out y0, out x1, out y1);
        if (assignedTexture != null)
            InsetByImage(ref x0, ref y0, ref x1, ref y1, assignedTexture.width, assignedTexture.height, 0, 0, 0, 0);
        return DrawnPartWithin(x0, y0, x1, y1, borderWidths);
    }

    public override void SnapToPixels()
    {
        base.SnapToPixels();
        if (layout == ImageLayout.Repeat)
            return;
        Texture tex = texture;
        if (tex == null || KeepsSizeOnSnap())
            return;
        SnapToImage(tex.width, tex.height);
    }
}
