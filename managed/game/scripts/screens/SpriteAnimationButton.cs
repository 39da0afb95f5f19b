// A button that plays one animation kind on a switcher.
using QortaEngine;

public class SpriteAnimationButton : MonoBehaviour
{
    public SpriteAnimationSwitcher switcher;
    public int kind;

    // The kit's tap on the button.
    void OnUiClick() { OnTapped(); }

    public void OnTapped()
    {
        if (switcher != null)
            switcher.Play(kind);
    }
}
