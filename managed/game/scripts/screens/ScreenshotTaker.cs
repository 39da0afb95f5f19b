// Captures the screen to a file in the documents folder through the utility
// plug-in, and puts a captured file into the photo album. Made on first use.
using System.Collections;
using System.IO;
using QortaEngine;

public class ScreenshotTaker : MonoBehaviour
{
    const string kSeparator = "/";
    const string kDuplicate = "ScreenshotTaker: a second taker in the scene is removed.";
    const string kNoFile = "ScreenshotTaker: there is no captured file ";
    const string kNotWritten = "ScreenshotTaker: the capture wrote no file ";

    static ScreenshotTaker s_Instance;

    public static ScreenshotTaker Instance
    {
        get
        {
            if (s_Instance == null)
                new GameObject().AddComponent<ScreenshotTaker>();
            return s_Instance;
        }
    }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
    }

    void OnDestroy()
    {
        if (s_Instance == this)
            s_Instance = null;
    }

    // The capture is reported by what it left in the documents folder: a
    // file from an earlier capture is removed first, so that only this one's
    // counts.
    public IEnumerator Capture(string fileName)
    {
        Debug.LogMessage("ScreenshotTaker: capturing " + fileName);
        string path = Application.persistentDataPath + kSeparator + fileName;
        if (File.Exists(path))
            File.Delete(path);
        yield return RunCoroutine(UtilityPlugin.TakeScreenshotRoutine(this, fileName));
        if (File.Exists(path))
            Debug.LogMessage("ScreenshotTaker: captured " + path);
        else
            Debug.LogLevel1(kNotWritten + fileName);
        yield return null;
    }

    // A file that is not there (a capture that wrote nothing) is not handed
    // to the album, which would fail on it.
    public void SaveToAlbum(string fileName)
    {
        Debug.LogMessage("ScreenshotTaker: saving " + fileName + " to the photo album");
        string path = Application.persistentDataPath + kSeparator + fileName;
        if (!File.Exists(path))
        {
            Debug.LogLevel1(kNoFile + fileName);
            return;
        }
        UtilityPlugin.SaveImageToPhotoAlbum(path);
    }
}
