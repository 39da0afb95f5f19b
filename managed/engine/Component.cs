// The base of everything a game object carries.
namespace QortaEngine
{
    public class Component : Object {}
}
