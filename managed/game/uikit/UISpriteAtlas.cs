// The asset that packs the UI's images into one texture: its material and the
// named sprite rectangles. A replacement link forwards to another atlas, and
// the chained members act on the last atlas of that chain, so changing one
// link changes the images of every user of the chain. The older stored format
// is converted into sprite records the first time the sprites are needed.
using System;
using System.Collections.Generic;
using QortaEngine;

public partial class UISpriteAtlas : MonoBehaviour
{
    public Material atlasMaterial;
    public List<UISpriteData> sprites = new List<UISpriteData>();
    public UISpriteAtlas replacementAtlas;
    public List<UILegacyAtlasSprite> legacySprites = new List<UILegacyAtlasSprite>();
    [NonSerialized] Dictionary<string, int> spriteIndex = new Dictionary<string, int>();
    public float pixelSize = 1f;
    // How the older format measured its rectangles: 0 pixels, 1 texture coordinates.
    public int legacyCoordinates;
    // -1 not yet known, 0 no, 1 yes.
    [NonSerialized] int premultipliedState = -1;

    static Comparison<UISpriteData> spriteNameOrder;

    // The setter refuses links that close a cycle, but stored data may still
    // hold one: every walk along the chain stops after this many links.
    const int ChainLimit = 64;
    const float SmallestPixelSize = 0.25f;
    const float LargestPixelSize = 4f;
    // Measure of an older-format atlas without texture.
    const int LegacyTextureSize = 512;
    // Beyond this a float no longer holds every whole pixel, and no texture
    // is that large: an older record reaching past it is damaged.
    const float LargestLegacyPixel = 16777216f;

    public UISpriteAtlas ChainEnd()
    {
        UISpriteAtlas end = this;
        for (int i = 0; i < ChainLimit && end.replacementAtlas; ++i)
            end = end.replacementAtlas;
        return end;
    }

    // --- chained members

    // An atlas's first material is stored without notice; its premultiplied
    // state stays unknown until asked, like any later material's.
    public Material material
    {
        get { return ChainEnd().atlasMaterial; }
        set
        {
            UISpriteAtlas end = ChainEnd();
            if (!end.atlasMaterial)
            {
                end.atlasMaterial = value;
                end.premultipliedState = -1;
                return;
            }
            end.MarkAtlasChanged();
            end.premultipliedState = -1;
            end.atlasMaterial = value;
            end.MarkAtlasChanged();
        }
    }

    public bool AtlasUsesPremultipliedAlpha()
    {
        UISpriteAtlas end = ChainEnd();
        if (end.premultipliedState == -1)
        {
            Material m = end.atlasMaterial;
            bool premultiplied = m && m.shader && m.shader.name.Contains(UiLiterals.PremultipliedShaderMarker);
            end.premultipliedState = premultiplied ? 1 : 0;
        }
        return end.premultipliedState == 1;
    }

    public List<UISpriteData> spriteList
    {
        get
        {
            UISpriteAtlas end = ChainEnd();
            if (end.sprites.Count == 0)
                end.ConvertLegacySprites();
            return end.sprites;
        }
        set { ChainEnd().sprites = value; }
    }

    public Texture texture
    {
        get
        {
            Material m = material;
            return m ? m.fixedNameTexture : null;
        }
    }

    public float chainPixelSize
    {
        get { return ChainEnd().pixelSize; }
        set
        {
            // NaN passes the clamp and would reach every border and size.
            if (float.IsNaN(value))
            {
                Debug.LogLevel1WithContext(name + UiLiterals.AtlasPixelSizeNotANumber, this);
                return;
            }
            UISpriteAtlas end = ChainEnd();
            float v = Mathf.Clamp(value, SmallestPixelSize, LargestPixelSize);
            if (end.pixelSize == v)
                return;
            end.pixelSize = v;
            end.MarkAtlasChanged();
        }
    }

    // --- the replacement link

    // A link to itself counts as none; a direct link back is cleared first,
    // and a link that would close a longer cycle is refused, the old link
    // staying: every chained member would otherwise walk the cycle forever.
    public UISpriteAtlas replacement
    {
        get { return replacementAtlas; }
        set
        {
            if (ReferenceEquals(value, this))
                value = null;
            if (replacementAtlas == value)
                return;
            if (value && value.replacementAtlas == this)
                value.replacementAtlas = null;
            if (value && value.AtlasReferences(this))
            {
                Debug.LogLevel1WithContext(name + UiLiterals.AtlasCycleRefused, this);
                return;
            }
            if (replacementAtlas)
                MarkAtlasChanged();
            replacementAtlas = value;
            if (value)
                atlasMaterial = null;
            MarkAtlasChanged();
        }
    }

