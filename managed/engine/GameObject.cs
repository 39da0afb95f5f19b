// The scene object that components belong to.
namespace QortaEngine
{
    public sealed class GameObject : Object {}
}
