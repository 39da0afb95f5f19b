// Sits on the serializer's start-up prefab beside TolqDefaults: fills the
// handler table when the prefab is instantiated, before any save or load goes
// on, and then removes its own game object.
using QortaEngine;

public class TolqStartup : MonoBehaviour
{
    void Awake()
    {
        SaveTypeRegistration.RegisterSaveTypes();
    }

    void Start()
    {
        if (Application.isEditor)
            DestroyImmediateDefault(gameObject);
        else
            DestroyNoDelay(gameObject);
    }
}
