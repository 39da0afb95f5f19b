// Sits on the story screen's tappable area and hands each tap to the viewer.
using QortaEngine;

public class StoryTapRelay : MonoBehaviour
{
    public StoryController controller;

    public void OnUiClick()
    {
        if (controller != null)
            controller.OnTap();
    }
}
