// A component that can be switched on and off.
namespace QortaEngine
{
    public class Behaviour : Component {}
}
