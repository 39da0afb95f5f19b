// The handler interfaces through which components ask for UI events: one
// operation each, called by EventExecutor with the event's record.
namespace QortaEngine.EventSystems
{
    public interface IEventSystemHandler {}

    public interface IPointerEnterHandler : IEventSystemHandler { void HandlePointerEnter(PointerEventData eventData); }
    public interface IPointerExitHandler : IEventSystemHandler { void HandlePointerExit(PointerEventData eventData); }
    public interface IPointerDownHandler : IEventSystemHandler { void HandlePointerDown(PointerEventData eventData); }
    public interface IPointerUpHandler : IEventSystemHandler { void HandlePointerUp(PointerEventData eventData); }
    public interface IPointerClickHandler : IEventSystemHandler { void HandlePointerClick(PointerEventData eventData); }
    public interface IBeginDragHandler : IEventSystemHandler { void HandleBeginDrag(PointerEventData eventData); }
    public interface IInitializePotentialDragHandler : IEventSystemHandler { void HandleInitializePotentialDrag(PointerEventData eventData); }
    public interface IDragHandler : IEventSystemHandler { void HandleDrag(PointerEventData eventData); }
    public interface IEndDragHandler : IEventSystemHandler { void HandleEndDrag(PointerEventData eventData); }
    public interface IDropHandler : IEventSystemHandler { void HandleDrop(PointerEventData eventData); }
    public interface IScrollHandler : IEventSystemHandler { void HandleScroll(PointerEventData eventData); }
    public interface IUpdateSelectedHandler : IEventSystemHandler { void HandleUpdateSelected(BaseEventData eventData); }
    public interface ISelectHandler : IEventSystemHandler { void HandleSelect(BaseEventData eventData); }
    public interface IDeselectHandler : IEventSystemHandler { void HandleDeselect(BaseEventData eventData); }
    public interface IMoveHandler : IEventSystemHandler { void HandleMove(MoveEventData eventData); }
    public interface ISubmitHandler : IEventSystemHandler { void HandleSubmit(BaseEventData eventData); }
    public interface ICancelHandler : IEventSystemHandler { void HandleCancel(BaseEventData eventData); }
}
