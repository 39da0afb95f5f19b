// The script side of the game's own native plug-in: opening a URL through the
// application shell.
using System.Runtime.InteropServices;
using QortaEngine;

public class NativeCallController : MonoBehaviour
{
    public static NativeCallController instance;

    [DllImport("__Internal", EntryPoint = "OpenURL")]
    static extern bool NativeOpenURL(string url);

    public static NativeCallController Instance() { return instance; }

    void Start() { instance = this; }

    public void OpenURL(string url) { NativeOpenURL(url); }
}
