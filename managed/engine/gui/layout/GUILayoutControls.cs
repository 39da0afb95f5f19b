// The immediate-mode GUI without rectangles: each control reserves its
// rectangle through the layout utility (on the layout event it only records
// what it needs) and then runs the matching GUI control in it; groups, areas,
// scroll views and windows open and close layout groups around their controls.
using System;

namespace QortaEngine
{
    public sealed class GUILayoutControls
    {
        // The texts that size sliders and scrollbars in the style they are drawn with.
        const string kHorizontalSample = "mmmm";
        const string kVerticalSliderSample = "\n\n\n";
        const string kVerticalScrollbarSample = "\n\n\n\n";
        // What a flexible space stretches by against the weight 1 of stretching controls.
        const int kFlexibleWeight = 10000;

        static GUISkin Skin { get { return GUI.skin; } }
        // For the controls whose first step reserves their rectangle, which
        // checks the pass itself: one check a control, not two.
        static GUISkin SkinThenChecked { get { return GUI.skinOfPass ?? GUI.skin; } }

        public static void LabelFromImage(Texture image, params GUILayoutHint[] hints) { LabelCore(GUIContent.TempImage(image), SkinThenChecked.LabelStyle, hints); }
        public static void LabelFromText(string text, params GUILayoutHint[] hints) { LabelCore(GUIContent.TempText(text), SkinThenChecked.LabelStyle, hints); }
        public static void LabelFromContent(GUIContent content, params GUILayoutHint[] hints) { LabelCore(content, SkinThenChecked.LabelStyle, hints); }
        public static void LabelFromImage(Texture image, GUIStyle style, params GUILayoutHint[] hints) { LabelCore(GUIContent.TempImage(image), style, hints); }
        public static void LabelFromText(string text, GUIStyle style, params GUILayoutHint[] hints) { LabelCore(GUIContent.TempText(text), style, hints); }
        public static void LabelFromContent(GUIContent content, GUIStyle style, params GUILayoutHint[] hints) { LabelCore(content, style, hints); }

        public static void LabelCore(GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            GUI.LabelContentWithStyle(GUILayoutUtility.ReserveRectForContent(content, style, hints), content, style);
        }

        public static void BoxFromImage(Texture image, params GUILayoutHint[] hints) { BoxCore(GUIContent.TempImage(image), SkinThenChecked.BoxStyle, hints); }
        public static void BoxFromText(string text, params GUILayoutHint[] hints) { BoxCore(GUIContent.TempText(text), SkinThenChecked.BoxStyle, hints); }
        public static void BoxFromContent(GUIContent content, params GUILayoutHint[] hints) { BoxCore(content, SkinThenChecked.BoxStyle, hints); }
        public static void BoxFromImage(Texture image, GUIStyle style, params GUILayoutHint[] hints) { BoxCore(GUIContent.TempImage(image), style, hints); }
        public static void BoxFromText(string text, GUIStyle style, params GUILayoutHint[] hints) { BoxCore(GUIContent.TempText(text), style, hints); }
        public static void BoxFromContent(GUIContent content, GUIStyle style, params GUILayoutHint[] hints) { BoxCore(content, style, hints); }

        public static void BoxCore(GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            GUI.BoxContentWithStyle(GUILayoutUtility.ReserveRectForContent(content, style, hints), content, style);
        }

        public static bool ButtonFromImage(Texture image, params GUILayoutHint[] hints) { return ButtonCore(GUIContent.TempImage(image), SkinThenChecked.ButtonStyle, hints); }
        public static bool ButtonFromText(string text, params GUILayoutHint[] hints) { return ButtonCore(GUIContent.TempText(text), SkinThenChecked.ButtonStyle, hints); }
        public static bool ButtonFromContent(GUIContent content, params GUILayoutHint[] hints) { return ButtonCore(content, SkinThenChecked.ButtonStyle, hints); }
        public static bool ButtonFromImage(Texture image, GUIStyle style, params GUILayoutHint[] hints) { return ButtonCore(GUIContent.TempImage(image), style, hints); }
        public static bool ButtonFromText(string text, GUIStyle style, params GUILayoutHint[] hints) { return ButtonCore(GUIContent.TempText(text), style, hints); }
        public static bool ButtonFromContent(GUIContent content, GUIStyle style, params GUILayoutHint[] hints) { return ButtonCore(content, style, hints); }

