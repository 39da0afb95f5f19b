// Destroys its own game object, particle system and all, at once from the
// first particle collision message it hears, while the system is still
// sending that frame's messages.
using QortaEngine;

public class DemoParticleCollisionBreaker : MonoBehaviour
{
    void OnParticleCollision(GameObject other)
    {
        string name = gameObject.name;
        Object.DestroyImmediateDefault(gameObject);
        Debug.LogMessage("DemoParticleCollisionBreaker destroyed " + name);
    }
}
