// The callback a font runs after its texture was rebuilt: it passes the
// notice on to every label the tracker holds for the font.
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public class FontRebuildRelay
    {
        readonly Font m_Font;

        public FontRebuildRelay(Font font) { m_Font = font; }

        public void Relay()
        {
            List<IFontTrackedLabel> labels = FontUpdateTracker.LabelsOf(m_Font);
            if (labels == null)
                return;
            // A destroyed label takes itself out of the list when told; the
            // one that moves into its place is told next, not skipped.
            for (int i = 0; i < labels.Count;)
            {
                IFontTrackedLabel label = labels[i];
                label.FontTextureChanged();
                if (i < labels.Count && ReferenceEquals(labels[i], label))
                    ++i;
            }
        }
    }
}
