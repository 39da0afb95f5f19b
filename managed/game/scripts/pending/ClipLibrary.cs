// Stand-in for the scene's clip library until its own branch lands.
using QortaEngine;

public class ClipLibrary : MonoBehaviour
{
    public static void PlaySound(string name) { }
}
