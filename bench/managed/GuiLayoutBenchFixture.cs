// The managed side of the GUI layout benchmark: a behaviour whose GUI method
// lays out 100 buttons with GUILayoutControls in ten rows (horizontal groups) inside a
// vertical group, and one (layout on as well) that calls
// GUI.ButtonContentDefaultStyle at the rectangles the layout produced, kept
// from the first laid-out repaint. Only one of the two is enabled at a time.
using System;
using QortaEngine;

namespace GuiLayoutBench
{
    public class LayoutOwner : MonoBehaviour
    {
        void OnGUI() { Fixture.LaidOut(); }
    }

    public class DirectOwner : MonoBehaviour
    {
        void OnGUI() { Fixture.Direct(); }
    }

    public static class Fixture
    {
        public const int Rows = 10, Columns = 10, Count = Rows * Columns;

        static GUIContent[] s_Contents;
        static Rect[] s_Rects;
        static bool s_Kept;
        static LayoutOwner s_LayoutOwner;
        static DirectOwner s_DirectOwner;
        static int s_Clicks, s_Drawn;

        public static int Prepare(int unused)
        {
            s_Contents = new GUIContent[Count];
            s_Rects = new Rect[Count];
            for (int i = 0; i < Count; ++i)
                s_Contents[i] = new GUIContent("B" + i);
            s_LayoutOwner = new GameObject("GUI layout").AddComponent<LayoutOwner>();
            s_DirectOwner = new GameObject("GUI direct").AddComponent<DirectOwner>();
            s_DirectOwner.enabled = false;
            return 1;
        }

        // 0: the laid-out buttons; 1: GUI.ButtonContentDefaultStyle at their rectangles.
        public static int Select(int side)
        {
            s_LayoutOwner.enabled = side == 0;
            s_DirectOwner.enabled = side == 1;
            return side;
        }

        internal static void LaidOut()
        {
            bool keep = !s_Kept && Event.current.type == GUIEventKind.Paint;
            GUILayoutControls.BeginVertical();
            for (int row = 0; row < Rows; ++row)
            {
                GUILayoutControls.BeginHorizontal();
                for (int column = 0; column < Columns; ++column)
                {
                    int i = row * Columns + column;
                    if (GUILayoutControls.ButtonFromContent(s_Contents[i]))
                        ++s_Clicks;
                    if (keep)
                        s_Rects[i] = GUILayoutUtility.LastReservedRect();
                }
                GUILayoutControls.EndHorizontal();
            }
            GUILayoutControls.EndVertical();
            s_Kept = s_Kept || keep;
            ++s_Drawn;
        }

        internal static void Direct()
        {
            for (int i = 0; i < Count; ++i)
                if (GUI.ButtonContentDefaultStyle(s_Rects[i], s_Contents[i]))
                    ++s_Clicks;
            ++s_Drawn;
        }

        public static int Drawn(int unused) { return s_Drawn; }
        // 1 once the layout's rectangles are kept and differ from one another.
        public static int Kept(int unused) { return s_Kept && s_Rects[0] != s_Rects[Count - 1] ? 1 : 0; }

        public static int HeapBytes(int unused) { return (int)Math.Min(GC.GetTotalMemory(false), int.MaxValue); }
        public static int Collections(int unused) { return GC.CollectionCount(0); }
    }
}
