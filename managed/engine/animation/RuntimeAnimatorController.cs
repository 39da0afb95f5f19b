// What an Animator plays: a state-machine controller, or an override of one.
namespace QortaEngine
{
    public class RuntimeAnimatorController : Object
    {
        internal RuntimeAnimatorController() {}
    }
}
