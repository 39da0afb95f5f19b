// The property relays and the settings marker: an alpha reaching only the
// panel where no widget is, an unchanged colour leaving the widget unmarked,
// values written later reaching the widget in the frame, and the marker's tag.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class RelayTests : KitObjects
    {
        [Test]
        public void AnAlphaRelayWithoutAWidgetChangesOnlyThePanel()
        {
            UIPanel panel = Add<UIPanel>("Panel");
            UIWidget other = Add<UIWidget>("Other widget", panel.transform);
            UIAlphaRelay relay = panel.gameObject.AddComponent<UIAlphaRelay>();
            relay.alpha = 0.25f;
            TestEngine.Frames(1);
            Assert.IsNull(relay.targetWidget);
            Assert.AreSame(panel, relay.targetPanel);
            Assert.AreEqual(0.25f, panel.alpha);
            Assert.AreEqual(1f, other.alpha, "the widget below keeps its own alpha");
        }

        [Test]
        public void AValueWrittenLaterReachesTheWidgetInTheFrame()
        {
            UIWidget widget = Add<UIWidget>("Widget");
            UIAlphaRelay alpha = widget.gameObject.AddComponent<UIAlphaRelay>();
            UIColorRelay colour = widget.gameObject.AddComponent<UIColorRelay>();
            TestEngine.Frames(1);
            alpha.alpha = 0.5f;
            colour.color = new Color(1f, 0f, 0f, 0.5f);
            TestEngine.Frames(1);
            Assert.AreEqual(new Color(1f, 0f, 0f, 0.5f), widget.color);
        }

        [Test]
        public void AnUnchangedColourLeavesTheWidgetUnmarked()
        {
            UIWidget widget = Add<UIWidget>("Widget");
            widget.color = new Color(0.2f, 0.4f, 0.6f, 1f);
            UIColorRelay relay = widget.gameObject.AddComponent<UIColorRelay>();
            relay.color = widget.color;
            TestEngine.Frames(1);
            widget.rectChanged = false;
            relay.Apply();
            Assert.IsFalse(widget.rectChanged);
            relay.color = Color.white;
            relay.Apply();
            Assert.IsTrue(widget.rectChanged);
        }

        [Test]
        public void AColourRelayWithoutAWidgetDoesNothing()
        {
            UIColorRelay relay = Add<UIColorRelay>("Bare");
            TestEngine.Frames(2);
            Assert.IsNull(relay.targetWidget);
            relay.Apply();
        }

        [Test]
        public void TheMarkerKeepsItsObjectUnderTheSettingsTag()
        {
            UISettingsMarker marker = Add<UISettingsMarker>("Settings");
            TestEngine.Frames(1);
            Assert.AreEqual(UiLiterals.SettingsTag, marker.gameObject.tag);
            Assert.AreEqual(35, marker.settingWhole);
            Assert.IsTrue(marker.settingFlag);
        }
    }
}
