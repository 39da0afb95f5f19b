// One settings button: 0 the sound switch (its icon shows the state), 1 the
// web page.
using QortaEngine;

public class SettingsButton : MonoBehaviour
{
    public SettingsMenu menu;
    public UISpriteWidget icon;
    public string onSprite;
    public string offSprite;
    public int action;

    // The kit's tap on the button.
    void OnUiClick() { OnTapped(); }

    public void OnTapped()
    {
        if (menu != null)
            menu.OnAction(action);
    }

    public void SetSoundIcon(bool on)
    {
        if (action == 0 && icon != null)
            icon.spriteName = on ? onSprite : offSprite;
    }
}
