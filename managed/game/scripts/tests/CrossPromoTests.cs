// The cross-promotion panel in a scene built here: data sets received through
// the remote data check, the open and collapse animation on the stepped clock,
// tabs, grid and single pages, launching applications and the cards' icons.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using AnalyticsKit;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using UtilityKit;

namespace GameScripts.Tests
{
    [TestFixture]
    public class CrossPromoTests
    {
        const string IconShader = @"Shader ""Test/Promo Icon"" {
Properties { _MainTex (""Base"", 2D) = ""white"" { } }
SubShader { Tags { ""RenderType"" = ""Opaque"" } Pass { ZWrite Off } }
}";

        readonly List<QortaEngine.Object> m_Made = new List<QortaEngine.Object>();
        readonly List<string> m_Events = new List<string>();
        RemoteDataController m_Remote;
        CrossPromoController m_Panel;
        Material m_Template;

        void Heard(string name) { m_Events.Add(name); }
        void OnOpened() { Heard("Opened"); }
        void OnHidden() { Heard("Hidden"); }
        void OnClosing() { Heard("Closing"); }
        void OnCollapsed() { Heard("Collapsed"); }
        void OnExpanded() { Heard("Expanded"); }

        // Materials keep their properties without a device to run programs.
        [TestFixtureSetUp]
        public void AllowPassesWithoutPrograms() { RenderTestCalls.UseFixedFunctionPasses(); }

        [SetUp]
        public void BuildScene()
        {
            ScriptTestSetUp.UseTestSettings();
            PlayerPrefs.DeleteAll();
            ScriptTestSetUp.Config();
            GameDataHolder.Reset();
            TestEngine.ClearResources();
            GameDataTests.BuiltIn(new GameData());
            UtilityKitBinding.Clear();
            CrossPromoController.Opened += OnOpened;
            CrossPromoController.Hidden += OnHidden;
            CrossPromoController.Closing += OnClosing;
            CrossPromoController.Collapsed += OnCollapsed;
            CrossPromoController.Expanded += OnExpanded;

            m_Remote = Keep(TestEngine.AddScript<RemoteDataController>("remote data"));
            m_Template = Keep(new Material(IconShader));
            m_Template.fixedNameTexture = Keep(new Texture2D(2, 2));
            m_Panel = NewPanel();
            // Announced before its start: the start leaves the scene as it is.
            m_Panel.data = new PromoData();
            TestEngine.Frames(1);
        }

        [TearDown]
        public void DropScene()
        {
            CrossPromoController.Opened -= OnOpened;
            CrossPromoController.Hidden -= OnHidden;
            CrossPromoController.Closing -= OnClosing;
            CrossPromoController.Collapsed -= OnCollapsed;
            CrossPromoController.Expanded -= OnExpanded;
            TestEngine.SetReachabilityFlags(2);
            TestEngine.UseNetworkDownloads(false);
            foreach (PromoCategoryButton tab in QortaEngine.Object.FindObjectsOfType(typeof(PromoCategoryButton)))
                QortaEngine.Object.DestroyImmediateDefault(tab.gameObject);
            for (int i = m_Made.Count - 1; i >= 0; --i)
            {
                if (m_Made[i] != null)
                    QortaEngine.Object.DestroyImmediateDefault(m_Made[i] is Component ? ((Component)m_Made[i]).gameObject : m_Made[i]);
            }
            m_Made.Clear();
            m_Events.Clear();
        }

