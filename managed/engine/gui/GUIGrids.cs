// Toolbars and selection grids (one button-grid behaviour), sliders and
// scrollbars (a slider track between two stepping end buttons).
using System;

namespace QortaEngine
{
    public partial class GUI
    {
        // The suffixes the skins' part styles follow.
        internal const string kFirstSegment = "left";
        internal const string kMiddleSegment = "mid";
        internal const string kLastSegment = "right";
        const string kThumbSuffix = "thumb";
        const string kLeftButtonSuffix = "leftbutton";
        const string kRightButtonSuffix = "rightbutton";
        const string kUpButtonSuffix = "upbutton";
        const string kDownButtonSuffix = "downbutton";

        public static int ToolbarTexts(Rect position, int selected, string[] texts) { return ToolbarContentsWithStyle(position, selected, GUIContent.TempTexts(texts), skin.ButtonStyle); }
        public static int ToolbarImages(Rect position, int selected, Texture[] images) { return ToolbarContentsWithStyle(position, selected, GUIContent.TempImages(images), skin.ButtonStyle); }
        public static int ToolbarContents(Rect position, int selected, GUIContent[] content) { return ToolbarContentsWithStyle(position, selected, content, skin.ButtonStyle); }
        public static int ToolbarTextsWithStyle(Rect position, int selected, string[] texts, GUIStyle style) { return ToolbarContentsWithStyle(position, selected, GUIContent.TempTexts(texts), style); }
        public static int ToolbarImagesWithStyle(Rect position, int selected, Texture[] images, GUIStyle style) { return ToolbarContentsWithStyle(position, selected, GUIContent.TempImages(images), style); }

        public static int ToolbarContentsWithStyle(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            GUIStyle first, middle, last;
            FindSegmentStyles(ref style, out first, out middle, out last, kFirstSegment, kMiddleSegment, kLastSegment);
            return ButtonGrid(position, selected, contents, contents.Length, style, first, middle, last);
        }

        public static int SelectionGridTexts(Rect position, int selected, string[] texts, int xCount) { return SelectionGridContentsWithStyle(position, selected, GUIContent.TempTexts(texts), xCount, null); }
        public static int SelectionGridImages(Rect position, int selected, Texture[] images, int xCount) { return SelectionGridContentsWithStyle(position, selected, GUIContent.TempImages(images), xCount, null); }
        public static int SelectionGridContents(Rect position, int selected, GUIContent[] content, int xCount) { return SelectionGridContentsWithStyle(position, selected, content, xCount, null); }
        public static int SelectionGridTextsWithStyle(Rect position, int selected, string[] texts, int xCount, GUIStyle style) { return SelectionGridContentsWithStyle(position, selected, GUIContent.TempTexts(texts), xCount, style); }
        public static int SelectionGridImagesWithStyle(Rect position, int selected, Texture[] images, int xCount, GUIStyle style) { return SelectionGridContentsWithStyle(position, selected, GUIContent.TempImages(images), xCount, style); }

        public static int SelectionGridContentsWithStyle(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style)
        {
            if (style == null)
                style = skin.ButtonStyle;
            return ButtonGrid(position, selected, contents, xCount, style, style, style, style);
        }

        // The segment styles named after the style; a missing one falls back to the middle one.
        internal static void FindSegmentStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle middle, out GUIStyle last,
                                               string first0, string middle0, string last0)
        {
            if (style == null)
                style = skin.ButtonStyle;
            string name = style.name;
            middle = skin.FindStyle(name + middle0) ?? style;
            first = skin.FindStyle(name + first0) ?? middle;
            last = skin.FindStyle(name + last0) ?? middle;
        }

        internal static int SegmentSpacingTotal(int xCount, GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            if (xCount < 2)
                return 0;
            if (xCount == 2)
                return Math.Max(first.margin.right, last.margin.left);
            int inner = Math.Max(middle.margin.left, middle.margin.right);
            return Math.Max(first.margin.right, middle.margin.left) + Math.Max(middle.margin.right, last.margin.left) +
                   inner * (xCount - 3);
        }

