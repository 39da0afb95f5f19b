// A skin: the styles every immediate-mode control uses by default (twenty
// built-in slots), a font, custom styles and the text-editing settings.
// Styles are found by name, ignoring case; every change of a slot rebuilds
// the name table, so it always matches the slots.
using System;
using System.Collections;
using System.Collections.Generic;

namespace QortaEngine
{
    [Serializable]
    public sealed class GUISkin : ScriptableObject
    {
        [SerializeField] Font m_Font;
        [SerializeField] GUIStyle m_box;
        [SerializeField] GUIStyle m_button;
        [SerializeField] GUIStyle m_toggle;
        [SerializeField] GUIStyle m_label;
        [SerializeField] GUIStyle m_textField;
        [SerializeField] GUIStyle m_textArea;
        [SerializeField] GUIStyle m_window;
        [SerializeField] GUIStyle m_horizontalSlider;
        [SerializeField] GUIStyle m_horizontalSliderThumb;
        [SerializeField] GUIStyle m_verticalSlider;
        [SerializeField] GUIStyle m_verticalSliderThumb;
        [SerializeField] GUIStyle m_horizontalScrollbar;
        [SerializeField] GUIStyle m_horizontalScrollbarThumb;
        [SerializeField] GUIStyle m_horizontalScrollbarLeftButton;
        [SerializeField] GUIStyle m_horizontalScrollbarRightButton;
        [SerializeField] GUIStyle m_verticalScrollbar;
        [SerializeField] GUIStyle m_verticalScrollbarThumb;
        [SerializeField] GUIStyle m_verticalScrollbarUpButton;
        [SerializeField] GUIStyle m_verticalScrollbarDownButton;
        [SerializeField] GUIStyle m_ScrollView;
        [SerializeField] internal GUIStyle[] m_CustomStyles;
        [SerializeField] GUISettings m_Settings = new GUISettings();
        [NonSerialized] Dictionary<string, GUIStyle> m_Styles;

        static GUIStyle ms_Error;
        internal static GUISkin Current;
        internal delegate void SkinChangedDelegate();
        internal static SkinChangedDelegate ChangedHandler;

        public GUISkin() { m_CustomStyles = new GUIStyle[1]; }

        internal void OnEnable()
        {
            Apply();
            foreach (GUIStyle style in m_Styles.Values)
                style.RefreshObjectReferences();
        }

        public Font SkinFont
        {
            get { return m_Font; }
            set
            {
                m_Font = value;
                if (Current == this)
                    GUIStyle.SetDefaultFont(m_Font);
                Apply();
            }
        }

        public GUIStyle BoxStyle { get { return m_box; } set { m_box = value; Apply(); } }
        public GUIStyle LabelStyle { get { return m_label; } set { m_label = value; Apply(); } }
        public GUIStyle TextFieldStyle { get { return m_textField; } set { m_textField = value; Apply(); } }
        public GUIStyle TextAreaStyle { get { return m_textArea; } set { m_textArea = value; Apply(); } }
        public GUIStyle ButtonStyle { get { return m_button; } set { m_button = value; Apply(); } }
        public GUIStyle ToggleStyle { get { return m_toggle; } set { m_toggle = value; Apply(); } }
        public GUIStyle WindowStyle { get { return m_window; } set { m_window = value; Apply(); } }
        public GUIStyle HorizontalSliderStyle { get { return m_horizontalSlider; } set { m_horizontalSlider = value; Apply(); } }
        public GUIStyle HorizontalSliderThumbStyle { get { return m_horizontalSliderThumb; } set { m_horizontalSliderThumb = value; Apply(); } }
        public GUIStyle VerticalSliderStyle { get { return m_verticalSlider; } set { m_verticalSlider = value; Apply(); } }
        public GUIStyle VerticalSliderThumbStyle { get { return m_verticalSliderThumb; } set { m_verticalSliderThumb = value; Apply(); } }
        public GUIStyle HorizontalScrollbarStyle { get { return m_horizontalScrollbar; } set { m_horizontalScrollbar = value; Apply(); } }
        public GUIStyle HorizontalScrollbarThumbStyle { get { return m_horizontalScrollbarThumb; } set { m_horizontalScrollbarThumb = value; Apply(); } }
        public GUIStyle HorizontalScrollbarLeftButtonStyle { get { return m_horizontalScrollbarLeftButton; } set { m_horizontalScrollbarLeftButton = value; Apply(); } }
        public GUIStyle HorizontalScrollbarRightButtonStyle { get { return m_horizontalScrollbarRightButton; } set { m_horizontalScrollbarRightButton = value; Apply(); } }
        public GUIStyle VerticalScrollbarStyle { get { return m_verticalScrollbar; } set { m_verticalScrollbar = value; Apply(); } }
        public GUIStyle VerticalScrollbarThumbStyle { get { return m_verticalScrollbarThumb; } set { m_verticalScrollbarThumb = value; Apply(); } }
        public GUIStyle VerticalScrollbarUpButtonStyle { get { return m_verticalScrollbarUpButton; } set { m_verticalScrollbarUpButton = value; Apply(); } }
        public GUIStyle VerticalScrollbarDownButtonStyle { get { return m_verticalScrollbarDownButton; } set { m_verticalScrollbarDownButton = value; Apply(); } }
        public GUIStyle ScrollViewStyle { get { return m_ScrollView; } set { m_ScrollView = value; Apply(); } }
        public GUIStyle[] CustomStyles { get { return m_CustomStyles; } set { m_CustomStyles = value; Apply(); } }
        public GUISettings SkinSettings { get { return m_Settings; } }

