// The base class of script components: the engine calls its message methods
// (Awake, Start, Update ...) by name, so the class itself declares none.
namespace QortaEngine
{
    public class MonoBehaviour : Behaviour
    {
        public static void print(object message) { Debug.Log(message); }
    }
}
