// A script object over a native record that is not an engine object (an
// animation state): its one field holds the record's address, which the
// engine sets to 0 when the record goes, so the reference then reads as gone.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class TrackedReference
    {
        internal IntPtr m_Ptr;

        protected TrackedReference() {}

        static bool Exists(TrackedReference reference) { return (object)reference != null && reference.m_Ptr != IntPtr.Zero; }

        public static bool operator ==(TrackedReference x, TrackedReference y)
        {
            bool xExists = Exists(x);
            bool yExists = Exists(y);
            if (!xExists || !yExists)
                return xExists == yExists;
            return x.m_Ptr == y.m_Ptr;
        }

        public static bool operator !=(TrackedReference x, TrackedReference y) { return !(x == y); }

        public override bool Equals(object other) { return this == (other as TrackedReference); }
        public override int GetHashCode() { return m_Ptr.GetHashCode(); }

        public static implicit operator bool(TrackedReference exists) { return Exists(exists); }
    }
}
