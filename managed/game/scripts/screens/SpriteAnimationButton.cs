// A button that plays one animation kind on a switcher.
using QortaEngine;

public class SpriteAnimationButton : MonoBehaviour
{
    public SpriteAnimationSwitcher switcher;
    public int kind;

    public void OnUiClick()
    {
        if (switcher != null)
            switcher.Play(kind);
    }
}
