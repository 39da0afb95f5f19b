// A two-dimensional image; its pixel operations come with the texture bindings.
namespace QortaEngine
{
    public class Texture2D : Texture {}
}
