// The settings buttons' receiver: the sound switch (music and sound together)
// with its icon, and the game's web page.
using QortaEngine;

public class SettingsMenu : MonoBehaviour
{
    const string kDuplicate = "SettingsMenu: a second menu in the scene is removed.";
    public const string NoPageWarning = "SettingsMenu: no web page is set; the tap opens nothing.";

    public SettingsButton soundButton;

    static SettingsMenu s_Instance;
    public static SettingsMenu Instance { get { return s_Instance; } }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
    }

    // The switch lives on the always-visible bottom row: a sound switched
    // off in an earlier run shows so from the first frame.
    void Start() { RefreshSoundIcon(); }

    void OnDestroy()
    {
        if (s_Instance == this)
            s_Instance = null;
    }

    public void RefreshSoundIcon()
    {
        if (soundButton != null)
            soundButton.SetSoundIcon(AudioController.musicOn);
    }

    // The holder lives in the start-up scene and goes when the play field
    // loads; the configuration it made active stays and carries the page.
    static string PageUrl()
    {
        AppConfigHolder holder = AppConfigHolder.Instance();
        if (holder != null && !string.IsNullOrEmpty(holder.pageUrl))
            return holder.pageUrl;
        AppConfig config = AppConfigHolder.ActiveConfig();
        return config != null ? config.webPageUrl : null;
    }

    public void OnAction(int action)
    {
        switch (action)
        {
        case 0:
            AudioController.ToggleMusic();
            AudioController.ToggleSound();
            RefreshSoundIcon();
            break;
        case 1:
            string page = PageUrl();
            if (string.IsNullOrEmpty(page))
                Debug.LogLevel1(NoPageWarning);
            else
                UtilityPlugin.ShowWebPage(page, true);
            break;
        }
    }
}
