// The managed face of the GUI clip stack of the current event: clip
// rectangles with scroll offsets, conversions between clip space and absolute
// space, and the GUI transformation matrix.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed partial class GUIClip
    {
        internal static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }

        // Clip space to absolute.
        public static Vector2 UnclipPoint(Vector2 pos) { INTERNAL_CALL_Unclip_Vector2(ref pos); return pos; }

        public static Rect UnclipRect(Rect rect) { INTERNAL_CALL_Unclip_Rect(ref rect); return rect; }

        // Absolute to clip space.
        public static Vector2 ClipPoint(Vector2 absolutePos) { INTERNAL_CALL_Clip_Vector2(ref absolutePos); return absolutePos; }

        public static Rect ClipRect(Rect absoluteRect) { INTERNAL_CALL_Internal_Clip_Rect(ref absoluteRect); return absoluteRect; }

        internal static void SetMatrix(Matrix4x4 m) { INTERNAL_CALL_SetMatrix(ref m); }

        internal static Vector2 AbsoluteMouse()
        {
            Vector2 output;
            Internal_GetAbsoluteMousePosition(out output);
            return output;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Push(ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Pop();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Rect GetTopRect();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 pos);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Rect(ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Clip_Vector2(ref Vector2 absolutePos);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_Clip_Rect(ref Rect absoluteRect);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Reapply();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Matrix4x4 GetMatrix();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(ref Matrix4x4 m);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetAbsoluteMousePosition(out Vector2 output);
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Rect topmostRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Rect visibleRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
