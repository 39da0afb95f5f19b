// The off-mesh link an agent stands on or comes to next; every field zero
// when there is none.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public struct OffMeshLinkData
    {
#pragma warning disable 0649 // filled by the engine
        int m_Valid;
        int m_Activated;
        int m_InstanceID;
        int m_LinkType;
        Vector3 m_StartPos;
        Vector3 m_EndPos;
#pragma warning restore 0649

        public bool valid { get { return m_Valid != 0; } }
        public bool activated { get { return m_Activated != 0; } }
        public int linkType { get { return m_LinkType; } }
        public Vector3 startPos { get { return m_StartPos; } }
        public Vector3 endPos { get { return m_EndPos; } }
        // The component that owns the link; null for a baked link without one.
        public OffMeshLink offMeshLink { get { return GetOffMeshLinkInternal(m_InstanceID); } }

        [MethodImpl(MethodImplOptions.InternalCall)] internal extern OffMeshLink GetOffMeshLinkInternal(int instanceID);
    }
}
