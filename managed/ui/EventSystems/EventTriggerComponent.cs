// Forwards any of the UI events an object receives to listeners stored with
// the scene, entry by entry, without a handler class of its own.
using System;
using System.Collections.Generic;
using QortaEngine.Events;

namespace QortaEngine.EventSystems
{
    // Stored in scenes: the values never change.
    public enum EventTriggerKind
    {
        PointerEnterKind = 0,
        PointerExitKind = 1,
        PointerDownKind = 2,
        PointerUpKind = 3,
        PointerClickKind = 4,
        DragKind = 5,
        DropKind = 6,
        ScrollKind = 7,
        UpdateSelectedKind = 8,
        SelectKind = 9,
        DeselectKind = 10,
        MoveKind = 11,
        InitializePotentialDragKind = 12,
        BeginDragKind = 13,
        EndDragKind = 14,
        SubmitKind = 15,
        CancelKind = 16
    }

    [Serializable]
    public class EventTriggerCallback : EventsOneArg<BaseEventData>
    {
        public EventTriggerCallback() {}
    }

    [Serializable]
    public class EventTriggerEntry
    {
        public EventTriggerCallback callback = new EventTriggerCallback();
        public EventTriggerKind kind = EventTriggerKind.PointerClickKind;
    }

    public class EventTriggerComponent : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler, IDragHandler,
        IDropHandler, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler, ISelectHandler, IDeselectHandler,
        IScrollHandler, IMoveHandler, IUpdateSelectedHandler, IInitializePotentialDragHandler, IBeginDragHandler,
        IEndDragHandler, ISubmitHandler, ICancelHandler
    {
        [SerializeField] List<EventTriggerEntry> m_Entries;

        protected EventTriggerComponent() {}

        public List<EventTriggerEntry> entries { get { return m_Entries; } set { m_Entries = value; } }

        // Walks the entries there were when it began: those a listener appends
        // wait for the next event, and a listener that removes entries only
        // shortens the walk.
        void Dispatch(EventTriggerKind kind, BaseEventData eventData)
        {
            List<EventTriggerEntry> entries = m_Entries;
            if (entries == null)
                return;
            int count = entries.Count;
            for (int i = 0; i < count && i < entries.Count; ++i)
            {
                EventTriggerEntry entry = entries[i];
                if (entry != null && entry.kind == kind && entry.callback != null)
                    entry.callback.Invoke(eventData);
            }
        }

        public virtual void HandlePointerEnter(PointerEventData eventData) { Dispatch(EventTriggerKind.PointerEnterKind, eventData); }
        public virtual void HandlePointerExit(PointerEventData eventData) { Dispatch(EventTriggerKind.PointerExitKind, eventData); }
        public virtual void HandleDrag(PointerEventData eventData) { Dispatch(EventTriggerKind.DragKind, eventData); }
        public virtual void HandleDrop(PointerEventData eventData) { Dispatch(EventTriggerKind.DropKind, eventData); }
        public virtual void HandlePointerDown(PointerEventData eventData) { Dispatch(EventTriggerKind.PointerDownKind, eventData); }
        public virtual void HandlePointerUp(PointerEventData eventData) { Dispatch(EventTriggerKind.PointerUpKind, eventData); }
        public virtual void HandlePointerClick(PointerEventData eventData) { Dispatch(EventTriggerKind.PointerClickKind, eventData); }
        public virtual void HandleSelect(BaseEventData eventData) { Dispatch(EventTriggerKind.SelectKind, eventData); }
        public virtual void HandleDeselect(BaseEventData eventData) { Dispatch(EventTriggerKind.DeselectKind, eventData); }
        public virtual void HandleScroll(PointerEventData eventData) { Dispatch(EventTriggerKind.ScrollKind, eventData); }
        public virtual void HandleMove(MoveEventData eventData) { Dispatch(EventTriggerKind.MoveKind, eventData); }
        public virtual void HandleUpdateSelected(BaseEventData eventData) { Dispatch(EventTriggerKind.UpdateSelectedKind, eventData); }
        public virtual void HandleInitializePotentialDrag(PointerEventData eventData) { Dispatch(EventTriggerKind.InitializePotentialDragKind, eventData); }
        public virtual void HandleBeginDrag(PointerEventData eventData) { Dispatch(EventTriggerKind.BeginDragKind, eventData); }
        public virtual void HandleEndDrag(PointerEventData eventData) { Dispatch(EventTriggerKind.EndDragKind, eventData); }
        public virtual void HandleSubmit(BaseEventData eventData) { Dispatch(EventTriggerKind.SubmitKind, eventData); }
        public virtual void HandleCancel(BaseEventData eventData) { Dispatch(EventTriggerKind.CancelKind, eventData); }
    }
}