        public static bool ButtonCore(GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            return GUI.ButtonContentWithStyle(GUILayoutUtility.ReserveRectForContent(content, style, hints), content, style);
        }

        public static bool RepeatButtonFromImage(Texture image, params GUILayoutHint[] hints) { return RepeatButtonCore(GUIContent.TempImage(image), SkinThenChecked.ButtonStyle, hints); }
        public static bool RepeatButtonFromText(string text, params GUILayoutHint[] hints) { return RepeatButtonCore(GUIContent.TempText(text), SkinThenChecked.ButtonStyle, hints); }
        public static bool RepeatButtonFromContent(GUIContent content, params GUILayoutHint[] hints) { return RepeatButtonCore(content, SkinThenChecked.ButtonStyle, hints); }
        public static bool RepeatButtonFromImage(Texture image, GUIStyle style, params GUILayoutHint[] hints) { return RepeatButtonCore(GUIContent.TempImage(image), style, hints); }
        public static bool RepeatButtonFromText(string text, GUIStyle style, params GUILayoutHint[] hints) { return RepeatButtonCore(GUIContent.TempText(text), style, hints); }
        public static bool RepeatButtonFromContent(GUIContent content, GUIStyle style, params GUILayoutHint[] hints) { return RepeatButtonCore(content, style, hints); }

        public static bool RepeatButtonCore(GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            return GUI.RepeatButtonContentWithStyle(GUILayoutUtility.ReserveRectForContent(content, style, hints), content, style);
        }

        public static bool ToggleFromImage(bool value, Texture image, params GUILayoutHint[] hints) { return ToggleCore(value, GUIContent.TempImage(image), SkinThenChecked.ToggleStyle, hints); }
        public static bool ToggleFromText(bool value, string text, params GUILayoutHint[] hints) { return ToggleCore(value, GUIContent.TempText(text), SkinThenChecked.ToggleStyle, hints); }
        public static bool ToggleFromContent(bool value, GUIContent content, params GUILayoutHint[] hints) { return ToggleCore(value, content, SkinThenChecked.ToggleStyle, hints); }
        public static bool ToggleFromImage(bool value, Texture image, GUIStyle style, params GUILayoutHint[] hints) { return ToggleCore(value, GUIContent.TempImage(image), style, hints); }
        public static bool ToggleFromText(bool value, string text, GUIStyle style, params GUILayoutHint[] hints) { return ToggleCore(value, GUIContent.TempText(text), style, hints); }
        public static bool ToggleFromContent(bool value, GUIContent content, GUIStyle style, params GUILayoutHint[] hints) { return ToggleCore(value, content, style, hints); }

        public static bool ToggleCore(bool value, GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            return GUI.ToggleContentWithStyle(GUILayoutUtility.ReserveRectForContent(content, style, hints), value, content, style);
        }

        // A field stays single-line and an area multi-line in every form.
        public static string TextField(string text, params GUILayoutHint[] hints) { return TextCore(text, -1, false, Skin.TextFieldStyle, hints); }
        public static string TextField(string text, int maxLength, params GUILayoutHint[] hints) { return TextCore(text, maxLength, false, Skin.TextFieldStyle, hints); }
        public static string TextField(string text, GUIStyle style, params GUILayoutHint[] hints) { return TextCore(text, -1, false, style, hints); }
        public static string TextField(string text, int maxLength, GUIStyle style, params GUILayoutHint[] hints) { return TextCore(text, maxLength, false, style, hints); }
        public static string TextArea(string text, params GUILayoutHint[] hints) { return TextCore(text, -1, true, Skin.TextAreaStyle, hints); }
        public static string TextArea(string text, int maxLength, params GUILayoutHint[] hints) { return TextCore(text, maxLength, true, Skin.TextAreaStyle, hints); }
        public static string TextArea(string text, GUIStyle style, params GUILayoutHint[] hints) { return TextCore(text, -1, true, style, hints); }
        public static string TextArea(string text, int maxLength, GUIStyle style, params GUILayoutHint[] hints) { return TextCore(text, maxLength, true, style, hints); }

