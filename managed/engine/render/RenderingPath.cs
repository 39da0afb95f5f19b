// The lighting path a camera renders with; -1 follows the player settings.
namespace QortaEngine
{
    public enum RenderingPath
    {
        PlayerSettingsPath = -1,
        VertexLit = 0,
        Forward = 1,
        DeferredLighting = 2,
    }
}
