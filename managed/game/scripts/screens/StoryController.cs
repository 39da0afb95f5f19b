// The story viewer: owns the scene's stories and page layouts, starts the
// introduction on the first run and the stage stories at the creature release
// after a stage-up, types each page out and shows the button once the reader
// has had time to read, and remembers every story read to its end in a
// preference. While a story shows, the cross-promotion panel stays closed.
using System;
using System.Collections.Generic;
using QortaEngine;

public class StoryController : MonoBehaviour
{
    // The director reads the introduction's flag under the same key.
    public const string SeenKeyPrefix = "StorySeen";
    public const int IntroductionId = 1;
    const string kPictureFolder = "Story/";
    const string kNextKey = "StoryNext";
    const string kEndKey = "StoryEnd";
    const string kAltEndKey = "StoryEndAlt";
    // Two short names the text table may give English besides its full name.
    static readonly string[] kShortEnglishNames = { "EN", "en" };
    const string kShowButton = "ShowButton";
    const string kCheckPendingStory = "CheckPendingStory";
    const string kDuplicate = "StoryController: a second controller in the scene is removed.";
    const string kDuplicateLayout = "StoryController: a second page layout with id ";
    const string kDuplicateStory = "StoryController: a second story with id ";
    const string kSkipped = " is skipped.";
    const string kMissingLayout = "StoryController: no page layout with id ";
    const string kNoFirstLayout = "StoryController: the first page of story {0} has no layout; the story ends unseen.";
    const string kNoDirector = "StoryController: no game director; the final story cannot be chosen.";

    public List<StoryPageSetting> pageLayouts = new List<StoryPageSetting>();
    public List<StorySetting> stories = new List<StorySetting>();
    public List<StoryPageEntry> currentPages;
    public StorySetting currentStory;
    public StoryPageSetting currentLayout;
    public Dictionary<int, StoryPageSetting> layoutsById = new Dictionary<int, StoryPageSetting>();
    public Dictionary<int, StorySetting> storiesById = new Dictionary<int, StorySetting>();
    public int charsPerSecond = 20;
    public float extraReadSeconds = 2f;
    public float checkDelay = 1f;
    public int pageIndex;
    public bool buttonVisible;
    public bool showing;
    public bool readTimerPending;
    public int storyId;

    static StoryController s_Instance;
    public static StoryController Instance { get { return s_Instance; } }

    // Raised with the story's id once it has been read to its end.
    public static event Action<int> StoryFinished;

