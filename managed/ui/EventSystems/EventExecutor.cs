// Delivers one event to the handler components of one game object, or of
// the nearest object up its hierarchy that wants it. Handlers that throw are
// logged and never stop the others or reach the sender.
using System;
using System.Collections.Generic;
using QortaEngine.UI;

namespace QortaEngine.EventSystems
{
    public static class EventExecutor
    {
        public delegate void HandlerCall<T>(T handler, BaseEventData eventData);

        static readonly HandlerCall<IPointerEnterHandler> s_PointerEnterCall = CallPointerEnter;
        static readonly HandlerCall<IPointerExitHandler> s_PointerExitCall = CallPointerExit;
        static readonly HandlerCall<IPointerDownHandler> s_PointerDownCall = CallPointerDown;
        static readonly HandlerCall<IPointerUpHandler> s_PointerUpCall = CallPointerUp;
        static readonly HandlerCall<IPointerClickHandler> s_PointerClickCall = CallPointerClick;
        static readonly HandlerCall<IInitializePotentialDragHandler> s_InitializePotentialDragCall = CallInitializePotentialDrag;
        static readonly HandlerCall<IBeginDragHandler> s_BeginDragCall = CallBeginDrag;
        static readonly HandlerCall<IDragHandler> s_DragCall = CallDrag;
        static readonly HandlerCall<IEndDragHandler> s_EndDragCall = CallEndDrag;
        static readonly HandlerCall<IDropHandler> s_DropCall = CallDrop;
        static readonly HandlerCall<IScrollHandler> s_ScrollCall = CallScroll;
        static readonly HandlerCall<IUpdateSelectedHandler> s_UpdateSelectedCall = CallUpdateSelected;
        static readonly HandlerCall<ISelectHandler> s_SelectCall = CallSelect;
        static readonly HandlerCall<IDeselectHandler> s_DeselectCall = CallDeselect;
        static readonly HandlerCall<IMoveHandler> s_MoveCall = CallMove;
        static readonly HandlerCall<ISubmitHandler> s_SubmitCall = CallSubmit;
        static readonly HandlerCall<ICancelHandler> s_CancelCall = CallCancel;

        public static HandlerCall<IPointerEnterHandler> pointerEnterCall { get { return s_PointerEnterCall; } }
        public static HandlerCall<IPointerExitHandler> pointerExitCall { get { return s_PointerExitCall; } }
        public static HandlerCall<IPointerDownHandler> pointerDownCall { get { return s_PointerDownCall; } }
        public static HandlerCall<IPointerUpHandler> pointerUpCall { get { return s_PointerUpCall; } }
        public static HandlerCall<IPointerClickHandler> pointerClickCall { get { return s_PointerClickCall; } }
        public static HandlerCall<IInitializePotentialDragHandler> initializePotentialDragCall { get { return s_InitializePotentialDragCall; } }
        public static HandlerCall<IBeginDragHandler> beginDragCall { get { return s_BeginDragCall; } }
        public static HandlerCall<IDragHandler> dragCall { get { return s_DragCall; } }
        public static HandlerCall<IEndDragHandler> endDragCall { get { return s_EndDragCall; } }
        public static HandlerCall<IDropHandler> dropCall { get { return s_DropCall; } }
        public static HandlerCall<IScrollHandler> scrollCall { get { return s_ScrollCall; } }
        public static HandlerCall<IUpdateSelectedHandler> updateSelectedCall { get { return s_UpdateSelectedCall; } }
        public static HandlerCall<ISelectHandler> selectCall { get { return s_SelectCall; } }
        public static HandlerCall<IDeselectHandler> deselectCall { get { return s_DeselectCall; } }
        public static HandlerCall<IMoveHandler> moveCall { get { return s_MoveCall; } }
        public static HandlerCall<ISubmitHandler> submitCall { get { return s_SubmitCall; } }
        public static HandlerCall<ICancelHandler> cancelCall { get { return s_CancelCall; } }