        // A panel with its strip, tabs, pages and buttons; the cards' owner is m_Panel.
        CrossPromoController NewPanel()
        {
            CrossPromoController p = Keep(TestEngine.AddScript<CrossPromoController>("cross promo"));
            m_Panel = p;
            p.root = Make("panel", null);
            p.arrow = Make("arrow", p.root.transform).transform;
            p.panelTween = p.root.AddComponent<UIAlphaTween>();
            p.panelTween.useRealTime = false;
            p.panelTween.enabled = false;
            p.panelTween.finishTarget = p.gameObject;
            p.panelTween.finishMessage = "OnOpenFinished";
            p.featuredRoot = Make("featured", p.root.transform);
            p.featuredGrid = p.featuredRoot.AddComponent<GridLayout>();
            p.featuredContainer = p.featuredRoot.transform;
            for (int i = 0; i < 5; ++i)
                Card("featured " + i, p.featuredRoot.transform).gameObject.SetActive(false);
            p.CollectFeaturedCards();
            p.categoryRoot = Make("tabs", p.root.transform);
            p.categoryGrid = Make("tab grid", p.categoryRoot.transform).AddComponent<GridLayout>();
            p.categoryButtonPrefab = Make("tab template", null);
            PromoCategoryButton template = p.categoryButtonPrefab.AddComponent<PromoCategoryButton>();
            template.icon = p.categoryButtonPrefab.AddComponent<UISpriteWidget>();
            p.singlePageRoot = Make("single page", p.root.transform);
            p.singleCard = Card("single", p.singlePageRoot.transform);
            p.gridPageRoot = Make("grid page", p.root.transform);
            p.gridContainer = Make("grid", p.gridPageRoot.transform).transform;
            for (int i = 0; i < 3; ++i)
                Card("grid " + i, p.gridContainer.transform);
            p.CollectGridCards();
            p.spotlightCard = Card("spotlight", p.gridPageRoot.transform);
            p.previousButton = NavButton("previous", PromoNavAction.PreviousPage);
            p.nextButton = NavButton("next", PromoNavAction.NextPage);
            return p;
        }

        T Keep<T>(T made) where T : QortaEngine.Object
        {
            m_Made.Add(made);
            return made;
        }

        GameObject Make(string name, Transform parent)
        {
            GameObject go = Keep(new GameObject(name));
            if (parent != null)
                go.transform.parent = parent;
            return go;
        }

        PromoAppCard Card(string name, Transform parent)
        {
            GameObject go = Make(name, parent);
            PromoAppCard card = go.AddComponent<PromoAppCard>();
            card.owner = m_Panel;
            card.materialTemplate = m_Template;
            card.iconWidget = go.AddComponent<UITextureWidget>();
            card.installedBadge = Make(name + " badge", go.transform).AddComponent<UIWidget>();
            card.busyIndicator = go.AddComponent<PromoBusyIndicator>();
            return card;
        }

        PromoNavButton NavButton(string name, PromoNavAction action)
        {
            GameObject go = Make(name, m_Panel.root.transform);
            PromoNavButton button = go.AddComponent<PromoNavButton>();
            go.AddComponent<BoxCollider2D>();
            button.owner = m_Panel;
            button.action = action;
            button.frameWidget = go.AddComponent<UIWidget>();
            button.iconWidget = Make(name + " icon", go.transform).AddComponent<UIWidget>();
            return button;
        }

        static QVUnitData Unit(string category, QVType type, string scheme)
        {
            return new QVUnitData { categoryKey = category, type = type, urlScheme = scheme, storeUrl = "https://store.example/" + scheme,
                                    iconUrl = "", largeIconUrl = "" };
        }

        // A grid category of seven listed units and a spotlight, a single-page
        // category of two paged units, and three featured units.
        static PromoData Catalogue()
        {
            PromoData data = new PromoData();
            data.categories.Add(new QVCategoryProfile { key = "single", spriteName = "tab-single", order = 5, layout = 0 });
            data.categories.Add(new QVCategoryProfile { key = "grid", spriteName = "tab-grid", order = 1, layout = 1 });
            for (int i = 0; i < 7; ++i)
                data.units.Add(Unit("grid", QVType.Listed, "listed" + i));
            data.units.Add(Unit("grid", QVType.Spotlight, "spot"));
            data.units.Add(Unit("single", QVType.Paged, "paged0"));
            data.units.Add(Unit("single", QVType.Paged, "paged1"));
            for (int i = 0; i < 3; ++i)
                data.units.Add(Unit("strip", QVType.Featured, "featured" + i));
            return data;
        }

        // The data set goes in as the game data and arrives as the offline
        // check's announcement.
        void Receive(PromoData promo)
        {
            GameDataHolder.Instance().SetData(new GameData { promotion = promo });
            TestEngine.SetReachabilityFlags(0);
            m_Remote.StartCheck();
        }

        void Open(PromoData promo)
        {
            Receive(promo);
            TestEngine.Frames(60);
            Assert.AreEqual(PromoPanelState.Collapsed, m_Panel.state);
        }

        static void Tap(Component target) { target.SendMessageNameOnly(UICamera.ClickMessage); }

