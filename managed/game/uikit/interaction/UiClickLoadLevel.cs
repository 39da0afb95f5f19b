// The example level button: a click loads the named level.
using QortaEngine;

public class UiClickLoadLevel : MonoBehaviour
{
    public string levelName;

    void OnUiClick()
    {
        if (!string.IsNullOrEmpty(levelName))
            Application.LoadLevelAsyncByName(levelName);
    }
}