    public static string SeenKey(int id) { return SeenKeyPrefix + id; }
    public static bool IsSeen(int id) { return PlayerPrefs.GetInt(SeenKey(id), 0) == 1; }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
        BuildIndexes();
        CrossPromoController panel = CrossPromoController.Instance;
        if (panel != null)
            panel.OpenGate = IsIdle;
        GameDirector.MaxStageReached += OnMaxStageReached;
        GameDirector.StageChanged += OnStageChanged;
        CreaturesResponseController.Released += OnCreatureReleased;
        AppConfigHolder holder = AppConfigHolder.Instance();
        if (holder != null && holder.debugOnly && Debug.isDebugBuild)
        {
            foreach (int id in storiesById.Keys)
                PlayerPrefs.SetIntOrThrow(SeenKey(id), 0);
            PlayerPrefs.Save();
        }
    }

    void OnDestroy()
    {
        if (s_Instance != this)
            return;
        GameDirector.MaxStageReached -= OnMaxStageReached;
        GameDirector.StageChanged -= OnStageChanged;
        CreaturesResponseController.Released -= OnCreatureReleased;
        s_Instance = null;
    }

    public void BuildIndexes()
    {
        foreach (StoryPageSetting layout in pageLayouts)
        {
            if (layout == null)
                continue;
            if (layoutsById.ContainsKey(layout.id))
                Debug.LogLevel1(kDuplicateLayout + layout.id + kSkipped);
            else
                layoutsById.Add(layout.id, layout);
        }
        foreach (StorySetting story in stories)
        {
            if (story == null)
                continue;
            if (storiesById.ContainsKey(story.id))
                Debug.LogLevel1(kDuplicateStory + story.id + kSkipped);
            else
                storiesById.Add(story.id, story);
        }
    }

    // The introduction. A scene without one leaves the panel alone: closing it
    // here would keep it closed with no story's end to open it again.
    void Start()
    {
        Debug.LogMessage("StoryController: checking the introduction");
        if (IsSeen(IntroductionId) || !storiesById.ContainsKey(IntroductionId))
            return;
        CrossPromoController panel = CrossPromoController.Instance;
        if (panel != null)
            panel.SetState(PromoPanelState.Closing);
        storyId = IntroductionId;
        StartStory();
    }

    public void OnMaxStageReached()
    {
        GameDirector director = GameDirector.Instance;
        if (director == null || director.stageThresholds == null)
        {
            Debug.LogLevel1(kNoDirector);
            return;
        }
        storyId = director.stageThresholds.Length;
        CheckPendingStory();
    }

    // The stage's story waits for the next creature release.
    public void OnStageChanged(int stage) { storyId = stage; }

    public void OnCreatureReleased() { Invoke(kCheckPendingStory, checkDelay); }

    public void CheckPendingStory()
    {
        if (storiesById.ContainsKey(storyId) && !showing && !IsSeen(storyId))
            StartStory();
    }

    // A story in progress stays the one drawn and ended, whatever story a
    // stage-up meanwhile queued in storyId.
    void StartStory()
    {
        pageIndex = 0;
        currentStory = null;
        ShowCurrentPage(true);
    }

    public void ShowCurrentPage(bool show)
    {
        StorySetting story = currentStory;
        bool starting = story == null;
        if (starting && !storiesById.TryGetValue(storyId, out story))
            return;
        showing = show;
        currentStory = story;
        currentPages = story.pages ?? new List<StoryPageEntry>();
        StoryPageEntry page = pageIndex < currentPages.Count ? currentPages[pageIndex] : null;
        StoryPageSetting layout;
        if (page != null && layoutsById.TryGetValue(page.layoutId, out layout))
        {
            currentLayout = layout;
        }
        else if (starting)
        {
            // The layout of an earlier story is hidden: a page drawn into it
            // would leave an invisible story blocking the game.
            EndUnseen(story);
            return;
        }
        else
        {
            Debug.LogLevel1(kMissingLayout + (page != null ? page.layoutId.ToString() : "(no page)"));
        }
        if (currentLayout != null && currentLayout.root != null)
            currentLayout.root.SetActive(show);
        if (show && pageIndex < currentPages.Count)
        {
            SetButton(false);
            FillPage(true);
            CancelInvoke(kShowButton);
            Invoke(kShowButton, ReadingSeconds(PageText()) + extraReadSeconds);
        }
    }

    void EndUnseen(StorySetting story)
    {
        Debug.LogLevel1(string.Format(kNoFirstLayout, story.id));
        showing = false;
        currentStory = null;
        OpenPanel();
    }

    float ReadingSeconds(string text) { return text.Length / (float)CharsPerSecond(); }

    StoryPageEntry CurrentPage() { return currentPages[pageIndex]; }

    string PageText()
    {
        StoryPageEntry page = CurrentPage();
        return (page != null ? TextTable.TextLookupByKey(page.textKey) : null) ?? "";
    }

    public void FillPage(bool animated)
    {
        StoryPageEntry page = CurrentPage();
        UITextWidget label = currentLayout.textLabel;
        if (label != null)
        {
            GameObject owner = label.gameObject;
            if (animated)
            {
                label.enabled = false;
                TypewriterEffect typewriter = owner.GetComponent<TypewriterEffect>() ?? owner.AddComponent<TypewriterEffect>();
                typewriter.revealRate = CharsPerSecond();
            }
            else
            {
                TypewriterEffect typewriter = owner.GetComponent<TypewriterEffect>();
                if (typewriter != null)
                {
                    typewriter.enabled = false;
                    DestroyImmediateDefault(typewriter);
                }
            }
            label.sourceText = PageText();
            label.enabled = true;
        }
        string picture = page != null ? page.pictureName : null;
        Texture texture = string.IsNullOrEmpty(picture) ? null : Resources.LoadDefaultType(kPictureFolder + picture) as Texture;
        if (currentLayout.picture != null)
            currentLayout.picture.texture = texture;
        if (!animated && !readTimerPending)
        {
            readTimerPending = true;
            CancelInvoke(kShowButton);
            Invoke(kShowButton, extraReadSeconds);
        }
    }

    public void ShowButton()
    {
        Debug.LogMessage("StoryController: the reader may go on");
        readTimerPending = false;
        SetButton(true);
    }

    public void SetButton(bool visible)
    {
        buttonVisible = visible;
        UITextWidget label = currentLayout != null ? currentLayout.buttonLabel : null;
        if (label == null)
            return;
        if (pageIndex < currentPages.Count - 1)
            label.sourceText = TextTable.TextLookupByKey(kNextKey);
        else if (currentStory.hasEndLabel)
            label.sourceText = TextTable.TextLookupByKey(kEndKey);
        else if (currentStory.hasAltEndLabel)
            label.sourceText = TextTable.TextLookupByKey(kAltEndKey);
        label.enabled = visible;
    }

    // A tap reaches a hidden story only from a stale relay: nothing to turn.
    public void OnTap()
    {
        if (!showing)
            return;
        if (buttonVisible)
            NextPage();
        else
            FillPage(false);
    }

    public void NextPage()
    {
        if (pageIndex + 1 >= currentPages.Count)
        {
            Finish();
            return;
        }
        ShowCurrentPage(false);
        ++pageIndex;
        ShowCurrentPage(true);
    }

    public void Finish()
    {
        int id = currentStory.id;
        PlayerPrefs.SetIntOrThrow(SeenKey(id), 1);
        PlayerPrefs.Save();
        ShowCurrentPage(false);
        currentStory = null;
        OpenPanel();
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.ShowWelcomeOnce();
        Action<int> finished = StoryFinished;
        if (finished != null)
            finished(id);
    }

    static void OpenPanel()
    {
        CrossPromoController panel = CrossPromoController.Instance;
        if (panel != null)
            panel.SetState(PromoPanelState.Opening);
    }

    // English reads at the full speed, other languages at half. Never below
    // one character a second: a speed of 0 would type nothing and never
    // show the button.
    public int CharsPerSecond()
    {
        string language = TextTable.CurrentLanguage;
        bool english = language == UiLiterals.DefaultLanguage || Array.IndexOf(kShortEnglishNames, language) >= 0;
        return Math.Max(1, english ? charsPerSecond : charsPerSecond / 2);
    }

    public bool IsIdle() { return !showing; }
}