        // The focused field reserves room for the text being composed as well.
        public static string TextCore(string text, int maxLength, bool multiLine, GUIStyle style, GUILayoutHint[] hints)
        {
            int id = GUIUtility.ControlIdForFocus(GUIFocusMode.KeyboardFocusable);
            GUIContent shared = GUIContent.TempText(text);
            bool focused = GUIUtility.keyboardControl == id;
            if (focused)
                shared.text = text + Input.compositionString;
            Rect rect = GUILayoutUtility.ReserveRectForContent(shared, style, hints);
            if (focused)
                shared.text = text;
            GUI.TextEntry(rect, id, shared, multiLine, maxLength, style, null, '\0');
            return shared.text;
        }

        public static string PasswordField(string password, char maskChar, params GUILayoutHint[] hints) { return PasswordField(password, maskChar, -1, Skin.TextFieldStyle, hints); }
        public static string PasswordField(string password, char maskChar, int maxLength, params GUILayoutHint[] hints) { return PasswordField(password, maskChar, maxLength, Skin.TextFieldStyle, hints); }
        public static string PasswordField(string password, char maskChar, GUIStyle style, params GUILayoutHint[] hints) { return PasswordField(password, maskChar, -1, style, hints); }

        // Measured with the skin's text field whatever style draws it; only the mask reaches the shared content.
        public static string PasswordField(string password, char maskChar, int maxLength, GUIStyle style, params GUILayoutHint[] hints)
        {
            GUIContent shared = GUIContent.TempText(GUI.PasswordMaskText(password ?? string.Empty, maskChar));
            Rect rect = GUILayoutUtility.ReserveRectForContent(shared, Skin.TextFieldStyle, hints);
            return GUI.PasswordFieldFull(rect, password, maskChar, maxLength, style);
        }

        public static int Toolbar(int selected, string[] texts, params GUILayoutHint[] hints) { return Toolbar(selected, GUIContent.TempTexts(texts), Skin.ButtonStyle, hints); }
        public static int Toolbar(int selected, Texture[] images, params GUILayoutHint[] hints) { return Toolbar(selected, GUIContent.TempImages(images), Skin.ButtonStyle, hints); }
        public static int Toolbar(int selected, GUIContent[] contents, params GUILayoutHint[] hints) { return Toolbar(selected, contents, Skin.ButtonStyle, hints); }
        public static int Toolbar(int selected, string[] texts, GUIStyle style, params GUILayoutHint[] hints) { return Toolbar(selected, GUIContent.TempTexts(texts), style, hints); }
        public static int Toolbar(int selected, Texture[] images, GUIStyle style, params GUILayoutHint[] hints) { return Toolbar(selected, GUIContent.TempImages(images), style, hints); }

        // Every segment as wide as the widest, measured in its segment style, plus the margins between them.
        public static int Toolbar(int selected, GUIContent[] contents, GUIStyle style, params GUILayoutHint[] hints)
        {
            GUIStyle firstStyle, midStyle, lastStyle;
            GUI.FindSegmentStyles(ref style, out firstStyle, out midStyle, out lastStyle, GUI.kFirstSegment, GUI.kMiddleSegment, GUI.kLastSegment);
            int n = contents.Length;
            GUIStyle current = n > 1 ? firstStyle : style;
            GUIStyle next = n > 1 ? midStyle : style;
            GUIStyle end = n > 1 ? lastStyle : style;
            int margins = current.margin.left;
            Vector2 size = Vector2.zero;
            for (int i = 0; i < n; i++)
            {
                if (i == n - 2)
                {
                    current = next;
                    next = end;
                }
                if (i == n - 1)
                    current = end;
                Vector2 s = current.CalcSize(contents[i]);
                size.x = Math.Max(size.x, s.x);
                size.y = Math.Max(size.y, s.y);
                if (i == n - 1)
                    margins += current.margin.right;
                else
                    margins += Math.Max(current.margin.right, next.margin.left);
            }
            float width = size.x * n + margins;
            Rect rect = GUILayoutUtility.ReserveRectInRange(width, width, size.y, size.y, style, hints);
            return GUI.ToolbarContentsWithStyle(rect, selected, contents, style);
        }

