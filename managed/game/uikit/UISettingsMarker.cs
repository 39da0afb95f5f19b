// Carries five stored settings for the scenes that hold it and keeps its
// object under the settings tag (one of the tags the data builder stores).
using QortaEngine;

public class UISettingsMarker : MonoBehaviour
{
    public bool settingFlag = true;
    public float settingMin = -100f;
    public float settingMax = 100f;
    public int settingWhole = 35;
    public float settingSize = 30f;

    void Awake()
    {
        if (gameObject.tag != UiLiterals.SettingsTag)
            gameObject.tag = UiLiterals.SettingsTag;
    }
}
