// The background load of one bundle asset. Its asset is looked up in the
// bundle again on every read.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleRequest : AsyncOperation
    {
        internal AssetBundle m_AssetBundle;
        internal string m_Path;
        internal Type m_Type;

        public Object loadedAsset { get { return m_AssetBundle.Load(m_Path, m_Type); } }
    }
}