        public static int SelectionGrid(int selected, string[] texts, int columns, params GUILayoutHint[] hints) { return SelectionGrid(selected, GUIContent.TempTexts(texts), columns, Skin.ButtonStyle, hints); }
        public static int SelectionGrid(int selected, Texture[] images, int columns, params GUILayoutHint[] hints) { return SelectionGrid(selected, GUIContent.TempImages(images), columns, Skin.ButtonStyle, hints); }
        public static int SelectionGrid(int selected, GUIContent[] contents, int columns, params GUILayoutHint[] hints) { return SelectionGrid(selected, contents, columns, Skin.ButtonStyle, hints); }
        public static int SelectionGrid(int selected, string[] texts, int columns, GUIStyle style, params GUILayoutHint[] hints) { return SelectionGrid(selected, GUIContent.TempTexts(texts), columns, style, hints); }
        public static int SelectionGrid(int selected, Texture[] images, int columns, GUIStyle style, params GUILayoutHint[] hints) { return SelectionGrid(selected, GUIContent.TempImages(images), columns, style, hints); }

        public static int SelectionGrid(int selected, GUIContent[] contents, int columns, GUIStyle style, params GUILayoutHint[] hints)
        {
            Rect rect = GUILayoutGridItem.ReserveGridRect(contents, columns, style, hints);
            return GUI.SelectionGridContentsWithStyle(rect, selected, contents, columns, style);
        }

        static Rect ReserveSample(string sample, GUIStyle style, GUILayoutHint[] hints)
        {
            return GUILayoutUtility.ReserveRectForContent(GUIContent.TempText(sample), style, hints);
        }

        public static float HorizontalSlider(float value, float left, float right, params GUILayoutHint[] hints)
        {
            return HorizontalSlider(value, left, right, Skin.HorizontalSliderStyle, Skin.HorizontalSliderThumbStyle, hints);
        }

        public static float HorizontalSlider(float value, float left, float right, GUIStyle slider, GUIStyle thumb, params GUILayoutHint[] hints)
        {
            return GUI.HorizontalSliderWithStyles(ReserveSample(kHorizontalSample, slider, hints), value, left, right, slider, thumb);
        }

        public static float VerticalSlider(float value, float top, float bottom, params GUILayoutHint[] hints)
        {
            return VerticalSlider(value, top, bottom, Skin.VerticalSliderStyle, Skin.VerticalSliderThumbStyle, hints);
        }

        public static float VerticalSlider(float value, float top, float bottom, GUIStyle slider, GUIStyle thumb, params GUILayoutHint[] hints)
        {
            return GUI.VerticalSliderWithStyles(ReserveSample(kVerticalSliderSample, slider, hints), value, top, bottom, slider, thumb);
        }

        public static float HorizontalScrollbar(float value, float size, float left, float right, params GUILayoutHint[] hints)
        {
            return HorizontalScrollbar(value, size, left, right, Skin.HorizontalScrollbarStyle, hints);
        }

        public static float HorizontalScrollbar(float value, float size, float left, float right, GUIStyle style, params GUILayoutHint[] hints)
        {
            return GUI.HorizontalScrollbarWithStyle(ReserveSample(kHorizontalSample, style, hints), value, size, left, right, style);
        }

        public static float VerticalScrollbar(float value, float size, float top, float bottom, params GUILayoutHint[] hints)
        {
            return VerticalScrollbar(value, size, top, bottom, Skin.VerticalScrollbarStyle, hints);
        }

