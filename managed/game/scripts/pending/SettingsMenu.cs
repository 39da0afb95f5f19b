// Stand-in until the settings menu lands.
using QortaEngine;

public class SettingsMenu : MonoBehaviour
{
    public static SettingsMenu Instance { get { return null; } }

    public void RefreshSoundIcon() { }
}
