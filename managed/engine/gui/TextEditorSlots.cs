// What the text editor asks of the GUI's styles, contents, events and
// utilities, reached through slots that the GUI fills when the class is first
// used (GUITextEditorSlots); tests may put a fixed-pitch layout and an
// in-memory clipboard in them. An empty slot answers zero, empty or nothing.
using System;

namespace QortaEngine
{
    internal static class TextEditorSlots
    {
        static TextEditorSlots() { GUITextEditorSlots.Fill(); }

        internal delegate void PaddingGetter(object style, out int left, out int right, out int top, out int bottom);
        internal delegate void SelectionDrawer(object style, Rect rect, string text, int controlId, int firstIndex, int lastIndex);

        // Layout of the style: the character index at a point, the point of an index.
        internal static Func<object, Rect, string, Vector2, int> CursorStringIndex;
        internal static Func<object, Rect, string, int, Vector2> CursorPixelPosition;
        internal static Func<object, float> LineHeightRounded;
        internal static PaddingGetter Padding;
        internal static Func<object, string, Vector2> CalcSize;
        internal static Func<object, string, float, float> CalcHeight;
        // The style shared by default, for new editors.
        internal static Func<object> DefaultStyle;

        // Drawing: the content and clip offsets, the text with its selection, a cursor.
        internal static Func<object, Vector2> GetContentOffset;
        internal static Action<object, Vector2> SetContentOffset;
        internal static Action<object, Vector2> SetClipOffset;
        internal static SelectionDrawer DrawWithTextSelection;
        internal static SelectionDrawer DrawWithCompositionSelection;
        internal static Action<object, Rect, string, int, int> DrawCursorAt;

        // Keyboard events: one made from a key description, and its modifier bits.
        internal static Func<string, object> EventFromKeyDescription;
        internal static Func<object, int> GetModifiers;
        internal static Action<object, int> SetModifiers;
        // The modifier bits of the GUI's current event.
        internal static Func<int> CurrentEventModifiers;

        // The platform's clipboard and the control that has the keyboard.
        internal static Func<string> GetSystemCopyBuffer;
        internal static Action<string> SetSystemCopyBuffer;
        internal static Func<int> KeyboardControl;
        // The platform that picks the key table; empty: the application's.
        internal static Func<int> Platform;
    }
}
