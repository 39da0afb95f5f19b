// One entry of the scene's lightmap list: the far and the near lightmap.
namespace QortaEngine
{
    public sealed class LightmapData
    {
        // Filled and read by the engine by these names.
        internal Texture2D m_Lightmap;
        internal Texture2D m_IndirectLightmap;

        public Texture2D farLightmap { get { return m_Lightmap; } set { m_Lightmap = value; } }
        public Texture2D primaryLightmap { get { return m_Lightmap; } set { m_Lightmap = value; } }
        public Texture2D nearLightmap { get { return m_IndirectLightmap; } set { m_IndirectLightmap = value; } }
    }
}
