// The widget that shows text: it keeps the text, a font (a kit font asset or
// an engine dynamic font), the typographic settings, an overflow policy and
// the shadow or outline effect. It lays nothing out itself: the kit's text
// processor wraps, measures and prints with the settings the label copies
// into it, and the label places the result in its rectangle by its pivot.
// The layout is rebuilt lazily, when a setting or the size changed.
using System;
using System.Collections.Generic;
using QortaEngine;
using Object = QortaEngine.Object;

public enum TextOverflowMode
{
    // The font gets smaller until the text fits.
    ScaleDown = 0,
    // Wrapped into the rectangle; what does not fit is dropped.
    CutOff = 1,
    GrowBoth = 2,
    GrowHeight = 3,
}

public enum TextEffectKind
{
    NoEffect = 0,
    DropShadow = 1,
    FourWayOutline = 2,
}

// The processor's alignment numbers; FromPivot resolves from the pivot's column.
public enum TextAlign
{
    FromPivot = 0,
    Left = 1,
    Centered = 2,
    Right = 3,
    Justify = 4,
}

public partial class UITextWidget : UIWidget
{
    [SerializeField] Font mDynamicFont;
    [SerializeField] UIFontAsset mFontAsset;
    [SerializeField] string mSourceText = "";
    [SerializeField] Material materialOverride;
    // The dynamic font on which this label holds a rebuild registration.
    Font registeredFont;
    string mLayoutText;
    // Only 2 renders a dynamic font at each size the shrink search tries.
    public int sharpScaling = 1;
    [SerializeField] int mRequestedSize = 16;
    [SerializeField] TypefaceStyle mGlyphStyle = TypefaceStyle.Normal;
    [SerializeField] TextAlign mHorizontalAlign = TextAlign.FromPivot;
    [SerializeField] bool mParseMarkup = true;
    [SerializeField] int mLineLimit;
    [SerializeField] TextEffectKind mEffectKind = TextEffectKind.NoEffect;
    [SerializeField] Color mEffectTint = Color.black;
    [SerializeField] UiSymbolMode mSymbolMode = UiSymbolMode.Plain;
    [SerializeField] Vector2 mEffectOffset = Vector2.one;
    [SerializeField] TextOverflowMode mOverflowMode = TextOverflowMode.ScaleDown;
    [SerializeField] bool mGradientOn;
    [SerializeField] Color mGradientUpper = Color.white;
    [SerializeField] Color mGradientLower = new Color(0.7f, 0.7f, 0.7f, 1f);
    [SerializeField] int mLetterGap;
    [SerializeField] int mLineGap;
    // The older stored format, converted at start and by the layout upgrade.
    public bool legacyShrink;
    public int legacyMaxWidth;
    public int legacyMaxHeight;
    public float legacyLineWidth;
    public bool legacyMultiLine = true;
    // Results of the last layout, made again by the first layout after
    // loading: not stored. The pixel-size adjustment it used:
    [NonSerialized] public float densityFactor = 1f;
    protected bool layoutDirty = true;
    protected bool premultipliedShader;
    protected Vector2 mMeasuredSize = Vector2.zero;
    // The scale the shrink search chose.
    [NonSerialized] public float fitScale = 1f;
    // The font size of the last layout.
    [NonSerialized] public int effectiveSize;
    int seenWidth, seenHeight;

    const int LargestFontSize = 256;
    const int UnboundedBox = 1000000;

    // --- fonts

    // Also the engine font at the end of the font asset's chain.
    public Font dynamicFont
    {
        get
        {
            if (mDynamicFont)
                return mDynamicFont;
            return mFontAsset ? mFontAsset.dynamicFont : null;
        }
        set
        {
            if (mDynamicFont == value)
                return;
            RegisterFontUse(null);
            DetachFromPanel();
            mDynamicFont = value;
            MarkLayoutDirty(true);
            mFontAsset = null;
            RegisterFontUse(value);
            RebuildIfFontSet();
            if (registeredFont)
                base.MarkContentChanged();
        }
    }

    public UIFontAsset fontAsset
    {
        get { return mFontAsset; }
        set
        {
            if (mFontAsset == value)
                return;
            DetachFromPanel();
            mFontAsset = value;
            mDynamicFont = null;
            MarkContentChanged();
            // An asset over an engine font draws from that font's texture: an
            // enabled label holds its rebuild handler, as it does for a font
            // set directly, or a rebuilt texture would leave it on stale glyphs.
            if (UiTools.BehaviourIsActive(this))
                RegisterFontUse(dynamicFont);
        }
    }

