// One of the message popup's buttons: 0 confirm, 1 close.
using QortaEngine;

public class MessagePopupButton : MonoBehaviour
{
    public MessagePopup popup;
    public int index;

    public void OnUiClick()
    {
        if (popup != null)
            popup.OnButton(index);
    }
}