        public static float VerticalScrollbar(float value, float size, float top, float bottom, GUIStyle style, params GUILayoutHint[] hints)
        {
            return GUI.VerticalScrollbarWithStyle(ReserveSample(kVerticalScrollbarSample, style, hints), value, size, top, bottom, style);
        }

        // A fixed space along the current group's direction that never stretches.
        public static void Space(float pixels)
        {
            GUIUtility.RequireInsideGUI();
            if (GUILayoutUtility.CurrentGroup.stacksVertically)
                GUILayoutUtility.ReserveRectInRange(0f, 0f, pixels, pixels, GUILayoutUtility.SpacerStyle, new[] { ExactHeight(pixels) });
            else
                GUILayoutUtility.ReserveRectInRange(pixels, pixels, 0f, 0f, GUILayoutUtility.SpacerStyle, new[] { ExactWidth(pixels) });
        }

        public static void FlexibleSpace()
        {
            GUIUtility.RequireInsideGUI();
            GUILayoutHint grow = GUILayoutUtility.CurrentGroup.stacksVertically ? GrowHeight(true) : GrowWidth(true);
            grow.value = kFlexibleWeight;
            GUILayoutUtility.ReserveRectInRange(0f, 0f, 0f, 0f, GUILayoutUtility.SpacerStyle, new[] { grow });
        }

        public static void BeginHorizontal(params GUILayoutHint[] hints) { BeginHorizontal(GUIContent.none, GUIStyle.none, hints); }
        public static void BeginHorizontal(GUIStyle style, params GUILayoutHint[] hints) { BeginHorizontal(GUIContent.none, style, hints); }
        public static void BeginHorizontal(string text, GUIStyle style, params GUILayoutHint[] hints) { BeginHorizontal(GUIContent.TempText(text), style, hints); }
        public static void BeginHorizontal(Texture image, GUIStyle style, params GUILayoutHint[] hints) { BeginHorizontal(GUIContent.TempImage(image), style, hints); }

        public static void BeginHorizontal(GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            GUILayoutItemGroup g = GUILayoutUtility.BeginGroupOfType(style, hints, typeof(GUILayoutItemGroup));
            g.stacksVertically = false;
            if (style != GUIStyle.none || content != GUIContent.none)
                GUI.BoxContentWithStyle(g.placedRect, content, style);
        }

        public static void EndHorizontal()
        {
            GUILayoutUtility.EndLabel("GUILayoutControls.EndHorizontal");
            GUILayoutUtility.CloseGroup();
        }

        public static void BeginVertical(params GUILayoutHint[] hints) { BeginVertical(GUIContent.none, GUIStyle.none, hints); }
        public static void BeginVertical(GUIStyle style, params GUILayoutHint[] hints) { BeginVertical(GUIContent.none, style, hints); }
        public static void BeginVertical(string text, GUIStyle style, params GUILayoutHint[] hints) { BeginVertical(GUIContent.TempText(text), style, hints); }
        public static void BeginVertical(Texture image, GUIStyle style, params GUILayoutHint[] hints) { BeginVertical(GUIContent.TempImage(image), style, hints); }

        // A content alone draws no box around a vertical group.
        public static void BeginVertical(GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            GUILayoutItemGroup g = GUILayoutUtility.BeginGroupOfType(style, hints, typeof(GUILayoutItemGroup));
            g.stacksVertically = true;
            if (style != GUIStyle.none)
                GUI.BoxContentWithStyle(g.placedRect, content, style);
        }

        public static void EndVertical()
        {
            GUILayoutUtility.EndLabel("GUILayoutControls.EndVertical");
            GUILayoutUtility.CloseGroup();
        }

