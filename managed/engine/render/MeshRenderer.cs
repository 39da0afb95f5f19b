// Draws the mesh of its game object's mesh filter.
namespace QortaEngine
{
    public class MeshRenderer : Renderer {}
}