        void Expand(PromoData promo)
        {
            Open(promo);
            Tap(NavButton("toggle", PromoNavAction.Toggle));
            Assert.AreEqual(PromoPanelState.Expanded, m_Panel.state);
        }

        string[] ShownSchemes(List<PromoAppCard> cards)
        {
            return cards.FindAll(c => c.gameObject.activeSelf).ConvertAll(c => c.unit.urlScheme).ToArray();
        }

        static bool Interactable(PromoNavButton button)
        {
            bool on = button.FindComponentTyped<BoxCollider2D>().enabled;
            Assert.AreEqual(on ? button.enabledColor : button.disabledColor, button.frameWidget.color);
            Assert.AreEqual(on ? button.enabledColor : button.disabledColor, button.iconWidget.color);
            return on;
        }

        // Offline, the start-up scene announces the data before the panel exists.
        [Test]
        public void APanelStartedAfterTheAnnouncementHasItsData()
        {
            QortaEngine.Object.DestroyImmediateDefault(m_Panel.gameObject);
            Receive(Catalogue());
            CrossPromoController late = NewPanel();
            Assert.IsNull(late.data);
            TestEngine.Frames(1);
            Assert.IsNotNull(late.data);
            Assert.AreEqual(new[] { "grid", "single" }, late.categories.ConvertAll(c => c.key).ToArray());
            Assert.AreEqual(PromoPanelState.Opening, late.state);
            Assert.IsTrue(late.root.activeSelf);
        }

        [Test]
        public void ADataSetOpensThePanelWhichSettlesCollapsed()
        {
            // The panel starts hidden: the start changes nothing the scene made.
            Assert.AreEqual(PromoPanelState.Hidden, m_Panel.state);
            Assert.AreEqual(0, m_Events.Count);
            m_Panel.root.SetActive(false);
            Receive(Catalogue());
            Assert.AreEqual(PromoPanelState.Opening, m_Panel.state);
            Assert.IsTrue(m_Panel.root.activeSelf);
            TestEngine.Frames(45);
            Assert.AreEqual(PromoPanelState.Opening, m_Panel.state, "the open animation takes a second");
            TestEngine.Frames(10);
            Assert.AreEqual(new[] { "Opened", "Collapsed" }, m_Events.ToArray());
            Assert.AreEqual(new Vector3(1f, -1f, 1f), m_Panel.arrow.transform.localScale);
            Assert.AreEqual(0.25f, m_Panel.panelTween.durationSeconds);
            Assert.IsTrue(m_Panel.featuredRoot.activeSelf);
            Assert.IsFalse(m_Panel.categoryRoot.activeSelf);
            Assert.IsTrue(m_Panel.IsNotExpanded);
        }

        // Featured cards filled: as many as the kinds of placement in the data,
        // bounded by the featured units (three) and the cards (five).
        [TestCase(4, 3)]
        [TestCase(2, 2)]
        public void FeaturedCardsAreBoundedByKindsUnitsAndCards(int kinds, int filled)
        {
            PromoData data = Catalogue();
            if (kinds == 2)
                data.units.RemoveAll(u => u.type == QVType.Listed || u.type == QVType.Spotlight);
            Open(data);
            Assert.AreEqual(filled, ShownSchemes(m_Panel.featuredCards).Length);
            CollectionAssert.IsSubsetOf(ShownSchemes(m_Panel.featuredCards), new[] { "featured0", "featured1", "featured2" });
            CollectionAssert.AllItemsAreUnique(ShownSchemes(m_Panel.featuredCards));
            // The strip's grid puts the shown cards side by side, one cell apart.
            List<PromoAppCard> shown = m_Panel.featuredCards.FindAll(c => c.gameObject.activeSelf);
            for (int i = 0; i < shown.Count; ++i)
                Assert.AreEqual(new Vector3(m_Panel.featuredGrid.cellWidth * i, 0f, 0f), shown[i].transform.localPosition);
        }

        // Back from the background, a collapsed strip is filled anew.
        [TestCase(false, 3)]
        [TestCase(true, 0)]
        public void ResumingRefillsTheCollapsedStrip(bool expanded, int refilled)
        {
            Open(Catalogue());
            if (expanded)
                m_Panel.ToggleExpanded();
            m_Panel.featuredCards.ForEach(c => c.unit = null);
            m_Panel.SendMessageWithValue("OnApplicationPause", true);
            m_Panel.SendMessageWithValue("OnApplicationPause", false);
            Assert.AreEqual(refilled, m_Panel.featuredCards.FindAll(c => c.unit != null).Count);
        }