    public bool AtlasReferences(UISpriteAtlas atlas)
    {
        if (!atlas)
            return false;
        UISpriteAtlas a = this;
        for (int i = 0; i <= ChainLimit && a; ++i, a = a.replacementAtlas)
            if (a == atlas)
                return true;
        return false;
    }

    public static bool AtlasesRelated(UISpriteAtlas a, UISpriteAtlas b)
    {
        if (!a || !b)
            return false;
        return a == b || a.AtlasReferences(b) || b.AtlasReferences(a);
    }

    // --- lookups

    // A stale index (fewer entries than sprites, or a position outside the
    // list or holding another name, as after a sort or an edit of the list)
    // is rebuilt rather than trusted.
    public UISpriteData AtlasSpriteLookup(string spriteName) { return ChainEnd().OwnSpriteLookup(spriteName); }

    UISpriteData OwnSpriteLookup(string spriteName)
    {
        if (string.IsNullOrEmpty(spriteName))
            return null;
        if (sprites.Count == 0)
            ConvertLegacySprites();
        if (sprites.Count == 0)
            return null;
        if (spriteIndex.Count != sprites.Count)
            RebuildSpriteIndex();
        int at;
        if (spriteIndex.TryGetValue(spriteName, out at))
        {
            if (at >= 0 && at < sprites.Count && sprites[at] != null && sprites[at].name == spriteName)
                return sprites[at];
            RebuildSpriteIndex();
            return spriteIndex.TryGetValue(spriteName, out at) ? sprites[at] : null;
        }
        for (int i = 0; i < sprites.Count; ++i)
        {
            UISpriteData s = sprites[i];
            if (s != null && !string.IsNullOrEmpty(s.name) && s.name == spriteName)
            {
                RebuildSpriteIndex();
                return s;
            }
        }
        return null;
    }

    // A later sprite of the same name wins.
    public void RebuildSpriteIndex()
    {
        spriteIndex.Clear();
        for (int i = 0; i < sprites.Count; ++i)
            if (sprites[i] != null && sprites[i].name != null)
                spriteIndex[sprites[i].name] = i;
    }

    // A missing record of damaged data sorts like a missing name, first.
    public void SortSpritesByName()
    {
        if (spriteNameOrder == null)
            spriteNameOrder = (a, b) => string.Compare(a != null ? a.name : null, b != null ? b.name : null,
                                                       StringComparison.InvariantCulture);
        sprites.Sort(spriteNameOrder);
    }

    public BetterList<string> SpriteNames()
    {
        List<UISpriteData> list = spriteList;
        var names = new BetterList<string>();
        for (int i = 0; i < list.Count; ++i)
            if (list[i] != null && !string.IsNullOrEmpty(list[i].name))
                names.Add(list[i].name);
        return names;
    }

    // A name equal to the search text in any letter case is the only answer;
    // otherwise every name holding all of the text's words.
    public BetterList<string> SpriteNames(string search)
    {
        if (string.IsNullOrEmpty(search))
            return SpriteNames();
        List<UISpriteData> list = spriteList;
        var names = new BetterList<string>();
        for (int i = 0; i < list.Count; ++i)
        {
            UISpriteData s = list[i];
            if (s != null && !string.IsNullOrEmpty(s.name) && string.Equals(s.name, search, StringComparison.OrdinalIgnoreCase))
            {
                names.Add(s.name);
                return names;
            }
        }
        string[] keywords = search.ToLowerInvariant().Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
        for (int i = 0; i < list.Count; ++i)
        {
            UISpriteData s = list[i];
            if (s == null || string.IsNullOrEmpty(s.name))
                continue;
            string lower = s.name.ToLowerInvariant();
            bool all = true;
            for (int k = 0; k < keywords.Length && all; ++k)
                all = lower.Contains(keywords[k]);
            if (all)
                names.Add(s.name);
        }
        return names;
    }

    // --- changes

