// Stand-in for the message popup until its own branch lands.
using QortaEngine;

public class MessagePopup : MonoBehaviour
{
    public static MessagePopup Instance { get { return null; } }

    public bool IsShown() { return false; }
}
