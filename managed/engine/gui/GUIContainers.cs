// Groups (clip to a rectangle that becomes the origin), scroll views (a part
// of a larger content with scrollbars as needed) and windows, whose functions
// the engine's window pass calls back through CallWindowDelegate.
using System;

namespace QortaEngine
{
    public delegate void GUIWindowFunction(int id);

    public partial class GUI
    {
        public static void BeginGroupRect(Rect position) { BeginGroupContentWithStyle(position, GUIContent.none, GUIStyle.none); }
        public static void BeginGroupText(Rect position, string text) { BeginGroupContentWithStyle(position, GUIContent.TempText(text), GUIStyle.none); }
        public static void BeginGroupImage(Rect position, Texture image) { BeginGroupContentWithStyle(position, GUIContent.TempImage(image), GUIStyle.none); }
        public static void BeginGroupContent(Rect position, GUIContent content) { BeginGroupContentWithStyle(position, content, GUIStyle.none); }
        public static void BeginGroupStyle(Rect position, GUIStyle style) { BeginGroupContentWithStyle(position, GUIContent.none, style); }
        public static void BeginGroupTextWithStyle(Rect position, string text, GUIStyle style) { BeginGroupContentWithStyle(position, GUIContent.TempText(text), style); }
        public static void BeginGroupImageWithStyle(Rect position, Texture image, GUIStyle style) { BeginGroupContentWithStyle(position, GUIContent.TempImage(image), style); }

