// Placeholder until the audio controller lands: only what the screens call.
using QortaEngine;

public class ClipLibrary : MonoBehaviour
{
    public static void PlaySound(string name) { }
}
