// The small popup of the screenshot confirmations: a text and two buttons,
// 0 confirm and 1 close.
using QortaEngine;

public class MessagePopup : MonoBehaviour
{
    const string kDuplicate = "MessagePopup: a second popup in the scene is removed.";

    public MenuActionController controller;
    public GameObject root;
    public UITextWidget textLabel;
    public bool shown;

    static MessagePopup s_Instance;
    public static MessagePopup Instance { get { return s_Instance; } }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
    }

    void OnDestroy()
    {
        if (s_Instance == this)
            s_Instance = null;
    }

    public void Show(string text)
    {
        if (textLabel != null)
            textLabel.sourceText = text;
        SetVisible(true);
    }

    public void SetVisible(bool visible)
    {
        shown = visible;
        if (root != null)
            root.SetActiveRecursively(visible);
    }

    public bool IsShown() { return shown; }

    public void OnButton(int index)
    {
        if (index == 0)
        {
            if (controller != null)
                controller.OnMessageConfirmed();
            SetVisible(false);
        }
        else if (index == 1)
        {
            SetVisible(false);
        }
    }
}
