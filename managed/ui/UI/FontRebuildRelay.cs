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
            for (int i = 0; i < labels.Count; ++i)
                labels[i].FontTextureChanged();
        }
    }
}
