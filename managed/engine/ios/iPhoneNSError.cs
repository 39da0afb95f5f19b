// A script's hold on a platform error: one retain from creation until the
// wrapper is collected; a zero pointer never becomes a wrapper.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    public sealed partial class iPhone
    {
        public sealed class NSError
        {
            readonly IntPtr m_Self;

            NSError(IntPtr self)
            {
                m_Self = self;
                QortaNSObject_RetainObject(self);
            }

            ~NSError() { QortaNSObject_ReleaseObject(m_Self); }

            public static NSError Create(IntPtr nativeError) { return nativeError == IntPtr.Zero ? null : new NSError(nativeError); }

            public int code { get { return QortaNSError_Code(m_Self); } }
            public string localizedDescription { get { return Marshal.PtrToStringAnsi(QortaNSError_Description(m_Self)); } }
            public string localizedFailureReason { get { return Marshal.PtrToStringAnsi(QortaNSError_Reason(m_Self)); } }

            [DllImport("__Internal")] static extern int QortaNSError_Code(IntPtr error);
            [DllImport("__Internal")] static extern IntPtr QortaNSError_Description(IntPtr error);
            [DllImport("__Internal")] static extern IntPtr QortaNSError_Reason(IntPtr error);
        }
    }
}
