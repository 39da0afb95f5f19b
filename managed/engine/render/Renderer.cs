// What draws a game object; the drawing settings come with the rendering API.
namespace QortaEngine
{
    public class Renderer : Component {}
}
