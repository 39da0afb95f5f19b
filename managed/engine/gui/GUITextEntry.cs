// Text fields, text areas and password fields. Text is typed on the
// system's on-screen keyboard: a touch on a text control opens one for it,
// and every repaint copies the keyboard's text into the control until the
// keyboard is done. A password never reaches the shared content or the
// control's editor in clear: both only ever hold its mask.
using System;

namespace QortaEngine
{
    public partial class GUI
    {
        public static string TextFieldText(Rect position, string text) { return DoTextEntry(position, text, false, -1, skin.TextFieldStyle); }
        public static string TextFieldMaxLength(Rect position, string text, int maxLength) { return DoTextEntry(position, text, false, maxLength, skin.TextFieldStyle); }
        public static string TextFieldWithStyle(Rect position, string text, GUIStyle style) { return DoTextEntry(position, text, false, -1, style); }
        public static string TextFieldMaxLengthWithStyle(Rect position, string text, int maxLength, GUIStyle style) { return DoTextEntry(position, text, false, maxLength, style); }

        public static string TextAreaText(Rect position, string text) { return DoTextEntry(position, text, true, -1, skin.TextAreaStyle); }
        public static string TextAreaMaxLength(Rect position, string text, int maxLength) { return DoTextEntry(position, text, true, maxLength, skin.TextAreaStyle); }
        public static string TextAreaWithStyle(Rect position, string text, GUIStyle style) { return DoTextEntry(position, text, true, -1, style); }
        public static string TextAreaMaxLengthWithStyle(Rect position, string text, int maxLength, GUIStyle style) { return DoTextEntry(position, text, true, maxLength, style); }

        static string DoTextEntry(Rect position, string text, bool multiline, int maxLength, GUIStyle style)
        {
            GUIContent content = GUIContent.TempText(text);
            int id = GUIUtility.ControlIdForRect(GUIFocusMode.KeyboardFocusable, position);
            TextEntry(position, id, content, multiline, maxLength, style, null, '\0');
            return content.text;
        }

        internal static string TextAreaContentMaxLengthWithStyle(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            GUIContent shared = GUIContent.TempTextImage(content.text, content.image);
            int id = GUIUtility.ControlIdForRect(GUIFocusMode.KeyboardFocusable, position);
            TextEntry(position, id, shared, true, maxLength, style, null, '\0');
            return shared.text;
        }

        public static string PasswordFieldMask(Rect position, string password, char maskChar) { return PasswordFieldFull(position, password, maskChar, -1, skin.TextFieldStyle); }
        public static string PasswordFieldMaskMaxLength(Rect position, string password, char maskChar, int maxLength) { return PasswordFieldFull(position, password, maskChar, maxLength, skin.TextFieldStyle); }
        public static string PasswordFieldMaskWithStyle(Rect position, string password, char maskChar, GUIStyle style) { return PasswordFieldFull(position, password, maskChar, -1, style); }

        // The password itself, unless the keyboard changed it in this call.
        public static string PasswordFieldFull(Rect position, string password, char maskChar, int maxLength, GUIStyle style)
        {
            password = password ?? string.Empty;
            GUIContent shown = GUIContent.TempText(PasswordMaskText(password, maskChar));
            bool oldChanged = changed;
            changed = false;
            string typed = TextEntry(position, GUIUtility.ControlIdForFocus(GUIFocusMode.KeyboardFocusable), shown, false, maxLength,
                                     style, password, maskChar);
            string result = changed ? typed : password;
            changed = changed || oldChanged;
            shown.text = null;
            return result;
        }

        internal static string PasswordMaskText(string password, char maskChar)
        {
            return string.Empty.PadRight(password.Length, maskChar);
        }

        static string Cut(string text, int maxLength)
        {
            return maxLength >= 0 && text != null && text.Length > maxLength ? text.Substring(0, maxLength) : text;
        }

        // The clear text: the content's for a plain control, the secure text
        // (or what the keyboard typed) for a password, whose content shows the mask.
        internal static string TextEntry(Rect position, int id, GUIContent content, bool multiline, int maxLength,
                                         GUIStyle style, string secureText, char maskChar)
        {
            content.text = Cut(content.text, maxLength);
            string clear = secureText != null ? Cut(secureText, maxLength) : content.text;
            if (secureText != null)
                content.text = PasswordMaskText(clear, maskChar);
            GUIUtility.RequireInsideGUI();
            TextEditor editor = (TextEditor)GUIUtility.StateObject(typeof(TextEditor), id);
            editor.content = content.text;
            editor.SaveBackup();
            editor.rect = position;
            editor.style = style;
            editor.isMultiline = multiline;
            editor.controlId = id;
            editor.isPassword = secureText != null;
            editor.ClampPos();
            Event e = Event.current;
            if (GUIUtility.keyboardControl == id && e.type != GUIEventKind.LayoutPass)
                editor.UpdateScrollOffset();
            switch (e.type)
            {
                case GUIEventKind.PointerDown:
                    if (!position.ContainsPoint(e.mousePosition))
                        break;
                    GUIUtility.hotControl = id;
                    if (s_HotTextField != -1 && s_HotTextField != id)
                    {
                        // The other control's keyboard is closed at once, not left to its finaliser.
                        TextEditor previous = (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), s_HotTextField);
                        if (previous != null)
                            CloseKeyboard(previous);
                    }
                    s_HotTextField = id;
                    if (GUIUtility.keyboardControl != id)
                        GUIUtility.keyboardControl = id;
                    CloseKeyboard(editor);
                    editor.touchKeyboard = TouchScreenKeyboard.Open(secureText != null ? clear : content.text,
                                                                    KeyboardLayoutKind.Default, true, multiline,
                                                                    secureText != null, false);
                    e.Use();
                    break;
                case GUIEventKind.Paint:
                {
                    TouchScreenKeyboard keyboard = editor.touchKeyboard as TouchScreenKeyboard;
                    if (keyboard != null)
                    {
                        clear = Cut(keyboard.text, maxLength);
                        if (secureText == null)
                            content.text = clear;
                        if (keyboard.done)
                        {
                            CloseKeyboard(editor);
                            changed = true;
                        }
                    }
                    if (secureText != null)
                        content.text = PasswordMaskText(clear, maskChar);
                    style.DrawForControlOn(position, content, id, false);
                    if (secureText == null)
                        content.text = clear;
                    break;
                }
            }
            return clear;
        }

        // Hides and frees the editor's keyboard.
        static void CloseKeyboard(TextEditor editor)
        {
            TouchScreenKeyboard keyboard = editor.touchKeyboard as TouchScreenKeyboard;
            editor.touchKeyboard = null;
            if (keyboard == null)
                return;
            if (keyboard.active)
                keyboard.active = false;
            // Its record holds the typed text (a password in clear): freed now, not by the finaliser.
            keyboard.Destroy();
        }
    }
}