        // What an unknown style name gets from GetStyle: red text that stretches.
        internal static GUIStyle ErrorStyle
        {
            get
            {
                if (ms_Error == null)
                {
                    ms_Error = new GUIStyle();
                    ms_Error.stretchHeight = true;
                    ms_Error.normal.textColor = Color.red;
                }
                return ms_Error;
            }
        }

        internal void Apply()
        {
            if (m_CustomStyles == null)
                Debug.LogMessage("The skin's custom styles are null; it has none.");
            // A reload may have written its styles' records underneath them.
            GUIStyle.LayoutValuesChanged();
            BuildStyleCache();
        }

        static GUIStyle Filled(ref GUIStyle slot)
        {
            if (slot == null)
                slot = new GUIStyle();
            return slot;
        }

        void Enter(string key, GUIStyle style)
        {
            m_Styles[key] = style;
            style.name = key;
        }

        void BuildStyleCache()
        {
            Filled(ref m_box);
            Filled(ref m_button);
            Filled(ref m_toggle);
            Filled(ref m_label);
            Filled(ref m_window);
            Filled(ref m_textField);
            Filled(ref m_textArea);
            Filled(ref m_horizontalSlider);
            Filled(ref m_horizontalSliderThumb);
            Filled(ref m_verticalSlider);
            Filled(ref m_verticalSliderThumb);
            Filled(ref m_horizontalScrollbar);
            Filled(ref m_horizontalScrollbarThumb);
            Filled(ref m_horizontalScrollbarLeftButton);
            Filled(ref m_horizontalScrollbarRightButton);
            Filled(ref m_verticalScrollbar);
            Filled(ref m_verticalScrollbarThumb);
            Filled(ref m_verticalScrollbarUpButton);
            Filled(ref m_verticalScrollbarDownButton);
            Filled(ref m_ScrollView);

            m_Styles = new Dictionary<string, GUIStyle>(StringComparer.OrdinalIgnoreCase);
            Enter("box", m_box);
            Enter("button", m_button);
            Enter("toggle", m_toggle);
            Enter("label", m_label);
            Enter("window", m_window);
            Enter("textfield", m_textField);
            Enter("textarea", m_textArea);
            Enter("horizontalslider", m_horizontalSlider);
            Enter("horizontalsliderthumb", m_horizontalSliderThumb);
            Enter("verticalslider", m_verticalSlider);
            Enter("verticalsliderthumb", m_verticalSliderThumb);
            Enter("horizontalscrollbar", m_horizontalScrollbar);
            Enter("horizontalscrollbarthumb", m_horizontalScrollbarThumb);
            Enter("horizontalscrollbarleftbutton", m_horizontalScrollbarLeftButton);
            Enter("horizontalscrollbarrightbutton", m_horizontalScrollbarRightButton);
            Enter("verticalscrollbar", m_verticalScrollbar);
            Enter("verticalscrollbarthumb", m_verticalScrollbarThumb);
            Enter("verticalscrollbarupbutton", m_verticalScrollbarUpButton);
            Enter("verticalscrollbardownbutton", m_verticalScrollbarDownButton);
            Enter("scrollview", m_ScrollView);

            // A custom style under a name already taken replaces the entry.
            if (m_CustomStyles != null)
                foreach (GUIStyle style in m_CustomStyles)
                    if (style != null)
                        m_Styles[style.name] = style;

            ErrorStyle.stretchHeight = true;
            ErrorStyle.normal.textColor = Color.red;
        }

        // Null for a name no style has, and for a destroyed skin.
        public GUIStyle FindStyle(string styleName)
        {
            if (this == null)
            {
                Debug.LogLevel2("The GUI skin is missing: it was destroyed or never loaded.");
                return null;
            }
            if (m_Styles == null)
                BuildStyleCache();
            GUIStyle style;
            return m_Styles.TryGetValue(styleName, out style) ? style : null;
        }

        public GUIStyle GetStyle(string styleName)
        {
            GUIStyle style = FindStyle(styleName);
            if (style != null)
                return style;
            Event e = Event.current;
            Debug.LogLevel1("The GUI style '" + styleName + "' is not in the skin '" + name + "' (event " +
                             (e != null ? e.type.ToString() : "none") + ").");
            return ErrorStyle;
        }

        internal void MakeCurrent()
        {
            Current = this;
            GUIStyle.SetDefaultFont(SkinFont);
            if (ChangedHandler != null)
                ChangedHandler();
        }

        public IEnumerator GetEnumerator()
        {
            if (m_Styles == null)
                BuildStyleCache();
            return m_Styles.Values.GetEnumerator();
        }
    }
}
