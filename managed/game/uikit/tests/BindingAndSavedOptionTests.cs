// The value and choice bindings (shader detail by quality level, the language
// chooser, colours by name and along a value bar's gradient, tween speeds)
// and the saved option's list, toggle and radio group.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class BindingTests : TableFixture
    {
        protected override string Csv { get { return "KEY,English,Russian\nHello,Hello,Privet\n"; } }

        int oldQuality, oldLod;

        [SetUp]
        public void KeepSettings()
        {
            DeviceTestCalls.EnsureRenderManagers();
            oldQuality = QualitySettings.GetQualityLevel();
            oldLod = Shader.globalMaximumLOD;
        }

        [TearDown]
        public void RestoreSettings()
        {
            QualitySettings.SetQualityLevel(oldQuality);
            Shader.globalMaximumLOD = oldLod;
        }

        [Test]
        public void TheShaderDetailFollowsTheQualityLevelByTheNextFrame()
        {
            QualitySettings.SetQualityLevel(2);
            Add<UiQualityShaderLod>("Quality");
            TestEngine.Frames(1);
            Assert.AreEqual(300, Shader.globalMaximumLOD);
            QualitySettings.SetQualityLevel(0);
            TestEngine.Frames(1);
            Assert.AreEqual(100, Shader.globalMaximumLOD);
        }

        [Test]
        public void TheLanguageChooserListsTheLanguagesAndSwitchesTheTable()
        {
            UIChoiceList list = Add<UIChoiceList>("Languages");
            list.items.Add("Designed");
            list.gameObject.AddComponent<UiLanguageChooser>();
            TestEngine.Frames(1);
            CollectionAssert.AreEqual(TextTable.KnownLanguages, list.items);
            Assert.AreEqual("English", list.value);
            list.value = "Russian";
            Assert.AreEqual("Russian", TextTable.CurrentLanguage);
        }

        [TestCase("Blue", 0f, 0f, 1f)]
        [TestCase("Yellow", 1f, 0.92156863f, 0.015686275f)]
        [TestCase("blue", 0.5f, 0.5f, 0.5f)]
        [TestCase("Purple", 0.5f, 0.5f, 0.5f)]
        public void AColourNameSetsTheWidgetAndAnUnknownOneLeavesIt(string pick, float r, float g, float b)
        {
            UIChoiceList list = Add<UIChoiceList>("Colours");
            BorderedWidget w = list.gameObject.AddComponent<BorderedWidget>();
            w.color = new Color(0.5f, 0.5f, 0.5f, 1f);
            UiColorFromChoice chooser = list.gameObject.AddComponent<UiColorFromChoice>();
            EventHandlerRef.AddCallback(list.onChange, chooser.OnChoiceChanged);
            list.value = pick;
            Assert.AreEqual(new Color(r, g, b, 1f), w.color);
        }

        [TestCase(0f, 1f, 0f)]
        [TestCase(0.25f, 1f, 0.46078432f)]
        [TestCase(0.5f, 1f, 0.92156863f)]
        [TestCase(1f, 0f, 1f)]
        public void AValueBarColoursAlongTheGradientKeepingTheAlpha(float value, float r, float g)
        {
            ValueBar bar = Add<ValueBar>("Bar");
            BorderedWidget w = Add<BorderedWidget>("Fill");
            w.color = new Color(1f, 1f, 1f, 0.5f);
            UiValueColors colours = bar.gameObject.AddComponent<UiValueColors>();
            colours.colorWidget = w;
            bar.value = value;
            TestEngine.Frames(1);
            Assert.AreEqual(r, w.color.r, 1e-4f);
            Assert.AreEqual(g, w.color.g, 1e-4f);
            Assert.AreEqual(0.5f, w.color.a, 1e-4f);

            colours.gradientColors = new[] { Color.black, Color.white };
            TestEngine.Frames(1);
            Assert.AreEqual(value, w.color.r, 1e-4f, "two colours: a plain blend");
            colours.gradientColors = new[] { Color.blue };
            TestEngine.Frames(1);
            Assert.AreEqual(new Color(0f, 0f, 1f, 0.5f), w.color, "one colour: always it");
        }

        [Test]
        public void AValueBarSetsTheTweenDurationsBelow()
        {
            ValueBar bar = Add<ValueBar>("Speed");
            UiValueTweenSpeed speed = bar.gameObject.AddComponent<UiValueTweenSpeed>();
            TweenProbe below = Add<TweenProbe>("Tweened", bar.transform);
            below.enabled = false;
            TestEngine.Frames(1);
            EventHandlerRef.AddCallback(bar.onChange, speed.OnValueChanged);
            bar.value = 0f;
            Assert.AreEqual(2f, below.durationSeconds, 1e-5f);
            bar.value = 1f;
            Assert.AreEqual(0.5f, below.durationSeconds, 1e-5f);
        }
    }

    [TestFixture]
    public class SavedOptionTests : KitObjects
    {
        const string Key = UiLiterals.SavedOptionPrefix + "Option";

        [SetUp]
        [TearDown]
        public void ForgetPreferences()
        {
            PlayerPrefs.DeleteKey(Key);
            PlayerPrefs.DeleteKey("custom");
        }

        [Test]
        public void AListKeepsItsValueUntilOneIsSavedEvenOneNotAmongItsItems()
        {
            UIChoiceList list = Add<UIChoiceList>("Option");
            list.items.AddRange(new[] { "Low", "High" });
            list.value = "Low";
            SavedOption saved = list.gameObject.AddComponent<SavedOption>();
            Assert.AreEqual("Low", list.value);
            list.value = "High";
            Assert.AreEqual("High", PlayerPrefs.GetStringOrEmpty(Key));
            PlayerPrefs.SetStringOrThrow(Key, "Gone");
            saved.enabled = false;
            saved.enabled = true;
            Assert.AreEqual("Gone", list.value);
        }

        [Test]
        public void AToggleIsOnWithNothingSavedAndTwoOptionsOfOneNameShareTheKey()
        {
            ToggleControl first = Add<ToggleControl>("Option");
            TestEngine.Frames(1);
            first.SetValue(false);
            first.gameObject.AddComponent<SavedOption>();
            Assert.IsTrue(first.GetValue());
            first.SetValue(false);
            Assert.AreEqual(0, PlayerPrefs.GetInt(Key, 1));
            ToggleControl second = Add<ToggleControl>("Option");
            TestEngine.Frames(1);
            second.gameObject.AddComponent<SavedOption>();
            Assert.IsFalse(second.GetValue());
            SavedOption custom = Add<SavedOption>("Other");
            custom.keyName = "custom";
            Assert.AreEqual("custom", custom.PreferenceKey);
        }

        // A stored key with no faithful stored form (a lone surrogate) keeps
        // nothing, warns, and leaves the toggle's later listeners running.
        [Test]
        public void AKeyThePreferencesCannotKeepWarnsAndTheOtherListenersStillRun()
        {
            ToggleControl t = Add<ToggleControl>("Option");
            TestEngine.Frames(1);
            t.gameObject.SetActive(false);
            t.gameObject.AddComponent<SavedOption>().keyName = "custom\ud800";
            t.gameObject.SetActive(true);
            int later = 0;
            EventHandlerRef.AddCallback(t.changeCallbacks, () => ++later);
            NativeCalls.StartLogCapture();
            t.SetValue(false);
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains(UiLiterals.PreferenceNotStored, log);
            Assert.AreEqual(1, later);
            Assert.IsFalse(t.GetValue());
        }

        [Test]
        public void ARadioGroupSavesTheToggleThatIsOnAndAnUnknownNameSwitchesAllOff()
        {
            GameObject group = Make("Option");
            group.SetActive(false);
            SavedOption saved = group.AddComponent<SavedOption>();
            ToggleControl a = Add<ToggleControl>("A", group.transform);
            ToggleControl b = Add<ToggleControl>("B", group.transform);
            a.allowNoneInGroup = b.allowNoneInGroup = true;
            a.initiallyOn = false;
            b.initiallyOn = true;
            PlayerPrefs.SetStringOrThrow(Key, "A");
            group.SetActive(true);
            TestEngine.Frames(1);
            Assert.IsTrue(a.GetValue());
            saved.enabled = false;
            Assert.AreEqual("A", PlayerPrefs.GetStringOrEmpty(Key));
            PlayerPrefs.SetStringOrThrow(Key, "Nobody");
            saved.enabled = true;
            Assert.IsFalse(a.GetValue());
            Assert.IsFalse(b.GetValue());
        }
    }
}
