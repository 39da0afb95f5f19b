// The process-wide defaults every new settings object starts from, the rule
// that picks the default storage location per platform, and the behaviour of
// the start-up prefab through which a deployment configures them.
using QortaEngine;

public class TolqDefaults : MonoBehaviour
{
    // What the prefab's author sets; copied into the defaults on wake-up.
    public string firstPlatformFolder;
    public string secondPlatformFolder;
    public string encryptionPassword;
    public string webUsername;
    public string webPassword;
    public int streamToFile;
    public bool encrypt;
    public int encryptionType;
    // Set before the behaviour's base constructor runs.
    public int bufferSize = kDefaultBufferSize;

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
    const int kDefaultBufferSize = 4098;
    public static int defaultBufferSize = kDefaultBufferSize;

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

    // The web file name is never configured here. Texts the prefab leaves
    // unset read as empty: the folder rules test their length.
    void Awake()
    {
        s_StoredLocation = IsWebPlayerLike(Application.platform) ? TolqLocation.PlayerPrefs : TolqLocation.File;
        defaultStreamToFile = streamToFile;
        defaultEncrypt = encrypt;
        defaultEncryptionPassword = encryptionPassword ?? "";
        defaultEncryptionType = (TolqEncryptionType)encryptionType;
        defaultWebUsername = webUsername ?? "";
        defaultWebPassword = webPassword ?? "";
        defaultBufferSize = bufferSize;
        defaultFirstPlatformFolder = firstPlatformFolder ?? "";
        defaultSecondPlatformFolder = secondPlatformFolder ?? "";
    }

    internal static bool IsWebPlayerLike(int platform)
    {
        return platform == kWebPlayerPlatform || platform == kSecondWebPlayerPlatform;
    }
}
