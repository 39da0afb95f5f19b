// One button of the main screen's menu row: a tap runs its action.
using QortaEngine;

public class MenuActionButton : MonoBehaviour
{
    public MenuActionController controller;
    public int action;

    // The kit's tap on the button.
    void OnUiClick() { OnTapped(); }

    public void OnTapped()
    {
        if (controller != null)
            controller.RunAction(action);
    }
}
