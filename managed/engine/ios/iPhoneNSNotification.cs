// A script's hold on a platform notification, held like an error.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    public sealed partial class iPhone
    {
        public sealed class NSNotification
        {
            readonly IntPtr m_Self;

            NSNotification(IntPtr self)
            {
                m_Self = self;
                QortaNSObject_RetainObject(self);
            }

            ~NSNotification() { QortaNSObject_ReleaseObject(m_Self); }

            public static NSNotification Create(IntPtr nativeNotification)
            {
                return nativeNotification == IntPtr.Zero ? null : new NSNotification(nativeNotification);
            }

            public string name { get { return Marshal.PtrToStringAnsi(QortaNSNotification_Name(m_Self)); } }

            [DllImport("__Internal")] static extern IntPtr QortaNSNotification_Name(IntPtr notification);
        }
    }
}