        static void CallPointerEnter(IPointerEnterHandler h, BaseEventData d) { h.HandlePointerEnter(CheckEventData<PointerEventData>(d)); }
        static void CallPointerExit(IPointerExitHandler h, BaseEventData d) { h.HandlePointerExit(CheckEventData<PointerEventData>(d)); }
        static void CallPointerDown(IPointerDownHandler h, BaseEventData d) { h.HandlePointerDown(CheckEventData<PointerEventData>(d)); }
        static void CallPointerUp(IPointerUpHandler h, BaseEventData d) { h.HandlePointerUp(CheckEventData<PointerEventData>(d)); }
        static void CallPointerClick(IPointerClickHandler h, BaseEventData d) { h.HandlePointerClick(CheckEventData<PointerEventData>(d)); }
        static void CallInitializePotentialDrag(IInitializePotentialDragHandler h, BaseEventData d) { h.HandleInitializePotentialDrag(CheckEventData<PointerEventData>(d)); }
        static void CallBeginDrag(IBeginDragHandler h, BaseEventData d) { h.HandleBeginDrag(CheckEventData<PointerEventData>(d)); }
        static void CallDrag(IDragHandler h, BaseEventData d) { h.HandleDrag(CheckEventData<PointerEventData>(d)); }
        static void CallEndDrag(IEndDragHandler h, BaseEventData d) { h.HandleEndDrag(CheckEventData<PointerEventData>(d)); }
        static void CallDrop(IDropHandler h, BaseEventData d) { h.HandleDrop(CheckEventData<PointerEventData>(d)); }
        static void CallScroll(IScrollHandler h, BaseEventData d) { h.HandleScroll(CheckEventData<PointerEventData>(d)); }
        static void CallUpdateSelected(IUpdateSelectedHandler h, BaseEventData d) { h.HandleUpdateSelected(d); }
        static void CallSelect(ISelectHandler h, BaseEventData d) { h.HandleSelect(d); }
        static void CallDeselect(IDeselectHandler h, BaseEventData d) { h.HandleDeselect(d); }
        static void CallMove(IMoveHandler h, BaseEventData d) { h.HandleMove(CheckEventData<MoveEventData>(d)); }
        static void CallSubmit(ISubmitHandler h, BaseEventData d) { h.HandleSubmit(d); }
        static void CallCancel(ICancelHandler h, BaseEventData d) { h.HandleCancel(d); }

        public static T CheckEventData<T>(BaseEventData data) where T : class
        {
            T typed = data as T;
            if (typed == null)
                throw new ArgumentException(string.Format("The event record is a {0}, the handler expects a {1}.",
                                                          data == null ? "null" : data.GetType().Name, typeof(T).Name));
            return typed;
        }

        // The handlers are collected before the first is called: one that a
        // handler adds or enables during the event does not hear it. One that
        // an earlier handler destroyed is passed over: a dead component hears
        // nothing more. The answer still counts it as found.
        public static bool Execute<T>(GameObject target, BaseEventData data, HandlerCall<T> call) where T : IEventSystemHandler
        {
            List<Component> handlers = SharedListPool<Component>.Take();
            int count = CollectAccepted<T>(target, handlers);
            for (int i = 0; i < count; ++i)
            {
                if (!handlers[i])
                    continue;
                T handler;
                try
                {
                    handler = (T)(object)handlers[i];
                }
                catch (Exception e)
                {
                    Debug.LogExceptionNoContext(new Exception(string.Format("A handler of {0} could not be called as one: it is a {1}.",
                                                                   typeof(T).Name, handlers[i].GetType().Name), e));
                    continue;
                }
                try
                {
                    call(handler, data);
                }
                catch (Exception e)
                {
                    Debug.LogExceptionNoContext(e);
                }
            }
            SharedListPool<Component>.Give(handlers);
            return count > 0;
        }

        // Each walk holds its own chain: a handler that walks again while an
        // outer walk runs must not replace the outer walk's objects.
        public static GameObject ExecuteUpward<T>(GameObject root, BaseEventData data, HandlerCall<T> call) where T : IEventSystemHandler
        {
            List<Transform> chain = SharedListPool<Transform>.Take();
            CollectChain(root, chain);
            GameObject handled = null;
            for (int i = 0; i < chain.Count; ++i)
            {
                GameObject candidate = chain[i].gameObject;
                if (Execute<T>(candidate, data, call))
                {
                    handled = candidate;
                    break;
                }
            }
            SharedListPool<Transform>.Give(chain);
            return handled;
        }

        public static GameObject FindHandler<T>(GameObject root) where T : IEventSystemHandler
        {
            if (root == null)
                return null;
            for (Transform t = root.transform; t != null; t = t.parent)
                if (CanHandle<T>(t.gameObject))
                    return t.gameObject;
            return null;
        }

        public static bool CanHandle<T>(GameObject target) where T : IEventSystemHandler
        {
            List<Component> handlers = SharedListPool<Component>.Take();
            int count = CollectAccepted<T>(target, handlers);
            SharedListPool<Component>.Give(handlers);
            return count != 0;
        }