        // Until EndGroup, everything is clipped to the rectangle and placed from its corner.
        public static void BeginGroupContentWithStyle(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireInsideGUI();
            int id = GUIUtility.GetControlID(s_BeginGroupHash, GUIFocusMode.Unfocusable);
            if (content != GUIContent.none || style != GUIStyle.none)
            {
                if (Event.current.type == GUIEventKind.Paint)
                    style.DrawForControl(position, content, id);
                else if (position.ContainsPoint(Event.current.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }

        public static void EndGroup() { GUIClip.Pop(); }

        public static Vector2 BeginScrollViewRect(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            return BeginScrollViewFull(position, scrollPosition, viewRect, false, false, skin.HorizontalScrollbarStyle, skin.VerticalScrollbarStyle, skin.ScrollViewStyle);
        }

        public static Vector2 BeginScrollViewAlways(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            return BeginScrollViewFull(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, skin.HorizontalScrollbarStyle, skin.VerticalScrollbarStyle, skin.ScrollViewStyle);
        }

        public static Vector2 BeginScrollViewBars(Rect position, Vector2 scrollPosition, Rect viewRect, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollViewFull(position, scrollPosition, viewRect, false, false, horizontalScrollbar, verticalScrollbar, skin.ScrollViewStyle);
        }

        public static Vector2 BeginScrollViewAlwaysBars(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                                        GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollViewFull(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, null);
        }

        public static Vector2 BeginScrollViewAlwaysBarsBackground(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                                                  bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                                                  GUIStyle background)
        {
            return BeginScrollViewFull(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, background);
        }

        // The visible rectangle adds the bar's margin where the clip rectangle subtracts it.
        public static Vector2 BeginScrollViewFull(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                                  GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background)
        {
            GUIUtility.RequireInsideGUI();
            int id = GUIUtility.GetControlID(s_ScrollviewHash, GUIFocusMode.Unfocusable);
            GUIScrollViewRecord state = (GUIScrollViewRecord)GUIUtility.StateObject(typeof(GUIScrollViewRecord), id);
            if (state.pendingApply)
            {
                scrollPosition = state.scrollOffset;
                state.pendingApply = false;
            }
            state.viewScreenRect = position;
            state.scrollOffset = scrollPosition;
            state.shownRect = new Rect(viewRect.x, viewRect.y, position.width, position.height);
            state.contentRect = viewRect;
            ScrollViewStack.Push(state);
            Rect clipRect = position;
            Event e = Event.current;
            switch (e.type)
            {
                case GUIEventKind.LayoutPass:
                    // The IDs the two scrollbars would take, whatever the content.
                    GUIUtility.GetControlID(s_SliderHash, GUIFocusMode.Unfocusable);
                    GUIUtility.GetControlID(s_RepeatButtonHash, GUIFocusMode.Unfocusable);
                    GUIUtility.GetControlID(s_RepeatButtonHash, GUIFocusMode.Unfocusable);
                    GUIUtility.GetControlID(s_SliderHash, GUIFocusMode.Unfocusable);
                    GUIUtility.GetControlID(s_RepeatButtonHash, GUIFocusMode.Unfocusable);
                    GUIUtility.GetControlID(s_RepeatButtonHash, GUIFocusMode.Unfocusable);
                    break;
                case GUIEventKind.Consumed:
                    break;
                default:
                {
                    bool needHorizontal = alwaysShowHorizontal;
                    bool needVertical = alwaysShowVertical;
                    if (needHorizontal || viewRect.width > clipRect.width)
                    {
                        state.shownRect.height = position.height - horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                        clipRect.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                        needHorizontal = true;
                    }
                    if (needVertical || viewRect.height > clipRect.height)
                    {
                        state.shownRect.width = position.width - verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                        clipRect.width -= verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                        needVertical = true;
                        if (!needHorizontal && viewRect.width > clipRect.width)
                        {
                            state.shownRect.height = position.height - horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                            clipRect.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                            needHorizontal = true;
                        }
                    }
                    if (e.type == GUIEventKind.Paint && background != null && background != GUIStyle.none)
                        background.DrawContentFlags(position, GUIContent.none, position.ContainsPoint(e.mousePosition), false, needHorizontal && needVertical, false);
                    if (needHorizontal && horizontalScrollbar != GUIStyle.none)
                    {
                        scrollPosition.x = HorizontalScrollbarWithStyle(
                            new Rect(position.x, position.y + position.height - horizontalScrollbar.fixedHeight, clipRect.width, horizontalScrollbar.fixedHeight),
                            scrollPosition.x, clipRect.width, 0f, viewRect.width, horizontalScrollbar);
                    }
                    else
                    {
                        UnusedScrollbarIDs();
                        scrollPosition.x = horizontalScrollbar != GUIStyle.none ? 0f
                                           : Mathf.Clamp(scrollPosition.x, 0f, Math.Max(viewRect.width - position.width, 0f));
                    }
                    if (needVertical && verticalScrollbar != GUIStyle.none)
                    {
                        scrollPosition.y = VerticalScrollbarWithStyle(
                            new Rect(clipRect.x + clipRect.width + verticalScrollbar.margin.left, clipRect.y, verticalScrollbar.fixedWidth, clipRect.height),
                            scrollPosition.y, clipRect.height, 0f, viewRect.height, verticalScrollbar);
                    }
                    else
                    {
                        UnusedScrollbarIDs();
                        scrollPosition.y = verticalScrollbar != GUIStyle.none ? 0f
                                           : Mathf.Clamp(scrollPosition.y, 0f, Math.Max(viewRect.height - position.height, 0f));
                    }
                    break;
                }
            }
            GUIClip.Push(clipRect, new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x), Mathf.Round(-scrollPosition.y - viewRect.y)),
                         Vector2.zero, false);
            return scrollPosition;
        }

        static void UnusedScrollbarIDs()
        {
            GUIUtility.GetControlID(s_SliderHash, GUIFocusMode.Unfocusable);
            GUIUtility.GetControlID(s_RepeatButtonHash, GUIFocusMode.Unfocusable);
            GUIUtility.GetControlID(s_RepeatButtonHash, GUIFocusMode.Unfocusable);
        }

        public static void EndScrollViewDefault() { EndScrollViewWheel(true); }

        // A wheel step over the view scrolls 20 points a unit, from the view's
        // next begin; content smaller than the view does not scroll (nor below 0).
        public static void EndScrollViewWheel(bool handleScrollWheel)
        {
            GUIScrollViewRecord state = (GUIScrollViewRecord)ScrollViewStack.Peek();
            GUIUtility.RequireInsideGUI();
            GUIClip.Pop();
            ScrollViewStack.Pop();
            Event e = Event.current;
            if (handleScrollWheel && e.type == GUIEventKind.WheelScroll && state.viewScreenRect.ContainsPoint(e.mousePosition))
            {
                state.scrollOffset.x = Mathf.Clamp(state.scrollOffset.x + e.mouseDelta.x * 20f, 0f, Math.Max(state.contentRect.width - state.shownRect.width, 0f));
                state.scrollOffset.y = Mathf.Clamp(state.scrollOffset.y + e.mouseDelta.y * 20f, 0f, Math.Max(state.contentRect.height - state.shownRect.height, 0f));
                state.pendingApply = true;
                e.Use();
            }
        }

        internal static GUIScrollViewRecord TopScrollViewState()
        {
            return ScrollViewStack.Count != 0 ? (GUIScrollViewRecord)ScrollViewStack.Peek() : null;
        }

        public static void ScrollToRect(Rect position)
        {
            GUIScrollViewRecord top = TopScrollViewState();
            if (top != null)
                top.RevealRect(position);
        }

        public static bool ScrollTowardsRect(Rect position, float maxDelta)
        {
            GUIScrollViewRecord top = TopScrollViewState();
            return top != null && top.RevealRectStep(position, maxDelta);
        }

        public static Rect WindowText(int id, Rect clientRect, GUIWindowFunction func, string text) { return DoWindow(id, clientRect, func, GUIContent.TempText(text), skin.WindowStyle, s_Skin, true); }
        public static Rect WindowImage(int id, Rect clientRect, GUIWindowFunction func, Texture image) { return DoWindow(id, clientRect, func, GUIContent.TempImage(image), skin.WindowStyle, s_Skin, true); }
        public static Rect WindowContent(int id, Rect clientRect, GUIWindowFunction func, GUIContent content) { return DoWindow(id, clientRect, func, content, skin.WindowStyle, s_Skin, true); }
        public static Rect WindowTextWithStyle(int id, Rect clientRect, GUIWindowFunction func, string text, GUIStyle style) { return DoWindow(id, clientRect, func, GUIContent.TempText(text), style, s_Skin, true); }
        public static Rect WindowImageWithStyle(int id, Rect clientRect, GUIWindowFunction func, Texture image, GUIStyle style) { return DoWindow(id, clientRect, func, GUIContent.TempImage(image), style, s_Skin, true); }
        public static Rect WindowContentWithStyle(int id, Rect clientRect, GUIWindowFunction func, GUIContent title, GUIStyle style) { return DoWindow(id, clientRect, func, title, style, s_Skin, true); }

        public static Rect ModalWindowText(int id, Rect clientRect, GUIWindowFunction func, string text) { return DoModalWindow(id, clientRect, func, GUIContent.TempText(text), skin.WindowStyle, s_Skin); }
        public static Rect ModalWindowImage(int id, Rect clientRect, GUIWindowFunction func, Texture image) { return DoModalWindow(id, clientRect, func, GUIContent.TempImage(image), skin.WindowStyle, s_Skin); }
        public static Rect ModalWindowContent(int id, Rect clientRect, GUIWindowFunction func, GUIContent content) { return DoModalWindow(id, clientRect, func, content, skin.WindowStyle, s_Skin); }
        public static Rect ModalWindowTextWithStyle(int id, Rect clientRect, GUIWindowFunction func, string text, GUIStyle style) { return DoModalWindow(id, clientRect, func, GUIContent.TempText(text), style, s_Skin); }
        public static Rect ModalWindowImageWithStyle(int id, Rect clientRect, GUIWindowFunction func, Texture image, GUIStyle style) { return DoModalWindow(id, clientRect, func, GUIContent.TempImage(image), style, s_Skin); }
        public static Rect ModalWindowContentWithStyle(int id, Rect clientRect, GUIWindowFunction func, GUIContent content, GUIStyle style) { return DoModalWindow(id, clientRect, func, content, style, s_Skin); }

        static Rect DoWindow(int id, Rect clientRect, GUIWindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout)
        {
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, forceRectOnLayout);
        }

