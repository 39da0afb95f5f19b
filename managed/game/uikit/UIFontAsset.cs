// The font that labels and the text processor draw with: a bitmap font (a
// glyph table over an atlas sprite or a texture of its own), a wrapper of an
// engine dynamic font, or a forwarder whose properties and operations all act
// on the last font of its chain of replacement links, so that changing one
// link changes the font of every user of the chain.
using System.Collections.Generic;
using QortaEngine;

public partial class UIFontAsset : MonoBehaviour
{
    [SerializeField] Material fontMaterial;
    [SerializeField] BitmapFontData glyphSet = new BitmapFontData();
    [SerializeField] UISpriteAtlas spriteAtlas;
    [SerializeField] UIFontAsset replacementFont;
    [SerializeField] List<FontSymbol> symbols = new List<FontSymbol>();
    [SerializeField] Font engineFont;
    [SerializeField] Rect storedUvRect = new Rect(0f, 0f, 1f, 1f);
    [SerializeField] int defaultSize = 16;
    [SerializeField] int engineFontStyle;

    UISpriteData cachedSprite;
    // -1 not yet known, 0 no, 1 yes.
    int premultipliedState = -1;
    int packedState = -1;

    // Stored data can hold a chain that no setter would have made (a loop, or
    // one longer than anyone builds by hand); walks stop after this many links.
    const int MaxChainLinks = 32;

    static UIFontAsset NextLink(UIFontAsset font)
    {
        UIFontAsset next = font.replacementFont;
        return next ? next : null;
    }

    // The last font of the chain: the first without a live replacement.
    public UIFontAsset ChainEnd()
    {
        UIFontAsset end = this;
        for (int i = 0; i < MaxChainLinks; ++i)
        {
            UIFontAsset next = NextLink(end);
            if (next == null || ReferenceEquals(next, this))
                break;
            end = next;
        }
        return end;
    }

    // --- chained glyph data
    public BitmapFontData glyphData
    {
        get { return ChainEnd().glyphSet; }
        set { ChainEnd().glyphSet = value; }
    }

    public int textureWidth
    {
        get { BitmapFontData g = glyphData; return g != null ? g.textureWidth : 1; }
        set { BitmapFontData g = glyphData; if (g != null) g.textureWidth = value; }
    }

    public int textureHeight
    {
        get { BitmapFontData g = glyphData; return g != null ? g.textureHeight : 1; }
        set { BitmapFontData g = glyphData; if (g != null) g.textureHeight = value; }
    }

    public bool hasSymbols
    {
        get { List<FontSymbol> list = ChainEnd().symbols; return list != null && list.Count > 0; }
    }

    public List<FontSymbol> symbolList { get { return ChainEnd().symbols; } }

    // --- atlas and material
    public UISpriteAtlas atlas
    {
        get { return ChainEnd().spriteAtlas; }
        set
        {
            UIFontAsset end = ChainEnd();
            if (ReferenceEquals(end.spriteAtlas, value))
                return;
            if (value == null && end.spriteAtlas)
                // The glyphs stay drawable with the material the atlas had;
                // the stored sprite rectangle is kept as it is.
                end.fontMaterial = end.spriteAtlas.material;
            end.premultipliedState = -1;
            end.packedState = -1;
            end.spriteAtlas = value;
            end.MarkFontChanged();
        }
    }

    public Material ResolveMaterial()
    {
        UIFontAsset end = ChainEnd();
        if (end.spriteAtlas)
            return end.spriteAtlas.material;
        if (end.fontMaterial)
        {
            // A material made for an engine font follows that font's glyph texture, which the engine rebuilds.
            if (end.engineFont && end.fontMaterial != end.engineFont.material && end.engineFont.material)
                end.fontMaterial.fixedNameTexture = end.engineFont.material.fixedNameTexture;
            return end.fontMaterial;
        }
        if (end.engineFont)
            return end.engineFont.material;
        return null;
    }

