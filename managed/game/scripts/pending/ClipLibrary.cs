// Stands in for the clip library until its branch lands: the plays the bonus
// mode and the progress label ask for.
using QortaEngine;

public class ClipLibrary : MonoBehaviour
{
    public static void PlaySound(string name) { }
    public static void PlayFirstMusic() { }
    public static void PlaySecondMusic() { }
}
