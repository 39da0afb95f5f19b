// The main screen's menu actions: 0 the stage information panel, 1 and 2 a
// screenshot confirmed by the message popup, 3 the game's web page, 4 nothing,
// 5 the bonus mode through its gauge. No action runs while a panel, the
// popup, a story or the stage celebration is in the way.
using System.Collections;
using QortaEngine;

public class MenuActionController : MonoBehaviour
{
    public const string ScreenshotFileName = "screenshot.png";
    const string kSound = "tap";
    const string kScreenshotTextKey = "MenuScreenshotText";
    const string kScreenshotAltTextKey = "MenuScreenshotAlt";
    const string kScreenshotEvent = "Screenshot taken";
    const string kWebPageEvent = "Web page opened";
    const string kFirstConfirmEvent = "Screenshot confirmed";
    const string kSecondConfirmEvent = "Screenshot alt confirmed";
    const string kDuplicate = "MenuActionController: a second controller in the scene is removed.";
    const string kNoConfig = "MenuActionController: no active configuration; the web page stays closed.";
    public const string NoPageWarning = "MenuActionController: no web page is set; the tap opens nothing.";

    public StageInfoController stageInfo;
    public MessagePopup messagePopup;
    public int lastScreenshotAction;

    static MenuActionController s_Instance;
    public static MenuActionController Instance { get { return s_Instance; } }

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

    public void RunAction(int action) { RunCoroutine(ActionRoutine(action)); }

    IEnumerator ActionRoutine(int action)
    {
        if (!CanAct())
            yield break;
        switch (action)
        {
        case 0:
            ClipLibrary.PlaySound(kSound);
            if (stageInfo != null)
                stageInfo.Show(true);
            break;
        case 1:
            yield return RunCoroutine(TakeScreenshot());
            AnalyticsController.LogEvent(kScreenshotEvent);
            ShowMessage(kScreenshotTextKey);
            lastScreenshotAction = 0;
            break;
        case 2:
            yield return RunCoroutine(TakeScreenshot());
            ShowMessage(kScreenshotAltTextKey);
            lastScreenshotAction = 1;
            break;
        case 3:
            OpenWebPage();
            break;
        case 5:
            BonusModeController bonus = BonusModeController.Instance;
            BonusGaugeButton gauge = BonusGaugeButton.Instance;
            if (bonus != null && !bonus.isActive && gauge != null)
                gauge.OnTapped();
            break;
        }
    }

    void OpenWebPage()
    {
        AdController ads = AdController.Instance();
        if (ads != null && ads.IsShowingAny())
            return;
        AppConfig config = AppConfigHolder.ActiveConfig();
        if (config == null)
        {
            Debug.LogLevel1(kNoConfig);
            return;
        }
        // A tap must never vanish silently: an empty address is said so.
        if (string.IsNullOrEmpty(config.webPageUrl))
        {
            Debug.LogLevel1(NoPageWarning);
            return;
        }
        AnalyticsController.LogEvent(kWebPageEvent);
        ClipLibrary.PlaySound(kSound);
        Application.OpenURL(config.webPageUrl);
    }

    void ShowMessage(string key)
    {
        if (messagePopup != null)
            messagePopup.Show(TextTable.TextLookupByKey(key));
    }

    public IEnumerator TakeScreenshot()
    {
        yield return RunCoroutine(ScreenshotTaker.Instance.Capture(ScreenshotFileName));
    }

    public bool CanAct()
    {
        if (stageInfo != null && stageInfo.isShown)
            return false;
        if (messagePopup != null && messagePopup.IsShown())
            return false;
        StageCelebration celebration = StageCelebration.Instance;
        if (celebration != null && celebration.IsPlaying())
            return false;
        CrossPromoController panel = CrossPromoController.Instance;
        if (panel != null && !panel.IsNotExpanded)
            return false;
        StoryController stories = StoryController.Instance;
        return stories == null || stories.IsIdle();
    }

    public void OnMessageConfirmed()
    {
        if (lastScreenshotAction == 0)
            AnalyticsController.LogEvent(kFirstConfirmEvent);
        else if (lastScreenshotAction == 1)
            AnalyticsController.LogEvent(kSecondConfirmEvent);
    }
}
