// A development aid: moves every sprite widget of the scene from one atlas to
// another, and counts the sprite widgets per atlas.
using System.Collections.Generic;
using QortaEngine;

public class AtlasSwapTool : MonoBehaviour
{
    const string kSeparator = " : ";
    const string kNoAtlas = "(no atlas)";

    public AtlasSwap swap;
    public Dictionary<string, int> atlasUseCounts = new Dictionary<string, int>();

    static Object[] SpriteWidgets() { return FindObjectsOfType(typeof(UISpriteWidget)); }

    public void ApplySwap()
    {
        if (swap == null)
            return;
        int swapped = 0, others = 0;
        foreach (Object found in SpriteWidgets())
        {
            UISpriteWidget widget = (UISpriteWidget)found;
            if (widget.atlas != swap.fromAtlas)
            {
                ++others;
                continue;
            }
            widget.atlas = swap.toAtlas;
            if (!string.IsNullOrEmpty(swap.spriteName))
            {
                widget.spriteName = swap.spriteName;
                widget.SnapToPixels();
            }
            ++swapped;
        }
        Debug.LogMessage("AtlasSwapTool: " + swapped + " widgets swapped, " + others + " others");
    }

    public void ClearSwap()
    {
        if (swap == null)
            return;
        swap.fromAtlas = null;
        swap.toAtlas = null;
    }

    public void CountAtlases()
    {
        foreach (Object found in SpriteWidgets())
        {
            UISpriteAtlas atlas = ((UISpriteWidget)found).atlas;
            string name = atlas != null ? atlas.name : kNoAtlas;
            int count;
            atlasUseCounts.TryGetValue(name, out count);
            atlasUseCounts[name] = count + 1;
        }
        foreach (KeyValuePair<string, int> entry in atlasUseCounts)
            Debug.LogMessage(entry.Key + kSeparator + entry.Value);
    }
}