        // Offline, the start-up's check announces the data at once, maybe
        // before the panel's own start: the start must not hide it again.
        [Test]
        public void AStartAfterTheFirstDataSetKeepsThePanelOpen()
        {
            Receive(Catalogue());
            m_Panel.SendMessageNameOnly("Start");
            Assert.AreEqual(PromoPanelState.Opening, m_Panel.state);
            Assert.IsTrue(m_Panel.root.activeSelf);
            TestEngine.Frames(60);
            Assert.AreEqual(PromoPanelState.Collapsed, m_Panel.state);
        }

        [Test]
        public void TheGateKeepsThePanelClosed()
        {
            bool idle = false;
            m_Panel.OpenGate = () => idle;
            Receive(Catalogue());
            Assert.AreEqual(PromoPanelState.Closing, m_Panel.state);
            m_Panel.SetState(PromoPanelState.Opening);
            Assert.AreEqual(PromoPanelState.Opening, m_Panel.state, "a refused opening only stores the state");
            Assert.AreEqual(new[] { "Closing" }, m_Events.ToArray());
            idle = true;
            m_Panel.SetState(PromoPanelState.Hidden);
            Assert.IsFalse(m_Panel.root.activeSelf);
            Receive(Catalogue());
            Assert.AreEqual(new[] { "Closing", "Hidden", "Opened" }, m_Events.ToArray());
            Assert.IsTrue(m_Panel.root.activeSelf);
        }

        [TestCase(PromoPanelState.Hidden)]
        [TestCase(PromoPanelState.Opening)]
        [TestCase(PromoPanelState.Closing)]
        public void TheToggleActsOnlyCollapsedOrExpanded(PromoPanelState state)
        {
            m_Panel.SetState(state);
            m_Panel.OnNavAction(PromoNavAction.Toggle);
            m_Panel.OnNavAction((PromoNavAction)7);
            Assert.AreEqual(state, m_Panel.state);
        }

        [Test]
        public void ExpandingBuildsTabsInOrderAndCollapsingRemovesThem()
        {
            Expand(Catalogue());
            Assert.AreEqual(new[] { "grid", "single" }, m_Panel.categories.ConvertAll(c => c.key).ToArray());
            Assert.AreEqual("grid", m_Panel.selectedCategoryKey);
            PromoCategoryButton[] tabs = m_Panel.categoryGrid.CollectComponentsBelowTypedFlagged<PromoCategoryButton>(true);
            Assert.AreEqual(new[] { "tab-grid", "tab-single" }, Array.ConvertAll(tabs, t => t.icon.spriteName));
            for (int i = 0; i < tabs.Length; ++i)
                Assert.AreEqual(new Vector3(m_Panel.categoryGrid.cellWidth * i, 0f, 0f), tabs[i].transform.localPosition);
            Assert.IsFalse(m_Panel.featuredRoot.activeSelf);
            Assert.IsFalse(m_Panel.IsNotExpanded);
            Assert.AreEqual(new Vector3(1f, 1f, 1f), m_Panel.arrow.transform.localScale);

            m_Panel.ToggleExpanded();
            TestEngine.Frames(1);
            Assert.AreEqual(0, m_Panel.categoryGrid.CollectComponentsBelowTypedFlagged<PromoCategoryButton>(true).Length);
            Assert.IsFalse(m_Panel.categoryRoot.activeSelf);
            Assert.IsFalse(m_Panel.gridPageRoot.activeSelf);
            Assert.AreEqual(new[] { "Expanded", "Collapsed" }, m_Events.GetRange(m_Events.Count - 2, 2).ToArray());
        }

