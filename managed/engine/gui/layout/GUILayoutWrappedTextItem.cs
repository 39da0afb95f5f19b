// A word-wrapped text's item: its widths come from the text's shortest and
// longest lines, its height from the width it was placed at.
namespace QortaEngine
{
    internal sealed class GUILayoutWrappedTextItem : GUILayoutItem
    {
        public GUIContent wrappedContent;
        public float presetLeastHeight;
        public float presetMostHeight;

        public GUILayoutWrappedTextItem(GUIStyle style, GUIContent content, GUILayoutHint[] hints) : base(0f, 0f, 0f, 0f, style)
        {
            wrappedContent = new GUIContent(content);
            ApplyHints(hints);
            presetLeastHeight = leastHeight;
            presetMostHeight = mostHeight;
        }

        public override void MeasureWidth()
        {
            if (leastWidth != 0f && mostWidth != 0f)
                return;
            float least, most;
            itemStyle.CalcMinMaxWidth(wrappedContent, out least, out most);
            if (leastWidth == 0f)
                leastWidth = least;
            if (mostWidth == 0f)
                mostWidth = most;
        }

        public override void MeasureHeight()
        {
            if (presetLeastHeight != 0f && presetMostHeight != 0f)
                return;
            float height = itemStyle.CalcHeight(wrappedContent, placedRect.width);
            leastHeight = presetLeastHeight != 0f ? presetLeastHeight : height;
            mostHeight = presetMostHeight != 0f ? presetMostHeight : height;
        }
    }
}
