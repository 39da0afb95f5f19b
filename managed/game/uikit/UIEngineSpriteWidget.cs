// A widget that draws an engine sprite (a region of a texture) instead of an
// atlas sprite, with a border given in texels and a material or shader of
// its own. Animators set `pendingSprite`; the widget takes it on its next
// update, so a sprite changed while the panel draws lands whole.
using QortaEngine;

public class UIEngineSpriteWidget : TexturedWidget, IEngineSpriteWidget
{
    [SerializeField] Sprite mSprite;
    [SerializeField] Material assignedMaterial;
    [SerializeField] Shader assignedShader;
    [System.NonSerialized] public Sprite pendingSprite;
    [SerializeField] Vector4 borderWidths = Vector4.zero;
    [System.NonSerialized] int premultipliedState = -1;

    public Sprite sprite
    {
        get { return mSprite; }
        set
        {
            if (!SwapDrawSource(ref mSprite, value))
                return;
            pendingSprite = null;
            MarkContentChanged();
        }
    }

    Sprite IEngineSpriteWidget.engineSprite
    {
        get { return sprite; }
        set { sprite = value; }
    }

    public override Material material
    {
        get { return assignedMaterial; }
        set
        {
            if (!SwapDrawSource(ref assignedMaterial, value))
                return;
            premultipliedState = -1;
            MarkContentChanged();
        }
    }

    // A shader set while a material is assigned waits behind it.
    public override Shader shader
    {
        get { return ShaderOrDefault(assignedMaterial, ref assignedShader); }
        set
        {
            if (!SwapDrawSource(ref assignedShader, value))
                return;
            if (assignedMaterial == null)
            {
                premultipliedState = -1;
                MarkContentChanged();
            }
        }
    }

    public override Texture texture
    {
        get
        {
            if (mSprite != null)
                return mSprite.texture;
            return assignedMaterial != null ? assignedMaterial.fixedNameTexture : null;
        }
        set { base.texture = value; }
    }

    public override Vector4 borderInsets
    {
        get { return borderWidths; }
        set { StoreBorder(ref borderWidths, value); }
    }

    public override bool UsesPremultipliedAlpha()
    {
        if (premultipliedState == -1)
            premultipliedState = NamesPremultiplied(shader) ? 1 : 0;
        return premultipliedState == 1;
    }

    public override void FillGeometry(BetterList<Vector3> vertices, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        Texture tex = texture;
        if (tex == null || mSprite == null)
            return;
        FillFromTexels(vertices, texCoords, colors, tex, mSprite.textureRect, borderWidths);
    }

    // The sprite's trimmed margins are left out, and an odd untrimmed size is
    // drawn one texel short on the right and top (left and bottom when
    // mirrored) so that its texels land on whole units.
    public override Vector4 DrawnRectangle()
    {
        float x0, y0, x1, y1;
        LocalRectangle(out x0, out y0, out x1, out y1);
        if (mSprite != null)
        {
            Rect r = mSprite.rect, t = mSprite.textureRect;
            Vector2 offset = mSprite.textureRectOffset;
            InsetByImage(ref x0, ref y0, ref x1, ref y1, Mathf.RoundToInt(r.width), Mathf.RoundToInt(r.height),
                         Mathf.RoundToInt(offset.x), Mathf.RoundToInt(offset.y),
                         Mathf.RoundToInt(r.width - t.width - offset.x), Mathf.RoundToInt(r.height - t.height - offset.y));
        }
        return DrawnPartWithin(x0, y0, x1, y1, borderWidths);
    }

    public override void SnapToPixels()
    {
        base.SnapToPixels();
        if (layout == ImageLayout.Repeat || texture == null || KeepsSizeOnSnap() || mSprite == null)
            return;
        Rect r = mSprite.rect;
        SnapToImage(r.width, r.height);
    }

    public override void OnRefreshed()
    {
        if (pendingSprite != null)
        {
            if (pendingSprite != mSprite)
                sprite = pendingSprite;
            pendingSprite = null;
        }
        base.OnRefreshed();
    }
}