        // Seven listed units on three cards: three pages, the last with one.
        [Test]
        public void GridPagesPageThroughTheListedUnits()
        {
            Expand(Catalogue());
            Assert.AreEqual(3, m_Panel.pageCount);
            Assert.IsTrue(m_Panel.gridPageRoot.activeSelf);
            Assert.IsFalse(m_Panel.singlePageRoot.activeSelf);
            Assert.AreEqual("spot", m_Panel.spotlightCard.unit.urlScheme);
            string[][] pages = { new[] { "listed0", "listed1", "listed2" }, new[] { "listed3", "listed4", "listed5" }, new[] { "listed6" } };
            for (int page = 0; page < 3; ++page)
            {
                Assert.AreEqual(page, m_Panel.page);
                Assert.AreEqual(pages[page], ShownSchemes(m_Panel.gridCards));
                Assert.AreEqual(page > 0, Interactable(m_Panel.previousButton));
                Assert.AreEqual(page < 2, Interactable(m_Panel.nextButton));
                Tap(m_Panel.nextButton);
            }
            Assert.AreEqual(2, m_Panel.page, "Next on the last page does nothing");
            for (int i = 0; i < 3; ++i)
                Tap(m_Panel.previousButton);
            Assert.AreEqual(0, m_Panel.page, "Previous on the first page does nothing");
            Assert.AreEqual(pages[0], ShownSchemes(m_Panel.gridCards));
        }

        // A page left from another tab, or from a larger data set, is brought
        // back to the last page the selected tab has.
        [TestCase("single", 1, new[] { false, true })]
        [TestCase("grid", 0, new[] { false, false })]
        public void AnExpansionKeepsThePageWithinTheFirstTabsPages(string firstTab, int page, bool[] nextAndPrevious)
        {
            PromoData data = Catalogue();
            data.categories.Find(c => c.key == firstTab).order = -1;
            Expand(data);
            m_Panel.SelectCategory(firstTab == "grid" ? "single" : "grid");
            m_Panel.NextPage();
            m_Panel.NextPage();
            m_Panel.ToggleExpanded();
            if (firstTab == "grid")
            {
                data.units.RemoveAll(u => u.type == QVType.Listed && u.urlScheme != "listed0");
                Receive(data);
                TestEngine.Frames(60);
            }
            m_Panel.ToggleExpanded();
            Assert.AreEqual(firstTab, m_Panel.selectedCategoryKey);
            Assert.AreEqual(page, m_Panel.page);
            Assert.AreEqual(nextAndPrevious, new[] { Interactable(m_Panel.nextButton), Interactable(m_Panel.previousButton) });
            if (firstTab == "grid")
                Assert.AreEqual(new[] { "listed0" }, ShownSchemes(m_Panel.gridCards));
        }

        // A category of a layout the panel does not know, or none at all,
        // has no pages, whatever the tab before had.
        [TestCase(7)]
        [TestCase(-1)]
        public void AnUnknownLayoutHasNoPages(int layout)
        {
            Expand(Catalogue());
            m_Panel.NextPage();
            m_Panel.ToggleExpanded();
            PromoData data = Catalogue();
            data.categories.Clear();
            if (layout >= 0)
                data.categories.Add(new QVCategoryProfile { key = "odd", spriteName = "tab-odd", order = 0, layout = layout });
            Receive(data);
            TestEngine.Frames(60);
            m_Panel.ToggleExpanded();
            Assert.AreEqual(new[] { 0, 0 }, new[] { m_Panel.page, m_Panel.pageCount });
            Assert.IsFalse(Interactable(m_Panel.nextButton));
            Assert.IsFalse(Interactable(m_Panel.previousButton));
        }

        // A server's long list pages without stalling the game: a repeat
        // search per unit took some forty seconds on this one.
        [Test]
        public void AHundredThousandListedUnitsArePaged()
        {
            PromoData data = Catalogue();
            for (int i = 0; i < 100000; ++i)
                data.units.Add(Unit("grid", QVType.Listed, "many" + i));
            Open(data);
            m_Panel.ToggleExpanded();
            m_Panel.NextPage();
            Assert.AreEqual(33336, m_Panel.pageCount);
            Assert.AreEqual(new[] { "listed3", "listed4", "listed5" }, ShownSchemes(m_Panel.gridCards));
        }

