// An object's place in the scene: position, rotation, scale and its parent.
namespace QortaEngine
{
    public class Transform : Component {}
}
