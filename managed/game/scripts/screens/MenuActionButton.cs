// One button of the main screen's menu row: a tap runs its action.
using QortaEngine;

public class MenuActionButton : MonoBehaviour
{
    public MenuActionController controller;
    public int action;

    public void OnUiClick()
    {
        if (controller != null)
            controller.RunAction(action);
    }
}