        [Test]
        public void SelectingACategoryResetsThePageAndIsReported()
        {
            Expand(Catalogue());
            m_Panel.NextPage();
            AnalyticsAgent.Clear();
            m_Panel.SelectCategory("grid");
            Assert.AreEqual(1, m_Panel.page, "the selected category again changes nothing");
            Assert.AreEqual(0, AnalyticsAgent.events.Count);

            PromoCategoryButton single = Array.Find(m_Panel.categoryGrid.CollectComponentsBelowTypedFlagged<PromoCategoryButton>(true),
                                                    t => t.category.key == "single");
            Tap(single);
            Assert.AreEqual(new object[] { "single", 0, 2 }, new object[] { m_Panel.selectedCategoryKey, m_Panel.page, m_Panel.pageCount });
            Assert.IsTrue(m_Panel.singlePageRoot.activeSelf);
            Assert.IsFalse(m_Panel.gridPageRoot.activeSelf);
            Assert.AreEqual(CrossPromoController.PanelEvent, AnalyticsAgent.events[0].name);
            Assert.AreEqual("single", AnalyticsAgent.events[0].parameters[CrossPromoController.CategoryKey]);
            string first = m_Panel.singleCard.unit.urlScheme;
            m_Panel.NextPage();
            CollectionAssert.AreEquivalent(new[] { "paged0", "paged1" }, new[] { first, m_Panel.singleCard.unit.urlScheme });
        }

        // No paged unit at all: the single page stays empty and cannot page.
        [Test]
        public void WithoutPagedUnitsTheSinglePageIsEmpty()
        {
            PromoData data = Catalogue();
            data.units.RemoveAll(u => u.type == QVType.Paged);
            Expand(data);
            m_Panel.SelectCategory("single");
            Assert.AreEqual(0, m_Panel.pageCount);
            Assert.IsFalse(m_Panel.singleCard.gameObject.activeSelf);
            Assert.IsFalse(Interactable(m_Panel.nextButton));
            Assert.IsFalse(Interactable(m_Panel.previousButton));
        }

        // Every update replaces the indexes: pages do not double, and what the
        // new data leaves out is gone.
        [Test]
        public void ASecondDataSetReplacesTheFirst()
        {
            Expand(Catalogue());
            m_Panel.ToggleExpanded();
            Receive(Catalogue());
            TestEngine.Frames(60);
            m_Panel.ToggleExpanded();
            Assert.AreEqual(3, m_Panel.pageCount);
            Assert.AreEqual(8, m_Panel.unitsByCategory["grid"].Count);
            Assert.AreEqual(2, m_Panel.unitsByType[QVType.Paged].Count);
            Assert.AreEqual(2, m_Panel.categoriesByKey.Count);

            PromoData smaller = Catalogue();
            smaller.categories.RemoveAt(0);
            smaller.units.RemoveAll(u => u.urlScheme == "listed6" || u.categoryKey == "single");
            m_Panel.ToggleExpanded();
            Receive(smaller);
            TestEngine.Frames(60);
            m_Panel.ToggleExpanded();
            Assert.AreEqual(2, m_Panel.pageCount, "six listed units on three cards");
            Assert.IsFalse(m_Panel.unitsByCategory.ContainsKey("single"));
            Assert.IsFalse(m_Panel.unitsByType.ContainsKey(QVType.Paged));
        }

        [Test]
        public void ADuplicateCategoryKeyKeepsTheFirst()
        {
            PromoData data = Catalogue();
            data.categories.Add(new QVCategoryProfile { key = "grid", spriteName = "other", order = 0, layout = 0 });
            using (LogRecord log = new LogRecord())
            {
                Receive(data);
                Assert.AreEqual(1, log.Lines.FindAll(l => l.Contains("CrossPromoController")).Count);
            }
            Assert.AreEqual("tab-grid", m_Panel.categoriesByKey["grid"].spriteName);
        }