    // The font asset, else the dynamic font; a font asset given here goes to
    // the asset, anything else to the dynamic font.
    public Object font
    {
        get { return mFontAsset ? (Object)mFontAsset : mDynamicFont; }
        set
        {
            UIFontAsset asset = value as UIFontAsset;
            if (asset)
                fontAsset = asset;
            else
                dynamicFont = value as Font;
        }
    }

    public bool HasFont() { return mFontAsset || mDynamicFont; }

    public bool UsesDynamicFont() { return dynamicFont; }

    public int BaseSize()
    {
        if (UsesDynamicFont())
            return mRequestedSize;
        return mFontAsset ? mFontAsset.size : 16;
    }

    public bool KeepsSharp() { return sharpScaling == 2 && UsesDynamicFont(); }

    // --- text and settings

    public string sourceText
    {
        get { return mSourceText ?? string.Empty; }
        set
        {
            if (string.IsNullOrEmpty(value))
            {
                if (string.IsNullOrEmpty(mSourceText))
                    return;
                value = string.Empty;
            }
            else if (mSourceText == value)
                return;
            mSourceText = value;
            MarkContentChanged();
            RebuildIfFontSet();
            if (colliderFollowsSize)
                RefitCollider();
        }
    }

    // The text after wrapping and fitting: what is drawn and measured.
    public string layoutText
    {
        get
        {
            if (mWidth != seenWidth || mHeight != seenHeight)
            {
                seenWidth = mWidth;
                seenHeight = mHeight;
                layoutDirty = true;
            }
            if (layoutDirty)
                RebuildNow();
            return mLayoutText ?? string.Empty;
        }
    }

    public int requestedSize
    {
        get { return mRequestedSize; }
        set
        {
            int v = Math.Min(Math.Max(value, 0), LargestFontSize);
            if (v == mRequestedSize)
                return;
            mRequestedSize = v;
            MarkLayoutDirty(true);
            RebuildIfFontSet();
        }
    }

    public TypefaceStyle glyphStyle
    {
        get { return mGlyphStyle; }
        set
        {
            if (mGlyphStyle == value)
                return;
            mGlyphStyle = value;
            MarkLayoutDirty(true);
            RebuildIfFontSet();
        }
    }

    public TextAlign horizontalAlign
    {
        get { return mHorizontalAlign; }
        set
        {
            if (mHorizontalAlign == value)
                return;
            mHorizontalAlign = value;
            MarkLayoutDirty(true);
            RebuildIfFontSet();
        }
    }

    public bool parseMarkup
    {
        get { return mParseMarkup; }
        set { if (mParseMarkup != value) { mParseMarkup = value; MarkLayoutDirty(true); } }
    }

    public UiSymbolMode symbolMode
    {
        get { return mSymbolMode; }
        set { if (mSymbolMode != value) { mSymbolMode = value; MarkLayoutDirty(true); } }
    }

    public TextOverflowMode overflowMode
    {
        get { return mOverflowMode; }
        set { if (mOverflowMode != value) { mOverflowMode = value; MarkLayoutDirty(true); } }
    }

    public TextEffectKind effectKind
    {
        get { return mEffectKind; }
        set { if (mEffectKind != value) { mEffectKind = value; MarkLayoutDirty(true); } }
    }

    public Vector2 effectOffset
    {
        get { return mEffectOffset; }
        set { if (mEffectOffset != value) { mEffectOffset = value; MarkLayoutDirty(true); } }
    }

    public Color effectTint
    {
        get { return mEffectTint; }
        set
        {
            if (mEffectTint == value)
                return;
            mEffectTint = value;
            if (mEffectKind != TextEffectKind.NoEffect)
                MarkLayoutDirty(true);
        }
    }

    public bool gradientOn
    {
        get { return mGradientOn; }
        set { if (mGradientOn != value) { mGradientOn = value; MarkContentChanged(); } }
    }

    public Color gradientUpper
    {
        get { return mGradientUpper; }
        set
        {
            if (mGradientUpper == value)
                return;
            mGradientUpper = value;
            if (mGradientOn)
                MarkContentChanged();
        }
    }

    public Color gradientLower
    {
        get { return mGradientLower; }
        set
        {
            if (mGradientLower == value)
                return;
            mGradientLower = value;
            if (mGradientOn)
                MarkContentChanged();
        }
    }

    public int letterGap
    {
        get { return mLetterGap; }
        set { if (mLetterGap != value) { mLetterGap = value; MarkContentChanged(); } }
    }

