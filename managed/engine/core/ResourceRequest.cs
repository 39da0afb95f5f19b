// The background load of a resource path. Its asset is loaded again from the
// stored path and type on every read, so keep what one read gives.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class ResourceRequest : AsyncOperation
    {
        internal string m_Path;
        internal Type m_Type;

        public Object loadedAsset { get { return Resources.Load(m_Path, m_Type); } }
    }
}
