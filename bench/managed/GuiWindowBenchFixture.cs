// The managed side of the GUI window benchmark: a behaviour whose GUI method
// draws a window of 50 buttons and 50 labels through GUI, and one whose GUI
// method makes the same native calls directly: the button and label cores
// with the same rectangles, styles and contents, the style addresses read
// once. Only one of the two is enabled at a time.
using System;
using System.Reflection;
using QortaEngine;

namespace GuiWindowBench
{
    public class WindowOwner : MonoBehaviour
    {
        void OnGUI() { Fixture.s_Window = GUI.WindowContent(1, Fixture.s_Window, Fixture.DrawControls, Fixture.s_Title); }
    }

    public class DirectOwner : MonoBehaviour
    {
        void OnGUI() { Fixture.DirectControls(); }
    }

    public static class Fixture
    {
        public const int Count = 50;
        const BindingFlags kAny = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        internal static Rect s_Window = new Rect(10f, 10f, 400f, 1100f);
        internal static GUIContent s_Title = new GUIContent("Bench");
        static Rect[] s_Buttons, s_Labels, s_DirectButtons, s_DirectLabels;
        static GUIContent[] s_ButtonContents, s_LabelContents;
        static WindowOwner s_WindowOwner;
        static DirectOwner s_DirectOwner;
        static Func<Rect, GUIContent, IntPtr, bool> s_DoButton;
        static Action<Rect, GUIContent, IntPtr> s_DoLabel;
        static FieldInfo s_StylePointer;
        static IntPtr s_ButtonStyle, s_LabelStyle;
        static int s_Clicks, s_Drawn;

        // The two behaviours, the window's enabled; 1 when the GUI's cores were found.
        public static int Prepare(int unused)
        {
            s_Buttons = new Rect[Count];
            s_Labels = new Rect[Count];
            s_DirectButtons = new Rect[Count];
            s_DirectLabels = new Rect[Count];
            s_ButtonContents = new GUIContent[Count];
            s_LabelContents = new GUIContent[Count];
            for (int i = 0; i < Count; ++i)
            {
                s_Buttons[i] = new Rect(10f, 20f + i * 20f, 150f, 18f);
                s_Labels[i] = new Rect(180f, 20f + i * 20f, 150f, 18f);
                // The window's origin, so the direct calls land on the same screen pixels.
                s_DirectButtons[i] = new Rect(s_Buttons[i].x + s_Window.x, s_Buttons[i].y + s_Window.y, 150f, 18f);
                s_DirectLabels[i] = new Rect(s_Labels[i].x + s_Window.x, s_Labels[i].y + s_Window.y, 150f, 18f);
                s_ButtonContents[i] = new GUIContent("Button " + i);
                s_LabelContents[i] = new GUIContent("Label " + i);
            }
            MethodInfo button = typeof(GUI).GetMethod("DoButton", kAny, null, new[] { typeof(Rect), typeof(GUIContent), typeof(IntPtr) }, null);
            MethodInfo label = typeof(GUI).GetMethod("DoLabel", kAny, null, new[] { typeof(Rect), typeof(GUIContent), typeof(IntPtr) }, null);
            s_StylePointer = typeof(GUIStyle).GetField("m_Ptr", kAny);
            if (button == null || label == null || s_StylePointer == null)
                return 0;
            s_DoButton = (Func<Rect, GUIContent, IntPtr, bool>)Delegate.CreateDelegate(typeof(Func<Rect, GUIContent, IntPtr, bool>), button);
            s_DoLabel = (Action<Rect, GUIContent, IntPtr>)Delegate.CreateDelegate(typeof(Action<Rect, GUIContent, IntPtr>), label);
            s_WindowOwner = new GameObject("GUI window").AddComponent<WindowOwner>();
            s_DirectOwner = new GameObject("GUI direct").AddComponent<DirectOwner>();
            s_DirectOwner.enabled = false;
            return 1;
        }

        // 0: the window through GUI; 1: the direct calls.
        public static int Select(int side)
        {
            s_WindowOwner.enabled = side == 0;
            s_DirectOwner.enabled = side == 1;
            return side;
        }

        internal static void DrawControls(int id)
        {
            for (int i = 0; i < Count; ++i)
            {
                if (GUI.ButtonContentDefaultStyle(s_Buttons[i], s_ButtonContents[i]))
                    ++s_Clicks;
                GUI.LabelContentDefaultStyle(s_Labels[i], s_LabelContents[i]);
            }
            ++s_Drawn;
        }

        internal static void DirectControls()
        {
            if (s_ButtonStyle == IntPtr.Zero)
            {
                GUISkin skin = GUI.skin;
                s_ButtonStyle = (IntPtr)s_StylePointer.GetValue(skin.ButtonStyle);
                s_LabelStyle = (IntPtr)s_StylePointer.GetValue(skin.LabelStyle);
            }
            for (int i = 0; i < Count; ++i)
            {
                if (s_DoButton(s_DirectButtons[i], s_ButtonContents[i], s_ButtonStyle))
                    ++s_Clicks;
                s_DoLabel(s_DirectLabels[i], s_LabelContents[i], s_LabelStyle);
            }
            ++s_Drawn;
        }

        // How many times the controls were drawn (both sides), and clicked.
        public static int Drawn(int unused) { return s_Drawn; }
        public static int Clicks(int unused) { return s_Clicks; }

        // The managed heap in use, in bytes, and the collections so far.
        public static int HeapBytes(int unused) { return (int)Math.Min(GC.GetTotalMemory(false), int.MaxValue); }
        public static int Collections(int unused) { return GC.CollectionCount(0); }
    }
}
