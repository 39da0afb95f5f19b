// The plug-in tests' menu (scene 0): a button for each test screen's scene;
// Escape quits.
using QortaEngine;

public class PluginTestMenu : PluginTestScene
{
    public static readonly string[] Buttons =
    {
        PluginTestTexts.Screen1Title, PluginTestTexts.Screen2Title, PluginTestTexts.Screen3Title,
        PluginTestTexts.Screen4Button, PluginTestTexts.Screen5Title,
    };

    public static Rect ButtonRect(int i) { return new Rect(15f, 100f + 100f * i, 450f, 75f); }

    protected override void OnEscape() { quit(); }

    void OnGUI()
    {
        MakeStyles();
        GUI.LabelTextWithStyle(new Rect(20f, 10f, 450f, 40f), PluginTestTexts.MenuTitle, titleStyle);
        for (int i = 0; i < Buttons.Length; ++i)
            if (GUI.ButtonTextWithStyle(ButtonRect(i), Buttons[i], buttonStyle))
                loadLevel(i + 1);
    }
}
