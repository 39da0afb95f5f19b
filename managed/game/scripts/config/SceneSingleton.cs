// The game's controllers are scene singletons: the first to wake keeps the
// post, and a second one in the scene removes its own game object at once,
// before it subscribes to anything or touches shared state.
using QortaEngine;

public static class SceneSingleton
{
    // Whether `self` woke as a second live object of its type; such a one is
    // warned about and its game object is destroyed before this returns.
    public static bool IsSecond<T>(T self, string warning) where T : MonoBehaviour
    {
        if (Object.FindObjectsOfType(typeof(T)).Length < 2)
            return false;
        Debug.LogLevel1(warning);
        Object.DestroyImmediateDefault(self.gameObject);
        return true;
    }
}