        public static void BeginArea(Rect screenRect) { BeginArea(screenRect, GUIContent.none, GUIStyle.none); }
        public static void BeginArea(Rect screenRect, string text) { BeginArea(screenRect, GUIContent.TempText(text), GUIStyle.none); }
        public static void BeginArea(Rect screenRect, Texture image) { BeginArea(screenRect, GUIContent.TempImage(image), GUIStyle.none); }
        public static void BeginArea(Rect screenRect, GUIContent content) { BeginArea(screenRect, content, GUIStyle.none); }
        public static void BeginArea(Rect screenRect, GUIStyle style) { BeginArea(screenRect, GUIContent.none, style); }
        public static void BeginArea(Rect screenRect, string text, GUIStyle style) { BeginArea(screenRect, GUIContent.TempText(text), style); }
        public static void BeginArea(Rect screenRect, Texture image, GUIStyle style) { BeginArea(screenRect, GUIContent.TempImage(image), style); }

        // An area is laid out on its own at exactly its rectangle's size, whatever its content asks for.
        public static void BeginArea(Rect screenRect, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireInsideGUI();
            GUILayoutItemGroup g = GUILayoutUtility.BeginAreaOfType(style, typeof(GUILayoutItemGroup));
            if (Event.current.type == GUIEventKind.LayoutPass)
            {
                g.resetOrigin = true;
                g.leastWidth = g.mostWidth = screenRect.width;
                g.leastHeight = g.mostHeight = screenRect.height;
                g.placedRect = Rect.FromMinMax(screenRect.x, screenRect.y, g.placedRect.x + g.placedRect.width, g.placedRect.y + g.placedRect.height);
            }
            GUI.BeginGroupContentWithStyle(g.placedRect, content, style);
        }

        public static void EndArea()
        {
            GUIUtility.RequireInsideGUI();
            if (Event.current.type == GUIEventKind.Consumed)
                return;
            GUILayoutUtility.PopArea();
            GUI.EndGroup();
        }

        public static Vector2 BeginScrollView(Vector2 position, params GUILayoutHint[] hints)
        {
            return BeginScrollView(position, false, false, Skin.HorizontalScrollbarStyle, Skin.VerticalScrollbarStyle, Skin.ScrollViewStyle, hints);
        }

        public static Vector2 BeginScrollView(Vector2 position, bool alwaysShowHorizontal, bool alwaysShowVertical, params GUILayoutHint[] hints)
        {
            return BeginScrollView(position, alwaysShowHorizontal, alwaysShowVertical, Skin.HorizontalScrollbarStyle, Skin.VerticalScrollbarStyle, Skin.ScrollViewStyle, hints);
        }

        public static Vector2 BeginScrollView(Vector2 position, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, params GUILayoutHint[] hints)
        {
            return BeginScrollView(position, false, false, horizontalScrollbar, verticalScrollbar, Skin.ScrollViewStyle, hints);
        }

        public static Vector2 BeginScrollView(Vector2 position, GUIStyle style) { return BeginScrollView(position, style, null); }

        // The bars are the skin's styles named after the background style, else the skin's plain bars.
        public static Vector2 BeginScrollView(Vector2 position, GUIStyle style, params GUILayoutHint[] hints)
        {
            string name = style.name;
            GUIStyle vertical = Skin.FindStyle(name + "VerticalScrollbar") ?? Skin.VerticalScrollbarStyle;
            GUIStyle horizontal = Skin.FindStyle(name + "HorizontalScrollbar") ?? Skin.HorizontalScrollbarStyle;
            return BeginScrollView(position, false, false, horizontal, vertical, style, hints);
        }

        public static Vector2 BeginScrollView(Vector2 position, bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle horizontalScrollbar,
                                              GUIStyle verticalScrollbar, params GUILayoutHint[] hints)
        {
            return BeginScrollView(position, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, Skin.ScrollViewStyle, hints);
        }

