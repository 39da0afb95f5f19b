// The networking types that script message signatures name: the stream of a
// synchronised view, the details of a received message, and the attribute
// that marks a remote-callable method. Their operations come with the
// networking bindings.
using System;

// The engine writes these fields from native code.
#pragma warning disable 169, 649

namespace QortaEngine
{
    public sealed class BitStream
    {
        internal IntPtr m_Ptr;
    }

    public struct NetworkMessageInfo
    {
        double m_TimeStamp;
        int m_Sender;
        int m_ViewID;
    }

    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class RPC : Attribute {}
}