    public Material material
    {
        get { return ResolveMaterial(); }
        set
        {
            UIFontAsset end = ChainEnd();
            if (ReferenceEquals(end.fontMaterial, value))
                return;
            end.premultipliedState = -1;
            end.packedState = -1;
            end.fontMaterial = value;
            end.MarkFontChanged();
        }
    }

    static bool ShaderNameHolds(Material m, string marker)
    {
        return m && m.shader && m.shader.name.Contains(marker);
    }

    public bool usesPremultipliedAlpha
    {
        get
        {
            UIFontAsset end = ChainEnd();
            if (end.spriteAtlas)
                return end.spriteAtlas.AtlasUsesPremultipliedAlpha();
            if (end.premultipliedState == -1)
                end.premultipliedState = ShaderNameHolds(end.ResolveMaterial(), UiLiterals.PremultipliedShaderMarker) ? 1 : 0;
            return end.premultipliedState == 1;
        }
    }

    // Glyphs packed one to each colour channel of the texture: labels skip gradients and effects on them.
    public bool usesPackedGlyphChannels
    {
        get
        {
            UIFontAsset end = ChainEnd();
            if (end.spriteAtlas)
                return false;
            if (end.packedState == -1)
                end.packedState = ShaderNameHolds(end.ResolveMaterial(), UiLiterals.PackedGlyphShaderMarker) ? 1 : 0;
            return end.packedState == 1;
        }
    }

    public Texture2D texture
    {
        get { Material m = ResolveMaterial(); return m ? m.fixedNameTexture as Texture2D : null; }
    }

    public Texture engineFontTexture
    {
        get
        {
            Font f = dynamicFont;
            Material m = f ? f.material : null;
            return m ? m.fixedNameTexture : null;
        }
    }

    // The glyph sprite's rectangle in the texture, padding included.
    public Rect uvRect
    {
        get
        {
            UIFontAsset end = ChainEnd();
            return end.spriteAtlas && end.sprite != null ? end.storedUvRect : new Rect(0f, 0f, 1f, 1f);
        }
        set
        {
            UIFontAsset end = ChainEnd();
            if (end.sprite != null || end.storedUvRect == value)
                return;
            end.storedUvRect = value;
            end.MarkFontChanged();
        }
    }

    public string spriteName
    {
        get { BitmapFontData g = glyphData; return g != null ? g.spriteName : null; }
        set
        {
            BitmapFontData g = glyphData;
            if (g == null || g.spriteName == value)
                return;
            g.spriteName = value;
            ChainEnd().MarkFontChanged();
        }
    }

    // This asset's own content, not its chain's.
    public bool isValid { get { return engineFont || (glyphSet != null && glyphSet.isValid); } }

    public int size
    {
        get
        {
            UIFontAsset end = ChainEnd();
            if (!end.engineFont && end.glyphSet != null)
                return end.glyphSet.size;
            return end.defaultSize;
        }
        set { ChainEnd().defaultSize = value; }
    }

    // The glyph sprite of the atlas, looked up once; a name that finds
    // nothing is cleared so that the lookup is not repeated on every query.
    public UISpriteData sprite
    {
        get
        {
            UIFontAsset end = ChainEnd();
            if (end.cachedSprite == null && end.spriteAtlas && end.glyphSet != null && !string.IsNullOrEmpty(end.glyphSet.spriteName))
            {
                end.cachedSprite = end.spriteAtlas.AtlasSpriteLookup(end.glyphSet.spriteName);
                if (end.cachedSprite == null)
                    end.cachedSprite = end.spriteAtlas.AtlasSpriteLookup(end.name);
                if (end.cachedSprite != null)
                    end.UpdateSpriteUv();
                else
                    end.glyphSet.spriteName = null;
                end.InvalidateSymbols();
            }
            return end.cachedSprite;
        }
    }

