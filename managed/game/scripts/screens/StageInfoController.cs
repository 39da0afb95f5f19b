// The stage info panel: pages through the stages the player has reached, from
// the first to the saved one, each with its picture and texts, the marker on
// the stage the player is on and a counter against the number of stages.
using System;
using System.Globalization;
using QortaEngine;

public class StageInfoController : MonoBehaviour
{
    // The separator is the creature sprite names' one, the counter's the
    // progress label's.
    public const string PictureSeparator = "_";
    public const string PictureSuffix = "_info";
    public const string CounterOpen = "(";
    public const string CounterSeparator = "/";
    public const string CounterClose = ")";
    public const string PanelSound = "stage_panel";
    public const string PageSound = "stage_page";
    const string kDuplicate = "StageInfoController: a second panel in the scene is removed.";
    const string kNoTexts = "StageInfoController: no texts for stage ";

    public GameObject root;
    public UISpriteWidget picture;
    public UITextWidget titleLabel;
    public UITextWidget extraLabel;
    public UITextWidget descriptionLabel;
    public Behaviour currentMarker;
    public UITextWidget counterLabel;
    public string picturePrefix = "";
    public StageTexts[] stageTexts = new StageTexts[0];
    public PagerButton nextButton;
    public PagerButton previousButton;
    public bool isShown;
    public int index = 1;

    // Where the panel's sounds go: the scene's clip library.
    public static Action<string> playSound = ClipLibrary.PlaySound;

    static readonly StageTexts s_NoTexts = new StageTexts { extraKey = "", descriptionKey = "", titleKey = "" };
    static StageInfoController s_Instance;
    public static StageInfoController Instance { get { return s_Instance; } }

    public bool IsShown { get { return isShown; } }
    public bool IsModal { get { return true; } }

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

    static void PlaySound(string name)
    {
        Action<string> play = playSound;
        if (play != null)
            play(name);
    }

    // A damaged save's stage below 1 counts as the first stage.
    static int SavedStage()
    {
        SaveDataController save = SaveDataController.Instance;
        int stage = save != null && save.data != null ? save.data.stage : 1;
        return Math.Max(stage, 1);
    }

    static int StageCount()
    {
        GameDirector director = GameDirector.Instance;
        int[] thresholds = director != null ? director.stageThresholds : null;
        return thresholds != null ? Math.Max(thresholds.Length - 1, 0) : 0;
    }

    public void Show(bool shown) { SetShown(shown); }

    public void SetShown(bool shown)
    {
        isShown = shown;
        root.SetActiveRecursively(shown);
        PlaySound(PanelSound);
        if (!shown)
            return;
        SettingsMenu menu = SettingsMenu.Instance;
        if (menu != null)
            menu.RefreshSoundIcon();
        index = SavedStage();
        ShowEntry();
        UpdatePagerButtons();
    }

    public void OnPagerButton(PagerKind kind)
    {
        switch (kind)
        {
        case PagerKind.Previous:
            if (index != 1)
                PlaySound(PageSound);
            index = Math.Max(index - 1, 1);
            break;
        case PagerKind.Next:
            int saved = SavedStage();
            if (index != saved)
                PlaySound(PageSound);
            index = Math.Min(index + 1, saved);
            break;
        case PagerKind.Close:
            SetShown(false);
            return;
        default:
            return;
        }
        ShowEntry();
        UpdatePagerButtons();
    }

    public void ShowEntry()
    {
        string number = index.ToString(CultureInfo.InvariantCulture);
        picture.spriteName = picturePrefix + PictureSeparator + number + PictureSuffix;
        picture.SnapToPixels();
        StageTexts texts = stageTexts != null && index >= 0 && index < stageTexts.Length ? stageTexts[index] : null;
        if (texts == null)
        {
            Debug.LogLevel1(kNoTexts + number);
            texts = s_NoTexts;
        }
        titleLabel.sourceText = TextTable.TextLookupByKey(texts.titleKey ?? "");
        if (descriptionLabel != null)
            descriptionLabel.sourceText = TextTable.TextLookupByKey(texts.descriptionKey ?? "");
        if (extraLabel != null)
            extraLabel.sourceText = TextTable.TextLookupByKey(texts.extraKey ?? "");
        currentMarker.enabled = index == SavedStage();
        counterLabel.sourceText = CounterOpen + number + CounterSeparator +
                                  StageCount().ToString(CultureInfo.InvariantCulture) + CounterClose;
    }

    public void UpdatePagerButtons()
    {
        nextButton.SetBright(index != SavedStage());
        previousButton.SetBright(index != 1);
    }
}
