// Sits on the story screen's tappable area and hands each tap to the viewer.
using QortaEngine;

public class StoryTapRelay : MonoBehaviour
{
    public StoryController controller;

    // The kit's tap on the area.
    void OnUiClick() { OnTapped(); }

    public void OnTapped()
    {
        if (controller != null)
            controller.OnTap();
    }
}
