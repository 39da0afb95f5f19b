// The stage info panel in a scene built here: opening at the saved stage,
// paging through the stages reached with its sounds and button tints, closing,
// and stages without texts.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class StageInfoTests
    {
        readonly List<GameObject> m_Made = new List<GameObject>();
        readonly List<string> m_Sounds = new List<string>();
        SaveDataController m_Save;
        GameDirector m_Director;
        StageInfoController m_Panel;
        PagerButton m_Previous, m_Next, m_Close;

        [SetUp]
        public void BuildScene()
        {
            ScriptTestSetUp.UseTestSettings();
            PlayerPrefs.DeleteAll();
            ScriptTestSetUp.Config();
            GameDataHolder.Reset();
            TestEngine.ClearResources();
            GameDataTests.BuiltIn(new GameData());
            StageInfoController.playSound = name => m_Sounds.Add(name);
            m_Save = Keep(TestEngine.AddScript<SaveDataController>("save"));
            m_Director = Keep(TestEngine.AddScript<GameDirector>("director"));
            m_Panel = Keep(TestEngine.AddScript<StageInfoController>("stage info"));
            StageInfoController p = m_Panel;
            p.root = Make("panel", null);
            p.picture = Make("picture", p.root).AddComponent<UISpriteWidget>();
            p.titleLabel = Make("title", p.root).AddComponent<UITextWidget>();
            p.descriptionLabel = Make("description", p.root).AddComponent<UITextWidget>();
            p.extraLabel = Make("extra", p.root).AddComponent<UITextWidget>();
            p.counterLabel = Make("counter", p.root).AddComponent<UITextWidget>();
            p.currentMarker = Make("marker", p.root).AddComponent<UIWidget>();
            p.picturePrefix = "forest";
            p.stageTexts = new StageTexts[4];
            for (int i = 1; i < 4; ++i)
                p.stageTexts[i] = new StageTexts { titleKey = "title" + i, descriptionKey = "about" + i, extraKey = "more" + i };
            m_Previous = Pager("previous", PagerKind.Previous);
            m_Next = Pager("next", PagerKind.Next);
            m_Close = Pager("close", PagerKind.Close);
            p.previousButton = m_Previous;
            p.nextButton = m_Next;
        }

        [TearDown]
        public void DropScene()
        {
            StageInfoController.playSound = ClipLibrary.PlaySound;
            for (int i = m_Made.Count - 1; i >= 0; --i)
            {
                if (m_Made[i] != null)
                    QortaEngine.Object.DestroyImmediateDefault(m_Made[i]);
            }
            m_Made.Clear();
            m_Sounds.Clear();
        }

        T Keep<T>(T made) where T : Component
        {
            m_Made.Add(made.gameObject);
            return made;
        }

        GameObject Make(string name, GameObject parent)
        {
            GameObject go = new GameObject(name);
            m_Made.Add(go);
            if (parent != null)
                go.transform.parent = parent.transform;
            return go;
        }

        PagerButton Pager(string name, PagerKind kind)
        {
            GameObject go = Make(name, m_Panel.root);
            PagerButton button = go.AddComponent<PagerButton>();
            button.owner = m_Panel;
            button.kind = kind;
            button.mainWidget = go.AddComponent<UIWidget>();
            button.secondaryWidget = Make(name + " icon", go).AddComponent<UIWidget>();
            return button;
        }

        void Open(int savedStage)
        {
            m_Save.data = new PlayerSaveData { stage = savedStage };
            m_Panel.SetShown(true);
        }

        static void Tap(Component target) { target.SendMessageNameOnly(UICamera.ClickMessage); }

        static bool Bright(PagerButton button)
        {
            Color color = button.mainWidget.color;
            Assert.AreEqual(color, button.secondaryWidget.color);
            Assert.IsTrue(color == button.brightColor || color == button.dimColor);
            return color == button.brightColor;
        }

        // Saved stage, taps (P previous, N next), the stage shown after them, the
        // paging sounds played, and whether previous and next are bright.
        [TestCase(1, "", 1, 0, false, false)]
        [TestCase(1, "PNPN", 1, 0, false, false)]
        [TestCase(3, "", 3, 0, true, false)]
        [TestCase(3, "N", 3, 0, true, false)]
        [TestCase(3, "PP", 1, 2, false, true)]
        [TestCase(3, "PPP", 1, 2, false, true)]
        [TestCase(3, "PPN", 2, 3, true, true)]
        [TestCase(3, "PN", 3, 2, true, false)]
        public void PagingStaysWithinTheStagesReached(int saved, string taps, int shown, int pageSounds, bool previous, bool next)
        {
            Open(saved);
            foreach (char tap in taps)
                Tap(tap == 'P' ? m_Previous : m_Next);
            StageInfoController p = m_Panel;
            Assert.AreEqual(shown, p.index);
            Assert.AreEqual("forest_" + shown + "_info", p.picture.spriteName);
            Assert.AreEqual(new[] { "title" + shown, "about" + shown, "more" + shown },
                            new[] { p.titleLabel.sourceText, p.descriptionLabel.sourceText, p.extraLabel.sourceText });
            Assert.AreEqual(shown == saved, p.currentMarker.enabled);
            Assert.AreEqual("(" + shown + "/3)", p.counterLabel.sourceText, "three stages with four thresholds");
            List<string> sounds = new List<string> { StageInfoController.PanelSound };
            for (int i = 0; i < pageSounds; ++i)
                sounds.Add(StageInfoController.PageSound);
            Assert.AreEqual(sounds, m_Sounds);
            Assert.AreEqual(previous, Bright(m_Previous));
            Assert.AreEqual(next, Bright(m_Next));
            Assert.IsTrue(p.IsShown && StageInfoController.Instance == p);
        }

        // A pager answers the kit's click and the tap by its handler's own name alike.
        [TestCase(UICamera.ClickMessage)]
        [TestCase("OnTapped")]
        public void APagerAnswersTheTapByEitherName(string message)
        {
            Open(3);
            m_Previous.SendMessageNoArg(message, SendMessageOptions.ReceiverRequired);
            Assert.AreEqual(2, m_Panel.index);
            m_Next.SendMessageNoArg(message, SendMessageOptions.ReceiverRequired);
            Assert.AreEqual(3, m_Panel.index);
            m_Close.SendMessageNoArg(message, SendMessageOptions.ReceiverRequired);
            Assert.IsFalse(m_Panel.IsShown);
        }

        [Test]
        public void EveryOpeningStartsAtTheSavedStageAndCloseHidesAll()
        {
            Open(3);
            Tap(m_Previous);
            Tap(m_Close);
            Assert.IsFalse(m_Panel.IsShown);
            Assert.IsFalse(m_Panel.root.activeSelf);
            Assert.IsFalse(m_Panel.titleLabel.gameObject.activeSelf, "with all its children");
            m_Panel.OnPagerButton((PagerKind)9);
            Open(2);
            Assert.AreEqual(2, m_Panel.index);
            Assert.IsTrue(m_Panel.titleLabel.gameObject.activeSelf);
            Assert.AreEqual(new[] { StageInfoController.PanelSound, StageInfoController.PageSound, StageInfoController.PanelSound,
                                    StageInfoController.PanelSound }, m_Sounds.ToArray());
        }

        // A stage without texts shows empty labels with a warning, optional
        // labels may be missing, a stage below 1 in a damaged save opens the
        // first, and the counter follows the director's table.
        [Test]
        public void MissingTextsAndLabelsAndADamagedStage()
        {
            m_Panel.descriptionLabel = null;
            m_Panel.extraLabel = null;
            m_Panel.stageTexts = new StageTexts[1];
            m_Director.stageThresholds = new[] { 0, 5, 10, 15, 20, 25 };
            using (LogRecord log = new LogRecord())
            {
                Open(0);
                Assert.AreEqual(1, log.Count(LogType.Warning));
            }
            Assert.AreEqual(1, m_Panel.index);
            Assert.AreEqual("", m_Panel.titleLabel.sourceText);
            Assert.AreEqual("(1/5)", m_Panel.counterLabel.sourceText);
            Assert.IsTrue(m_Panel.currentMarker.enabled);
        }

        [Test]
        public void ASecondPanelRemovesItself()
        {
            Assert.Throws<ArgumentException>(() => TestEngine.AddScript<StageInfoController>("second"));
            Assert.AreSame(m_Panel, StageInfoController.Instance);
        }
    }
}
