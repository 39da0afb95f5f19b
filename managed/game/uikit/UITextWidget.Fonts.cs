// The enabled labels and their hold on dynamic fonts: every engine font that
// at least one enabled label uses carries one rebuild handler, counted over
// its labels, and a rebuilt font texture has every dynamic-font label ask for
// its glyphs again and redraw.
using System;
using System.Collections.Generic;
using QortaEngine;

public partial class UITextWidget
{
    public static BetterList<UITextWidget> liveLabels = new BetterList<UITextWidget>();
    public static Dictionary<Font, int> fontUseCounts = new Dictionary<Font, int>();
    // Reused by every position query.
    static BetterList<Vector3> scratchPositions = new BetterList<Vector3>();
    static BetterList<int> scratchIndices = new BetterList<int>();

    static readonly Font.TextureRebuiltHandler rebuiltHandler = OnFontTextureRebuilt;

    // The handler joins the font's other rebuild handlers rather than
    // replacing them, and leaves only with the font's last label.
    public void RegisterFontUse(Font font)
    {
        if (ReferenceEquals(font, registeredFont))
            return;
        if (!ReferenceEquals(registeredFont, null))
        {
            int count;
            if (fontUseCounts.TryGetValue(registeredFont, out count))
            {
                count = Math.Max(0, count - 1);
                if (count != 0)
                    fontUseCounts[registeredFont] = count;
                else
                {
                    ReleaseRebuildHandler(registeredFont);
                    fontUseCounts.Remove(registeredFont);
                }
            }
            else
                ReleaseRebuildHandler(registeredFont);
        }
        registeredFont = font;
        if (font)
        {
            int count;
            if (!fontUseCounts.TryGetValue(font, out count))
                font.textureRebuilt += rebuiltHandler;
            fontUseCounts[font] = count + 1;
        }
        else
            registeredFont = null;
    }

    static void ReleaseRebuildHandler(Font font)
    {
        if (font)
            font.textureRebuilt -= rebuiltHandler;
    }

    // Each enabled label whose font asset the test picks sets it to none and
    // back: it leaves its panel and lays out anew.
    public static void RetakeFontAssets(Func<UIFontAsset, bool> picks)
    {
        UITextWidget[] labels = UiTools.FindAllOfType<UITextWidget>();
        for (int i = 0; labels != null && i < labels.Length; ++i)
        {
            UITextWidget label = labels[i];
            if (!UiTools.BehaviourIsActive(label))
                continue;
            UIFontAsset own = label.fontAsset;
            if (!picks(own))
                continue;
            label.fontAsset = null;
            label.fontAsset = own;
        }
    }

    // Every dynamic-font label refreshes, not only those of the rebuilt font:
    // the handler does not say which font it was.
    public static void OnFontTextureRebuilt()
    {
        for (int i = 0; i < liveLabels.count; ++i)
        {
            UITextWidget label = liveLabels.items[i];
            if (!label)
                continue;
            Font f = label.dynamicFont;
            if (!f)
                continue;
            f.RequestCharactersInTexture(label.sourceText, label.effectiveSize, label.mGlyphStyle);
            label.MarkContentChanged();
        }
    }
}
