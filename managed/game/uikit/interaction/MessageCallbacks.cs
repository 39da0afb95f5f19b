// Runs designer-bound handler lists on the UI events of its object; events
// that arrive while another component's handlers run are dropped.
using System.Collections.Generic;
using QortaEngine;

public class MessageCallbacks : MonoBehaviour
{
    public List<EventHandlerRef> hoverInHandlers = new List<EventHandlerRef>();
    public List<EventHandlerRef> hoverOutHandlers = new List<EventHandlerRef>();
    public List<EventHandlerRef> pressHandlers = new List<EventHandlerRef>();
    public List<EventHandlerRef> releaseHandlers = new List<EventHandlerRef>();
    public List<EventHandlerRef> selectHandlers = new List<EventHandlerRef>();
    public List<EventHandlerRef> deselectHandlers = new List<EventHandlerRef>();
    public List<EventHandlerRef> clickHandlers = new List<EventHandlerRef>();
    public List<EventHandlerRef> doubleClickHandlers = new List<EventHandlerRef>();
    public List<EventHandlerRef> dragStartHandlers = new List<EventHandlerRef>();
    public List<EventHandlerRef> dragEndHandlers = new List<EventHandlerRef>();

    public static MessageCallbacks current;

    void RunList(List<EventHandlerRef> list)
    {
        if (current != null)
            return;
        current = this;
        try
        {
            EventHandlerRef.RunAll(list);
        }
        finally
        {
            current = null;
        }
    }

    void OnUiHover(bool over) { RunList(over ? hoverInHandlers : hoverOutHandlers); }
    void OnUiPress(bool down) { RunList(down ? pressHandlers : releaseHandlers); }
    void OnUiSelect(bool selected) { RunList(selected ? selectHandlers : deselectHandlers); }
    void OnUiClick() { RunList(clickHandlers); }
    void OnUiDoubleClick() { RunList(doubleClickHandlers); }
    void OnUiDragBegin() { RunList(dragStartHandlers); }
    void OnUiDragFinish() { RunList(dragEndHandlers); }
}
