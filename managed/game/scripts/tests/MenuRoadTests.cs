// The menu row and the settings menu meeting the play field: the stage panel
// with its sound, the bonus through its gauge, and the sound switch with its
// icon, the audio controller and the stored switches.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class MenuRoadTests : PlayFieldScene
    {
        MenuActionController menu;
        StageInfoController stageInfo;
        SettingsMenu settings;
        SettingsButton soundButton;
        BonusGaugeButton gauge;

        // The menu row, the stage panel and the settings menu on the started field.
        void BuildMenus(PlayerSaveData saved)
        {
            Build(1, saved, 3);
            GameObject screen = Keep(new GameObject("screen"));
            screen.SetActive(false);
            settings = screen.AddComponent<SettingsMenu>();
            soundButton = Child(screen, "sound").AddComponent<SettingsButton>();
            soundButton.menu = settings;
            soundButton.icon = soundButton.gameObject.AddComponent<UISpriteWidget>();
            soundButton.onSprite = "sound-on";
            soundButton.offSprite = "sound-off";
            settings.soundButton = soundButton;

            stageInfo = screen.AddComponent<StageInfoController>();
            stageInfo.root = Child(screen, "stage panel");
            stageInfo.picture = Child(stageInfo.root, "picture").AddComponent<UISpriteWidget>();
            stageInfo.titleLabel = Child(stageInfo.root, "title").AddComponent<UITextWidget>();
            stageInfo.counterLabel = Child(stageInfo.root, "counter").AddComponent<UITextWidget>();
            stageInfo.currentMarker = Child(stageInfo.root, "marker").AddComponent<UIWidget>();
            stageInfo.stageTexts = new[] { null, new StageTexts { titleKey = "title1" }, new StageTexts { titleKey = "title2" },
                                           new StageTexts { titleKey = "title3" } };
            stageInfo.previousButton = Pager(stageInfo.root, PagerKind.Previous);
            stageInfo.nextButton = Pager(stageInfo.root, PagerKind.Next);
            stageInfo.root.SetActive(false);

            menu = screen.AddComponent<MenuActionController>();
            menu.stageInfo = stageInfo;

            GameObject button = Child(screen, "bonus gauge");
            gauge = button.AddComponent<BonusGaugeButton>();
            gauge.fillTween = Child(button, "fill").AddComponent<UIPositionTween>();
            gauge.fillTween.enabled = false;
            screen.SetActive(true);
            TestEngine.Frames(1);
        }

        PagerButton Pager(GameObject parent, PagerKind kind)
        {
            PagerButton pager = Child(parent, kind.ToString()).AddComponent<PagerButton>();
            pager.owner = stageInfo;
            pager.kind = kind;
            pager.mainWidget = pager.gameObject.AddComponent<UIWidget>();
            return pager;
        }

        void RunAction(int action)
        {
            MenuActionButton button = Child(field, "menu button").AddComponent<MenuActionButton>();
            button.controller = menu;
            button.action = action;
            button.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            TestEngine.Frames(2);
        }

        [Test]
        public void ActionZeroOpensTheStagePanelWithItsSoundAndTheSoundIcon()
        {
            BuildMenus(Record(2));
            AudioController.SetMusicOff(true);
            RunAction(0);
            Assert.AreEqual(1, SoundsPlaying, "the menu's sound");
            Assert.IsTrue(stageInfo.IsShown);
            Assert.IsTrue(stageInfo.root.activeSelf);
            Assert.AreEqual(2, stageInfo.index);
            Assert.AreEqual("title2", stageInfo.titleLabel.sourceText);
            Assert.AreEqual("sound-off", soundButton.icon.spriteName);
            RunAction(0);
            Assert.AreEqual(1, SoundsPlaying, "nothing runs while the panel is open");
        }

        // Whether the bonus mode runs already; bonus points charged; the mode
        // after the action and the rewarded fetch it asked for.
        [TestCase(false, 2, true, false)]
        [TestCase(false, 1, false, true)]
        [TestCase(true, 0, true, false)]
        public void ActionFiveTapsTheGaugeOutsideTheBonusMode(bool running, int bonusPoints, bool activeAfter, bool fetching)
        {
            PlayerPrefs.SetIntOrThrow(BonusGaugeButton.UnlockedKey, 1);
            BuildMenus(Record(1, 0, bonusPoints));
            if (running)
                bonus.StartBonus();
            RunAction(5);
            Assert.AreEqual(activeAfter, bonus.isActive);
            Assert.AreEqual(fetching, ads.rewarded.fetchPending);
            Assert.AreEqual(fetching, overlay.loadingRoot.activeSelf, "the loading notice");
        }

        [Test]
        public void TheSoundButtonSwitchesMusicAndSoundTogether()
        {
            BuildMenus(Record());
            soundButton.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            Assert.AreEqual(new object[] { false, false, true, "sound-off", 0, 0 },
                            new object[] { AudioController.musicOn, AudioController.soundOn, audio.musicSource.mute, soundButton.icon.spriteName,
                                           PlayerPrefs.GetInt(AudioController.MusicPreference, 1),
                                           PlayerPrefs.GetInt(AudioController.SoundPreference, 1) });
            spawner.SpawnOne();
            Tap(pooled[0]);
            Assert.IsTrue(audio.soundSource.mute, "the tap sound plays muted");
            soundButton.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            Assert.AreEqual(new object[] { true, true, false, "sound-on" },
                            new object[] { AudioController.musicOn, AudioController.soundOn, audio.musicSource.mute, soundButton.icon.spriteName });
        }
    }
}
