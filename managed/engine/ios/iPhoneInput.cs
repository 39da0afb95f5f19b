// The device's touches and orientation, under their iOS names.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class iPhoneInput
    {
        // An index outside 0..touchCount-1 throws QortaException "Index out of bounds.".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Touch GetTouch(int index);

        public static extern int touchCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool multiTouchEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int orientation { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static Touch[] touches
        {
            get
            {
                int count = touchCount;
                Touch[] result = new Touch[count];
                for (int i = 0; i < count; ++i)
                    result[i] = GetTouch(i);
                return result;
            }
        }
    }
}
