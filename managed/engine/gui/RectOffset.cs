// Four edge offsets (left, right, top, bottom) in native memory: owned by a
// free-standing offset set, or inside a style, which then keeps them alive.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        [NonSerialized] internal IntPtr m_Ptr;
        readonly object m_SourceStyle;

        public RectOffset() { Init(); }

        internal RectOffset(object sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        public RectOffset(int left, int right, int top, int bottom)
        {
            Init();
            this.left = left;
            this.right = right;
            this.top = top;
            this.bottom = bottom;
        }

        ~RectOffset()
        {
            if (m_SourceStyle == null)
            {
                Cleanup();
                m_Ptr = IntPtr.Zero;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        // An offset inside a style changes what the layout keeps of styles.
        public int left { get { return Internal_GetLeft(); } set { Internal_SetLeft(value); Changed(); } }
        public int right { get { return Internal_GetRight(); } set { Internal_SetRight(value); Changed(); } }
        public int top { get { return Internal_GetTop(); } set { Internal_SetTop(value); Changed(); } }
        public int bottom { get { return Internal_GetBottom(); } set { Internal_SetBottom(value); Changed(); } }

        void Changed()
        {
            if (m_SourceStyle != null)
                GUIStyle.LayoutValuesChanged();
        }

        // The script-field reader wrote a stored offset into this one.
        internal void InternalOnAfterDeserialize() { Changed(); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern int Internal_GetLeft();
        [MethodImpl(MethodImplOptions.InternalCall)] extern int Internal_GetRight();
        [MethodImpl(MethodImplOptions.InternalCall)] extern int Internal_GetTop();
        [MethodImpl(MethodImplOptions.InternalCall)] extern int Internal_GetBottom();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetLeft(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetRight(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetTop(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetBottom(int value);
        public extern int horizontal { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int vertical { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Rect AddToRect(Rect rect) { return INTERNAL_CALL_Add(this, ref rect); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_Add(RectOffset self, ref Rect rect);

        public Rect RemoveFromRect(Rect rect) { return INTERNAL_CALL_Remove(this, ref rect); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_Remove(RectOffset self, ref Rect rect);

        public override string ToString()
        {
            return string.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", left, right, top, bottom);
        }
    }
}
