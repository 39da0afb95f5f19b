// The stored control records and the font tracker: default colours, the
// clamp of loaded font sizes, and one relay per font.
using NUnit.Framework;
using QortaEngine.Tests;

namespace QortaEngine.UI.Tests
{
    public class FontSettingsHolder : MonoBehaviour
    {
        public FontSettings settings = FontSettings.defaultSettings;
        public ColorBlock colors = ColorBlock.defaultBlock;
        public StateTriggerNames triggers = new StateTriggerNames();
    }

    public class TrackedLabel : IFontTrackedLabel
    {
        readonly Font m_Font;
        public int notices;
        public TrackedLabel(Font font) { m_Font = font; }
        public Font font { get { return m_Font; } }
        public void FontTextureChanged() { ++notices; }
    }

    [TestFixture]
    public class ControlRecordTests
    {
        UiEventScene scene;

        [SetUp]
        public void Make() { scene = new UiEventScene(); }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        [Test]
        public void TheDefaultBlockIsBuiltFromBytes()
        {
            ColorBlock block = ColorBlock.defaultBlock;
            Assert.AreEqual(1f, block.idleColor.a);
            Assert.AreEqual(1f, block.hoveredColor.a);
            Assert.AreEqual(1f, block.heldColor.a);
            Assert.AreEqual(128f / 255f, block.unavailableColor.a, 1e-7f);
            Assert.AreEqual(0.9607843f, block.hoveredColor.r, 1e-7f);
            Assert.AreEqual(0.1f, block.fadeSeconds);
            Assert.AreEqual(1f, block.tintMultiplier);
            StateTriggerNames names = new StateTriggerNames();
            Assert.AreEqual("Idle Hovered Held Unavailable",
                            names.idleTrigger + " " + names.hoveredTrigger + " " + names.heldTrigger + " " + names.unavailableTrigger);
        }

        [Test]
        public void LoadedFontSizesAreClampedAndRunTimeOnesKept()
        {
            GameObject go = scene.Make("Label");
            FontSettingsHolder holder = go.AddComponent<FontSettingsHolder>();
            FontSettings settings = holder.settings;
            settings.fontSize = 500;
            settings.bestFitMaxSize = -3;
            settings.bestFitMinSize = 12;
            holder.settings = settings;
            ColorBlock colors = holder.colors;
            colors.fadeSeconds = 0.25f;
            holder.colors = colors;
            holder.triggers.heldTrigger = "Pressed";
            Assert.AreEqual(500, holder.settings.fontSize, "set at run time: kept");

            GameObject loaded = TestEngine.StoredAndLoaded(go, new Object[0], new Object[0]);
            scene.made.Add(loaded);
            FontSettingsHolder back = loaded.GetComponent<FontSettingsHolder>();
            Assert.AreEqual(300, back.settings.fontSize);
            Assert.AreEqual(0, back.settings.bestFitMaxSize);
            Assert.AreEqual(12, back.settings.bestFitMinSize);
            Assert.AreEqual(1f, back.settings.lineSpacing);
            Assert.AreEqual(0.25f, back.colors.fadeSeconds);
            Assert.AreEqual(128f / 255f, back.colors.unavailableColor.a, 1e-7f);
            Assert.AreEqual("Pressed", back.triggers.heldTrigger);
            Assert.AreEqual("Idle", back.triggers.idleTrigger);
        }

        [Test]
        public void TwoLabelsOfOneFontShareOneRelay()
        {
            Font font = new Font();
            int notices = 0;
            font.textureRebuiltHandler = () => ++notices;
            TrackedLabel first = new TrackedLabel(font), second = new TrackedLabel(font);
            FontUpdateTracker.Track(first);
            FontUpdateTracker.Track(second);
            FontUpdateTracker.Track(first);
            Assert.AreEqual(2, font.textureRebuiltHandler.GetInvocationList().Length, "the callback there stays; one relay joins");
            font.textureRebuiltHandler();
            Assert.AreEqual(new[] { 1, 1, 1 }, new[] { notices, first.notices, second.notices });

            FontUpdateTracker.Untrack(first);
            FontUpdateTracker.Untrack(second);
            FontUpdateTracker.Untrack(new TrackedLabel(new Font()));
            font.textureRebuiltHandler();
            Assert.AreEqual(new[] { 1, 1 }, new[] { first.notices, second.notices }, "the relay reaches nobody");
            FontUpdateTracker.Track(new TrackedLabel(null));
            Object.DestroyImmediateDefault(font);
        }
    }
}
