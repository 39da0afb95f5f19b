// A text label's font and layout options, stored inline with the label.
// Sizes read from stored data are brought into [0, 300]; sizes set at run
// time are kept as given.
using System;

namespace QortaEngine.UI
{
    [Serializable]
    public struct FontSettings : ISerializationCallbackReceiver
    {
        public const int kLargestStoredSize = 300;

        [SerializeField] Font m_Font;
        [SerializeField] int m_FontSize;
        [SerializeField] int m_FontStyle;
        [SerializeField] bool m_BestFit;
        [SerializeField] int m_BestFitMinSize;
        [SerializeField] int m_BestFitMaxSize;
        [SerializeField] int m_Alignment;
        [SerializeField] bool m_RichText;
        [SerializeField] int m_HorizontalOverflow;
        [SerializeField] int m_VerticalOverflow;
        [SerializeField] float m_LineSpacing;

        public Font font { get { return m_Font; } set { m_Font = value; } }
        public int fontSize { get { return m_FontSize; } set { m_FontSize = value; } }
        public int fontStyle { get { return m_FontStyle; } set { m_FontStyle = value; } }
        public bool bestFit { get { return m_BestFit; } set { m_BestFit = value; } }
        public int bestFitMinSize { get { return m_BestFitMinSize; } set { m_BestFitMinSize = value; } }
        public int bestFitMaxSize { get { return m_BestFitMaxSize; } set { m_BestFitMaxSize = value; } }
        public int alignment { get { return m_Alignment; } set { m_Alignment = value; } }
        public bool richText { get { return m_RichText; } set { m_RichText = value; } }
        public int horizontalOverflow { get { return m_HorizontalOverflow; } set { m_HorizontalOverflow = value; } }
        public int verticalOverflow { get { return m_VerticalOverflow; } set { m_VerticalOverflow = value; } }
        public float lineSpacing { get { return m_LineSpacing; } set { m_LineSpacing = value; } }

        public static FontSettings defaultSettings
        {
            get
            {
                FontSettings settings = new FontSettings();
                settings.m_FontSize = 14;
                settings.m_BestFitMinSize = 10;
                settings.m_BestFitMaxSize = 40;
                settings.m_RichText = true;
                settings.m_LineSpacing = 1f;
                return settings;
            }
        }

        public void OnBeforeSerialize() {}

        public void OnAfterDeserialize()
        {
            m_FontSize = Mathf.ClampInt(m_FontSize, 0, kLargestStoredSize);
            m_BestFitMinSize = Mathf.ClampInt(m_BestFitMinSize, 0, kLargestStoredSize);
            m_BestFitMaxSize = Mathf.ClampInt(m_BestFitMaxSize, 0, kLargestStoredSize);
        }
    }
}
