// The tint of each interaction state of a control (idle, hovered, held,
// unavailable), a multiplier and the fade time; stored inline with the control.
using System;

namespace QortaEngine.UI
{
    [Serializable]
    public struct ColorBlock
    {
        [SerializeField] Color m_IdleColor;
        [SerializeField] Color m_HoveredColor;
        [SerializeField] Color m_HeldColor;
        [SerializeField] Color m_UnavailableColor;
        [SerializeField] float m_TintMultiplier;
        [SerializeField] float m_FadeSeconds;

        public Color idleColor { get { return m_IdleColor; } set { m_IdleColor = value; } }
        public Color hoveredColor { get { return m_HoveredColor; } set { m_HoveredColor = value; } }
        public Color heldColor { get { return m_HeldColor; } set { m_HeldColor = value; } }
        public Color unavailableColor { get { return m_UnavailableColor; } set { m_UnavailableColor = value; } }
        public float tintMultiplier { get { return m_TintMultiplier; } set { m_TintMultiplier = value; } }
        public float fadeSeconds { get { return m_FadeSeconds; } set { m_FadeSeconds = value; } }

        // Built from 8-bit channels, as the stored defaults are.
        public static ColorBlock defaultBlock
        {
            get
            {
                ColorBlock block = new ColorBlock();
                block.m_IdleColor = new Color32(255, 255, 255, 255);
                block.m_HoveredColor = new Color32(245, 245, 245, 255);
                block.m_HeldColor = new Color32(200, 200, 200, 255);
                block.m_UnavailableColor = new Color32(200, 200, 200, 128);
                block.m_TintMultiplier = 1f;
                block.m_FadeSeconds = 0.1f;
                return block;
            }
        }
    }
}
