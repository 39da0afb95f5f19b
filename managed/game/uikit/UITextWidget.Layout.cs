// The label's layout: copying its settings into the text processor, the
// shrink search and the growing sizes, printing into the panel's lists placed
// by the pivot, the shadow and outline copies, and the size snaps.
using System;
using QortaEngine;

public partial class UITextWidget
{
    // legacyMode measures in the older stored format's box and scale;
    // pushSettings is false only inside PushLayoutSettings, whose settings stand.
    public void RebuildLayout(bool legacyMode, bool pushSettings)
    {
        if (!HasFont())
            return;
        rectChanged = true;
        MarkLayoutDirty(false);
        UiText.boxWidth = legacyMode ? (legacyMaxWidth != 0 ? legacyMaxWidth : UnboundedBox) : mWidth;
        UiText.boxHeight = legacyMode ? (legacyMaxHeight != 0 ? legacyMaxHeight : UnboundedBox) : mHeight;
        Transform t = UiRectCachedTransform();
        effectiveSize = SizeMagnitude(legacyMode ? Mathf.RoundToInt(t.localScale.x) : BaseSize());
        fitScale = 1f;
        if (UiText.boxWidth < 1 || UiText.boxHeight < 0)
        {
            mLayoutText = string.Empty;
            return;
        }
        bool dynamic = UsesDynamicFont();
        bool sharp = KeepsSharp();
        if (dynamic && sharp)
        {
            UIScreenRoot root = RootLookup();
            if (root)
                densityFactor = root.ScreenToVirtualFactor();
        }
        else
            densityFactor = 1f;
        if (pushSettings)
            PushLayoutSettings();
        if (mOverflowMode == TextOverflowMode.GrowBoth)
            UiText.boxWidth = UnboundedBox;
        if (mOverflowMode == TextOverflowMode.GrowBoth || mOverflowMode == TextOverflowMode.GrowHeight)
            UiText.boxHeight = UnboundedBox;
        if (effectiveSize > 0)
        {
            int startSize = effectiveSize;
            // Every second size: N, N - 2, ..., ending after a failed try at 2 or less.
            for (int size = startSize; ;)
            {
                if (sharp)
                {
                    effectiveSize = size;
                    UiText.requestedSize = size;
                }
                else
                {
                    fitScale = (float)size / startSize;
                    UiText.sizeScale = dynamic ? fitScale : BitmapScale() * fitScale;
                }
                UiText.UpdateMetrics(false);
                bool fits = UiText.Wrap(sourceText, out mLayoutText, true);
                if (mOverflowMode == TextOverflowMode.ScaleDown && !fits)
                {
                    if (--size <= 1)
                        break;
                    --size;
                    continue;
                }
                mMeasuredSize = UiText.Measure(mLayoutText);
                if (mOverflowMode == TextOverflowMode.GrowBoth)
                {
                    mWidth = EvenUp(Math.Max(SmallestWidth(), Mathf.RoundToInt(mMeasuredSize.x)));
                    mHeight = EvenUp(Math.Max(SmallestHeight(), Mathf.RoundToInt(mMeasuredSize.y)));
                }
                else if (mOverflowMode == TextOverflowMode.GrowHeight)
                    mHeight = EvenUp(Math.Max(SmallestHeight(), Mathf.RoundToInt(mMeasuredSize.y)));
                if (legacyMode)
                {
                    width = Mathf.RoundToInt(mMeasuredSize.x);
                    height = Mathf.RoundToInt(mMeasuredSize.y);
                    t.localScale = Vector3.one;
                }
                break;
            }
        }
        else
        {
            t.localScale = Vector3.one;
            mLayoutText = string.Empty;
            fitScale = 1f;
        }
        if (pushSettings)
            ClearLayoutFonts();
    }

    static int EvenUp(int v) { return (v & 1) != 0 ? v + 1 : v; }

    // A stored table size or older scale is clamped to the font sizes a label
    // takes: int.MinValue has no positive int to be, and the shrink search
    // from a huge size would try half of its sizes.
    static int SizeMagnitude(int size)
    {
        return size == int.MinValue ? LargestFontSize : Math.Min(Math.Abs(size), LargestFontSize);
    }

    // A bitmap font draws its table at the requested size. A table of size 0
    // has no scale to give and draws as stored.
    float BitmapScale()
    {
        int tableSize = mFontAsset ? mFontAsset.size : 0;
        return tableSize > 0 ? (float)mRequestedSize / tableSize : 1f;
    }

