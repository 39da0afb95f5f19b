// The GUI's answers to what the text editor asks: a style's layout, measures
// and drawing of the editor's text, key events and their modifiers, the
// clipboard and the keyboard control. The editor's text reaches the style in
// a content of its own, so the shared temporary contents a control is using
// stay as they are.
namespace QortaEngine
{
    internal static class GUITextEditorSlots
    {
        static readonly GUIContent s_Content = new GUIContent();

        static GUIContent Content(string text)
        {
            s_Content.text = text;
            return s_Content;
        }

        static GUIStyle StyleOf(object style) { return style as GUIStyle ?? GUIStyle.none; }

        internal static void Fill()
        {
            TextEditorSlots.CursorStringIndex = (style, rect, text, point) => StyleOf(style).CursorStringIndex(rect, Content(text), point);
            TextEditorSlots.CursorPixelPosition = (style, rect, text, index) => StyleOf(style).CursorPixelPosition(rect, Content(text), index);
            TextEditorSlots.LineHeightRounded = style => StyleOf(style).LineHeightRounded;
            TextEditorSlots.Padding = Padding;
            TextEditorSlots.CalcSize = (style, text) => StyleOf(style).CalcSize(Content(text));
            TextEditorSlots.CalcHeight = (style, text, width) => StyleOf(style).CalcHeight(Content(text), width);
            TextEditorSlots.DefaultStyle = () => GUIStyle.none;
            TextEditorSlots.GetContentOffset = style => StyleOf(style).contentOffset;
            TextEditorSlots.SetContentOffset = (style, offset) => StyleOf(style).contentOffset = offset;
            TextEditorSlots.SetClipOffset = (style, offset) => StyleOf(style).Internal_clipOffset = offset;
            TextEditorSlots.DrawWithTextSelection = (style, rect, text, id, first, last) =>
                StyleOf(style).DrawWithTextSelectionImpl(rect, Content(text), id, first, last, false);
            TextEditorSlots.DrawWithCompositionSelection = (style, rect, text, id, first, last) =>
                StyleOf(style).DrawWithTextSelectionImpl(rect, Content(text), id, first, last, true);
            TextEditorSlots.DrawCursorAt = (style, rect, text, id, index) => StyleOf(style).DrawCursor(rect, Content(text), id, index);
            TextEditorSlots.EventFromKeyDescription = key => Event.FromKeyString(key);
            TextEditorSlots.GetModifiers = e => e is Event ? ((Event)e).modifiers : 0;
            TextEditorSlots.SetModifiers = (e, bits) => { if (e is Event) ((Event)e).modifiers = bits; };
            TextEditorSlots.CurrentEventModifiers = () => Event.current != null ? Event.current.modifiers : 0;
            TextEditorSlots.GetSystemCopyBuffer = () => GUIUtility.systemCopyBuffer;
            TextEditorSlots.SetSystemCopyBuffer = text => GUIUtility.systemCopyBuffer = text;
            TextEditorSlots.KeyboardControl = () => GUIUtility.keyboardControl;
            TextEditorSlots.Platform = null;
        }

        static void Padding(object style, out int left, out int right, out int top, out int bottom)
        {
            RectOffset padding = StyleOf(style).padding;
            left = padding.left;
            right = padding.right;
            top = padding.top;
            bottom = padding.bottom;
        }
    }
}
