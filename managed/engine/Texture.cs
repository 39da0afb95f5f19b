// Textures as scripts see them; the image operations come with the texture bindings.
namespace QortaEngine
{
    public class Texture : Object {}

    public class RenderTexture : Texture {}
}
