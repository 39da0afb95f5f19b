// Keeps its game object alive across scene loads.
using QortaEngine;

public class PersistAcrossScenes : MonoBehaviour
{
    void Awake() { DontDestroyOnLoad(gameObject); }
}
