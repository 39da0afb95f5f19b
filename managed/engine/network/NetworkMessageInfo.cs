// What a remote call or a state callback is told about its message.
using System.Runtime.CompilerServices;

// The engine writes these fields from native code.
#pragma warning disable 649

namespace QortaEngine
{
    public struct NetworkMessageInfo
    {
        double m_TimeStamp;
        NetworkPlayer m_Sender;
        NetworkViewID m_ViewID;

        public double timestamp { get { return m_TimeStamp; } }
        public NetworkPlayer sender { get { return m_Sender; } }
        public NetworkView networkView
        {
            get
            {
                if (m_ViewID == NetworkViewID.unassigned)
                {
                    Debug.LogLevel2("No NetworkView is assigned to this NetworkMessageInfo object. Note that this is expected in OnNetworkInstantiate().");
                    return NullNetworkView();
                }
                return NetworkView.Find(m_ViewID);
            }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern NetworkView NullNetworkView();
    }
}
