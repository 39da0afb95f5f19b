// A set of layers as a bit mask; stored as its 32-bit mask.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public struct LayerMask
    {
        int m_Mask;

        public int maskBits { get { return m_Mask; } set { m_Mask = value; } }

        public static implicit operator int(LayerMask mask) { return mask.m_Mask; }

        public static implicit operator LayerMask(int intVal)
        {
            LayerMask mask;
            mask.m_Mask = intVal;
            return mask;
        }

        // "" with a logged error for a layer outside 0..31.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LayerToName(int layer);

        // -1 when no layer has exactly that name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NameToLayer(string layerName);

        // Layer 0 counts like any other; names without a layer are skipped.
        public static int MaskFromLayerNames(params string[] layerNames)
        {
            int mask = 0;
            foreach (string name in layerNames)
            {
                int layer = NameToLayer(name);
                if (layer != -1)
                    mask |= 1 << layer;
            }
            return mask;
        }
    }
}