        // The toggle, a tab, a paging button and a card each answer the kit's
        // click and the tap by its handler's own name alike.
        [TestCase(UICamera.ClickMessage)]
        [TestCase("OnTapped")]
        public void EveryButtonAnswersTheTapByEitherName(string message)
        {
            Open(Catalogue());
            NavButton("toggle", PromoNavAction.Toggle).SendMessageNoArg(message, SendMessageOptions.ReceiverRequired);
            Assert.AreEqual(PromoPanelState.Expanded, m_Panel.state);
            PromoCategoryButton single = Array.Find(m_Panel.categoryGrid.CollectComponentsBelowTypedFlagged<PromoCategoryButton>(true),
                                                    t => t.category.key == "single");
            single.SendMessageNoArg(message, SendMessageOptions.ReceiverRequired);
            Assert.AreEqual(new object[] { "single", 0 }, new object[] { m_Panel.selectedCategoryKey, m_Panel.page });
            m_Panel.nextButton.SendMessageNoArg(message, SendMessageOptions.ReceiverRequired);
            Assert.AreEqual(1, m_Panel.page);
            m_Panel.singleCard.unit = Unit("strip", QVType.Paged, "missing");
            TestEngine.RecordOpenedUrls(true);
            try
            {
                m_Panel.singleCard.SendMessageNoArg(message, SendMessageOptions.ReceiverRequired);
                Assert.AreEqual("https://store.example/missing\n", TestEngine.OpenedUrls());
            }
            finally
            {
                TestEngine.RecordOpenedUrls(false);
            }
        }

        [TestCase("")]
        [TestCase("missing")]
        public void AnApplicationWithNoStorePageWarnsAndOpensNothing(string scheme)
        {
            QVUnitData unit = Unit("strip", QVType.Paged, scheme);
            unit.storeUrl = "";
            m_Panel.singleCard.unit = unit;
            TestEngine.RecordOpenedUrls(true);
            try
            {
                using (LogRecord log = new LogRecord())
                {
                    Tap(m_Panel.singleCard);
                    string card = scheme.Length != 0 ? "the Paged card \"" + scheme + "\" of category \"strip\""
                                                     : "the Paged card of category \"strip\"";
                    Assert.IsTrue(log.Any(CrossPromoController.NoStorePageWarning + card), string.Join("\n", log.Lines.ToArray()));
                }
                Assert.AreEqual("", TestEngine.OpenedUrls());
            }
            finally
            {
                TestEngine.RecordOpenedUrls(false);
            }
        }

        // The offline data's cards have neither scheme nor store page: each
        // card's warning names it by its place in its category.
        [Test]
        public void TwoCardsWithoutAStorePageGiveEachTheirOwnWarning()
        {
            QVUnitData first = Unit("strip", QVType.Paged, ""), second = Unit("strip", QVType.Paged, "");
            first.storeUrl = second.storeUrl = "";
            PromoData held = m_Panel.data;
            m_Panel.data = new PromoData();
            m_Panel.data.units.Add(Unit("other", QVType.Paged, ""));
            m_Panel.data.units.Add(first);
            m_Panel.data.units.Add(second);
            TestEngine.RecordOpenedUrls(true);
            try
            {
                using (LogRecord log = new LogRecord())
                {
                    m_Panel.singleCard.unit = first;
                    Tap(m_Panel.singleCard);
                    m_Panel.singleCard.unit = second;
                    Tap(m_Panel.singleCard);
                    string heard = string.Join("\n", log.Lines.ToArray());
                    Assert.IsTrue(log.Any(CrossPromoController.NoStorePageWarning + "the Paged card 1 of category \"strip\""), heard);
                    Assert.IsTrue(log.Any(CrossPromoController.NoStorePageWarning + "the Paged card 2 of category \"strip\""), heard);
                }
                Assert.AreEqual("", TestEngine.OpenedUrls());
            }
            finally
            {
                TestEngine.RecordOpenedUrls(false);
                m_Panel.data = held;
            }
        }

        // A tapped card: the scheme, whether the device has the application,
        // what opens and the outcome reported (none for the game's own scheme).
        [TestCase("", false, "https://store.example/", CrossPromoController.StorePrefix)]
        [TestCase("otherapp", true, "otherapp://", CrossPromoController.LaunchedPrefix)]
        [TestCase("missing", false, "https://store.example/missing", CrossPromoController.NotInstalledPrefix)]
        [TestCase("testgame", true, "", null)]
        public void TappingAnApplicationLaunchesItOrOpensItsStorePage(string scheme, bool installed, string opened, string outcome)
        {
            if (installed)
                UtilityKitBinding.openableSchemes.Add(scheme);
            QVUnitData unit = Unit("strip", QVType.Paged, scheme);
            m_Panel.singleCard.unit = unit;
            AnalyticsAgent.Clear();
            TestEngine.RecordOpenedUrls(true);
            try
            {
                Tap(m_Panel.singleCard);
                Assert.AreEqual(opened == "" ? "" : opened + "\n", TestEngine.OpenedUrls());
            }
            finally
            {
                TestEngine.RecordOpenedUrls(false);
            }
            List<AnalyticsEvent> events = AnalyticsAgent.events;
            Assert.AreEqual(outcome == null ? 1 : 2, events.Count);
            if (outcome != null)
            {
                Assert.AreEqual(CrossPromoController.PanelEvent, events[0].name);
                Assert.AreEqual(outcome + scheme, events[0].parameters["Paged"]);
            }
            AnalyticsEvent app = events[events.Count - 1];
            Assert.AreEqual(CrossPromoController.AppEvent, app.name);
            Assert.AreEqual("Paged", app.parameters[scheme]);
        }