        public static void CollectHandlers<T>(GameObject target, IList<IEventSystemHandler> results) where T : IEventSystemHandler
        {
            if (results == null)
                throw new ArgumentException("A list to collect the handlers into is needed.", "results");
            List<Component> handlers = SharedListPool<Component>.Take();
            int count = CollectAccepted<T>(target, handlers);
            for (int i = 0; i < count; ++i)
                results.Add((IEventSystemHandler)handlers[i]);
            SharedListPool<Component>.Give(handlers);
        }

        // Every event of every pointer comes through here. The components of
        // the target that ComponentAcceptsEvent admits, its tests written out,
        // are moved to the front of the list in their order and the rest cut
        // off; the answer is their count.
        static int CollectAccepted<T>(GameObject target, List<Component> components) where T : IEventSystemHandler
        {
            if (target == null)
                return 0;
            // Only components of T come back, in their order, and none for an
            // object that is not active in its hierarchy. Engine components
            // never implement handler interfaces: the engine answers for the
            // scripts alone. What the engine found is kept until it reports a
            // change to this object's components or activity; whether each one
            // is enabled is asked below on every event.
            List<Component> known = KnownHandlers<T>.Of(target);
            for (int i = 0; i < known.Count; ++i)
                components.Add(known[i]);
            int accepted = 0;
            for (int i = 0; i < components.Count; ++i)
            {
                Component component = components[i];
                // The plain interface test is inline; the test against T in
                // shared generic code is a runtime call that is slowest when
                // it fails, as it does for most components.
                if (!(component is IEventSystemHandler) || !(component is T))
                    continue;
                Behaviour behaviour = component as Behaviour;
                if (behaviour == null || behaviour.enabledAndJoined)
                    components[accepted++] = component;
            }
            if (accepted < components.Count)
                components.RemoveRange(accepted, components.Count - accepted);
            return accepted;
        }

        // The handler components of T that the engine's search found on each
        // object. While the engine's shared count of component and activity
        // changes stays, every entry holds; once it moves, an entry is looked
        // at again only when its own object's count moved too, so a change on
        // one object leaves what was found on the others. Entries and their
        // lists are reused, so a frame whose objects change nothing allocates
        // nothing.
        static class KnownHandlers<T> where T : IEventSystemHandler
        {
            const int kMostObjects = 1024;

            sealed class Entry
            {
                public readonly List<Component> found = new List<Component>();
                public long sharedChanges;
                public long ownChanges;
            }

            static readonly Dictionary<GameObject, Entry> s_Found =
                new Dictionary<GameObject, Entry>(ReferenceComparer<GameObject>.instance);
            static readonly Stack<Entry> s_Spare = new Stack<Entry>();

            internal static List<Component> Of(GameObject target)
            {
                long shared = GameObject.componentSetChanges;
                Entry entry;
                if (s_Found.TryGetValue(target, out entry))
                {
                    if (entry.sharedChanges == shared)
                        return entry.found;
                    long own = target.ownComponentSetChanges;
                    if (own >= 0 && own == entry.ownChanges)
                    {
                        entry.sharedChanges = shared;
                        return entry.found;
                    }
                    entry.found.Clear();
                }
                else
                {
                    if (s_Found.Count >= kMostObjects)
                        DropAll();
                    entry = s_Spare.Count > 0 ? s_Spare.Pop() : new Entry();
                    s_Found.Add(target, entry);
                }
                long ownBefore = target.ownComponentSetChanges;
                target.GetComponentsIfActive(typeof(T), entry.found);
                // The search itself may have loaded what it found and moved
                // the counts: then the entry is looked at again next time.
                bool settled = ownBefore >= 0 && target.ownComponentSetChanges == ownBefore &&
                               GameObject.componentSetChanges == shared;
                entry.sharedChanges = settled ? shared : -1;
                entry.ownChanges = settled ? ownBefore : -1;
                return entry.found;
            }

            static void DropAll()
            {
                foreach (Entry entry in s_Found.Values)
                {
                    entry.found.Clear();
                    s_Spare.Push(entry);
                }
                s_Found.Clear();
            }
        }

        public static bool ComponentAcceptsEvent<T>(Component component) where T : IEventSystemHandler
        {
            if (!(component is T))
                return false;
            Behaviour behaviour = component as Behaviour;
            if (behaviour != null)
                return behaviour.enabledAndJoined;
            return true;
        }

        public static void CollectChain(GameObject root, IList<Transform> chain)
        {
            chain.Clear();
            if (root == null)
                return;
            for (Transform t = root.transform; t != null; t = t.parent)
                chain.Add(t);
        }
    }
}