        internal static Vector2 BeginScrollView(Vector2 position, bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle horizontalScrollbar,
                                                GUIStyle verticalScrollbar, GUIStyle background, GUILayoutHint[] hints)
        {
            GUIUtility.RequireInsideGUI();
            var g = (GUILayoutScrollingGroup)GUILayoutUtility.BeginGroupOfType(background, null, typeof(GUILayoutScrollingGroup));
            if (Event.current.type == GUIEventKind.LayoutPass)
            {
                g.resetOrigin = true;
                g.stacksVertically = true;
                g.growWidth = 1;
                g.growHeight = 1;
                g.verticalBarStyle = verticalScrollbar;
                g.horizontalBarStyle = horizontalScrollbar;
                g.needsVerticalBar = alwaysShowVertical;
                g.needsHorizontalBar = alwaysShowHorizontal;
                g.ApplyHints(hints);
            }
            return GUI.BeginScrollViewFull(g.placedRect, position, new Rect(0f, 0f, g.innerWidth, g.innerHeight), alwaysShowHorizontal, alwaysShowVertical,
                                           horizontalScrollbar, verticalScrollbar, background);
        }

        public static void EndScrollView() { EndScrollView(true); }

        internal static void EndScrollView(bool handleScrollWheel)
        {
            GUILayoutUtility.EndLabel("GUILayoutControls.EndScrollView");
            GUILayoutUtility.CloseGroup();
            GUI.EndScrollViewWheel(handleScrollWheel);
        }

        public static Rect Window(int id, Rect screenRect, GUIWindowFunction function, string text, params GUILayoutHint[] hints)
        {
            return WindowCore(id, screenRect, function, GUIContent.TempText(text), Skin.WindowStyle, hints);
        }

        public static Rect Window(int id, Rect screenRect, GUIWindowFunction function, Texture image, params GUILayoutHint[] hints)
        {
            return WindowCore(id, screenRect, function, GUIContent.TempImage(image), Skin.WindowStyle, hints);
        }

        public static Rect Window(int id, Rect screenRect, GUIWindowFunction function, GUIContent content, params GUILayoutHint[] hints)
        {
            return WindowCore(id, screenRect, function, content, Skin.WindowStyle, hints);
        }

        public static Rect Window(int id, Rect screenRect, GUIWindowFunction function, string text, GUIStyle style, params GUILayoutHint[] hints)
        {
            return WindowCore(id, screenRect, function, GUIContent.TempText(text), style, hints);
        }

        public static Rect Window(int id, Rect screenRect, GUIWindowFunction function, Texture image, GUIStyle style, params GUILayoutHint[] hints)
        {
            return WindowCore(id, screenRect, function, GUIContent.TempImage(image), style, hints);
        }

        public static Rect Window(int id, Rect screenRect, GUIWindowFunction function, GUIContent content, GUIStyle style, params GUILayoutHint[] hints)
        {
            return WindowCore(id, screenRect, function, content, style, hints);
        }

        static Rect WindowCore(int id, Rect screenRect, GUIWindowFunction function, GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            GUIUtility.RequireInsideGUI();
            var call = new GUILayoutWindowCall(function, screenRect, content, hints, style);
            return GUI.WindowContentWithStyle(id, screenRect, call.RunWindow, content, style);
        }

        public static GUILayoutHint ExactWidth(float width) { return new GUILayoutHint(GUILayoutHintKind.ExactWidth, width); }
        public static GUILayoutHint LeastWidth(float width) { return new GUILayoutHint(GUILayoutHintKind.LeastWidth, width); }
        public static GUILayoutHint MostWidth(float width) { return new GUILayoutHint(GUILayoutHintKind.MostWidth, width); }
        public static GUILayoutHint ExactHeight(float height) { return new GUILayoutHint(GUILayoutHintKind.ExactHeight, height); }
        public static GUILayoutHint LeastHeight(float height) { return new GUILayoutHint(GUILayoutHintKind.LeastHeight, height); }
        public static GUILayoutHint MostHeight(float height) { return new GUILayoutHint(GUILayoutHintKind.MostHeight, height); }
        public static GUILayoutHint GrowWidth(bool grow) { return new GUILayoutHint(GUILayoutHintKind.GrowWidth, grow ? 1 : 0); }
        public static GUILayoutHint GrowHeight(bool grow) { return new GUILayoutHint(GUILayoutHintKind.GrowHeight, grow ? 1 : 0); }
    }
}