    // Every sprite widget of a related atlas refreshes through its atlas
    // setter; the replacement's users first.
    public void MarkAtlasChanged() { MarkAtlasChanged(0); }

    void MarkAtlasChanged(int depth)
    {
        if (replacementAtlas && depth < ChainLimit)
            replacementAtlas.MarkAtlasChanged(depth + 1);
        UISpriteWidget[] widgets = UiTools.FindAllOfType<UISpriteWidget>();
        for (int i = 0; i < widgets.Length; ++i)
        {
            UISpriteWidget w = widgets[i];
            if (!UiTools.BehaviourIsActive(w) || !AtlasesRelated(this, w.atlas))
                continue;
            UISpriteAtlas same = w.atlas;
            w.atlas = null;
            w.atlas = same;
        }
        MarkFontsAndLabelsChanged();
    }

    // The font assets and text labels of related atlases refresh here once
    // the kit draws text.
    partial void MarkFontsAndLabelsChanged();

    // --- the older stored format

    public bool UpgradeLegacySprites() { return ChainEnd().ConvertLegacySprites(); }

    // Stored data may hold records that no sprite can come from (NaN,
    // infinite or huge coordinates): they are left out with a warning, so
    // their names are not found, rather than becoming saturated rectangles
    // that overflow the widgets' geometry. The others convert as usual.
    bool ConvertLegacySprites()
    {
        if (sprites.Count != 0 || legacySprites.Count == 0 || !atlasMaterial)
            return false;
        Texture tex = atlasMaterial.fixedNameTexture;
        int w = tex ? tex.width : LegacyTextureSize;
        int h = tex ? tex.height : LegacyTextureSize;
        for (int i = 0; i < legacySprites.Count; ++i)
        {
            UILegacyAtlasSprite old = legacySprites[i];
            if (old == null)
                continue;
            Rect o = old.outer, n = old.inner;
            if (legacyCoordinates == 1)
            {
                o = UiMath.UvToPixels(o, w, h, true);
                n = UiMath.UvToPixels(n, w, h, true);
            }
            if (!IsUsableLegacyRecord(old, o, n))
            {
                Debug.LogLevel1WithContext(name + UiLiterals.LegacySpriteDamaged + old.name, this);
                continue;
            }
            var s = new UISpriteData();
            s.name = old.name;
            s.SetSpriteRect(Mathf.RoundToInt(o.x), Mathf.RoundToInt(o.y), Mathf.RoundToInt(o.width), Mathf.RoundToInt(o.height));
            s.paddingLeft = Mathf.RoundToInt(old.paddingLeft * o.width);
            s.paddingRight = Mathf.RoundToInt(old.paddingRight * o.width);
            s.paddingTop = Mathf.RoundToInt(old.paddingTop * o.height);
            s.paddingBottom = Mathf.RoundToInt(old.paddingBottom * o.height);
            s.borderLeft = Mathf.RoundToInt(n.x - o.x);
            s.borderRight = Mathf.RoundToInt((o.x + o.width) - (n.x + n.width));
            s.borderTop = Mathf.RoundToInt(n.y - o.y);
            s.borderBottom = Mathf.RoundToInt((o.y + o.height) - (n.y + n.height));
            sprites.Add(s);
        }
        legacySprites.Clear();
        return true;
    }

    // The stored values are tested as well as the pixels: rounding turns a
    // NaN texture coordinate into a plausible 0. NaN fails both comparisons.
    static bool IsUsableLegacyRecord(UILegacyAtlasSprite old, Rect outerPixels, Rect innerPixels)
    {
        return InLegacyRange(old.outer) && InLegacyRange(old.inner) && InLegacyRange(outerPixels) && InLegacyRange(innerPixels) &&
               InLegacyRange(old.paddingLeft * outerPixels.width) && InLegacyRange(old.paddingRight * outerPixels.width) &&
               InLegacyRange(old.paddingTop * outerPixels.height) && InLegacyRange(old.paddingBottom * outerPixels.height);
    }

    static bool InLegacyRange(float v) { return v >= -LargestLegacyPixel && v <= LargestLegacyPixel; }

    static bool InLegacyRange(Rect r) { return InLegacyRange(r.x) && InLegacyRange(r.y) && InLegacyRange(r.width) && InLegacyRange(r.height); }
}
