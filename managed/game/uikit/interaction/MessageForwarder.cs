// Passes chosen UI events of its object on to another object.
using QortaEngine;

public class MessageForwarder : MonoBehaviour
{
    public GameObject forwardTarget;
    public bool forwardHover;
    public bool forwardPress;
    public bool forwardClick;
    public bool forwardDoubleClick;
    public bool forwardSelect;
    public bool forwardDrag;
    public bool forwardDrop;
    public bool forwardSubmit;
    public bool forwardScroll;

    // Set while a message is passed on: a target that is this object, or a
    // chain of forwarders leading back here, hands it in again, and passing
    // that copy on would never end.
    bool forwarding;

    void Forward(bool wanted, string message, object argument)
    {
        if (!wanted || forwarding || !forwardTarget)
            return;
        forwarding = true;
        try
        {
            forwardTarget.SendMessage(message, argument, SendMessageOptions.NoReceiverRequired);
        }
        finally
        {
            forwarding = false;
        }
    }

    void OnUiHover(bool over) { Forward(forwardHover, UICamera.HoverMessage, over); }
    void OnUiPress(bool down) { Forward(forwardPress, UICamera.PressMessage, down); }
    void OnUiClick() { Forward(forwardClick, UICamera.ClickMessage, null); }
    void OnUiDoubleClick() { Forward(forwardDoubleClick, UICamera.DoubleClickMessage, null); }
    void OnUiSelect(bool selected) { Forward(forwardSelect, UICamera.SelectMessage, selected); }
    void OnUiDrag(Vector2 delta) { Forward(forwardDrag, UICamera.DragMessage, delta); }
    void OnUiDrop(GameObject dropped) { Forward(forwardDrop, UICamera.DropMessage, dropped); }
    void OnUiSubmit() { Forward(forwardSubmit, UICamera.SubmitMessage, null); }
    void OnUiScroll(float delta) { Forward(forwardScroll, UICamera.ScrollMessage, delta); }
}
