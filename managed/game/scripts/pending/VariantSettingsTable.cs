// Stand-in for the build variants' table until its own branch lands: the
// creature look-ups.
using QortaEngine;

public class VariantSettingsTable : MonoBehaviour
{
    public static VariantSettingsTable Instance { get { return null; } }

    public static bool GetCanRoam(string id) { return false; }
    public static string GetCreaturePrefix(string id) { return null; }
    public static string GetAltCreaturePrefix(string id) { return null; }
    public static int GetArtFacesRight() { return 0; }
}
