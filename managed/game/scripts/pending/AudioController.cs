// Placeholder until the audio controller lands: only what the screens call.
using QortaEngine;

public class AudioController : MonoBehaviour
{
    public static bool musicOn;

    public static void ToggleMusic() { }
    public static void ToggleSound() { }
}
