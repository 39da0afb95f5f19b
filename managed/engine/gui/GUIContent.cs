// What a GUI control shows: a text, an image and a tooltip. The native GUI
// reads the three fields by name, in this order. Controls given a plain text
// or image put it into one of the shared contents, so they allocate nothing;
// the end of every GUI pass empties those.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [Serializable]
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        [SerializeField] internal string m_Text = string.Empty;
        [SerializeField] internal Texture m_Image;
        [SerializeField] internal string m_Tooltip = string.Empty;

        public static GUIContent none = new GUIContent(string.Empty);
        static readonly GUIContent s_Text = new GUIContent();
        static readonly GUIContent s_Image = new GUIContent();
        static readonly GUIContent s_TextImage = new GUIContent();

        public GUIContent() {}
        public GUIContent(string text) { m_Text = text; }
        public GUIContent(Texture image) { m_Image = image; }
        public GUIContent(string text, Texture image) { m_Text = text; m_Image = image; }
        public GUIContent(string text, string tooltip) { m_Text = text; m_Tooltip = tooltip; }
        public GUIContent(Texture image, string tooltip) { m_Image = image; m_Tooltip = tooltip; }
        public GUIContent(string text, Texture image, string tooltip) { m_Text = text; m_Image = image; m_Tooltip = tooltip; }

        public GUIContent(GUIContent src)
        {
            m_Text = src.m_Text;
            m_Image = src.m_Image;
            m_Tooltip = src.m_Tooltip;
        }

        public string text { get { return m_Text; } set { m_Text = value; } }
        public Texture image { get { return m_Image; } set { m_Image = value; } }
        public string tooltip { get { return m_Tooltip; } set { m_Tooltip = value; } }

        // The control-ID hint of a content: equal texts give equal hints.
        internal int Hash
        {
            get { return string.IsNullOrEmpty(m_Text) ? 0 : m_Text.GetHashCode() * 37; }
        }

        internal static GUIContent TempText(string text)
        {
            s_Text.m_Text = text;
            return s_Text;
        }

        internal static GUIContent TempImage(Texture image)
        {
            s_Image.m_Image = image;
            return s_Image;
        }

        internal static GUIContent TempTextImage(string text, Texture image)
        {
            s_TextImage.m_Text = text;
            s_TextImage.m_Image = image;
            return s_TextImage;
        }

        // The shared contents keep no text or texture alive between passes.
        internal static void ClearStaticCache()
        {
            s_Text.m_Text = null;
            s_Image.m_Image = null;
            s_TextImage.m_Text = null;
            s_TextImage.m_Image = null;
        }

        internal static GUIContent[] TempTexts(string[] texts)
        {
            GUIContent[] contents = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; ++i)
                contents[i] = new GUIContent(texts[i]);
            return contents;
        }

        internal static GUIContent[] TempImages(Texture[] images)
        {
            GUIContent[] contents = new GUIContent[images.Length];
            for (int i = 0; i < images.Length; ++i)
                contents[i] = new GUIContent(images[i]);
            return contents;
        }
    }
}