    public int lineGap
    {
        get { return mLineGap; }
        set { if (mLineGap != value) { mLineGap = value; MarkContentChanged(); } }
    }

    // 0: no limit.
    public int lineLimit
    {
        get { return mLineLimit; }
        set
        {
            int v = Math.Max(value, 0);
            if (v == mLineLimit)
                return;
            mLineLimit = v;
            MarkLayoutDirty(true);
            if (mOverflowMode == TextOverflowMode.ScaleDown)
                SnapToPixels();
        }
    }

    public bool multiLine
    {
        get { return mLineLimit != 1; }
        set
        {
            if (multiLine == value)
                return;
            mLineLimit = value ? 0 : 1;
            MarkLayoutDirty(true);
        }
    }

    // Only switches shrinking on.
    public bool shrinkToFit
    {
        get { return mOverflowMode == TextOverflowMode.ScaleDown; }
        set { if (value) overflowMode = TextOverflowMode.ScaleDown; }
    }

    public int lineWidth
    {
        get { return width; }
        set { width = value; }
    }

    public int lineHeight
    {
        get { return height; }
        set { height = value; }
    }

    public Vector2 measuredSize
    {
        get
        {
            if (layoutDirty)
                RebuildNow();
            return mMeasuredSize;
        }
    }

    public void MarkLayoutDirty(bool dirty)
    {
        if (dirty)
            rectChanged = true;
        layoutDirty = dirty;
    }

    public void RebuildNow() { RebuildLayout(false, true); }

    public void RebuildIfFontSet()
    {
        if (HasFont())
            RebuildNow();
    }

    // --- what the widget base asks

    public override void MarkContentChanged()
    {
        MarkLayoutDirty(true);
        base.MarkContentChanged();
    }

    public override Material material
    {
        get
        {
            if (materialOverride)
                return materialOverride;
            if (mFontAsset)
                return mFontAsset.ResolveMaterial();
            Font f = dynamicFont;
            return f ? f.material : null;
        }
        set
        {
            if (materialOverride == value)
                return;
            MarkContentChanged();
            materialOverride = value;
            MarkContentChanged();
        }
    }

    protected override void AfterStart()
    {
        base.AfterStart();
        if (legacyLineWidth > 0f)
        {
            legacyMaxWidth = Mathf.RoundToInt(legacyLineWidth);
            legacyLineWidth = 0f;
        }
        if (!legacyMultiLine)
        {
            mLineLimit = 1;
            legacyMultiLine = true;
        }
        Material m = material;
        premultipliedShader = m && m.shader && m.shader.name.Contains(UiLiterals.PremultipliedShaderMarker);
        RebuildIfFontSet();
    }

    // Text that sizes the widget gives up growing once anchors size it.
    protected override void ApplyAnchors()
    {
        if ((mOverflowMode == TextOverflowMode.GrowBoth && HasAllAnchors()) ||
            (mOverflowMode == TextOverflowMode.GrowHeight && bottomEdge.followed && topEdge.followed))
            overflowMode = TextOverflowMode.ScaleDown;
        base.ApplyAnchors();
    }

    public override void HandleDisable()
    {
        RegisterFontUse(null);
        liveLabels.Remove(this);
        base.HandleDisable();
    }

    public override void RegisterWithParent()
    {
        base.RegisterWithParent();
        if (!liveLabels.Contains(this))
            liveLabels.Add(this);
        RegisterFontUse(dynamicFont);
    }

    public override Vector3[] SidesInSpace(Transform relativeTo)
    {
        if (layoutDirty)
            RebuildNow();
        return base.SidesInSpace(relativeTo);
    }

    public override Vector3[] WorldCornerPoints()
    {
        if (layoutDirty)
            RebuildNow();
        return base.WorldCornerPoints();
    }

    public override Vector3[] LocalCornerPoints()
    {
        if (layoutDirty)
            RebuildNow();
        return base.LocalCornerPoints();
    }

    public override Vector4 DrawnRectangle()
    {
        if (layoutDirty)
            RebuildNow();
        return base.DrawnRectangle();
    }

    public override bool HasHorizontalAnchor()
    {
        return base.HasHorizontalAnchor() || mOverflowMode == TextOverflowMode.GrowBoth;
    }

    public override bool HasVerticalAnchor()
    {
        return base.HasVerticalAnchor() || mOverflowMode == TextOverflowMode.GrowBoth ||
               mOverflowMode == TextOverflowMode.GrowHeight;
    }
}
