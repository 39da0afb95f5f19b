// The process-wide defaults every new settings object starts from, and the rule
// that picks the default storage location per platform.
using QortaEngine;

public class TolqDefaults : MonoBehaviour
{
    // Web-player-like platforms keep their saves in the preference store.
    const int kWebPlayerPlatform = 3;
    const int kSecondWebPlayerPlatform = 5;

    static TolqLocation s_StoredLocation = TolqLocation.File;

    public static int defaultStreamToFile = 0;
    public static string defaultFirstPlatformFolder = "";
    public static string defaultSecondPlatformFolder = "";
    public static bool defaultEncrypt = false;
    // Passwords and user names are deployment settings, set through the
    // start-up prefab or per settings object: none is built in.
    public static string defaultEncryptionPassword = "";
    public static TolqEncryptionType defaultEncryptionType = TolqEncryptionType.Cipher;
    public static string defaultWebUsername = "";
    public static string defaultWebPassword = "";
    public static string defaultWebFilename = "tolq.sav";
    // Not a power of two: the copy chunk size the stored saves were made with.
    public static int defaultBufferSize = 4098;

    public static TolqLocation defaultLocation
    {
        get
        {
            if (Application.isWebPlayer || IsWebPlayerLike(Application.platform))
                return TolqLocation.PlayerPrefs;
            return s_StoredLocation;
        }
        set { s_StoredLocation = value; }
    }

    internal static bool IsWebPlayerLike(int platform)
    {
        return platform == kWebPlayerPlatform || platform == kSecondWebPlayerPlatform;
    }
}
