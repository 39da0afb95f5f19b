// Switches a game object on or off when this object is clicked.
using QortaEngine;

public class UiClickActivate : MonoBehaviour
{
    public GameObject switchTarget;
    public bool switchOn = true;

    void OnUiClick()
    {
        if (enabled && switchTarget)
            UiTools.Switch(switchTarget, switchOn);
    }
}
