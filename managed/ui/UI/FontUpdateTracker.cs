// Keeps, per font, the text labels that draw with it, and hooks one relay
// into the font's texture-rebuilt callback the first time a label of that
// font is tracked. Lists and relays stay for the rest of the run.
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public static class FontUpdateTracker
    {
        static readonly Dictionary<Font, List<IFontTrackedLabel>> s_LabelsByFont = new Dictionary<Font, List<IFontTrackedLabel>>();

        public static void Track(IFontTrackedLabel label)
        {
            Font font = label.font;
            if (font == null)
                return;
            List<IFontTrackedLabel> labels;
            if (!s_LabelsByFont.TryGetValue(font, out labels))
            {
                labels = new List<IFontTrackedLabel>();
                s_LabelsByFont.Add(font, labels);
                font.textureRebuiltHandler = (Font.TextureRebuiltHandler)System.Delegate.Combine(font.textureRebuiltHandler, RelayFor(font));
            }
            if (labels.Contains(label))
                return;
            labels.Add(label);
        }

        public static void Untrack(IFontTrackedLabel label)
        {
            Font font = label.font;
            if (font == null)
                return;
            List<IFontTrackedLabel> labels;
            if (s_LabelsByFont.TryGetValue(font, out labels))
                labels.Remove(label);
        }

        public static Font.TextureRebuiltHandler RelayFor(Font font) { return new FontRebuildRelay(font).Relay; }

        // The labels tracked for the font, or null when none ever was.
        internal static List<IFontTrackedLabel> LabelsOf(Font font)
        {
            List<IFontTrackedLabel> labels;
            return font != null && s_LabelsByFont.TryGetValue(font, out labels) ? labels : null;
        }
    }
}
