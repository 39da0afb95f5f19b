// What the text editor asks of the GUI's styles, contents, events and
// utilities, reached through slots that the GUI fills when the class is first
// used (GUITextEditorSlots); tests may put a fixed-pitch layout and an
// in-memory clipboard in them. An empty slot answers zero, empty or nothing.
using System;

namespace QortaEngine
{
    public static class TextEditorSlots
    {
        static TextEditorSlots() { GUITextEditorSlots.Fill(); }

        public delegate void PaddingGetter(object style, out int left, out int right, out int top, out int bottom);
        public delegate void SelectionDrawer(object style, Rect rect, string text, int controlId, int firstIndex, int lastIndex);

        // Layout of the style: the character index at a point, the point of an index.
        public static Func<object, Rect, string, Vector2, int> CursorStringIndex;
        public static Func<object, Rect, string, int, Vector2> CursorPixelPosition;
        public static Func<object, float> LineHeightRounded;
        public static PaddingGetter Padding;
        public static Func<object, string, Vector2> CalcSize;
        public static Func<object, string, float, float> CalcHeight;
        // The style shared by default, for new editors.
        public static Func<object> DefaultStyle;

        // Drawing: the content and clip offsets, the text with its selection, a cursor.
        public static Func<object, Vector2> GetContentOffset;
        public static Action<object, Vector2> SetContentOffset;
        public static Action<object, Vector2> SetClipOffset;
        public static SelectionDrawer DrawWithTextSelection;
        public static SelectionDrawer DrawWithCompositionSelection;
        public static Action<object, Rect, string, int, int> DrawCursorAt;

        // Keyboard events: one made from a key description, and its modifier bits.
        public static Func<string, object> EventFromKeyDescription;
        public static Func<object, int> GetModifiers;
        public static Action<object, int> SetModifiers;
        // The modifier bits of the GUI's current event.
        public static Func<int> CurrentEventModifiers;

        // The platform's clipboard and the control that has the keyboard.
        public static Func<string> GetSystemCopyBuffer;
        public static Action<string> SetSystemCopyBuffer;
        public static Func<int> KeyboardControl;
        // The platform that picks the key table; empty: the application's.
        public static Func<int> Platform;
    }
}