    // --- replacement link
    public UIFontAsset replacement
    {
        get { return replacementFont; }
        set
        {
            UIFontAsset rep = value;
            if (ReferenceEquals(rep, this))
                rep = null;
            if (ReferenceEquals(replacementFont, rep))
                return;
            if (rep != null)
            {
                // A font that links straight back gives up its link; a longer
                // loop through this font is refused and the old link stays,
                // since every chained query would walk it for ever.
                if (ReferenceEquals(rep.replacementFont, this))
                    rep.replacementFont = null;
                else if (rep.FontReferences(this))
                    return;
            }
            if (replacementFont)
                MarkFontChanged();
            replacementFont = rep;
            if (rep != null)
            {
                premultipliedState = -1;
                packedState = -1;
                fontMaterial = null;
                glyphSet = null;
                engineFont = null;
            }
            MarkFontChanged();
        }
    }

    // --- engine font
    public bool hasEngineFont { get { return ChainEnd().engineFont; } }

    public Font dynamicFont
    {
        get { return ChainEnd().engineFont; }
        set
        {
            UIFontAsset end = ChainEnd();
            if (ReferenceEquals(end.engineFont, value))
                return;
            if (end.engineFont)
                end.material = null;
            end.engineFont = value;
            end.MarkFontChanged();
        }
    }

    public int dynamicFontStyle
    {
        get { return ChainEnd().engineFontStyle; }
        set
        {
            UIFontAsset end = ChainEnd();
            if (end.engineFontStyle == value)
                return;
            end.engineFontStyle = value;
            end.MarkFontChanged();
        }
    }

    // --- relations
    public bool FontReferences(UIFontAsset font)
    {
        if (!font)
            return false;
        UIFontAsset f = this;
        for (int i = 0; i <= MaxChainLinks && f != null; ++i)
        {
            if (ReferenceEquals(f, font))
                return true;
            f = NextLink(f);
        }
        return false;
    }

    public static bool FontsRelated(UIFontAsset a, UIFontAsset b)
    {
        if (!a || !b)
            return false;
        Font fa = a.dynamicFont, fb = b.dynamicFont;
        if (fa && fb)
        {
            string[] na = fa.fontNames, nb = fb.fontNames;
            if (na != null && nb != null && na.Length > 0 && nb.Length > 0 && na[0] == nb[0])
                return true;
        }
        return ReferenceEquals(a, b) || a.FontReferences(b) || b.FontReferences(a);
    }

    // --- symbols
    public FontSymbol FindSymbol(string sequence, bool create)
    {
        List<FontSymbol> list = symbolList;
        for (int i = 0; i < list.Count; ++i)
            if (list[i] != null && list[i].sequence == sequence)
                return list[i];
        if (!create)
            return null;
        FontSymbol symbol = new FontSymbol();
        symbol.sequence = sequence;
        list.Add(symbol);
        return symbol;
    }

    public void AddSymbol(string sequence, string spriteName)
    {
        FindSymbol(sequence, true).spriteName = spriteName;
        MarkFontChanged();
    }

    public void RemoveSymbol(string sequence)
    {
        FontSymbol symbol = FindSymbol(sequence, false);
        if (symbol != null)
            symbolList.Remove(symbol);
        MarkFontChanged();
    }

    public void RenameSymbol(string oldSequence, string newSequence)
    {
        FontSymbol symbol = FindSymbol(oldSequence, false);
        if (symbol != null)
            symbol.sequence = newSequence;
        MarkFontChanged();
    }

    // The first symbol in list order that matches the text at offset, fits before end and draws from the atlas.
    public FontSymbol MatchSymbolAt(string text, int offset, int end)
    {
        UIFontAsset chainEnd = ChainEnd();
        List<FontSymbol> list = chainEnd.symbols;
        if (list == null || text == null)
            return null;
        for (int i = 0; i < list.Count; ++i)
        {
            FontSymbol symbol = list[i];
            if (symbol == null)
                continue;
            int length = symbol.SymbolLength;
            if (length == 0 || offset + length > end || offset + length > text.Length)
                continue;
            if (string.CompareOrdinal(text, offset, symbol.sequence, 0, length) != 0)
                continue;
            if (symbol.ResolveSymbol(chainEnd.spriteAtlas))
                return symbol;
        }
        return null;
    }