        static Rect DoModalWindow(int id, Rect clientRect, GUIWindowFunction func, GUIContent content, GUIStyle style, GUISkin skin)
        {
            return INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, content, style, skin);
        }

        // The rectangle, in the window's coordinates, by which the window is dragged.
        public static void DragWindow(Rect position) { INTERNAL_CALL_DragWindow(ref position); }

        public static void DragWindowAnywhere() { DragWindow(new Rect(0f, 0f, 10000f, 10000f)); }

        // The engine's window pass runs each window's function through this,
        // in the window's skin; the caller's skin comes back afterwards.
        static void CallWindowDelegate(GUIWindowFunction func, int id, GUISkin _skin, int forceRect, float width, float height, GUIStyle style)
        {
            GUILayoutUtility.SelectCacheForId(id, true);
            GUISkin saved = skin;
            if (Event.current.type == GUIEventKind.LayoutPass)
                GUILayoutUtility.BeginWindowPass(id, style, forceRect != 0, width, height);
            skin = _skin;
            try
            {
                func(id);
                if (Event.current.type == GUIEventKind.LayoutPass)
                    GUILayoutUtility.RunLayout();
            }
            finally
            {
                skin = saved;
            }
        }

        internal static void BeginWindows(int skinMode, int editorWindowInstanceID)
        {
            Matrix4x4 saved = matrix;
            Internal_BeginWindows();
            matrix = saved;
        }

        internal static void EndWindows() { Internal_EndWindows(); }
    }
}
