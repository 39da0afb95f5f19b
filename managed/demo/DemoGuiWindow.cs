// The first scene's immediate-mode window: GUI.WindowText "Qorta" at a fixed
// rectangle with a label, a button, a toggle and a scroll view whose content
// is taller than it; above it, an automatically laid-out area holds two
// buttons in a row. The skin is made here from flat 16 x 16 fills with a
// one-texel frame at half the fill (borders 3), so a frame test can compute
// every pixel from the colours below.
using QortaEngine;

public class DemoGuiWindow : MonoBehaviour
{
    // GUI coordinates (pixels from the top left).
    public static readonly Rect WindowRect = new Rect(400f, 892f, 220f, 240f);
    public static readonly Rect LabelRect = new Rect(10f, 24f, 200f, 24f);
    public static readonly Rect ButtonRect = new Rect(10f, 52f, 95f, 32f);
    public static readonly Rect ToggleRect = new Rect(115f, 52f, 95f, 32f);
    public static readonly Rect ScrollRect = new Rect(10f, 96f, 200f, 128f);
    public static readonly Rect ContentRect = new Rect(0f, 0f, 170f, 320f);
    public const float ScrollbarWidth = 16f;
    // The laid-out area and its buttons: each 50 to 80 wide with margins 4, so
    // the row places them at (0, 80) and (84, 80) across the area.
    public static readonly Rect LayoutAreaRect = new Rect(340f, 800f, 200f, 48f);
    public const float LayoutButtonLeast = 50f, LayoutButtonMost = 80f, LayoutButtonHeight = 32f;
    public const int LayoutButtonMargin = 4;

    public static readonly Color WindowFill = new Color(0.2f, 0.4f, 0.6f, 1f);
    public static readonly Color ButtonFill = new Color(0.8f, 0.6f, 0.2f, 1f);
    public static readonly Color ToggleOffFill = new Color(0.4f, 0.4f, 0.4f, 1f);
    public static readonly Color ToggleOnFill = new Color(0.2f, 0.8f, 0.2f, 1f);
    public static readonly Color TrackFill = new Color(0.2f, 0.2f, 0.2f, 1f);
    public static readonly Color ThumbFill = new Color(0.8f, 0.8f, 0.8f, 1f);

    GUISkin m_Skin;
    GUIStyle m_LayoutButton;
    bool m_On;
    Vector2 m_Scroll;

    static Texture2D Fill(Color fill)
    {
        Texture2D texture = new Texture2D(16, 16);
        Color frame = new Color(fill.r * 0.5f, fill.g * 0.5f, fill.b * 0.5f, 1f);
        Color[] pixels = new Color[16 * 16];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pixels[y * 16 + x] = x == 0 || y == 0 || x == 15 || y == 15 ? frame : fill;
        texture.SetPixelsMip0(pixels);
        texture.filterMode = TextureFilter.Point;
        texture.wrapMode = TextureWrap.Clamp;
        texture.ApplyDefault();
        return texture;
    }

    static void Face(GUIStyle style, Texture2D off, Texture2D on)
    {
        foreach (GUIStyleState state in new[] { style.normal, style.hover, style.active, style.focused })
        {
            state.background = off;
            state.textColor = Color.white;
        }
        foreach (GUIStyleState state in new[] { style.onNormal, style.onHover, style.onActive, style.onFocused })
        {
            state.background = on;
            state.textColor = Color.white;
        }
        style.border = new RectOffset(3, 3, 3, 3);
        style.alignment = (int)TextAnchorPoint.MiddleCentre;
    }

    GUISkin MakeSkin()
    {
        GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
        Texture2D window = Fill(WindowFill);
        Face(skin.WindowStyle, window, window);
        skin.WindowStyle.alignment = (int)TextAnchorPoint.UpperCentre;
        Texture2D button = Fill(ButtonFill);
        Face(skin.ButtonStyle, button, button);
        Face(skin.ToggleStyle, Fill(ToggleOffFill), Fill(ToggleOnFill));
        skin.LabelStyle.normal.textColor = Color.white;
        Texture2D track = Fill(TrackFill);
        Texture2D thumb = Fill(ThumbFill);
        Face(skin.VerticalScrollbarStyle, track, track);
        skin.VerticalScrollbarStyle.fixedWidth = ScrollbarWidth;
        Face(skin.VerticalScrollbarThumbStyle, thumb, thumb);
        skin.VerticalScrollbarThumbStyle.fixedWidth = ScrollbarWidth;
        return skin;
    }

    void OnGUI()
    {
        if (m_Skin == null)
        {
            m_Skin = MakeSkin();
            m_LayoutButton = new GUIStyle(m_Skin.ButtonStyle);
            m_LayoutButton.margin = new RectOffset(LayoutButtonMargin, LayoutButtonMargin, LayoutButtonMargin, LayoutButtonMargin);
        }
        GUI.skin = m_Skin;
        GUI.WindowText(1, WindowRect, DrawWindow, "Qorta");
        GUILayoutControls.BeginArea(LayoutAreaRect);
        GUILayoutControls.BeginHorizontal();
        LayoutButton("One");
        LayoutButton("Two");
        GUILayoutControls.EndHorizontal();
        GUILayoutControls.EndArea();
    }

    void LayoutButton(string text)
    {
        if (GUILayoutControls.ButtonFromText(text, m_LayoutButton, GUILayoutControls.LeastWidth(LayoutButtonLeast), GUILayoutControls.MostWidth(LayoutButtonMost),
                             GUILayoutControls.ExactHeight(LayoutButtonHeight)))
            Debug.LogMessage("DemoGuiWindow laid-out button " + text + " pressed");
    }

    void DrawWindow(int id)
    {
        GUI.LabelTextDefaultStyle(LabelRect, "Immediate GUI");
        if (GUI.ButtonTextDefaultStyle(ButtonRect, "Button"))
            Debug.LogMessage("DemoGuiWindow button pressed");
        bool on = GUI.ToggleTextDefaultStyle(ToggleRect, m_On, "Toggle");
        if (on != m_On)
            Debug.LogMessage("DemoGuiWindow toggle " + (on ? "on" : "off"));
        m_On = on;
        m_Scroll = GUI.BeginScrollViewRect(ScrollRect, m_Scroll, ContentRect);
        for (int line = 0; line < 10; ++line)
            GUI.LabelTextDefaultStyle(new Rect(4f, line * 32f, 160f, 28f), "Line " + line);
        GUI.EndScrollViewDefault();
    }
}
