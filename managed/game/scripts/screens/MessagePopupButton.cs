// One of the message popup's buttons: 0 confirm, 1 close.
using QortaEngine;

public class MessagePopupButton : MonoBehaviour
{
    public MessagePopup popup;
    public int index;

    // The kit's tap on the button.
    void OnUiClick() { OnTapped(); }

    public void OnTapped()
    {
        if (popup != null)
            popup.OnButton(index);
    }
}
