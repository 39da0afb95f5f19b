// Logs the screen's density as a script reads it at start:
// "DemoScreenDensity: Screen.dpi <value>".
using System.Globalization;
using QortaEngine;

public class DemoScreenDensity : MonoBehaviour
{
    void Start()
    {
        Debug.LogMessage("DemoScreenDensity: Screen.dpi " + Screen.dpi.ToString("R", CultureInfo.InvariantCulture));
    }
}
