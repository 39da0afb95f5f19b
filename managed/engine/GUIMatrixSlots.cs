// Where the GUI transformation matrix is read and written by code outside
// the GUI. The managed GUI fills both slots when it starts; until then the
// matrix reads as the identity and writes go nowhere. The slots themselves
// are internal: a script that replaced them would take over every GUI's matrix.
using System;

namespace QortaEngine
{
    public static class GUIMatrixSlots
    {
        internal static Func<Matrix4x4> get;
        internal static Action<Matrix4x4> set;

        public static Matrix4x4 Get() { return get != null ? get() : Matrix4x4.identity; }

        public static void Set(Matrix4x4 matrix)
        {
            if (set != null)
                set(matrix);
        }
    }
}
