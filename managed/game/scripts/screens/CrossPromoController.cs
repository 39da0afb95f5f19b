// The cross-promotion panel: other applications shown inside the game, as a
// collapsed strip of featured cards or an expanded catalogue of category tabs
// and pages. It opens whenever the game data is (re)loaded and lives for the
// whole run. A tapped application is launched when the device has it and its
// store page is opened otherwise; every address from the game data reaches the
// system through the engine's URL opener (the shell checks the scheme).
using System;
using System.Collections.Generic;
using QortaEngine;

public enum PromoPanelState
{
    Hidden = 0,
    Collapsed = 1,
    Expanded = 2,
    Closing = 3,
    Opening = 4
}

public class CrossPromoController : MonoBehaviour
{
    public const string PanelEvent = "CrossPromo";
    public const string AppEvent = "CrossPromoApp";
    public const string CategoryKey = "category";
    public const string LaunchedPrefix = "launched:";
    public const string StorePrefix = "store:";
    public const string NotInstalledPrefix = "notInstalled:";
    const string kDuplicate = "CrossPromoController: a second panel in the scene is removed.";
    const string kDuplicateCategory = "CrossPromoController: a second category with one key is ignored: ";
    const string kNotInstalled = "CrossPromoController: not installed, the store page opens for ";
    public const string NoStorePageWarning = "CrossPromoController: no store page is set for ";
    const float kOpenSeconds = 1f;
    const float kSettleSeconds = 0.25f;

    public PromoData data;
    public Dictionary<string, List<QVUnitData>> unitsByCategory = new Dictionary<string, List<QVUnitData>>();
    public Dictionary<QVType, List<QVUnitData>> unitsByType = new Dictionary<QVType, List<QVUnitData>>();
    public Dictionary<string, QVCategoryProfile> categoriesByKey = new Dictionary<string, QVCategoryProfile>();
    public List<QVCategoryProfile> categories = new List<QVCategoryProfile>();
    Func<bool> openGate;
    public GameObject root;
    public GridLayout featuredGrid;
    public GameObject featuredRoot;
    public Component featuredContainer;
    public List<PromoAppCard> featuredCards = new List<PromoAppCard>();
    public GameObject categoryButtonPrefab;
    public GameObject singlePageRoot;
    public GridLayout categoryGrid;
    public PromoAppCard singleCard;
    public PromoAppCard spotlightCard;
    public GameObject categoryRoot;
    public GameObject gridPageRoot;
    public Component gridContainer;
    public List<PromoAppCard> gridCards = new List<PromoAppCard>();
    public Component arrow;
    public UIAlphaTween panelTween;
    public PromoNavButton previousButton;
    public PromoNavButton nextButton;
    public float hiddenValue;
    public float shownValue = 1f;
    public float restValue = 1f;
    public string selectedCategoryKey = "";
    public PromoPanelState state;
    public int page;
    public int pageCount;

    static CrossPromoController s_Instance;
    public static CrossPromoController Instance { get { return s_Instance; } }

    public static event Action Opened;
    public static event Action Hidden;
    public static event Action Closing;
    public static event Action Collapsed;
    public static event Action Expanded;

    // Consulted before the panel opens: a story on screen keeps it closed.
    public Func<bool> OpenGate { set { openGate = value; } }

    public bool IsNotExpanded { get { return state != PromoPanelState.Expanded; } }
    public bool IsBusy { get { return false; } }

