// The internal calls of the window rectangles that automatic layout reads.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public partial class GUILayoutUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect Internal_GetWindowRect(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect GetWindowsBounds();
    }
}