    static void ClearLayoutFonts()
    {
        UiText.kitFont = null;
        UiText.engineFont = null;
    }

    public UiTextAlignment ResolvedAlignment()
    {
        if (mHorizontalAlign != TextAlign.FromPivot)
            return (UiTextAlignment)(int)mHorizontalAlign;
        int column = (int)mPivot % 3;
        return column == 0 ? UiTextAlignment.Left : column == 2 ? UiTextAlignment.Right : UiTextAlignment.Centre;
    }

    float ScreenDensity()
    {
        if (!KeepsSharp())
            return 1f;
        UIScreenRoot root = RootLookup();
        return root ? root.ScreenToVirtualFactor() : densityFactor;
    }

    public void PushLayoutSettings()
    {
        UiText.requestedSize = effectiveSize;
        UiText.engineStyle = (int)mGlyphStyle;
        UiText.boxWidth = mWidth;
        UiText.boxHeight = mHeight;
        UiText.useGradient = mGradientOn && !(mFontAsset && mFontAsset.usesPackedGlyphChannels);
        UiText.gradientHigh = mGradientUpper;
        UiText.gradientLow = mGradientLower;
        UiText.parseCodes = mParseMarkup;
        UiText.premultiplyCodes = premultipliedShader;
        UiText.symbolMode = mSymbolMode;
        UiText.lineLimit = mLineLimit;
        UiText.charSpacing = mLetterGap;
        UiText.lineSpacing = mLineGap;
        bool dynamic = UsesDynamicFont();
        UiText.sizeScale = dynamic ? fitScale : BitmapScale() * fitScale;
        if (mFontAsset)
        {
            UIFontAsset end = mFontAsset.ChainEnd();
            if (end.hasEngineFont)
            {
                UiText.engineFont = end.dynamicFont;
                UiText.kitFont = null;
            }
            else
            {
                UiText.kitFont = end;
                UiText.engineFont = null;
            }
        }
        else
        {
            UiText.engineFont = dynamicFont;
            UiText.kitFont = null;
        }
        float density = ScreenDensity();
        UiText.densityScale = density;
        if (density != densityFactor)
        {
            RebuildLayout(false, false);
            UiText.boxWidth = mWidth;
            UiText.boxHeight = mHeight;
        }
        UiText.lineAlignment = ResolvedAlignment();
        UiText.Update();
    }

    // --- geometry

    public override void FillGeometry(BetterList<Vector3> vertices, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        if (!HasFont())
            return;
        int offset = vertices.count;
        bool premultiplied = mFontAsset && mFontAsset.usesPremultipliedAlpha;
        Color tint = mColor;
        tint.a = combinedAlpha;
        if (premultiplied)
            tint = UiTools.Premultiply(tint);
        string text = layoutText;
        PushLayoutSettings();
        UiText.tintColor = tint;
        UiText.Print(text, vertices, texCoords, colors);
        ClearLayoutFonts();
        ApplyPivotOffset(vertices, offset);
        if (mFontAsset && mFontAsset.usesPackedGlyphChannels)
            return;
        if (mEffectKind != TextEffectKind.NoEffect)
        {
            float x = mEffectOffset.x, y = mEffectOffset.y;
            int end = vertices.count;
            AddEffectPass(vertices, texCoords, colors, offset, end, x, -y);
            if (mEffectKind == TextEffectKind.FourWayOutline)
            {
                offset = end;
                end = vertices.count;
                AddEffectPass(vertices, texCoords, colors, offset, end, -x, y);
                offset = end;
                end = vertices.count;
                AddEffectPass(vertices, texCoords, colors, offset, end, x, y);
                offset = end;
                end = vertices.count;
                AddEffectPass(vertices, texCoords, colors, offset, end, -x, -y);
            }
        }
        if (fillListener != null)
            fillListener(this, offset, vertices, texCoords, colors);
    }

    // The processor prints from the line top at (0, 0) downwards; this moves
    // the block into the rectangle, the measured height centred or raised by
    // the pivot's row.
    public Vector2 ApplyPivotOffset(BetterList<Vector3> vertices, int start)
    {
        Vector2 p = PivotFraction();
        float w = mWidth, h = mHeight, m = mMeasuredSize.y;
        float dx = Mathf.RoundToInt(Mathf.Lerp(0f, -w, p.x));
        float dy = Mathf.RoundToInt(Mathf.Lerp(h, 0f, p.y) + Mathf.Lerp(m - h, 0f, p.y));
        Vector3[] v = vertices.items;
        for (int i = start; i < vertices.count; ++i)
        {
            v[i].x += dx;
            v[i].y += dy;
        }
        return new Vector2(dx, dy);
    }

