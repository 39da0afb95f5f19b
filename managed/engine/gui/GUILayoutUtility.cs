// The internal calls of the window rectangles that automatic layout reads,
// and the layout steps a GUI pass takes (empty until automatic layout lands).
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public partial class GUILayoutUtility
    {
        internal static void SelectCacheForId(int instanceID, bool isWindow) {}
        internal static void BeginPass(int instanceID) {}
        internal static void RunLayout() {}
        internal static void RunLayoutFullScreen() {}
        // A window's layout pass; a forced rectangle gives it an exact width and height.
        internal static void BeginWindowPass(int windowID, GUIStyle style, bool forceRect, float width, float height) {}

        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect Internal_GetWindowRect(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect GetWindowsBounds();
    }
}
