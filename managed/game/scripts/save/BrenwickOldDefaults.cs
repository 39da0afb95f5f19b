// The settings of legacy save reads, as a scene configures them: on wake-up
// the behaviour's fields become the process-wide defaults that every
// BrenwickOldSettings copies when it is made. The legacy password is a
// deployment setting that the start-up scene carries; no password is built in.
using QortaEngine;

public class BrenwickOldDefaults : MonoBehaviour
{
    public string text1 = "brwold";
    public string encryptionPassword = "";
    public string text2 = "brenwick-legacy";
    public string folderForPlatform1 = "";
    public string folderForPlatforms2And7 = "";
    public int bufferSize = 4098;
    public float timeout = 10f;
    public int option;
    public int streamFromFile;
    public BrenwickOldLocation saveLocation = BrenwickOldLocation.PlayerPrefs;

    // Null until a defaults behaviour wakes.
    public static string defaultText1;
    public static string defaultEncryptionPassword;
    public static string defaultText2;
    public static string defaultFolderForPlatform1;
    public static string defaultFolderForPlatforms2And7;
    // Kept for the older format's layout; nothing reads them.
    public static int defaultBufferSize;
    public static float defaultTimeout;
    public static int defaultOption;
    public static int defaultStreamFromFile;
    public static BrenwickOldLocation defaultSaveLocation;

    // A later behaviour overwrites what an earlier one set.
    void Awake()
    {
        defaultText1 = text1;
        defaultEncryptionPassword = encryptionPassword;
        defaultText2 = text2;
        defaultFolderForPlatform1 = folderForPlatform1;
        defaultFolderForPlatforms2And7 = folderForPlatforms2And7;
        defaultBufferSize = bufferSize;
        defaultTimeout = timeout;
        defaultOption = option;
        defaultStreamFromFile = streamFromFile;
        defaultSaveLocation = saveLocation;
    }

    void Update() {}
}