    // The range becomes the effect, moved and recoloured, and is drawn first;
    // the copies appended behind it are the text itself, drawn over it.
    // A partly transparent vertex keeps its share of the effect's alpha; its
    // colour is premultiplied once, from the effect's own colour.
    void AddEffectPass(BetterList<Vector3> vertices, BetterList<Vector2> texCoords, BetterList<Color32> colors,
                       int start, int end, float x, float y)
    {
        bool premultiplied = mFontAsset && mFontAsset.usesPremultipliedAlpha;
        Color effect = mEffectTint;
        effect.a *= combinedAlpha;
        Color32 solid = premultiplied ? UiTools.Premultiply(effect) : effect;
        for (int i = start; i < end; ++i)
        {
            vertices.Add(vertices.items[i]);
            texCoords.Add(texCoords.items[i]);
            colors.Add(colors.items[i]);
            Vector3 v = vertices.items[i];
            vertices.items[i] = new Vector3(v.x + x, v.y + y, v.z);
            byte a = colors.items[i].a;
            if (a == 255)
                colors.items[i] = solid;
            else
            {
                Color part = effect;
                part.a = a / 255f * effect.a;
                colors.items[i] = premultiplied ? UiTools.Premultiply(part) : part;
            }
        }
    }

    // --- sizes

    public override void SnapToPixels()
    {
        if (!HasFont())
        {
            base.SnapToPixels();
            return;
        }
        Transform t = UiRectCachedTransform();
        Vector3 p = t.localPosition;
        t.localPosition = new Vector3(Mathf.Round(p.x), Mathf.Round(p.y), Mathf.Round(p.z));
        t.localScale = Vector3.one;
        if (mOverflowMode == TextOverflowMode.GrowBoth)
        {
            FitSizeToText();
            return;
        }
        int w = mWidth, h = mHeight;
        TextOverflowMode mode = mOverflowMode;
        if (mode != TextOverflowMode.GrowHeight)
            mWidth = 100000;
        mHeight = 100000;
        mOverflowMode = TextOverflowMode.ScaleDown;
        RebuildLayout(false, true);
        mOverflowMode = mode;
        int mx = Math.Max(Mathf.RoundToInt(mMeasuredSize.x), 2);
        int my = Math.Max(Mathf.RoundToInt(mMeasuredSize.y), 2);
        ResizeAfterMeasuring(w, h, Math.Max(w, mx), Math.Max(h, my));
    }

    public void FitSizeToText()
    {
        if (!HasFont())
            return;
        int w = mWidth, h = mHeight;
        mWidth = 100000;
        mHeight = 100000;
        RebuildLayout(false, true);
        ResizeAfterMeasuring(w, h, EvenUp(Mathf.RoundToInt(mMeasuredSize.x)), EvenUp(Mathf.RoundToInt(mMeasuredSize.y)));
    }

    // The measuring box was a stand-in: the widget resizes from its own size.
    void ResizeAfterMeasuring(int oldWidth, int oldHeight, int newWidth, int newHeight)
    {
        mWidth = oldWidth;
        mHeight = oldHeight;
        ApplySize(Math.Max(newWidth, SmallestWidth()), Math.Max(newHeight, SmallestHeight()));
        MarkContentChanged();
    }

    // Labels stored when their scale was the font size and their box was
    // given as maximum sizes.
    public override void UpgradeStoredLayout()
    {
        RebuildLayout(true, true);
        if (legacyShrink)
        {
            overflowMode = TextOverflowMode.ScaleDown;
            lineLimit = 0;
        }
        if (legacyMaxWidth != 0)
        {
            width = legacyMaxWidth;
            overflowMode = mLineLimit > 0 ? TextOverflowMode.GrowHeight : TextOverflowMode.ScaleDown;
        }
        else
            overflowMode = TextOverflowMode.GrowBoth;
        if (legacyMaxHeight != 0)
            height = legacyMaxHeight;
        if (mFontAsset && mHeight < mFontAsset.size)
            height = mFontAsset.size;
        legacyMaxWidth = 0;
        legacyMaxHeight = 0;
        legacyShrink = false;
        RefitCollider();
    }
}