    public bool UsesSpriteName(string name)
    {
        if (string.IsNullOrEmpty(name))
            return false;
        UIFontAsset end = ChainEnd();
        if (end.glyphSet != null && name == end.glyphSet.spriteName)
            return true;
        List<FontSymbol> list = end.symbols;
        for (int i = 0; list != null && i < list.Count; ++i)
            if (list[i] != null && name == list[i].spriteName)
                return true;
        return false;
    }

    void InvalidateSymbols()
    {
        for (int i = 0; symbols != null && i < symbols.Count; ++i)
            if (symbols[i] != null)
                symbols[i].InvalidateSymbol();
    }

    // --- change notification
    // The fonts further down the chain hear of the change first.
    public void MarkFontChanged()
    {
        int links = 0;
        for (UIFontAsset f = NextLink(this); f != null && !ReferenceEquals(f, this) && links < MaxChainLinks; f = NextLink(f))
            ++links;
        for (int k = links; k >= 0; --k)
        {
            UIFontAsset f = this;
            for (int i = 0; i < k; ++i)
                f = NextLink(f);
            f.MarkChangedHere();
        }
    }

    void MarkChangedHere()
    {
        cachedSprite = null;
        RefreshRelatedLabels();
        InvalidateSymbols();
    }

    // The labels drawn with a related font rebuild; they live with the label widget.
    partial void RefreshRelatedLabels();

    // Every loaded font on a related atlas takes the atlas again, so that its
    // sprite, rectangle and symbols are looked up afresh.
    public static void RefreshFontsOnAtlas(UISpriteAtlas changed)
    {
        UIFontAsset[] fonts = Resources.FindObjectsOfTypeAll<UIFontAsset>();
        for (int i = 0; i < fonts.Length; ++i)
        {
            UIFontAsset font = fonts[i];
            UISpriteAtlas own = font ? font.atlas : null;
            if (own && AtlasesRelated(changed, own))
            {
                font.atlas = null;
                font.atlas = own;
            }
        }
    }

    static bool AtlasLinks(UISpriteAtlas from, UISpriteAtlas to)
    {
        UISpriteAtlas a = from;
        for (int i = 0; i <= MaxChainLinks && a; ++i)
        {
            if (ReferenceEquals(a, to))
                return true;
            a = a.replacementAtlas;
        }
        return false;
    }

    static bool AtlasesRelated(UISpriteAtlas a, UISpriteAtlas b)
    {
        return a && b && (AtlasLinks(a, b) || AtlasLinks(b, a));
    }

    // --- the glyph sprite's rectangle
    void UpdateSpriteUv()
    {
        Texture tex = spriteAtlas ? spriteAtlas.texture : null;
        UISpriteData s = cachedSprite;
        if (s == null)
            return;
        if (tex)
            storedUvRect = UiMath.PixelsToUv(new Rect(s.x - s.paddingLeft, s.y - s.paddingTop,
                                                      s.width + s.paddingLeft + s.paddingRight,
                                                      s.height + s.paddingTop + s.paddingBottom), tex.width, tex.height);
        if (s.SpriteHasPadding())
            TrimToSprite();
    }

    // Glyph rectangles are measured in the padded sprite; trimming cuts them
    // to the pixels the atlas really holds.
    void TrimToSprite()
    {
        Texture tex = spriteAtlas ? spriteAtlas.texture : null;
        UISpriteData s = cachedSprite;
        if (!tex || s == null || glyphSet == null)
            return;
        Rect full = UiMath.UvToPixels(storedUvRect, tex.width, tex.height, true);
        Rect trimmed = new Rect(s.x, s.y, s.width, s.height);
        glyphSet.TrimGlyphs(Mathf.RoundToInt(trimmed.minX - full.minX), Mathf.RoundToInt(trimmed.minY - full.minY),
                            Mathf.RoundToInt(trimmed.maxX - full.minX), Mathf.RoundToInt(trimmed.maxY - full.minY));
    }
}