        static int ButtonGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style,
                              GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            GUIUtility.RequireInsideGUI();
            int count = contents.Length;
            if (count == 0)
                return selected;
            if (xCount <= 0)
            {
                Debug.LogLevel1("A selection grid needs a positive number of elements per row.");
                return selected;
            }
            int id = GUIUtility.ControlIdHintRect(s_ButtonGridHash, GUIFocusMode.Ordinary, position);
            int rows = count / xCount + (count % xCount != 0 ? 1 : 0);
            float horizontalSpacing = SegmentSpacingTotal(xCount, style, first, middle, last);
            float verticalSpacing = Math.Max(style.margin.top, style.margin.bottom) * (rows - 1);
            float elementWidth = (position.width - horizontalSpacing) / xCount;
            float elementHeight = (position.height - verticalSpacing) / rows;
            if (style.fixedWidth != 0f)
                elementWidth = style.fixedWidth;
            if (style.fixedHeight != 0f)
                elementHeight = style.fixedHeight;
            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case GUIEventKind.PointerDown:
                    if (position.ContainsPoint(e.mousePosition))
                    {
                        Rect[] rects = ButtonGridRects(position, count, xCount, elementWidth, elementHeight, style, first, middle, last, false);
                        if (ButtonGridHit(rects, e.mousePosition, true) != -1)
                        {
                            GUIUtility.hotControl = id;
                            e.Use();
                        }
                    }
                    return selected;
                case GUIEventKind.PointerDrag:
                    if (GUIUtility.hotControl == id)
                        e.Use();
                    return selected;
                case GUIEventKind.PointerUp:
                    if (GUIUtility.hotControl != id)
                        return selected;
                    GUIUtility.hotControl = 0;
                    e.Use();
                    {
                        Rect[] rects = ButtonGridRects(position, count, xCount, elementWidth, elementHeight, style, first, middle, last, false);
                        int hit = ButtonGridHit(rects, e.mousePosition, true);
                        changed = true;
                        return hit;
                    }
                case GUIEventKind.Paint:
                    DrawButtonGrid(position, selected, contents, count, xCount, elementWidth, elementHeight, style, first, middle, last, id);
                    return selected;
                default:
                    return selected;
            }
        }

        static void DrawButtonGrid(Rect position, int selected, GUIContent[] contents, int count, int xCount,
                                   float elementWidth, float elementHeight, GUIStyle style, GUIStyle first,
                                   GUIStyle middle, GUIStyle last, int id)
        {
            Event e = Event.current;
            // The mouse is read in the grid's own space.
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
            position = new Rect(0f, 0f, position.width, position.height);
            Rect[] rects = ButtonGridRects(position, count, xCount, elementWidth, elementHeight, style, first, middle, last, false);
            bool isHot = GUIUtility.hotControl == id;
            int over = ButtonGridHit(rects, e.mousePosition, isHot);
            GUIUtility.mouseUsed = GUIUtility.mouseUsed || position.ContainsPoint(e.mousePosition);
            GUIStyle selectedStyle = null;
            for (int i = 0; i < count; ++i)
            {
                GUIStyle s = i == 0 ? first : middle;
                if (i == count - 1)
                    s = last;
                if (count == 1)
                    s = style;
                bool hover = i == over && (enabled || isHot) && (isHot || GUIUtility.hotControl == 0);
                if (i != selected)
                    s.DrawContentFlags(rects[i], contents[i], hover, isHot && enabled, false, false);
                else
                    selectedStyle = s;
            }
            if (selected >= 0 && selected < count)
            {
                bool hover = selected == over && (enabled || isHot) && (isHot || GUIUtility.hotControl == 0);
                selectedStyle.DrawContentFlags(rects[selected], contents[selected], hover, isHot, true, false);
            }
            if (over >= 0)
                tooltip = contents[over].tooltip;
            GUIClip.Pop();
        }

        internal static Rect[] ButtonGridRects(Rect position, int count, int xCount, float elementWidth, float elementHeight,
                                               GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last, bool addBorders)
        {
            Rect[] rects = new Rect[count];
            int column = 0;
            float x = position.x;
            float y = position.y;
            GUIStyle current = count > 1 ? first : style;
            for (int i = 0; i < count; ++i)
            {
                Rect r = new Rect(x, y, elementWidth, elementHeight);
                if (addBorders)
                    r = current.margin.AddToRect(r);
                r.width = Mathf.Round(r.x + r.width) - Mathf.Round(r.x);
                r.x = Mathf.Round(r.x);
                rects[i] = r;
                GUIStyle next = i == count - 2 ? last : middle;
                x += elementWidth + Math.Max(current.margin.right, next.margin.left);
                if (++column >= xCount)
                {
                    column = 0;
                    y += elementHeight + Math.Max(style.margin.top, style.margin.bottom);
                    x = position.x;
                }
            }
            return rects;
        }

        // The first rectangle holding the point; else the nearest (a tie keeps the lower index) or -1.
        internal static int ButtonGridHit(Rect[] buttonRects, Vector2 mousePos, bool findNearest)
        {
            for (int i = 0; i < buttonRects.Length; ++i)
                if (buttonRects[i].ContainsPoint(mousePos))
                    return i;
            if (!findNearest)
                return -1;
            float best = 10000000f;
            int result = -1;
            for (int i = 0; i < buttonRects.Length; ++i)
            {
                Rect r = buttonRects[i];
                Vector2 closest = new Vector2(Mathf.Clamp(mousePos.x, r.x, r.x + r.width), Mathf.Clamp(mousePos.y, r.y, r.y + r.height));
                float dx = mousePos.x - closest.x;
                float dy = mousePos.y - closest.y;
                float distance = dx * dx + dy * dy;
                if (distance < best)
                {
                    result = i;
                    best = distance;
                }
            }
            return result;
        }

        public static float HorizontalSliderDefaultStyle(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSliderWithStyles(position, value, leftValue, rightValue, skin.HorizontalSliderStyle, skin.HorizontalSliderThumbStyle);
        }

        public static float HorizontalSliderWithStyles(Rect position, float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb)
        {
            return SliderCore(position, value, 0f, leftValue, rightValue, slider, thumb, true, GUIUtility.ControlIdHintRect(s_SliderHash, GUIFocusMode.Ordinary, position));
        }

        public static float VerticalSliderDefaultStyle(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSliderWithStyles(position, value, topValue, bottomValue, skin.VerticalSliderStyle, skin.VerticalSliderThumbStyle);
        }

        public static float VerticalSliderWithStyles(Rect position, float value, float topValue, float bottomValue, GUIStyle slider, GUIStyle thumb)
        {
            return SliderCore(position, value, 0f, topValue, bottomValue, slider, thumb, false, GUIUtility.ControlIdHintRect(s_SliderHash, GUIFocusMode.Ordinary, position));
        }

        public static float SliderCore(Rect position, float value, float size, float start, float end, GUIStyle slider,
                                       GUIStyle thumb, bool horiz, int id)
        {
            GUIUtility.RequireInsideGUI();
            return new SliderHandler(position, value, size, start, end, slider, thumb, horiz, id).Handle();
        }

        public static float HorizontalScrollbarDefaultStyle(Rect position, float value, float size, float leftValue, float rightValue)
        {
            return ScrollerCore(position, value, size, leftValue, rightValue, skin.HorizontalScrollbarStyle, skin.HorizontalScrollbarThumbStyle,
                                skin.HorizontalScrollbarLeftButtonStyle, skin.HorizontalScrollbarRightButtonStyle, true);
        }

        public static float HorizontalScrollbarWithStyle(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle style)
        {
            return ScrollerOfStyle(position, value, size, leftValue, rightValue, style, kLeftButtonSuffix, kRightButtonSuffix, true);
        }

        public static float VerticalScrollbarDefaultStyle(Rect position, float value, float size, float topValue, float bottomValue)
        {
            return ScrollerCore(position, value, size, topValue, bottomValue, skin.VerticalScrollbarStyle, skin.VerticalScrollbarThumbStyle,
                                skin.VerticalScrollbarUpButtonStyle, skin.VerticalScrollbarDownButtonStyle, false);
        }

        public static float VerticalScrollbarWithStyle(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle style)
        {
            return ScrollerOfStyle(position, value, size, topValue, bottomValue, style, kUpButtonSuffix, kDownButtonSuffix, false);
        }

        // The thumb and end buttons are the skin's styles named after the track's.
        static float ScrollerOfStyle(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle style,
                                     string firstSuffix, string secondSuffix, bool horiz)
        {
            return ScrollerCore(position, value, size, leftValue, rightValue, style, skin.GetStyle(style.name + kThumbSuffix),
                                skin.GetStyle(style.name + firstSuffix), skin.GetStyle(style.name + secondSuffix), horiz);
        }

        internal static float ScrollerCore(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle slider,
                                           GUIStyle thumb, GUIStyle leftButton, GUIStyle rightButton, bool horiz)
        {
            GUIUtility.RequireInsideGUI();
            int id = GUIUtility.ControlIdHintRect(s_SliderHash, GUIFocusMode.Unfocusable, position);
            Rect track, first, second;
            if (horiz)
            {
                track = new Rect(position.x + leftButton.fixedWidth, position.y,
                                 position.width - leftButton.fixedWidth - rightButton.fixedWidth, position.height);
                first = new Rect(position.x, position.y, leftButton.fixedWidth, position.height);
                second = new Rect(position.x + position.width - rightButton.fixedWidth, position.y, rightButton.fixedWidth, position.height);
            }
            else
            {
                track = new Rect(position.x, position.y + leftButton.fixedHeight, position.width,
                                 position.height - leftButton.fixedHeight - rightButton.fixedHeight);
                first = new Rect(position.x, position.y, position.width, leftButton.fixedHeight);
                second = new Rect(position.x, position.y + position.height - rightButton.fixedHeight, position.width, rightButton.fixedHeight);
            }
            value = SliderCore(track, value, size, leftValue, rightValue, slider, thumb, horiz, id);
            bool wasMouseUp = Event.current.type == GUIEventKind.PointerUp;
            float direction = leftValue < rightValue ? 1f : -1f;
            if (ScrollerStepButton(id, first, leftButton))
                value -= s_ScrollStepSize * direction;
            if (ScrollerStepButton(id, second, rightButton))
                value += s_ScrollStepSize * direction;
            if (wasMouseUp && Event.current.type == GUIEventKind.Consumed)
                ScrollControlId = 0;
            if (leftValue < rightValue)
                return Mathf.Clamp(value, leftValue, rightValue - size);
            return Mathf.Clamp(value, rightValue, leftValue - size);
        }

        // Steps once at the press, then after 250 ms, then every 30 ms while held.
        internal static bool ScrollerStepButton(int scrollerID, Rect rect, GUIStyle style)
        {
            if (!RepeatButtonWithFocus(rect, GUIContent.none, style, GUIFocusMode.Unfocusable))
                return false;
            bool firstStep = ScrollControlId != scrollerID;
            ScrollControlId = scrollerID;
            bool result = false;
            DateTime now = SystemClock.now;
            if (firstStep)
            {
                result = true;
                s_NextScrollStepTime = now.AddMilliseconds(250.0);
            }
            else if (now >= s_NextScrollStepTime)
            {
                result = true;
                s_NextScrollStepTime = now.AddMilliseconds(30.0);
            }
            if (Event.current.type == GUIEventKind.Paint)
                InternalRepaintEditorWindow();
            return result;
        }
    }
}
