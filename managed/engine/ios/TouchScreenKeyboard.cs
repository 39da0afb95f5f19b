// The on-screen keyboard, from opening to closing: scripts open one with a
// text and options and read its text and state while it is shown. There is
// one system keyboard; every open object reports its state. A destroyed
// keyboard reads as empty and closed.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    public enum KeyboardLayoutKind
    {
        Default = 0,
        ASCIICapable = 1,
        NumbersAndPunctuation = 2,
        URL = 3,
        NumberPad = 4,
        PhonePad = 5,
        NamePhonePad = 6,
        EmailAddress = 7
    }

    [StructLayout(LayoutKind.Sequential)]
    struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        public uint keyboardType;
        public uint autocorrection;
        public uint multiline;
        public uint secure;
        public uint alert;
    }

    public sealed class TouchScreenKeyboard
    {
        // The native keyboard record; zero once destroyed.
        internal IntPtr m_Ptr;

        // The GUI frees a keyboard it detaches at once: the record holds the typed text.
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void Destroy();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void TouchScreenKeyboard_InternalConstructorHelper(ref TouchScreenKeyboard_InternalConstructorHelperArguments arguments, string text, string textPlaceholder);

        ~TouchScreenKeyboard() { Destroy(); }

        public TouchScreenKeyboard(string text, KeyboardLayoutKind keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            TouchScreenKeyboard_InternalConstructorHelperArguments arguments = new TouchScreenKeyboard_InternalConstructorHelperArguments();
            arguments.keyboardType = Convert.ToUInt32(keyboardType);
            arguments.autocorrection = Convert.ToUInt32(autocorrection);
            arguments.multiline = Convert.ToUInt32(multiline);
            arguments.secure = Convert.ToUInt32(secure);
            arguments.alert = Convert.ToUInt32(alert);
            TouchScreenKeyboard_InternalConstructorHelper(ref arguments, text, textPlaceholder);
        }

        // Platform 8 is this player.
        public static bool isSupported
        {
            get
            {
                int platform = Application.platform;
                return platform == 8 || platform == 11 || platform == 21 || platform == 22 || platform == 23;
            }
        }

        public static TouchScreenKeyboard Open(string text, KeyboardLayoutKind keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            return new TouchScreenKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
        }
        public static TouchScreenKeyboard Open(string text, KeyboardLayoutKind keyboardType, bool autocorrection, bool multiline, bool secure, bool alert)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, alert, "");
        }
        public static TouchScreenKeyboard Open(string text, KeyboardLayoutKind keyboardType, bool autocorrection, bool multiline, bool secure)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, false, "");
        }
        public static TouchScreenKeyboard Open(string text, KeyboardLayoutKind keyboardType, bool autocorrection, bool multiline)
        {
            return Open(text, keyboardType, autocorrection, multiline, false, false, "");
        }
        public static TouchScreenKeyboard Open(string text, KeyboardLayoutKind keyboardType, bool autocorrection)
        {
            return Open(text, keyboardType, autocorrection, false, false, false, "");
        }
        public static TouchScreenKeyboard Open(string text, KeyboardLayoutKind keyboardType)
        {
            return Open(text, keyboardType, true, false, false, false, "");
        }
        public static TouchScreenKeyboard Open(string text)
        {
            return Open(text, KeyboardLayoutKind.Default, true, false, false, false, "");
        }

        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        // Moves whenever text may read differently; -1 when no count is kept.
        // A field polling every frame copies the text only when it moved.
        internal extern int textChangeCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool hideInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        // True shows the keyboard again with its options and no text.
        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool done { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool wasCanceled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Screen pixels; x is always 0.
        public static extern Rect area { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool visible { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    // The on-screen keyboard under its iOS name.
    public sealed class iPhoneKeyboard
    {
        internal IntPtr m_Ptr;

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Destroy();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void iPhoneKeyboard_InternalConstructorHelper(string text, string textPlaceholder, int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert);

        ~iPhoneKeyboard() { Destroy(); }

        public iPhoneKeyboard(string text, KeyboardLayoutKind keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            iPhoneKeyboard_InternalConstructorHelper(text, textPlaceholder, (int)keyboardType, autocorrection, multiline, secure, alert);
        }

        public static iPhoneKeyboard Open(string text, KeyboardLayoutKind keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            return new iPhoneKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
        }
        public static iPhoneKeyboard Open(string text, KeyboardLayoutKind keyboardType, bool autocorrection, bool multiline, bool secure, bool alert)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, alert, "");
        }
        public static iPhoneKeyboard Open(string text, KeyboardLayoutKind keyboardType, bool autocorrection, bool multiline, bool secure)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, false, "");
        }
        public static iPhoneKeyboard Open(string text, KeyboardLayoutKind keyboardType, bool autocorrection, bool multiline)
        {
            return Open(text, keyboardType, autocorrection, multiline, false, false, "");
        }
        public static iPhoneKeyboard Open(string text, KeyboardLayoutKind keyboardType, bool autocorrection)
        {
            return Open(text, keyboardType, autocorrection, false, false, false, "");
        }
        public static iPhoneKeyboard Open(string text, KeyboardLayoutKind keyboardType)
        {
            return Open(text, keyboardType, true, false, false, false, "");
        }
        public static iPhoneKeyboard Open(string text)
        {
            return Open(text, KeyboardLayoutKind.Default, true, false, false, false, "");
        }

        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern bool hideInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool done { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Rect area { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool visible { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
