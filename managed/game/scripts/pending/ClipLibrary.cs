// Stand-in until the clip library lands.
using QortaEngine;

public class ClipLibrary : MonoBehaviour
{
    public static void PlaySound(string name) { }
}
