// A skin's text-editing settings, stored in this field order inside the skin.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    [Serializable]
    public sealed partial class GUISettings
    {
        [SerializeField] bool m_DoubleClickSelectsWord = true;
        [SerializeField] bool m_TripleClickSelectsLine = true;
        [SerializeField] Color m_CursorColor = Color.white;
        [SerializeField] float m_CursorFlashSpeed = -1f;
        [SerializeField] Color m_SelectionColor = new Color(0.5f, 0.5f, 1f, 1f);

        public bool SelectWordOnDoubleClick { get { return m_DoubleClickSelectsWord; } set { m_DoubleClickSelectsWord = value; } }
        public bool SelectLineOnTripleClick { get { return m_TripleClickSelectsLine; } set { m_TripleClickSelectsLine = value; } }
        public Color CaretColor { get { return m_CursorColor; } set { m_CursorColor = value; } }
        public Color SelectionHighlightColor { get { return m_SelectionColor; } set { m_SelectionColor = value; } }

        // Seconds per flash cycle; a negative (or not-a-number) setting means the system's.
        public float CaretBlinkSpeed
        {
            get { return m_CursorFlashSpeed >= 0f ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed(); }
            set { m_CursorFlashSpeed = value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetCursorFlashSpeed();
    }
}
