// Ties the automatic layout to the GUI's event loop: one layout cache per GUI
// owner and one per window (kept apart even for equal numbers), the layout
// pass that runs after the layout event, and the operations by which
// controls record their items on the layout event and read their rectangles
// back, in the same order, on every later event of the frame.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public partial class GUILayoutUtility
    {
        static readonly Dictionary<int, LayoutCache> cachesByOwner = new Dictionary<int, LayoutCache>();
        static readonly Dictionary<int, LayoutCache> cachesByWindow = new Dictionary<int, LayoutCache>();
        static readonly LayoutCache activeCache = new LayoutCache();
        internal static Rect layoutPassRect = new Rect(0f, 0f, 1f, 1f);
        static GUIStyle spacerStyle;

        internal static LayoutCache SelectCacheForId(int id, bool isWindow)
        {
            Dictionary<int, LayoutCache> caches = isWindow ? cachesByWindow : cachesByOwner;
            LayoutCache cache;
            if (!caches.TryGetValue(id, out cache))
            {
                // A new owner is the time to let go of the destroyed ones,
                // whose instance IDs never come back: the caches stay as many
                // as the owners that live, plus those gone since.
                if (!isWindow)
                    DropDestroyedOwners();
                cache = new LayoutCache();
                caches[id] = cache;
            }
            activeCache.CopyFrom(cache);
            return cache;
        }

        static void DropDestroyedOwners()
        {
            int[] gone = Internal_TakeDestroyedOwners();
            if (gone == null)
                return;
            for (int i = 0; i < gone.Length; ++i)
                cachesByOwner.Remove(gone[i]);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int[] Internal_TakeDestroyedOwners();

        // The owner caches kept (for the tests).
        internal static int ownerCacheCount { get { return cachesByOwner.Count; } }

        // A plain group as new: the one the cache held is reset and reused, and
        // the plain items and groups of its old tree go back to the free lists
        // that the next layout event's controls take from, so a frame that
        // makes the same controls allocates nothing.
        static GUILayoutItemGroup Fresh(GUILayoutItemGroup held)
        {
            if (held == null || held.GetType() != typeof(GUILayoutItemGroup))
                return new GUILayoutItemGroup();
            Recycle(held);
            held.ResetAsNew();
            return held;
        }

        static readonly Stack<GUILayoutItem> s_FreeItems = new Stack<GUILayoutItem>();
        static readonly Stack<GUILayoutItemGroup> s_FreeGroups = new Stack<GUILayoutItemGroup>();

        // Only the exact plain types are reused: the other kinds carry state of
        // their own. A tree no cache holds any more is the only one recycled.
        static void Recycle(GUILayoutItemGroup group)
        {
            List<GUILayoutItem> items = group.items;
            for (int i = 0; i < items.Count; ++i)
            {
                GUILayoutItem item = items[i];
                // Marked before its children are walked: an item is never on a
                // free list twice, and the walk ends even on a tree that a
                // nested pass for the same owner left tangled.
                if (item.isFree)
                    continue;
                item.isFree = true;
                GUILayoutItemGroup child = item as GUILayoutItemGroup;
                if (child != null)
                {
                    Recycle(child);
                    if (child.GetType() == typeof(GUILayoutItemGroup))
                        s_FreeGroups.Push(child);
                }
                else if (item.GetType() == typeof(GUILayoutItem))
                {
                    s_FreeItems.Push(item);
                }
            }
            items.Clear();
        }

        static GUILayoutItem NewItem(float leastWidth, float mostWidth, float leastHeight, float mostHeight, GUIStyle style, GUILayoutHint[] hints)
        {
            if (s_FreeItems.Count == 0)
                return new GUILayoutItem(leastWidth, mostWidth, leastHeight, mostHeight, style, hints);
            GUILayoutItem item = s_FreeItems.Pop();
            item.isFree = false;
            item.Reinit(leastWidth, mostWidth, leastHeight, mostHeight, style, hints);
            return item;
        }

        internal static void BeginPass(int id)
        {
            LayoutCache cache = SelectCacheForId(id, false);
            if (Event.current.type == GUIEventKind.LayoutPass)
            {
                cache.currentGroup = activeCache.currentGroup = Fresh(cache.currentGroup);
                activeCache.groupStack.Clear();
                activeCache.groupStack.Push(cache.currentGroup);
                cache.windowsGroup = activeCache.windowsGroup = Fresh(cache.windowsGroup);
            }
            else
            {
                activeCache.CopyFrom(cache);
            }
        }

        internal static void BeginWindowPass(int windowId, GUIStyle style, GUILayoutHint[] hints)
        {
            if (BeginWindowGroup(windowId, style) is GUILayoutItemGroup g && hints != null)
                g.ApplyHints(hints);
        }

        // The window pass's form: a forced rectangle does what exact width and
        // height hints of its size would, without making them.
        internal static void BeginWindowPass(int windowId, GUIStyle style, bool forceRect, float width, float height)
        {
            GUILayoutItemGroup g = BeginWindowGroup(windowId, style);
            if (g == null || !forceRect)
                return;
            g.leastWidth = g.mostWidth = width;
            g.leastHeight = g.mostHeight = height;
            g.growWidth = g.growHeight = 0;
            g.absorbMarginsX = g.absorbMarginsY = true;
        }

        // The window's new top group on the layout event, else null.
        static GUILayoutItemGroup BeginWindowGroup(int windowId, GUIStyle style)
        {
            LayoutCache cache = SelectCacheForId(windowId, true);
            if (Event.current.type != GUIEventKind.LayoutPass)
            {
                activeCache.CopyFrom(cache);
                return null;
            }
            cache.currentGroup = activeCache.currentGroup = Fresh(cache.currentGroup);
            cache.currentGroup.itemStyle = style;
            cache.currentGroup.ownerWindowId = windowId;
            activeCache.groupStack.Clear();
            activeCache.groupStack.Push(cache.currentGroup);
            cache.windowsGroup = activeCache.windowsGroup = Fresh(cache.windowsGroup);
            return cache.currentGroup;
        }

        static float ScreenWidth { get { return Screen.width; } }
        static float ScreenHeight { get { return Screen.height; } }

        internal static void RunLayout()
        {
            GUILayoutItemGroup g = activeCache.currentGroup;
            if (g.ownerWindowId == -1)
            {
                g.MeasureWidth();
                g.PlaceHorizontally(0f, Math.Min(ScreenWidth, g.mostWidth));
                g.MeasureHeight();
                g.PlaceVertically(0f, Math.Min(ScreenHeight, g.mostHeight));
            }
            else
            {
                LayoutOneGroup(g);
            }
            LayoutDetachedGroups(activeCache.windowsGroup);
        }

        internal static void RunLayoutFullScreen()
        {
            GUILayoutItemGroup g = activeCache.currentGroup;
            g.MeasureWidth();
            g.PlaceHorizontally(0f, ScreenWidth);
            g.MeasureHeight();
            g.PlaceVertically(0f, ScreenHeight);
            LayoutDetachedGroups(activeCache.windowsGroup);
        }

        internal static float RunLayoutAtWidth(float width)
        {
            GUILayoutItemGroup g = activeCache.currentGroup;
            if (g == null)
                return 0f;
            if (g.ownerWindowId != -1)
            {
                LayoutOneGroup(g);
                return 0f;
            }
            g.MeasureWidth();
            g.PlaceHorizontally(0f, width);
            g.MeasureHeight();
            g.PlaceVertically(0f, Math.Min(ScreenHeight, g.mostHeight));
            float height = g.leastHeight;
            LayoutDetachedGroups(activeCache.windowsGroup);
            return height;
        }

        internal static void LayoutDetachedGroups(GUILayoutItemGroup holder)
        {
            foreach (GUILayoutItem item in holder.items)
                LayoutOneGroup((GUILayoutItemGroup)item);
            holder.RewindCursor();
        }

        // A group sized beforehand (an area's minimum and maximum are its
        // size) keeps that size; a window takes the size its content allows.
        internal static void LayoutOneGroup(GUILayoutItemGroup g)
        {
            if (!g.isWindowTop)
            {
                float least = g.leastWidth, most = g.mostWidth;
                g.MeasureWidth();
                g.PlaceHorizontally(g.placedRect.x, Mathf.Clamp(g.mostWidth, least, most));
                least = g.leastHeight;
                most = g.mostHeight;
                g.MeasureHeight();
                g.PlaceVertically(g.placedRect.y, Mathf.Clamp(g.mostHeight, least, most));
                return;
            }
            g.MeasureWidth();
            Rect r = Internal_GetWindowRect(g.ownerWindowId);
            g.PlaceHorizontally(r.x, Mathf.Clamp(r.width, g.leastWidth, g.mostWidth));
            g.MeasureHeight();
            g.PlaceVertically(r.y, Mathf.Clamp(r.height, g.leastHeight, g.mostHeight));
            Internal_MoveWindow(g.ownerWindowId, g.placedRect);
        }

        internal static void BeginLabel(string label) {}
        internal static void EndLabel(string label) {}

        internal static GUILayoutItemGroup CreateGroupOfType(Type type)
        {
            if (type == typeof(GUILayoutItemGroup))
            {
                if (s_FreeGroups.Count == 0)
                    return new GUILayoutItemGroup();
                GUILayoutItemGroup free = s_FreeGroups.Pop();
                free.isFree = false;
                free.ResetAsNew();
                return free;
            }
            if (!typeof(GUILayoutItemGroup).IsAssignableFrom(type))
                throw new ArgumentException("A layout group must be a GUILayoutItemGroup or a class derived from it.");
            return (GUILayoutItemGroup)Activator.CreateInstance(type, true);
        }

        internal static GUILayoutItemGroup BeginGroupOfType(GUIStyle style, GUILayoutHint[] hints, Type type)
        {
            GUILayoutItemGroup g;
            GUIEventKind now = Event.current.type;
            if (now == GUIEventKind.LayoutPass || now == GUIEventKind.Consumed)
            {
                g = CreateGroupOfType(type);
                g.itemStyle = style;
                if (hints != null)
                    g.ApplyHints(hints);
                activeCache.currentGroup.Append(g);
            }
            else
            {
                g = activeCache.currentGroup.TakeNext() as GUILayoutItemGroup;
                if (g == null)
                    throw new ArgumentException("GUI layout group mismatch: a group is opened where the layout event had a control, in " +
                                                Event.current.rawType);
                g.RewindCursor();
            }
            activeCache.groupStack.Push(g);
            activeCache.currentGroup = g;
            return g;
        }

        internal static void CloseGroup()
        {
            activeCache.groupStack.Pop();
            activeCache.currentGroup = activeCache.groupStack.Peek();
        }

        // As BeginGroupOfType, but a new area goes to the free groups, laid out on their own.
        internal static GUILayoutItemGroup BeginAreaOfType(GUIStyle style, Type type)
        {
            GUILayoutItemGroup g;
            GUIEventKind now = Event.current.type;
            if (now == GUIEventKind.LayoutPass || now == GUIEventKind.Consumed)
            {
                g = CreateGroupOfType(type);
                g.itemStyle = style;
                activeCache.windowsGroup.Append(g);
            }
            else
            {
                g = activeCache.windowsGroup.TakeNext() as GUILayoutItemGroup;
                if (g == null)
                    throw new ArgumentException("GUI layout group mismatch: an area is opened where the layout event had a control, in " +
                                                Event.current.rawType);
                g.RewindCursor();
            }
            activeCache.groupStack.Push(g);
            activeCache.currentGroup = g;
            return g;
        }

        internal static GUILayoutItemGroup CurrentGroup { get { return activeCache.currentGroup; } }

        // The ends of areas pop the stack themselves.
        internal static void PopArea()
        {
            activeCache.groupStack.Pop();
            activeCache.currentGroup = activeCache.groupStack.Peek();
        }

        internal static Rect ReserveRectForContent(GUIContent content, GUIStyle style) { return ReserveRectForContent(content, style, null); }

        internal static Rect ReserveRectForContent(GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            bool wraps = false;
            Vector2 size;
            GUIEventKind now;
            if (style == null)
            {
                // Only the layout event reads the style.
                GUIUtility.RequireInsideGUI();
                now = Event.current.type;
                if (now == GUIEventKind.LayoutPass)
                    throw new NullReferenceException("A laid-out control was given no style.");
                size = Vector2.zero;
            }
            else
            {
                // The pass check, the event's type and the content's size in
                // one engine call: what a laid-out control asks on every event.
                wraps = style.HeightDependsOnWidth;
                now = (GUIEventKind)Internal_BeginReserve(Event.current, style.m_Ptr, content, !wraps, out size);
            }
            switch (now)
            {
                case GUIEventKind.LayoutPass:
                    if (wraps)
                        activeCache.currentGroup.Append(new GUILayoutWrappedTextItem(style, content, hints));
                    else
                        activeCache.currentGroup.Append(NewItem(size.x, size.x, size.y, size.y, style, hints));
                    return layoutPassRect;
                case GUIEventKind.Consumed:
                    return layoutPassRect;
                default:
                    return activeCache.currentGroup.TakeNext().placedRect;
            }
        }

        public static Rect ReserveRectInRange(float width, float height) { return ReserveRectInRange(width, width, height, height, GUIStyle.none, null); }
        public static Rect ReserveRectInRange(float width, float height, GUIStyle style) { return ReserveRectInRange(width, width, height, height, style, null); }
        public static Rect ReserveRectInRange(float width, float height, params GUILayoutHint[] hints) { return ReserveRectInRange(width, width, height, height, GUIStyle.none, hints); }
        public static Rect ReserveRectInRange(float width, float height, GUIStyle style, params GUILayoutHint[] hints) { return ReserveRectInRange(width, width, height, height, style, hints); }
        public static Rect ReserveRectInRange(float leastWidth, float mostWidth, float leastHeight, float mostHeight)
        {
            return ReserveRectInRange(leastWidth, mostWidth, leastHeight, mostHeight, GUIStyle.none, null);
        }
        public static Rect ReserveRectInRange(float leastWidth, float mostWidth, float leastHeight, float mostHeight, GUIStyle style)
        {
            return ReserveRectInRange(leastWidth, mostWidth, leastHeight, mostHeight, style, null);
        }
        public static Rect ReserveRectInRange(float leastWidth, float mostWidth, float leastHeight, float mostHeight, params GUILayoutHint[] hints)
        {
            return ReserveRectInRange(leastWidth, mostWidth, leastHeight, mostHeight, GUIStyle.none, hints);
        }

        public static Rect ReserveRectInRange(float leastWidth, float mostWidth, float leastHeight, float mostHeight, GUIStyle style, params GUILayoutHint[] hints)
        {
            switch (Event.current.type)
            {
                case GUIEventKind.LayoutPass:
                    activeCache.currentGroup.Append(NewItem(leastWidth, mostWidth, leastHeight, mostHeight, style, hints));
                    return layoutPassRect;
                case GUIEventKind.Consumed:
                    return layoutPassRect;
                default:
                    return activeCache.currentGroup.TakeNext().placedRect;
            }
        }

        public static Rect ReserveAspectRect(float aspect) { return ReserveAspectRect(aspect, (GUILayoutHint[])null); }
        public static Rect ReserveAspectRect(float aspect, GUIStyle style) { return ReserveAspectRect(aspect, (GUILayoutHint[])null); }
        public static Rect ReserveAspectRect(float aspect, GUIStyle style, params GUILayoutHint[] hints) { return ReserveAspectRect(aspect, hints); }

        public static Rect ReserveAspectRect(float aspect, params GUILayoutHint[] hints)
        {
            switch (Event.current.type)
            {
                case GUIEventKind.LayoutPass:
                    activeCache.currentGroup.Append(new GUILayoutAspectItem(aspect, hints));
                    return layoutPassRect;
                case GUIEventKind.Consumed:
                    return layoutPassRect;
                default:
                    return activeCache.currentGroup.TakeNext().placedRect;
            }
        }

        // The rectangle of the control made last; a placeholder on the layout and used events.
        public static Rect LastReservedRect()
        {
            GUIEventKind now = Event.current.type;
            if (now == GUIEventKind.LayoutPass || now == GUIEventKind.Consumed)
                return layoutPassRect;
            return activeCache.currentGroup.LastTakenRect();
        }

        // The style of fixed and flexible spaces: one object, compared by reference, that never stretches.
        internal static GUIStyle SpacerStyle
        {
            get
            {
                if (spacerStyle == null)
                    spacerStyle = new GUIStyle();
                // Set only when a script changed it: a set moves every style's
                // kept layout values on, and spaces are made every frame.
                if (spacerStyle.stretchWidth)
                    spacerStyle.stretchWidth = false;
                return spacerStyle;
            }
        }

        // The same object without resetting its flag: what the layout compares items against.
        internal static GUIStyle SpacerStyleObject { get { return spacerStyle; } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect Internal_GetWindowRect(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect GetWindowsBounds();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_BeginReserve(Event current, IntPtr style, GUIContent content, bool measure, out Vector2 size);

        static void Internal_MoveWindow(int windowID, Rect r) { INTERNAL_CALL_Internal_MoveWindow(windowID, ref r); }
    }
}