        // A card waits for its own icon: a foreign address is refused, an icon
        // of another unit is ignored, and its own icon from the peer shows, with
        // the badge when the device has the application.
        [Test]
        public void CardsShowOnlyTheirOwnIcon()
        {
            TestEngine.UseNetworkDownloads(true);
            UtilityKitBinding.openableSchemes.Add("listed0");
            PromoAppCard card = m_Panel.gridCards[0];
            UITextureWidget widget = card.iconWidget;
            QVUnitData foreign = Unit("grid", QVType.Listed, "listed0");
            foreign.iconUrl = foreign.largeIconUrl = "http://example.com/icon.png";
            using (LogRecord log = new LogRecord())
            {
                card.Show(foreign);
                TestEngine.Frames(3);
                Assert.IsTrue(log.Any("not https"));
            }
            Assert.IsTrue(card.busyIndicator.busy);
            Assert.IsFalse(widget.enabled);
            Assert.AreNotSame(m_Template, widget.material);
            Assert.AreSame(m_Template.fixedNameTexture, widget.material.fixedNameTexture);

            QVUnitData own = Unit("grid", QVType.Listed, "listed0");
            own.iconUrl = own.largeIconUrl = BackendPeer.Address + "/_icon/3x2.png?card=" + Guid.NewGuid().ToString("N");
            card.Show(own);
            Texture2D other = Keep(new Texture2D(1, 1));
            card.OnIconLoaded(Unit("grid", QVType.Listed, "listed1"), other, false);
            card.OnIconLoaded(Unit("grid", QVType.Featured, "listed0"), other, false);
            Assert.IsFalse(widget.enabled);
            BackendPeer.Until(() => !card.busyIndicator.busy);
            Assert.IsTrue(widget.enabled);
            Assert.AreEqual(3, widget.material.fixedNameTexture.width);
            Assert.IsTrue(card.installedBadge.enabled);
            Keep(widget.material.fixedNameTexture);
            Keep(widget.material);
            Tolq.Delete(IconDownloader.Instance().MakeIconKey(own, false), SaveHelper.settings);
            Tolq.Delete(IconDownloader.Instance().MakeIconKey(own, true), SaveHelper.settings);
        }

        // A card's copy of the template and its icon go when the card is hidden
        // or shown again; the template and its texture stay.
        [Test]
        public void CardsReleaseTheirOwnMaterialOnly()
        {
            PromoAppCard card = m_Panel.featuredCards[0];
            UITextureWidget widget = card.iconWidget;
            card.gameObject.SetActive(true);
            card.Show(Unit("strip", QVType.Featured, "a"));
            Material first = widget.material;
            Texture2D icon = new Texture2D(1, 1);
            card.ApplyIcon(icon);
            Assert.IsTrue(first.fixedNameTexture == icon);
            card.Show(Unit("strip", QVType.Featured, "b"));
            Assert.IsTrue(first == null && icon == null, "the first copy and its icon are destroyed");
            Material second = widget.material;
            card.SetVisible(false);
            Assert.IsTrue(second == null);
            Assert.IsTrue(m_Template != null && m_Template.fixedNameTexture != null);
            Assert.IsTrue(card.ownsMaterial);
        }

        [Test]
        public void ASecondPanelRemovesItself()
        {
            Assert.Throws<ArgumentException>(() => TestEngine.AddScript<CrossPromoController>("second"));
            Assert.AreSame(m_Panel, CrossPromoController.Instance);
        }
    }
}

namespace QortaEngine.Tests
{
    static partial class RenderTestCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseFixedFunctionPasses();
    }
}