    static void Raise(Action handlers)
    {
        if (handlers != null)
            handlers();
    }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
        DontDestroyOnLoad(gameObject);
        RemoteDataController.OnDataChecked += OnDataLoaded;
        RemoteDataController.OnOffline += OnDataOffline;
    }

    // A data set announced before this start (the offline check answers at
    // once, from whichever start runs first) has opened the panel already.
    // Offline, that announcement can come in the start-up scene before this
    // panel exists: a panel that starts without data takes the holder's
    // current data as the announcement would have given it.
    void Start()
    {
        if (data == null)
            ReceiveData();
    }

    void OnDestroy()
    {
        RemoteDataController.OnDataChecked -= OnDataLoaded;
        RemoteDataController.OnOffline -= OnDataOffline;
        if (s_Instance == this)
            s_Instance = null;
    }

    void OnApplicationPause(bool paused)
    {
        if (!paused && state == PromoPanelState.Collapsed)
            FillFeatured();
    }

    // Whether the back end answered or the device is offline, the locally held
    // game data is the current one.
    public void OnDataLoaded(bool ok) { ReceiveData(); }
    public void OnDataOffline() { ReceiveData(); }

    public void ReceiveData()
    {
        data = GameDataHolder.Instance().GetPromotion() ?? new PromoData();
        BuildIndexes();
        if (openGate != null && !openGate())
        {
            SetState(PromoPanelState.Closing);
            return;
        }
        root.SetActive(true);
        SetState(PromoPanelState.Opening);
    }

    // Each data set replaces the one before: the indexes start empty, or every
    // update would add its units again and double the pages.
    public void BuildIndexes()
    {
        unitsByCategory.Clear();
        unitsByType.Clear();
        categoriesByKey.Clear();
        List<QVUnitData> units = data.units ?? new List<QVUnitData>();
        foreach (QVUnitData unit in units)
        {
            if (unit != null)
                AddTo(unitsByCategory, unit.categoryKey ?? "", unit);
        }
        foreach (QVUnitData unit in units)
        {
            if (unit != null)
                AddTo(unitsByType, unit.type, unit);
        }
        categories = data.categories ?? new List<QVCategoryProfile>();
        foreach (QVCategoryProfile category in categories)
        {
            if (category == null)
                continue;
            string key = category.key ?? "";
            if (categoriesByKey.ContainsKey(key))
                Debug.LogLevel1(kDuplicateCategory + key);
            else
                categoriesByKey.Add(key, category);
        }
        // A data set without paged units leaves the one-application pages empty.
        List<QVUnitData> paged;
        if (unitsByType.TryGetValue(QVType.Paged, out paged))
            ListShuffle.Shuffle(paged);
        SortByOrder(categories);
    }

    static void AddTo<K>(Dictionary<K, List<QVUnitData>> index, K key, QVUnitData unit)
    {
        List<QVUnitData> list;
        if (!index.TryGetValue(key, out list))
        {
            list = new List<QVUnitData>();
            index.Add(key, list);
        }
        list.Add(unit);
    }

    // Stable, so tabs of one order keep their data order; a missing category
    // sorts first.
    static void SortByOrder(List<QVCategoryProfile> list)
    {
        for (int i = 1; i < list.Count; ++i)
        {
            QVCategoryProfile moved = list[i];
            int j = i - 1;
            for (; j >= 0 && CompareOrder(list[j], moved) > 0; --j)
                list[j + 1] = list[j];
            list[j + 1] = moved;
        }
    }

    static int CompareOrder(QVCategoryProfile a, QVCategoryProfile b)
    {
        if (a == null || b == null)
            return (a == null ? 0 : 1) - (b == null ? 0 : 1);
        return a.order.CompareTo(b.order);
    }

    public void SetState(PromoPanelState s) { SetState((int)s); }

    public void SetState(int s)
    {
        if ((PromoPanelState)s == state)
            return;
        state = (PromoPanelState)s;
        switch (state)
        {
        case PromoPanelState.Hidden:
            root.SetActive(false);
            Raise(Hidden);
            break;
        case PromoPanelState.Collapsed:
            root.SetActive(true);
            arrow.transform.localScale = new Vector3(1f, -1f, 1f);
            panelTween.PlayBackward();
            ShowFeatured(true);
            ShowCatalogue(false);
            Raise(Collapsed);
            break;
        case PromoPanelState.Expanded:
            root.SetActive(true);
            arrow.transform.localScale = new Vector3(1f, 1f, 1f);
            panelTween.PlayForward();
            ShowFeatured(false);
            ShowCatalogue(true);
            Raise(Expanded);
            break;
        case PromoPanelState.Closing:
            panelTween.from = shownValue;
            panelTween.to = hiddenValue;
            panelTween.TweenResetToStart();
            panelTween.PlayForward();
            Raise(Closing);
            break;
        case PromoPanelState.Opening:
            if (openGate != null && !openGate())
                break;
            root.SetActive(true);
            panelTween.durationSeconds = kOpenSeconds;
            panelTween.from = hiddenValue;
            panelTween.to = shownValue;
            panelTween.TweenResetToStart();
            panelTween.PlayForward();
            ShowFeatured(true);
            ShowCatalogue(false);
            Raise(Opened);
            break;
        }
    }

    // The open animation's finish: the panel settles and collapses.
    public void OnOpenFinished()
    {
        if (state != PromoPanelState.Opening)
            return;
        panelTween.durationSeconds = kSettleSeconds;
        panelTween.from = shownValue;
        panelTween.to = restValue;
        panelTween.TweenResetToStart();
        SetState(PromoPanelState.Collapsed);
    }

    public void OnNavAction(PromoNavAction action)
    {
        switch (action)
        {
        case PromoNavAction.Toggle: ToggleExpanded(); break;
        case PromoNavAction.PreviousPage: PreviousPage(); break;
        case PromoNavAction.NextPage: NextPage(); break;
        }
    }

    public void ToggleExpanded()
    {
        if (state == PromoPanelState.Collapsed)
            SetState(PromoPanelState.Expanded);
        else if (state == PromoPanelState.Expanded)
            SetState(PromoPanelState.Collapsed);
    }

    public void PreviousPage()
    {
        if (page < 1)
            return;
        page = Math.Max(page - 1, 0);
        RefreshPage();
        UpdateNavButtons();
    }

    public void NextPage()
    {
        if (page >= pageCount - 1)
            return;
        page = Math.Min(page + 1, pageCount - 1);
        RefreshPage();
        UpdateNavButtons();
    }

    public void SelectCategory(string key)
    {
        if (key == selectedCategoryKey)
            return;
        page = 0;
        selectedCategoryKey = key;
        RefreshPage();
        AnalyticsController.LogEvent(PanelEvent, CategoryKey, key ?? "");
    }

    public void ShowFeatured(bool visible)
    {
        featuredRoot.SetActive(visible);
        if (visible)
            FillFeatured();
    }

    // As many cards as there are kinds of placement in the data, bounded by
    // the cards and the featured units there are.
    public void FillFeatured()
    {
        List<QVUnitData> featured;
        if (!unitsByType.TryGetValue(QVType.Featured, out featured))
            return;
        ListShuffle.Shuffle(featured);
        int count = Math.Min(unitsByType.Count, Math.Min(featuredCards.Count, featured.Count));
        for (int i = 0; i < count; ++i)
        {
            featuredCards[i].gameObject.SetActive(true);
            featuredCards[i].Show(featured[i]);
        }
        if (featuredGrid)
            featuredGrid.Reposition();
    }

    public void ShowCatalogue(bool visible)
    {
        ShowCategoryTabs(visible);
        if (visible)
        {
            RefreshPage();
            return;
        }
        singlePageRoot.SetActive(false);
        gridPageRoot.SetActive(false);
    }

    // Tabs are made anew on every expansion.
    public void ShowCategoryTabs(bool visible)
    {
        if (!visible)
        {
            foreach (PromoCategoryButton button in categoryGrid.CollectComponentsBelowTypedFlagged<PromoCategoryButton>(true))
                DestroyNoDelay(button.gameObject);
            categoryRoot.SetActive(false);
            return;
        }
        categoryRoot.SetActive(true);
        selectedCategoryKey = "";
        foreach (QVCategoryProfile category in categories)
        {
            if (category != null)
            {
                selectedCategoryKey = category.key ?? "";
                break;
            }
        }
        foreach (QVCategoryProfile category in categories)
        {
            if (category == null)
                continue;
            GameObject tab = (GameObject)Instantiate(categoryButtonPrefab);
            tab.transform.parent = categoryGrid.transform;
            tab.transform.localPosition = Vector3.zero;
            tab.transform.localScale = Vector3.one;
            PromoCategoryButton button = tab.GetComponent<PromoCategoryButton>();
            if (button.owner == null)
                button.owner = this;
            button.SetCategory(category);
        }
        if (categoryGrid)
            categoryGrid.Reposition();
    }

    public void RefreshPage()
    {
        QVCategoryProfile category;
        categoriesByKey.TryGetValue(selectedCategoryKey ?? "", out category);
        int layout = category != null ? category.layout : -1;
        if (layout == 0)
        {
            singlePageRoot.SetActive(true);
            gridPageRoot.SetActive(false);
            pageCount = CategoryUnits(QVType.Paged, false).Count;
            KeepPageInRange();
            List<QVUnitData> paged;
            if (unitsByType.TryGetValue(QVType.Paged, out paged) && paged.Count > 0)
            {
                singleCard.SetVisible(true);
                singleCard.Show(paged[Math.Min(page, paged.Count - 1)]);
            }
            else
            {
                singleCard.SetVisible(false);
            }
        }
        else if (layout == 1)
        {
            singlePageRoot.SetActive(false);
            gridPageRoot.SetActive(true);
            int listed = CategoryUnits(QVType.Listed, false).Count;
            pageCount = gridCards.Count > 0 ? (listed + gridCards.Count - 1) / gridCards.Count : 0;
            KeepPageInRange();
            FillGridPage();
            FillSpotlight();
        }
        else
        {
            // A layout the panel does not know, or no category at all, has
            // no pages: the count of the tab before would light the buttons.
            pageCount = 0;
            KeepPageInRange();
        }
        UpdateNavButtons();
    }

    // The page survives a collapse, but the expansion selects the first tab
    // again and a new data set may have fewer units: a page past the last
    // would show an empty grid (or the last unit again) with Previous lit.
    void KeepPageInRange()
    {
        if (page > pageCount - 1)
            page = Math.Max(pageCount - 1, 0);
    }

    // The selected category's units of one placement, in data order; without
    // repeats when asked. Repeats are found through a set: the data comes from
    // the server, and a search of the list for every unit would stall the
    // game on a long one.
    List<QVUnitData> CategoryUnits(QVType type, bool distinct)
    {
        List<QVUnitData> found = new List<QVUnitData>();
        List<QVUnitData> units;
        if (!unitsByCategory.TryGetValue(selectedCategoryKey ?? "", out units))
            return found;
        HashSet<QVUnitData> seen = distinct ? new HashSet<QVUnitData>() : null;
        foreach (QVUnitData unit in units)
        {
            if (unit.type == type && (seen == null || seen.Add(unit)))
                found.Add(unit);
        }
        return found;
    }

    public void FillGridPage()
    {
        List<QVUnitData> listed = CategoryUnits(QVType.Listed, true);
        int n = gridCards.Count;
        for (int i = 0; i < n; ++i)
        {
            int index = i + n * page;
            if (index < listed.Count)
            {
                gridCards[i].SetVisible(true);
                gridCards[i].Show(listed[index]);
            }
            else
            {
                gridCards[i].SetVisible(false);
            }
        }
    }

    public void FillSpotlight()
    {
        List<QVUnitData> spotlight = CategoryUnits(QVType.Spotlight, true);
        if (spotlight.Count == 0)
            return;
        int index = spotlight.Count < 2 ? 0 : QortaEngine.Random.IntInRange(0, spotlight.Count);
        spotlightCard.Show(spotlight[index]);
    }

    public void UpdateNavButtons()
    {
        previousButton.SetInteractable(page > 0);
        nextButton.SetInteractable(page < pageCount - 1);
    }

    // An application without a store address warns instead of opening nothing,
    // naming its card: an application with no scheme would otherwise leave
    // the line naming nothing.
    void OpenStorePage(QVUnitData unit)
    {
        if (string.IsNullOrEmpty(unit.storeUrl))
            Debug.LogLevel1(NoStorePageWarning + CardName(unit, PlaceInCategory(unit)));
        else
            Application.OpenURL(unit.storeUrl);
    }

    // The unit's place among its category's units in the data, from 1; 0
    // when the data does not hold it.
    int PlaceInCategory(QVUnitData unit)
    {
        if (data == null || data.units == null)
            return 0;
        int place = 0;
        foreach (QVUnitData listed in data.units)
        {
            if (listed == null || listed.categoryKey != unit.categoryKey)
                continue;
            ++place;
            if (listed == unit)
                return place;
        }
        return 0;
    }

    // "the Paged card \"mygame\" of category \"strip\"" (the scheme left out
    // when it has none); a card without a scheme is told by its place in
    // its category when it has one ("the Paged card 2 of category \"strip\""),
    // so two such cards never give the same line.
    public static string CardName(QVUnitData unit, int place = 0)
    {
        string scheme = unit.urlScheme ?? "";
        string name = scheme.Length != 0 ? " \"" + scheme + "\"" : place > 0 ? " " + place : "";
        return "the " + unit.type + " card" + name + " of category \"" + (unit.categoryKey ?? "") + "\"";
    }

    // Launched when the device has the application, else its store page.
    public void OpenApp(QVUnitData unit)
    {
        if (unit == null)
            return;
        string scheme = unit.urlScheme ?? "";
        string typeName = unit.type.ToString();
        IconDownloader icons = IconDownloader.Instance();
        if (scheme.Length == 0)
        {
            OpenStorePage(unit);
            AnalyticsController.LogEvent(PanelEvent, typeName, StorePrefix + scheme);
        }
        else if (icons.CanOpen(scheme))
        {
            if (icons.Launch(scheme))
                AnalyticsController.LogEvent(PanelEvent, typeName, LaunchedPrefix + scheme);
        }
        else
        {
            if (Debug.isDebugBuild)
                Debug.LogMessage(kNotInstalled + scheme);
            OpenStorePage(unit);
            AnalyticsController.LogEvent(PanelEvent, typeName, NotInstalledPrefix + scheme);
        }
        AnalyticsController.LogEvent(AppEvent, scheme, typeName);
    }

    // Scene set-up: the cards under the two containers.
    public void CollectFeaturedCards() { featuredCards = CardsUnder(featuredContainer); }
    public void CollectGridCards() { gridCards = CardsUnder(gridContainer); }

    static List<PromoAppCard> CardsUnder(Component container)
    {
        return new List<PromoAppCard>(container.CollectComponentsBelowTypedFlagged<PromoAppCard>(true));
    }
}
